/*
 * A modal dialog for backing up the data folder. The left list shows the data root's entries, a
 * read-only memo shows the backup location, and the right list shows the backups already there.
 * The location comes from the zuzad settings; when none is stored, the default folder is created
 * and stored. chooseLocation replaces the location, and runBackup builds a BackupRequest and runs
 * makeBackup under a progress dialog. The menu's reading and automatic-backup choices are written
 * to the settings before the window's state follows them. Focus changes and keys pass through
 * conventions_, which speaks the focused control.
 */
#include "backup/backup_window.h"

#include "backup/backup_folders.h"
#include "backup/backup_words.h"
#include "backup/copy_progress_dialog.h"
#include "backup/data_backup.h"
#include "foundation/clock.h"
#include "foundation/settings.h"
#include "ui/error_report.h"
#include "ui/file_chooser_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobira {

namespace {

QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Returns an empty string when the list has no current item.
QString currentText(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item ? item->text() : QString();
}

} // namespace

BackupWindow::BackupWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program) {
    setModal(true);
    setWindowTitle(q(backup_words::BackupCaption) + q(program_.state.captionSuffix()));
    const ProgramState& state = program_.state;
    const QFont font = programFont(state.fontSize);

    sourceLabel_ = new QLabel(q(backup_words::SourceLabel), this);
    sourceList_ = new QListWidget(this);
    locationLabel_ = new QLabel(q(backup_words::LocationLabel), this);
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    // Read-only, yet the caret moves over the path so that it can be read piece by piece.
    memo_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    memo_->setTabChangesFocus(true);
    memo_->setMaximumHeight(70);
    backupList_ = new QListWidget(this);
    backupList_->setAccessibleName(q(backup_words::BackupListName));
    run_ = new QPushButton(QStringLiteral("実行"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    for (QPushButton* button : {run_, cancel_}) {
        // Enter on a focused button comes from the kit; nothing else presses a button.
        button->setAutoDefault(false);
        // A button's accessible name is its caption.
        button->setAccessibleName(button->text());
    }
    labelControl(sourceLabel_, sourceList_);
    labelControl(locationLabel_, memo_);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             sourceLabel_, sourceList_, locationLabel_, memo_, backupList_, run_, cancel_}) {
        widget->setFont(font);
    }
    // The scheme colours are applied to the labels, lists and memo, but not to the buttons.
    for (QWidget* widget : std::initializer_list<QWidget*>{sourceLabel_, sourceList_,
                                                           locationLabel_, memo_, backupList_})
        applySchemeColours(widget, state);

    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(sourceLabel_);
    left->addWidget(sourceList_);
    auto* right = new QVBoxLayout;
    right->addWidget(locationLabel_);
    right->addWidget(memo_);
    right->addWidget(backupList_);
    lists->addLayout(left);
    // A stretch factor of 2 gives the location and backup column twice the space of the source
    // list.
    lists->addLayout(right, 2);
    layout->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    setTabOrder(sourceList_, memo_);
    setTabOrder(memo_, backupList_);
    setTabOrder(backupList_, run_);
    setTabOrder(run_, cancel_);
    buildMenus();
    resize(640, 420);

    connect(run_, &QPushButton::clicked, this, conventions_.command([this] { runBackup(); }));
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // A click speaks the source entry itself, but speaks the backup entry as a full sentence using
    // the chosen reading.
    connect(sourceList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { conventions_.sayNow(item->text()); });
    connect(backupList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem*) { conventions_.announceControl(backupSentence()); });
    conventions_.onFocusChange([this](QWidget* now) { focusChanged(now); });
    conventions_.setKeyHandler(
        [this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });

    // Runs after buildMenus because openLocation looks up menu entries by name.
    conventions_.guard([this] { openLocation(); });
}

// Finds an entry by the object name buildMenus gave it; an unknown name gives null.
QAction* BackupWindow::action(const QString& name) const {
    return findChild<QAction*>(name);
}

