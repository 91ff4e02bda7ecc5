/*
 * Lists the backups of one location, the automatic or the manual one as the program state's
 * selection number says, and restores the one chosen. The constructor only builds the widgets and
 * their wiring; the first show runs activate, which reads the location and the list-reading
 * setting and fills the list, and later changes of reading refill it. Focus moves and row changes
 * are announced through the window conventions, using each backup's reading rather than its folder
 * name. Running asks for confirmation, then hands a RestoreRequest to restoreBackup under a
 * progress dialog, and closes the window only on a completed restore.
 */
#include "backup/restore_window.h"

#include "backup/backup_folders.h"
#include "backup/backup_words.h"
#include "backup/copy_progress_dialog.h"
#include "backup/data_backup.h"
#include "backup/data_restore.h"
#include "foundation/clock.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "ui/error_report.h"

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

// The length is passed explicitly, so a view that is not null-terminated still converts correctly.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// 1 the automatic backups, 2 the manual ones.
int kindOf(int selectionNumber) {
    // Any number other than 2, such as 0 or 3, falls back to the automatic backups.
    return selectionNumber == 2 ? 2 : 1;
}

// The lead line, the error report's text and the tail line, joined by CRLF line ends.
QString failureText(std::string_view lead, std::exception_ptr error, std::string_view tail) {
    const ErrorReport report = errorReport(error);
    return q(lead) + QStringLiteral("\r\n") + QString::fromStdString(report.text) +
           QStringLiteral("\r\n") + q(tail);
}

} // namespace

RestoreWindow::RestoreWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program) {
    setModal(true);
    const ProgramState& state = program_.state;
    const QFont font = programFont(state.fontSize);
    label_ = new QLabel(q(backup_words::RestoreSourceLabel), this);
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    memo_->setTabChangesFocus(true);
    memo_->setMaximumHeight(70);
    memo_->setAccessibleName(q(backup_words::RestoreLocationFocus).trimmed());
    list_ = new QListWidget(this);
    run_ = new QPushButton(QStringLiteral("実行"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    // Neither button is auto-default, so Enter in the list is left to keyHook instead of pressing
    // a button.
    for (QPushButton* button : {run_, cancel_}) {
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
    }
    labelControl(label_, list_);
    for (QWidget* widget : std::initializer_list<QWidget*>{label_, memo_, list_, run_, cancel_})
        widget->setFont(font);
    applySchemeColours(label_, state);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(memo_);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    setTabOrder(memo_, list_);
    setTabOrder(list_, run_);
    setTabOrder(run_, cancel_);
    buildMenus();
    resize(520, 420);

    // The run button goes through the conventions' command wrapper; cancel rejects directly.
    connect(run_, &QPushButton::clicked, this, conventions_.command([this] { restore(); }));
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // Row changes are announced only after the first show, so the rows set while the window is
    // being prepared stay silent.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int) {
        if (opened_) conventions_.announceControl(listSentence(backup_words::RestoreListChange));
    });
    conventions_.onFocusChange([this](QWidget* now) { focusChanged(now); });
    conventions_.setKeyHandler(
        [this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
}

QAction* RestoreWindow::action(const QString& name) const {
    return findChild<QAction*>(name);
}

void RestoreWindow::buildMenus() {
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    QMenu* reading = file->addMenu(QStringLiteral("復元元の読み方"));
    auto* group = new QActionGroup(this);
    // Both modes share one exclusive action group; their object names are what action() looks up.
    const std::pair<std::string_view, const char*> modes[] = {
        {backup_words::DateReading, "dateReading"}, {backup_words::AsListed, "asListed"}};
    for (const auto& [caption, name] : modes) {
        QAction* entry = reading->addAction(q(caption));
        entry->setObjectName(QString::fromLatin1(name));
        entry->setCheckable(true);
        group->addAction(entry);
        const bool date = std::string_view(name) == "dateReading";
        connect(entry, &QAction::triggered, this,
                conventions_.command([this, date] { setDateReading(date); }));
    }
    QAction* exit = file->addAction(QStringLiteral("終了(&X)"));
    exit->setObjectName(QStringLiteral("exit"));
    connect(exit, &QAction::triggered, this, conventions_.command([this] { close(); }));
    layout()->setMenuBar(bar);
}

// A dialog can be shown more than once (for example after being minimised); opened_ limits
// activate to the first show.
void RestoreWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened_) return;
    conventions_.guard([this] { activate(); });
    opened_ = true;
    list_->setFocus();
}

