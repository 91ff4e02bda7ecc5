/*
 * Builds a modal Qt dialog for choosing a folder, a file to open or a name to save, with speech
 * and focus handled through WindowConventions. The constructor creates the path field, the list
 * and, for SaveFile only, the name field, then lists the first readable folder among the start,
 * home and root. Keys reach keyHook: Enter is routed by the focused control to listEnter,
 * pathEnter or nameEnter, and Backspace in the list goes up. Every move into a folder passes
 * through enterFolder, which relists with showFolder and showListing and then announces the
 * result. choose stores chosen_ and accepts, and choosePath runs the dialog and returns that path.
 */
#include "ui/file_chooser_dialog.h"

#include "foundation/text.h"
#include "ui/folder_listing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobira {

namespace fs = std::filesystem;

namespace {

// Converts UTF-8 of the view's exact length, so no terminator is needed.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each item's data holds its entry kind and bare name, apart from the displayed text, which has
// '/' appended for folders.
constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

} // namespace

FileChooserDialog::FileChooserDialog(Program& program, ChooserRequest request, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      request_(std::move(request)) {
    setModal(true);
    setWindowTitle(request_.prompt + QString::fromStdString(program_.state.captionSuffix()));

    pathLabel_ = new QLabel(chooser_words::PlaceLabel, this);
    path_ = new QLineEdit(this);
    path_->setMinimumWidth(600);
    listLabel_ = new QLabel(
        withFiles() ? chooser_words::FileListLabel : chooser_words::FolderListLabel, this);
    list_ = new QListWidget(this);
    list_->setMinimumHeight(240);
    labelControl(pathLabel_, path_);
    labelControl(listLabel_, list_);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{pathLabel_, path_, listLabel_, list_})
        layout->addWidget(widget);
    // Only SaveFile gets a name field; elsewhere name_ and nameLabel_ stay null, and later methods
    // check for that.
    if (request_.kind == ChooserRequest::Kind::SaveFile) {
        nameLabel_ = new QLabel(chooser_words::NameLabel, this);
        name_ = new QLineEdit(QString::fromStdString(request_.name), this);
        labelControl(nameLabel_, name_);
        layout->addWidget(nameLabel_);
        layout->addWidget(name_);
    }
    const QString caption = request_.kind == ChooserRequest::Kind::Folder ? chooser_words::Choose
                            : request_.kind == ChooserRequest::Kind::OpenFile ? chooser_words::Open
                                                                              : chooser_words::Save;
    choose_ = new QPushButton(caption, this);
    cancel_ = new QPushButton(chooser_words::Cancel, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {choose_, cancel_}) {
        // Enter on a focused button comes from the kit; nothing else presses one.
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    applyLook(this, program_.state);

    // The choose button's press runs through conventions_.command, while Cancel rejects directly.
    connect(choose_, &QPushButton::clicked, this,
            conventions_.command([this] { chooseButtonPressed(); }));
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    conventions_.onFocusChange([this](QWidget* now) { focusChanged(now); });
    conventions_.setKeyHandler(
        [this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });

    // Where the user left off, or as near to it as is still there; the window always opens on
    // a folder it can show.
    const fs::path home = program_.paths.home;
    const fs::path start = nearestFolder(request_.start.empty() ? home : request_.start, home);
    // Start, home and root are tried in that order, and a folder that throws FolderReadError is
    // skipped; if all three fail, listing_ stays null and nothing is shown.
    for (const fs::path& candidate : {start, home, fs::path("/")}) {
        try {
            listing_ = std::make_unique<FolderListing>(
                listFolder(candidate, withFiles(), request_.extensions));
        } catch (const FolderReadError&) {
            continue;
        }
        // The remembered selection applies only when the start folder itself was the one read.
        showListing(candidate == start ? request_.selected : std::string());
        break;
    }
}

FileChooserDialog::~FileChooserDialog() = default;

// Expects listing_ to be set; it replaces the whole list from it and updates folder_ and the path
// field.
void FileChooserDialog::showListing(const std::string& selected) {
    folder_ = listing_->folder;
    path_->setText(QString::fromStdString(folder_.string()));
    list_->clear();
    int current = -1;
    for (const ChooserEntry& entry : listing_->entries) {
        const bool isFolder = entry.kind == ChooserEntry::Kind::Folder;
        auto* item =
            new QListWidgetItem(isFolder ? QString::fromStdString(entry.name) + QLatin1Char('/')
                                         : QString::fromStdString(entry.name),
                                list_);
        // The accessible text holds entryReading, which currentReading returns for speech.
        item->setData(Qt::AccessibleTextRole, QString::fromStdString(entryReading(entry)));
        item->setData(kKindRole, static_cast<int>(entry.kind));
        item->setData(kNameRole, QString::fromStdString(entry.name));
        const int row = list_->count() - 1;
        // A named selection matches only non-Up entries; when several share the name, the last one
        // wins.
        if (!selected.empty() && entry.kind != ChooserEntry::Kind::Up && entry.name == selected)
            current = row;
        // Otherwise the first thing inside, so that Enter goes on down at once.
        if (current < 0 && selected.empty() && entry.kind != ChooserEntry::Kind::Up) current = row;
    }
    // When nothing matched, for example a named selection that is gone, row 0 is used.
    if (current < 0 && list_->count() > 0) current = 0;
    if (current >= 0) list_->setCurrentRow(current);
}

// listFolder throws before listing_ is replaced, so on failure the previous listing and list stay
// as they were.
bool FileChooserDialog::showFolder(const fs::path& folder, const std::string& selected) {
    try {
        listing_ =
            std::make_unique<FolderListing>(listFolder(folder, withFiles(), request_.extensions));
    } catch (const FolderReadError& error) {
        conventions_.message(QString::fromUtf8(error.what()));
        return false;
    }
    showListing(selected);
    return true;
}

QString FileChooserDialog::currentReading() const {
    const QListWidgetItem* item = list_->currentItem();
    // No current item means an empty list, which reads as the EmptyFolder words.
    if (item == nullptr) return q(chooser_words::EmptyFolder);
    return item->data(Qt::AccessibleTextRole).toString();
}

void FileChooserDialog::enterFolder(const fs::path& folder, const std::string& selected) {
    if (!showFolder(folder, selected)) return;
    // The announcement is the folder name, its summary, then the current entry, separated by
    // ideographic spaces.
    QString words =
        QString::fromStdString(folderName(folder_) + "　" + listingSummary(*listing_, withFiles()));
    if (list_->currentItem() != nullptr) words += QStringLiteral("　") + currentReading();
    conventions_.announce(words);
}

void FileChooserDialog::goUp() {
    // A path with no relative part, such as "/", has no parent to go to.
    if (!folder_.has_relative_path()) {
        conventions_.announce(q(chooser_words::AtTop));
        return;
    }
    // Back in the parent, the folder just left is the current entry.
    enterFolder(folder_.parent_path(), folderName(folder_));
}

void FileChooserDialog::listEnter() {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) return;
    const auto kind = static_cast<ChooserEntry::Kind>(item->data(kKindRole).toInt());
    const std::string name = item->data(kNameRole).toString().toStdString();
    switch (kind) {
    case ChooserEntry::Kind::Up:
        goUp();
        return;
    case ChooserEntry::Kind::Folder:
        enterFolder(folder_ / name);
        return;
    case ChooserEntry::Kind::File:
        // A file is chosen only in OpenFile; in SaveFile its name moves into the name field, and
        // in Folder nothing happens.
        if (request_.kind == ChooserRequest::Kind::OpenFile) {
            choose(folder_ / name);
        } else if (name_ != nullptr) {
            // Saving over a file starts from its name; the caller asks before replacing it.
            name_->setText(QString::fromStdString(name));
            name_->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
}

void FileChooserDialog::pathEnter() {
    const fs::path typed = typedPath(path_->text().toStdString(), folder_);
    if (typed.empty()) return;
    // The error_code overloads make a missing or unreadable path test false instead of throwing.
    std::error_code ec;
    if (fs::is_directory(typed, ec)) {
        enterFolder(typed);
    } else if (request_.kind == ChooserRequest::Kind::OpenFile && fs::is_regular_file(typed, ec)) {
        choose(typed);
    } else {
        conventions_.message(q(chooser_words::NoSuchFolder) + QStringLiteral("\r\n") +
                             QString::fromStdString(typed.string()));
    }
}

void FileChooserDialog::nameEnter() {
    const std::string typed = trim(name_->text().toStdString());
    if (typed.empty()) {
        conventions_.message(q(chooser_words::NoName));
        name_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const fs::path path = typedPath(typed, folder_);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        // A folder's name goes into that folder; the file's name is still to be typed.
        name_->clear();
        enterFolder(path);
        return;
    }
    // The file's folder must already exist; a name such as "x/y.csv" under a missing x is refused,
    // and focus returns to the name field.
    if (!fs::is_directory(path.parent_path(), ec)) {
        conventions_.message(q(chooser_words::NoFolderForFile) + QStringLiteral("\r\n") +
                             QString::fromStdString(path.parent_path().string()));
        name_->setFocus(Qt::OtherFocusReason);
        return;
    }
    choose(withDefaultExtension(path, request_.defaultExtension));
}

// In OpenFile the button acts like Enter on the list, so a folder entry opens rather than being
// chosen; in SaveFile it acts like Enter in the name field.
void FileChooserDialog::chooseButtonPressed() {
    switch (request_.kind) {
    case ChooserRequest::Kind::Folder:
        choose(folder_);
        return;
    case ChooserRequest::Kind::OpenFile:
        listEnter();
        return;
    case ChooserRequest::Kind::SaveFile:
        nameEnter();
        return;
    }
}

void FileChooserDialog::choose(const fs::path& path) {
    chosen_ = path;
    accept();
}

// Handles only unmodified keys, ignoring the keypad flag; true consumes the key, and false leaves
// it to the kit, as with Enter on a button.
bool FileChooserDialog::keyHook(QKeyEvent* event, QWidget* focus) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (focus == list_)
            listEnter();
        else if (focus == path_)
            pathEnter();
        else if (focus != nullptr && focus == name_)
            nameEnter();
        else
            return false;
        return true;
    }
    if (key == Qt::Key_Backspace && focus == list_) {
        goUp();
        return true;
    }
    return false;
}