void BackupWindow::buildMenus() {
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    auto add = [this](QMenu* menu, const QString& caption, const char* name,
                      std::function<void()> handler) {
        QAction* entry = menu->addAction(caption);
        entry->setObjectName(QString::fromLatin1(name));
        connect(entry, &QAction::triggered, this, conventions_.command(std::move(handler)));
        return entry;
    };
    add(file, QStringLiteral("バックアップ先フォルダ設定"), "location",
        [this] { chooseLocation(); });
    QMenu* reading = file->addMenu(QStringLiteral("バックアップ先の読み方"));
    auto* readingGroup = new QActionGroup(this);
    // A QActionGroup is exclusive by default, so only one reading stays checked.
    for (QAction* entry :
         {add(reading, q(backup_words::DateReading), "dateReading",
              [this] { setDateReading(true); }),
          add(reading, q(backup_words::AsListed), "asListed", [this] { setDateReading(false); })}) {
        entry->setCheckable(true);
        readingGroup->addAction(entry);
    }
    QMenu* automatic = file->addMenu(QStringLiteral("オートバックアップ"));
    auto* automaticGroup = new QActionGroup(this);
    for (QAction* entry : {add(automatic, q(backup_words::AutomaticOn), "automaticOn",
                               [this] { setAutomaticBackup(true); }),
                           add(automatic, q(backup_words::AutomaticOff), "automaticOff",
                               [this] { setAutomaticBackup(false); })}) {
        entry->setCheckable(true);
        automaticGroup->addAction(entry);
    }
    add(file, QStringLiteral("終了(&X)"), "exit", [this] { close(); });
    layout()->setMenuBar(bar);
}

void BackupWindow::openLocation() {
    const auto zuzad = program_.zuzadIni();
    // "1" means date reading. Any other value, including a missing one, means names as listed;
    // setDateReading writes "2".
    dateReading_ = readSetting(zuzad, zuzad::BackupListReading) == "1";
    action(QStringLiteral("dateReading"))->setChecked(dateReading_);
    action(QStringLiteral("asListed"))->setChecked(!dateReading_);
    action(QStringLiteral("automaticOn"))->setChecked(program_.state.automaticBackup);
    action(QStringLiteral("automaticOff"))->setChecked(!program_.state.automaticBackup);
    fillSourceList();

    const std::string stored = readSetting(zuzad, zuzad::BackupFolder);
    if (!stored.empty()) {
        // An unplugged disk empties the location for this session only. The memo then shows
        // nothing, and runBackup refuses to run.
        if (onMissingDrive(stored)) {
            // Only until the disk is back: the setting stays as it is.
            conventions_.message(q(backup_words::MissingDrive));
            location_.clear();
        } else {
            location_ = stored;
        }
    } else {
        // With no stored setting, the default folder is created and stored, and the user is told
        // about it.
        const auto folder = defaultManualLocation(program_.paths.home);
        makeFolders(folder);
        location_ = folder.string();
        writeSetting(zuzad, zuzad::BackupFolder, location_);
        conventions_.message(q(backup_words::DefaultLocationMade));
    }
    memo_->setPlainText(QString::fromStdString(location_));
    fillBackupList();
}

void BackupWindow::fillSourceList() {
    sourceList_->clear();
    for (const LocationEntry& entry : locationEntries(program_.paths.dataRoot()))
        sourceList_->addItem(QString::fromStdString(entry.name));
    if (sourceList_->count() > 0) sourceList_->setCurrentRow(0);
}

void BackupWindow::fillBackupList() {
    backupList_->clear();
    // With no location there is nothing to list.
    if (location_.empty()) return;
    for (const std::string& name : tobira::backupList(location_)) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), backupList_);
        // The display keeps the raw name, while assistive technology reads the name in the chosen
        // reading.
        item->setData(Qt::AccessibleTextRole,
                      QString::fromStdString(backupReading(name, dateReading_)));
    }
    if (backupList_->count() > 0) backupList_->setCurrentRow(0);
}

QString BackupWindow::backupSentence() const {
    const QListWidgetItem* item = backupList_->currentItem();
    // With no current backup, the words for an empty list are spoken instead.
    if (item == nullptr) return q(backup_words::BackupListNone);
    return q(backup_words::BackupListName) + QLatin1Char(' ') +
           QString::fromStdString(backupReading(item->text().toStdString(), dateReading_));
}

void BackupWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs only on the first show. focusChanged stays silent on the source list while active_ is
    // false, so the first focus there is spoken only by the announce below.
    if (active_) return;
    if (sourceList_->count() > 0) {
        conventions_.announce(q(backup_words::SourceLabel) + QLatin1Char(' ') +
                              currentText(sourceList_));
        sourceList_->setFocus();
    }
    active_ = true;
}

void BackupWindow::focusChanged(QWidget* now) {
    if (now == sourceList_) {
        if (active_)
            conventions_.announceControl(q(backup_words::SourceLabel) + QLatin1Char(' ') +
                                         currentText(sourceList_));
    } else if (now == memo_) {
        conventions_.announceControl(q(backup_words::LocationLabel) + QLatin1Char(' ') +
                                     memo_->toPlainText());
    } else if (now == backupList_) {
        conventions_.announceControl(backupSentence());
    } else if (auto* button = qobject_cast<QPushButton*>(now)) {
        // A button is read as its caption followed by kConfirmWord.
        conventions_.announceControl(button->text() + kConfirmWord);
    }
}

bool BackupWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    const int key = event->key();
    // After help closes, the control that had focus is announced again.
    if (key == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        conventions_.openHelp();
        focusChanged(focus);
        return true;
    }
    // Only Enter is handled further, and only on the two lists; on the buttons, Enter is left to
    // the toolkit.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (focus == sourceList_) {
        conventions_.announce(q(backup_words::SourceEnter) + currentText(sourceList_));
        return true;
    }
    if (focus == backupList_) {
        conventions_.announce(backupSentence());
        return true;
    }
    return false;
}

void BackupWindow::chooseLocation() {
    ChooserRequest request;
    request.kind = ChooserRequest::Kind::Folder;
    request.prompt = q(backup_words::ChooseFolder);
    // The location is the chosen folder's BackUpPh: the chooser opens on that folder, with
    // BackUpPh the current entry, so that 選択 at once keeps the location as it is.
    const std::filesystem::path location(location_);
    // When the location ends in BackUpPh, the chooser opens on its parent with BackUpPh selected.
    // Otherwise it opens on the location, or on the home folder when there is none.
    if (!location_.empty() && location.filename() == kManualFolderName) {
        request.start = location.parent_path();
        request.selected = std::string(kManualFolderName);
    } else {
        request.start = location_.empty() ? program_.paths.home : location;
    }
    const std::optional<std::filesystem::path> picked = choosePath(program_, this, request);
    activateWindow();
    if (!picked) return;
    const QString chosen = QString::fromStdString(picked->string());
    // The location becomes the chosen folder's BackUpPh, so "/mnt/disk" gives
    // "/mnt/disk/BackUpPh".
    const std::string target = chosenLocation(picked->string());
    std::error_code ec;
    // A target that cannot be checked counts as missing. Declining its creation leaves the
    // location unchanged.
    if (!std::filesystem::exists(target, ec)) {
        if (conventions_.ask(chosen + QStringLiteral("\r\n") + q(backup_words::CreateLocation),
                             Buttons::YesNo) != Answer::Yes)
            return;
        makeFolders(target);
    }
    // The setting is written before location_ changes.
    writeSetting(program_.zuzadIni(), zuzad::BackupFolder, target);
    location_ = target;
    memo_->setPlainText(QString::fromStdString(location_));
    // The list follows the location it shows the backups of.
    fillBackupList();
    memo_->setFocus();
    conventions_.announce(q(backup_words::LocationLabel) + QLatin1Char(' ') +
                          QString::fromStdString(location_));
}

void BackupWindow::setDateReading(bool on) {
    // Stored first: a setting that cannot be written leaves the checks where they were.
    writeSetting(program_.zuzadIni(), zuzad::BackupListReading, on ? "1" : "2");
    dateReading_ = on;
    action(QStringLiteral("dateReading"))->setChecked(on);
    action(QStringLiteral("asListed"))->setChecked(!on);
    // fillBackupList makes the first row current, so the row the user was on is restored
    // afterwards.
    const int row = backupList_->currentRow();
    fillBackupList();
    if (row >= 0) backupList_->setCurrentRow(row);
}