void RestoreWindow::activate() {
    ProgramState& state = program_.state;
    // For kind 1 the location is derived from the home folder; for kind 2 it is the backup folder
    // saved in the zuzad settings, which may be empty.
    const int kind = kindOf(state.selectionNumber);
    setWindowTitle(q(item(backup_words::RestoreKinds, kind)) + q(backup_words::RestoreCaptionEnd) +
                   q(state.captionSuffix()));
    location_ = kind == 1 ? automaticLocation(program_.paths.home).string()
                          : readSetting(program_.zuzadIni(), zuzad::BackupFolder);
    // Only the stored value "1" selects the date reading; "2", an empty value or anything else
    // selects the listed form.
    dateReading_ = readSetting(program_.zuzadIni(), zuzad::BackupListReading) == "1";
    action(QStringLiteral("dateReading"))->setChecked(dateReading_);
    action(QStringLiteral("asListed"))->setChecked(!dateReading_);
    applySchemeColours(list_, state);
    applySchemeColours(memo_, state);
    memo_->setPlainText(QString::fromStdString(location_));
    fillList();
    // The transfer text is cleared here, so it holds the restore message only if a restore
    // completes in this window.
    state.transferText.clear();
}

void RestoreWindow::fillList() {
    // Signals are blocked, so clearing the list and selecting row 0 produce no change
    // announcements.
    const QSignalBlocker quiet(list_);
    list_->clear();
    // With no location the list stays empty and listSentence reports that there is nothing to
    // restore.
    if (location_.empty()) return;
    for (const std::string& name : tobira::backupList(location_)) {
        auto* entry = new QListWidgetItem(QString::fromStdString(name), list_);
        // Screen readers get the backup's reading in the current mode, not the raw folder name.
        entry->setData(Qt::AccessibleTextRole,
                       QString::fromStdString(backupReading(name, dateReading_)));
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
}

QString RestoreWindow::reading() const {
    const QListWidgetItem* entry = list_->currentItem();
    return entry ? QString::fromStdString(backupReading(entry->text().toStdString(), dateReading_))
                 : QString();
}

QString RestoreWindow::listSentence(std::string_view words) const {
    // With no current item, the "none" words are used instead of the given lead words.
    if (list_->currentItem() == nullptr) return q(backup_words::RestoreListNone);
    return q(words) + reading();
}

void RestoreWindow::focusChanged(QWidget* now) {
    if (now == memo_) {
        conventions_.announceControl(q(backup_words::RestoreLocationFocus) + memo_->toPlainText());
    } else if (now == list_) {
        conventions_.announceControl(listSentence(backup_words::RestoreListFocus));
    } else if (auto* button = qobject_cast<QPushButton*>(now)) {
        conventions_.announceControl(button->text() + kConfirmWord);
    }
}

bool RestoreWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in the list repeats its sentence and is consumed; all other keys fall through to the
    // default handling.
    if (enter && focus == list_) {
        conventions_.announce(listSentence(backup_words::RestoreListFocus));
        return true;
    }
    return false;
}

void RestoreWindow::setDateReading(bool on) {
    // Saved as "1" or "2", the same values activate reads back on the next opening.
    writeSetting(program_.zuzadIni(), zuzad::BackupListReading, on ? "1" : "2");
    dateReading_ = on;
    action(QStringLiteral("dateReading"))->setChecked(on);
    action(QStringLiteral("asListed"))->setChecked(!on);
    // The row is remembered because fillList always goes back to row 0; it is set again silently,
    // since only the reading changed and not the selected backup.
    const int row = list_->currentRow();
    fillList();
    const QSignalBlocker quiet(list_);
    if (row >= 0) list_->setCurrentRow(row);
}