// Gives the label, kTextInput and the field's text, or the label and the current entry; an empty
// result for other controls makes focusChanged stay silent.
QString FileChooserDialog::focusSentence(QWidget* control) const {
    if (control == path_) return pathLabel_->text() + kTextInput + path_->text();
    if (control == list_) return listLabel_->text() + QLatin1Char(' ') + currentReading();
    if (control != nullptr && control == name_)
        return nameLabel_->text() + kTextInput + name_->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) return button->text() + kConfirmWord;
    return {};
}

void FileChooserDialog::focusChanged(QWidget* now) {
    const QString sentence = focusSentence(now);
    if (sentence.isEmpty()) return;
    // openingPrefix_ is set only from showEvent until the first sentence is spoken.
    if (!openingPrefix_.isEmpty() && now == name_) {
        // A dialog hands its first field the focus as a Tab would, which selects the whole
        // name; the caret goes to its end instead, so typing adds to the name.
        name_->deselect();
        name_->setCursorPosition(static_cast<int>(name_->text().size()));
    }
    // The first focus of the window comes with its prompt.
    conventions_.announceControl(openingPrefix_ + sentence);
    openingPrefix_.clear();
}

void FileChooserDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs only on the first show; later shows leave the focus alone.
    if (opened_) return;
    opened_ = true;
    openingPrefix_ = request_.prompt + QLatin1Char(' ');
    // SaveFile starts in the name field, the other kinds in the list.
    QWidget* first = name_ != nullptr ? static_cast<QWidget*>(name_) : list_;
    first->setFocus(Qt::OtherFocusReason);
    if (name_ != nullptr) {
        name_->deselect();
        name_->setCursorPosition(static_cast<int>(name_->text().size()));
    }
    // Already the focus of the active window: no focus change is coming to say it.
    if (isActiveWindow() && first->hasFocus()) focusChanged(first);
}

// Returns a path only when the dialog was accepted through choose; Cancel or Esc gives nothing.
std::optional<fs::path> choosePath(Program& program, QWidget* parent, ChooserRequest request) {
    FileChooserDialog dialog(program, std::move(request), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

} // namespace tobira