void BackupWindow::setAutomaticBackup(bool on) {
    // The automatic-backup setting is stored as the menu words themselves, not as "1" or "2".
    writeSetting(program_.zuzadIni(), zuzad::AutoBackup,
                 on ? backup_words::AutomaticOn : backup_words::AutomaticOff);
    program_.state.automaticBackup = on;
    action(QStringLiteral("automaticOn"))->setChecked(on);
    action(QStringLiteral("automaticOff"))->setChecked(!on);
}

void BackupWindow::runBackup() {
    const QString questionCaption = q(backup_words::BackupQuestionCaption);
    // An empty memo means there is no usable location, either none was set or its disk is missing.
    if (memo_->toPlainText().isEmpty()) {
        conventions_.message(q(backup_words::NoLocation));
        return;
    }
    if (conventions_.ask(q(backup_words::AskBackup), Buttons::YesNo, questionCaption) !=
        Answer::Yes)
        return;
    // A location holding non-digit entries is replaced by its sibling, for example ".../BackUpPh"
    // becomes ".../BackUpPhBackUpPh". The sibling is stored and used from then on.
    if (holdsUnnecessaryEntries(location_)) {
        conventions_.message(q(backup_words::UnnecessaryFiles));
        // The memo keeps showing the folder the user chose.
        const std::string sibling = siblingLocation(location_);
        makeFolders(sibling);
        writeSetting(program_.zuzadIni(), zuzad::BackupFolder, sibling);
        location_ = sibling;
    }

    BackupRequest request;
    request.location = location_;
    request.dataRoot = program_.paths.dataRoot();
    request.wordList = program_.paths.home / std::string(kBackupWordList);
    request.password = program_.state.tablePassword;
    request.stamp = backupStamp(now());
    // makeBackup can call this with a stamp; answering Yes returns true.
    request.replaceSameMinute = [this](const std::string& stamp) {
        const QString reading = QString::fromStdString(backupReading(stamp, true));
        return conventions_.ask(q(backup_words::SameMinuteQuestion).arg(reading), Buttons::YesNo,
                                q(backup_words::BackupQuestionCaption)) == Answer::Yes;
    };
    CopyProgressDialog progress(program_, this, q(backup_words::BackupCaption));
    // The progress dialog stays on the stack until runBackup returns, so the reporter handed to
    // the request stays valid throughout makeBackup.
    request.progress = progress.progress();
    BackupResult result;
    // Any exception marks the progress as failed and shows an error report that says the earlier
    // backups are kept.
    try {
        result = makeBackup(request);
    } catch (...) {
        progress.finish(CopyProgressDialog::End::Failed, false);
        const ErrorReport report = errorReport(std::current_exception());
        program_.prompter.ask(this, QString::fromStdString(report.caption),
                              q(backup_words::BackupFailed) + QStringLiteral("\r\n") +
                                  QString::fromStdString(report.text) + QStringLiteral("\r\n") +
                                  q(backup_words::EarlierBackupsKept),
                              Buttons::Ok, BoxIcon::Error);
        return;
    }
    switch (result.outcome) {
    case BackupOutcome::Kept:
        return;
    case BackupOutcome::Cancelled:
        progress.finish(CopyProgressDialog::End::Cancelled);
        return;
    case BackupOutcome::Made:
        break;
    }
    progress.finish(CopyProgressDialog::End::Done, false);
    // The list is refreshed so it shows the new backup. A failure to remove old backups is
    // reported after the success message.
    fillBackupList();
    conventions_.message(q(backup_words::BackupDone), questionCaption);
    if (!result.pruneFailure.empty())
        conventions_.message(QString::fromStdString(result.pruneFailure));
}

void openBackup(Program& program, QWidget* parent) {
    // The window lives on the stack; exec() blocks until it closes.
    BackupWindow window(program, parent);
    window.exec();
}

} // namespace tobira