void RestoreWindow::restore() {
    const QListWidgetItem* entry = list_->currentItem();
    if (entry == nullptr) {
        conventions_.message(q(backup_words::NothingToRestore));
        return;
    }
    const QString name = entry->text();
    const QString caption = q(backup_words::RestoreQuestionCaption);
    if (conventions_.ask(QStringLiteral("データ") + name + QStringLiteral("から復元しますか"),
                         Buttons::YesNo, caption) != Answer::Yes)
        return;

    RestoreRequest request;
    // The folder is built from the shown location and the item's text, so the list must show
    // folder names as they are.
    request.backup = std::filesystem::path(location_) / name.toStdString();
    request.dataRoot = program_.paths.dataRoot();
    request.wordList = program_.paths.home / std::string(kBackupWordList);
    // Replaced data are kept among the automatic backups, under the minute stamp of this restore.
    request.keepIn = automaticLocation(program_.paths.home);
    request.password = program_.state.tablePassword;
    request.stamp = backupStamp(now());
    CopyProgressDialog progress(program_, this, q(backup_words::RestoreTitle));
    request.progress = progress.progress();
    RestoreResult result;
    // Any exception counts as a failure; restoreBackup leaves the data root and word list as they
    // were, which is why the message says the current data are kept.
    try {
        result = restoreBackup(request);
    } catch (...) {
        progress.finish(CopyProgressDialog::End::Failed, false);
        program_.prompter.ask(this, QString::fromUtf8(kErrorCaption),
                              failureText(backup_words::RestoreFailed, std::current_exception(),
                                          backup_words::CurrentDataKept),
                              Buttons::Ok, BoxIcon::Error);
        return;
    }
    // A cancelled restore also keeps the current data, and the window stays open.
    if (result.outcome == RestoreOutcome::Cancelled) {
        progress.finish(CopyProgressDialog::End::Cancelled);
        conventions_.message(q(backup_words::CurrentDataKept), caption);
        return;
    }
    progress.finish(CopyProgressDialog::End::Done, false);
    // Unfinished follow-up work is shown as an error, but the restore itself still counts as done.
    if (!result.unfinished.empty())
        program_.prompter.ask(this, QString::fromUtf8(kErrorCaption), q(result.unfinished),
                              Buttons::Ok, BoxIcon::Error);
    conventions_.message(q(backup_words::RestoreDone), caption);
    // The restored message is passed on through the program state before the window closes with
    // accept.
    program_.state.transferText = std::string(backup_words::RestoredTransfer);
    accept();
}

void openRestore(Program& program, QWidget* parent) {
    // exec blocks until the window is closed, and the window lives on the stack for just that
    // time.
    RestoreWindow window(program, parent);
    window.exec();
}

// Completion and cancellation both end the progress dialog normally; any exception is reported and
// not rethrown, so the caller carries on either way.
void runAutomaticBackup(Program& program, QWidget* parent) {
    CopyProgressDialog progress(program, parent, q(backup_words::AutomaticBackupTitle));
    try {
        const BackupResult result = makeAutomaticBackup(program.paths, program.state.tablePassword,
                                                        backupStamp(now()), progress.progress());
        progress.finish(result.outcome == BackupOutcome::Cancelled
                            ? CopyProgressDialog::End::Cancelled
                            : CopyProgressDialog::End::Done);
    } catch (...) {
        progress.finish(CopyProgressDialog::End::Failed, false);
        program.prompter.ask(parent, QString::fromUtf8(kErrorCaption),
                             failureText(backup_words::AutomaticBackupFailed,
                                         std::current_exception(),
                                         backup_words::EarlierBackupsKept),
                             Buttons::Ok, BoxIcon::Error);
    }
}

} // namespace tobira
