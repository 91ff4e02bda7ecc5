// The program's own window for choosing a folder, a file to open or a file name to save: a path
// field read by its caret, the folder's contents read like any list, and the kit's focus
// sentences. Enter opens a folder or chooses, Backspace or "上のフォルダ" goes up, Esc cancels.
#pragma once

#include "ui/window_conventions.h"

#include <QDialog>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tobira {

struct FolderListing;

namespace chooser_words {
inline const QString PlaceLabel = QStringLiteral("場所");
inline const QString FolderListLabel = QStringLiteral("フォルダ一覧");
inline const QString FileListLabel = QStringLiteral("ファイル一覧");
inline const QString NameLabel = QStringLiteral("ファイル名");
inline const QString Choose = QStringLiteral("選択");
inline const QString Open = QStringLiteral("開く");
inline const QString Save = QStringLiteral("保存");
inline const QString Cancel = QStringLiteral("キャンセル");
} // namespace chooser_words

struct ChooserRequest {
    enum class Kind {
        Folder,   // a folder: the one the 場所 field shows when 選択 is pressed
        OpenFile, // an existing file, chosen with Enter on it in the list
        SaveFile, // a file name in a folder, typed in ファイル名
    };
    Kind kind = Kind::Folder;
    // The window's title and first words: "フォルダを選択してください。".
    QString prompt;
    // The folder shown first; its nearest existing parent when it is gone, the home folder
    // when none is left.
    std::filesystem::path start;
    // The entry the list starts on, a name in start (the folder chosen last time).
    std::string selected;
    // Files listed (OpenFile, SaveFile): those ending in one of these (".csv"); all when empty.
    std::vector<std::string> extensions;
    // SaveFile: the name offered, and the extension added to a name typed without one.
    std::string name;
    std::string defaultExtension;
};

class FileChooserDialog : public QDialog {
    Q_OBJECT
  public:
    FileChooserDialog(Program& program, ChooserRequest request, QWidget* parent = nullptr);
    ~FileChooserDialog() override;

    QLineEdit* pathField() const { return path_; }
    QListWidget* list() const { return list_; }
    // SaveFile only; null otherwise.
    QLineEdit* nameField() const { return name_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The folder shown now.
    const std::filesystem::path& folder() const { return folder_; }
    // What was chosen, once the window was accepted.
    const std::filesystem::path& chosen() const { return chosen_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void focusChanged(QWidget* now);
    QString focusSentence(QWidget* control) const;
    QString currentReading() const;
    // Shows a folder, the entry named selected current (the first entry when none); false,
    // with the spoken message, when it cannot be read, and the window shows what it showed.
    bool showFolder(const std::filesystem::path& folder, const std::string& selected = {});
    void showListing(const std::string& selected);
    void enterFolder(const std::filesystem::path& folder, const std::string& selected = {});
    void goUp();
    void listEnter();
    void pathEnter();
    void nameEnter();
    void chooseButtonPressed();
    void choose(const std::filesystem::path& path);
    bool withFiles() const { return request_.kind != ChooserRequest::Kind::Folder; }

    Program& program_;
    WindowConventions conventions_;
    ChooserRequest request_;
    std::unique_ptr<FolderListing> listing_;
    std::filesystem::path folder_;
    std::filesystem::path chosen_;
    QLabel* pathLabel_ = nullptr;
    QLineEdit* path_ = nullptr;
    QLabel* listLabel_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool opened_ = false;
    // Said before the first focus sentence: the window's prompt.
    QString openingPrefix_;
};

// Runs the chooser modally: the path chosen, nothing when it was cancelled.
std::optional<std::filesystem::path> choosePath(Program& program, QWidget* parent,
                                                ChooserRequest request);

} // namespace tobira
