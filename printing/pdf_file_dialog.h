// The dialog that asks where a printout is saved as a PDF file: one field with the whole path,
// a suggested name in the home folder already in it. Enter saves, Esc cancels; 参照 chooses the
// folder and name in the file chooser instead.
#pragma once

#include "ui/window_conventions.h"

#include <QDialog>
#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tobira {

inline constexpr std::string_view kPdfFileLabel = "保存するPDFファイル";

class PdfFileDialog : public QDialog {
    Q_OBJECT
public:
    PdfFileDialog(Program& program, const std::filesystem::path& suggested, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* browseButton() const { return browse_; }
    // The file chosen on Enter: a relative name lies in the home folder, ".pdf" is added when
    // the name has no extension.
    const std::filesystem::path& chosen() const { return chosen_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void focusChanged(QWidget* now);
    void browse();

    Program& program_;
    WindowConventions conventions_;
    QLabel* label_;
    QLineEdit* field_;
    QPushButton* browse_;
    bool shown_ = false;
    std::filesystem::path chosen_;
};

// A file name for the printout's title and today's date, without characters a file name cannot
// hold: "経費・集計_20080315.pdf".
std::string suggestedPdfName(std::string_view title, int today);
// The path the user typed, made whole: relative names lie in the home folder, ".pdf" is added
// to a name without an extension.
std::filesystem::path pdfPathFromInput(std::string_view typed, const std::filesystem::path& home);

} // namespace tobira
