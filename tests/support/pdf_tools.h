// The PDF tools of poppler-utils, for checking what a printout put on paper: page count, fonts,
// text and the pages as greyscale pictures.
#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <vector>

namespace tobira::testing {

// Standard output of a tool; empty with ok = false when it is missing or fails.
inline QString runTool(const QString& program, const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(120000);
    const bool fine = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok != nullptr) *ok = fine;
    return fine ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

inline int pdfPageCount(const std::filesystem::path& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return 0;
}

// Every page as a greyscale picture at the given resolution (dots per inch).
inline std::vector<QImage> pdfPages(const std::filesystem::path& pdf, int dpi) {
    QTemporaryDir folder;
    const QString prefix = folder.path() + QStringLiteral("/page");
    bool ok = false;
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
             QString::fromStdString(pdf.string()), prefix},
            &ok);
    std::vector<QImage> pages;
    if (!ok) return pages;
    for (int page = 1;; ++page) {
        QImage image;
        // pdftoppm numbers pages with as many digits as the last page has.
        for (const QString& name : {QStringLiteral("%1-%2.png").arg(prefix).arg(page),
                                    QStringLiteral("%1-%2.png").arg(prefix).arg(page, 2, 10, QLatin1Char('0'))})
            if (image.load(name)) break;
        if (image.isNull()) break;
        pages.push_back(image.convertToFormat(QImage::Format_Grayscale8));
    }
    return pages;
}

} // namespace tobira::testing
