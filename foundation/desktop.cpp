/*
 * Starts external programs through QProcess, either detached or waited on in one of several ways,
 * and opens a local file with the desktop's default handler.
 */
#include "foundation/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>

namespace tobira {

bool startProgram(const QString& program, const QStringList& arguments, WaitMode wait,
                  const ProcessProgress& progress) {
    // startDetached returns once the process runs, which is all "ready" can mean here.
    if (wait == WaitMode::None || wait == WaitMode::Started)
        return QProcess::startDetached(program, arguments);
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted()) return false;
    if (wait == WaitMode::Finished) {
        // Waits with no time limit; the exit code is not checked, so a program that ends counts as
        // success.
        process.waitForFinished(-1);
        return true;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    while (!process.waitForFinished(1000)) {
        QCoreApplication::processEvents();
        // Each one-second wait that times out polls the callback; after a kill, the final wait
        // lets the process end before false is returned.
        if (progress && !progress(elapsed.elapsed())) {
            process.kill();
            process.waitForFinished();
            return false;
        }
    }
    return true;
}

bool openDocument(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace tobira
