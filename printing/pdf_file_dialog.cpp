/*
 * Asks for the path of a PDF file. Helpers suggest a file name from a title and a number, and turn
 * typed text into a full path. The dialog holds a labelled path field and a browse button.
 * Pressing Enter in the field, or picking a file in the chooser, stores the path in chosen_ and
 * accepts the dialog. The field is announced when the dialog is shown and again each later time it
 * gets the focus.
 */
#include "printing/pdf_file_dialog.h"

#include "foundation/text.h"
#include "ui/file_chooser_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobira {

std::string suggestedPdfName(std::string_view title, int today) {
    std::string name;
    for (const char32_t c : toUtf32(title)) {
        const bool unsafe = c < 0x20 || c == U'/' || c == U'\\' || c == U':' || c == U'*' ||
                            c == U'?' || c == U'"' || c == U'<' || c == U'>' || c == U'|';
        name += unsafe ? std::string("_") : toUtf8(c);
    }
    name = trim(name);
    while (!name.empty() && name.front() == '.') name.erase(0, 1);
    if (name.empty()) name = "印刷";
    return name + "_" + std::to_string(today) + ".pdf";
}

// An empty path after trimming means nothing was typed. Otherwise a relative path is put under
// home, and ".pdf" is added only when there is no extension: "report" → home/report.pdf, while
// "a.txt" stays as it is.
std::filesystem::path pdfPathFromInput(std::string_view typed, const std::filesystem::path& home) {
    std::filesystem::path path(trim(typed));
    if (path.empty()) return path;
    if (path.is_relative()) path = home / path;
    if (!path.has_extension()) path += ".pdf";
    return path;
}

PdfFileDialog::PdfFileDialog(Program& program, const std::filesystem::path& suggested, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program) {
    setModal(true);
    setWindowTitle(QStringLiteral("PDFファイルに保存") + QString::fromStdString(program_.state.captionSuffix()));
    label_ = new QLabel(QString::fromUtf8(kPdfFileLabel.data(), static_cast<qsizetype>(kPdfFileLabel.size())), this);
    field_ = new QLineEdit(QString::fromStdString(suggested.string()), this);
    field_->setMinimumWidth(700);
    labelControl(label_, field_);
    browse_ = new QPushButton(QStringLiteral("参照"), this);
    // With auto-default off, the button does not become the default on focus, so Enter is left to
    // keyHook.
    browse_->setAutoDefault(false);
    browse_->setAccessibleName(browse_->text());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    auto* row = new QHBoxLayout;
    row->addWidget(field_, 1);
    row->addWidget(browse_);
    layout->addLayout(row);
    applyLook(this, program_.state);
    connect(browse_, &QPushButton::clicked, this, conventions_.command([this] { browse(); }));
    conventions_.onFocusChange([this](QWidget* now) { focusChanged(now); });
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
}

// shown_ is set only at the end of showEvent, which keeps the field's focus before then from being
// announced twice.
void PdfFileDialog::focusChanged(QWidget* now) {
    // The field's first focus is said by the opening.
    if (now == browse_)
        conventions_.announceControl(browse_->text() + kConfirmWord);
    else if (now == field_ && shown_)
        conventions_.announceControl(label_->text() + kTextInput + field_->text());
}

// The chooser starts in the folder of the typed path with its file name, or in home when nothing
// is typed. When it is cancelled, the dialog stays open and chosen_ is unchanged.
void PdfFileDialog::browse() {
    const std::filesystem::path typed =
        pdfPathFromInput(field_->text().toStdString(), program_.paths.home);
    ChooserRequest request;
    request.kind = ChooserRequest::Kind::SaveFile;
    request.prompt = QStringLiteral("PDFファイルの保存先を選んでください");
    request.start = typed.empty() ? program_.paths.home : typed.parent_path();
    request.name = typed.filename().string();
    request.extensions = {".pdf"};
    request.defaultExtension = ".pdf";
    const std::optional<std::filesystem::path> picked = choosePath(program_, this, request);
    // Brings the dialog back to the front after the chooser closes.
    activateWindow();
    if (!picked) return;
    chosen_ = *picked;
    accept();
}

// Puts the caret at the end of the field with nothing selected, then announces the label, the
// text-input word and the current path.
void PdfFileDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    field_->setFocus();
    field_->deselect();
    field_->setCursorPosition(static_cast<int>(field_->text().size()));
    conventions_.announceControl(label_->text() + kTextInput + field_->text());
    shown_ = true;
}

void PdfFileDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A dialog hands its first field the focus as a Tab would, which selects the whole name;
    // the caret goes to its end instead, as announced.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && field_->hasSelectedText()) {
        field_->deselect();
        field_->setCursorPosition(static_cast<int>(field_->text().size()));
    }
}

// Returns false for every other key or focus, so the event is handled as usual. Enter is always
// consumed: an empty entry only shows a message and keeps the focus in the field.
bool PdfFileDialog::keyHook(QKeyEvent* event, QWidget* focus) {
    if (focus != field_ || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) return false;
    const std::filesystem::path path = pdfPathFromInput(field_->text().toStdString(), program_.paths.home);
    if (path.empty()) {
        conventions_.message(QStringLiteral("ファイル名を入れてください"));
        field_->setFocus();
        return true;
    }
    chosen_ = path;
    accept();
    return true;
}

} // namespace tobira
