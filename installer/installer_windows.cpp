/*
 * Builds the current user's installer environment and runs the three windows in a fixed order.
 * LauncherWindow offers one button per application folder; a choice reads that folder's install
 * settings, shows LicenceWindow, and runs InstallWizard only if the settings come back agreed,
 * then the launcher closes. LicenceWindow either records agreement, when the application has a
 * Program folder, or starts the application's own setup program and declines. InstallWizard
 * settles a target, asks for confirmation, reads the exclusion list, copies the program, makes
 * settings files writable and writes launchers for the ticked places. Every button runs through
 * the conventions' command wrapper, and each focus change is spoken with announceControl.
 */
#include "installer/installer_windows.h"

#include "foundation/files.h"
#include "ui/file_chooser_dialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace fs = std::filesystem;

namespace tobira::installer {
namespace {

// Both overloads read the bytes as UTF-8; a path goes through its native string() form.
QString qs(const std::string& text) { return QString::fromStdString(text); }
QString qs(const fs::path& path) { return QString::fromStdString(path.string()); }

// The fonts of the original windows ("ＭＳ Ｐゴシック" 12 px), through the kit's fallbacks.
QFont pixelFont(int pixels) {
    // Starting from the kit's program font keeps its family fallbacks; setPixelSize then replaces
    // the point size of 9, so only the pixel size counts.
    QFont font = programFont(9);
    font.setPixelSize(pixels);
    return font;
}

// Returns an empty path when xdg-user-dir is not installed or does not finish within 3 seconds;
// otherwise its output, trimmed of the trailing newline.
fs::path xdgUserDir(const char* which) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir"));
    if (tool.isEmpty()) return {};
    QProcess process;
    process.start(tool, {QString::fromLatin1(which)});
    if (!process.waitForFinished(3000)) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().toStdString();
}

} // namespace

// listKey keeps its default here, so only an application's own settings can override it in the
// wizard.
InstallerEnvironment userInstallerEnvironment(const fs::path& launcherFolder) {
    InstallerEnvironment environment;
    environment.launcherFolder = launcherFolder;
    environment.home = QDir::homePath().toStdString();
    // An unset or empty XDG_DATA_HOME is passed on as an empty path, so userShortcutPlaces decides
    // the fallback from home.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    environment.places = userShortcutPlaces(xdgUserDir("DESKTOP"), environment.home,
                                            dataHome.isEmpty() ? fs::path() : fs::path(dataHome.toStdString()));
    // A folder opens in the desktop's file manager; anything else starts detached, with no
    // arguments and folder as its working directory, so the licence window does not wait for it.
    environment.start = [](const fs::path& program, const fs::path& folder) {
        if (fs::is_directory(program)) QDesktopServices::openUrl(QUrl::fromLocalFile(qs(program)));
        else QProcess::startDetached(qs(program), {}, qs(folder));
    };
    environment.trust = [](const fs::path& launcher) {
        // GNOME starts a desktop launcher only once it is marked trusted; elsewhere the
        // executable bit is enough and gio may be missing.
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty()) return;
        QProcess process;
        process.start(gio, {QStringLiteral("set"), qs(launcher), QStringLiteral("metadata::trusted"),
                            QStringLiteral("true")});
        // A gio that hangs past 3 seconds is killed so the install does not stall; any failure is
        // ignored and the launcher file stays written.
        if (!process.waitForFinished(3000)) process.kill();
    };
    return environment;
}

// --- the launcher ---

LauncherWindow::LauncherWindow(Program& program, InstallerEnvironment environment, QWidget* parent)
    : QWidget(parent), program_(program), conventions_(this, program), environment_(std::move(environment)) {
    setWindowTitle(words::LauncherCaption);
    setFont(pixelFont(12));
    resize(735, 568);
    auto* version = new QLabel(words::LauncherVersion, this);
    version->adjustSize();
    // The label is measured with adjustSize first, so its width is known when it is placed at the
    // top right, 10 px from the edge.
    version->move(width() - version->width() - 10, 4);

    QStringList captions;
    // Buttons follow the order applicationFolders returns, and Quit always comes last. Two folders
    // give buttons at y 20, 80 and 140, each 685 px wide because the window is already 735 px
    // wide.
    for (const std::string& name : applicationFolders(environment_.launcherFolder)) captions << qs(name);
    captions << words::Quit;
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions[i], this);
        button->setGeometry(20, 20 + 60 * i, width() - 50, 50);
        button->setAccessibleName(captions[i]);
        // Quit is recognised by position, not caption, so a folder whose name matches the Quit
        // caption still installs.
        const bool quit = i == captions.size() - 1;
        // The caption is the folder name, which choose uses to find the application.
        connect(button, &QPushButton::clicked, this, conventions_.command([this, button, quit] {
            if (quit) close();
            else choose(button->text());
        }));
        buttons_.push_back(button);
    }
    conventions_.onFocusChange([this](QWidget* now) {
        if (auto* button = qobject_cast<QPushButton*>(now)) conventions_.announceControl(button->text() + kConfirmWordNarrow);
    });
}

void LauncherWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (opened_) return;
    opened_ = true;
    // front() always exists because Quit is added even when there are no application folders.
    buttons_.front()->setFocus();
    conventions_.announceControl(buttons_.front()->text() + kConfirmWordNarrow);
}

// The licence dialog lives in its own scope, so it is destroyed before the wizard opens. It writes
// agreement into settings_ through its reference, and the launcher closes after either path, so
// each run installs at most one application.
void LauncherWindow::choose(const QString& name) {
    const std::string folder = name.toStdString();
    settings_ = readInstallSettings(environment_.launcherFolder / folder, folder);
    {
        LicenceWindow licence(program_, environment_, settings_, this);
        licence.exec();
    }
    // LicenceWindow::agree sets this when the application has a Program folder; declining, or
    // handing off to the application's own setup program, leaves it as readInstallSettings set it.
    if (settings_.agreed) {
        InstallWizard wizard(program_, environment_, settings_, this);
        wizard.exec();
    }
    close();
}

// --- the licence page ---

LicenceWindow::LicenceWindow(Program& program, const InstallerEnvironment& environment,
                             InstallSettings& settings, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program), environment_(environment),
      settings_(settings) {
    setModal(true);
    setWindowTitle(words::LicenceCaption);
    setFont(pixelFont(12));
    setFixedSize(775, 503);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    // Read-only text still takes the caret, so the licence can be read line by line.
    text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text_->setFont(pixelFont(16));
    text_->setGeometry(16, 16, 737, 401);
    text_->setPlainText(qs(settings_.agreementText));
    text_->setAccessibleName(words::LicenceCaption);
    // Without this the text edit would take Tab for itself, and the buttons could not be reached
    // from the keyboard.
    text_->setTabChangesFocus(true);
    // bottom() is 16 + 401 - 1 = 416, so the buttons start at y 432, 15 px below the text.
    const int top = text_->geometry().bottom() + 1 + 15;
    agree_ = new QPushButton(words::Agree, this);
    agree_->setGeometry(20, top, 110, 36);
    decline_ = new QPushButton(words::Decline, this);
    decline_->setGeometry(140, top, 110, 36);
    for (QPushButton* button : {agree_, decline_}) {
        button->setAccessibleName(button->text());
        // With no auto-default button, Enter pressed while reading the licence presses neither
        // Agree nor Decline.
        button->setAutoDefault(false);
    }
    connect(agree_, &QPushButton::clicked, this, conventions_.command([this] { agree(); }));
    connect(decline_, &QPushButton::clicked, this, conventions_.command([this] { reject(); }));
    conventions_.onFocusChange([this](QWidget* now) {
        // Focus on the text speaks the caption followed by the whole licence.
        if (now == text_) conventions_.announceControl(reading());
        else if (auto* button = qobject_cast<QPushButton*>(now))
            conventions_.announceControl(button->text() + kConfirmWordNarrow);
    });
}

QString LicenceWindow::reading() const { return windowTitle() + QStringLiteral(" ") + text_->toPlainText(); }

void LicenceWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each show puts the caret back at the start and reads the licence again from the top.
    text_->setFocus();
    text_->moveCursor(QTextCursor::Start);
    conventions_.announceControl(reading());
}

void LicenceWindow::agree() {
    const fs::path folder = environment_.launcherFolder / settings_.applicationName;
    std::error_code ec;
    // An application with a Program folder is installed by this wizard; agreed is set and the
    // launcher goes on to the wizard.
    if (fs::is_directory(folder / kProgramFolder, ec)) {
        settings_.agreed = true;
        accept();
        return;
    }
    // An application that brings its own setup program: the first program file in the folder
    // (by name, so the choice is the same on every medium), or the folder itself.
    std::vector<fs::path> programs;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const auto perms = entry.status(ec).permissions();
        // Only regular files with the owner's execute bit count as programs; folders and plain
        // data files are passed over.
        if (entry.is_regular_file(ec) && (perms & fs::perms::owner_exec) != fs::perms::none)
            programs.push_back(entry.path());
    }
    std::sort(programs.begin(), programs.end());
    // Rejecting afterwards leaves agreed unset, so the launcher closes without opening the wizard.
    if (environment_.start) environment_.start(programs.empty() ? folder : programs.front(), environment_.launcherFolder);
    reject();
}

// --- the install wizard ---

InstallWizard::InstallWizard(Program& program, const InstallerEnvironment& environment,
                             const InstallSettings& settings, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program), environment_(environment),
      settings_(settings), target_(settings.standardFolder) {
    setModal(true);
    setWindowTitle(qs(settings_.applicationName) + words::WizardCaptionEnd);
    setFont(pixelFont(12));
    setFixedSize(603, 406);
    standard_ = new QPushButton(words::StandardInstall, this);
    standard_->setGeometry(80, 56, 153, 41);
    custom_ = new QPushButton(words::CustomInstall, this);
    custom_->setGeometry(80, 152, 153, 41);
    // The custom button exists but stays hidden unless the application's settings offer a custom
    // install.
    custom_->setVisible(settings_.customOffered);
    for (QPushButton* button : {standard_, custom_}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    // Captions are indexed by place, in the same order that boxes_ and ShortcutPlaces::folders
    // use.
    const QString captions[kPlaceCount] = {words::DesktopBox, words::StartMenuBox, words::ProgramsBox};
    for (int place = 0; place < kPlaceCount; ++place) {
        // A hidden box stays ticked: its place still gets its shortcuts.
        auto* box = new QCheckBox(captions[place], this);
        box->setChecked(true);
        box->move(88, 264 + 32 * place);
        box->adjustSize();
        box->setAccessibleName(captions[place]);
        box->setVisible(settings_.placeShown[static_cast<size_t>(place)]);
        // clicked fires only on a user's action, so setChecked above stays silent.
        connect(box, &QCheckBox::clicked, this, [this](bool ticked) {
            conventions_.sayNow(ticked ? words::Ticked : words::Unticked);
        });
        boxes_[static_cast<size_t>(place)] = box;
    }
    connect(standard_, &QPushButton::clicked, this, conventions_.command([this] { standardInstall(); }));
    connect(custom_, &QPushButton::clicked, this, conventions_.command([this] { customInstall(); }));
    conventions_.onFocusChange([this](QWidget* now) { focusChanged(now); });
}

void InstallWizard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    standard_->setFocus();
    // The standard button is announced directly on each show, as the wizard's first control.
    focusChanged(standard_);
}

void InstallWizard::focusChanged(QWidget* now) {
    // A box is spoken as its caption, the toggle word, then its state.
    if (auto* box = qobject_cast<QCheckBox*>(now))
        conventions_.announceControl(box->text() + words::Toggle +
                                     (box->isChecked() ? words::Ticked : words::Unticked));
    else if (auto* button = qobject_cast<QPushButton*>(now))
        conventions_.announceControl(button->text() + kConfirmWordNarrow);
}

void InstallWizard::standardInstall() {
    // target_ is updated before the question, so after a No a custom install starts its chooser
    // from the standard target.
    const fs::path target = standardTarget(target_, settings_, environment_.home);
    target_ = target.string();
    confirmAndInstall(words::StandardQuestion + qs(target) + words::InstallHere);
}

void InstallWizard::customInstall() {
    std::error_code ec;
    const fs::path current = target_.empty() ? fs::path() : targetPath(target_, environment_.home);
    // A target that no longer exists as a folder is dropped, and the chooser then starts in the
    // home folder.
    if (current.empty() || !fs::is_directory(current, ec)) target_.clear();
    ChooserRequest request;
    request.kind = ChooserRequest::Kind::Folder;
    request.prompt = words::ChooseFolder;
    request.start = target_.empty() ? environment_.home : current;
    // Cancelled: the wizard stays as it was, nothing asked.
    const auto chosen = choosePath(program_, this, request);
    if (!chosen) return;
    target_ = chosen->string();
    fs::path target = *chosen;
    // With a sub-path the user is asked whether to create it inside the chosen folder. On No
    // nothing is made, and target_ keeps the chosen folder for the next choice.
    if (!settings_.subPath.empty()) {
        if (conventions_.ask(qs(*chosen) + words::In + qs(settings_.subPath) + words::MakeAndInstall,
                              Buttons::YesNo) != Answer::Yes)
            return;
        target = customTarget(*chosen, settings_);
        // The length is checked and the folders are made before the final question, so the
        // question names a folder that already exists.
        if (pathTooLong(target)) return conventions_.message(words::TooLong);
        try {
            makeFolders(target);
        } catch (const std::exception&) {
            return conventions_.message(words::CannotMake + QStringLiteral("\r\n") + qs(target));
        }
        target_ = target.string();
    }
    confirmAndInstall(words::TargetIs + qs(target) + words::Decide);
}

void InstallWizard::confirmAndInstall(const QString& question) {
    if (conventions_.ask(question, Buttons::YesNo) != Answer::Yes) return;
    // target_ is converted again through targetPath, so a written form such as "~" or a drive root
    // resolves to the home folder.
    install(targetPath(target_, environment_.home));
}

void InstallWizard::install(const fs::path& target) {
    if (pathTooLong(target)) return conventions_.message(words::TooLong);
    const fs::path application = environment_.launcherFolder / settings_.applicationName;
    ExclusionList excluded;
    try {
        // An application's own list key overrides the environment's key.
        const std::string& key = settings_.listKey.empty() ? environment_.listKey : settings_.listKey;
        excluded = ExclusionList::read(environment_.launcherFolder / kExclusionList, key);
    } catch (const ExclusionListError& error) {
        // Without the list the user's own files could be overwritten: nothing is installed.
        return conventions_.message(QString::fromStdString(error.what()));
    }
    // Folders are made only after the list has been read, so a bad list leaves no empty target
    // behind.
    try {
        makeFolders(target);
    } catch (const std::exception&) {
        return conventions_.message(words::CannotMake + QStringLiteral("\r\n") + qs(target));
    }
    InstallReport report;
    // Each failure is heard as it happens; the install goes on.
    report.failed = [this](const std::string& message) { program_.speech.speak(message); };
    // A failed copy is spoken at once and counted; the install continues with the remaining files.
    installProgram(application / kProgramFolder, target, excluded, report);
    makeSettingsWritable(target);

    std::error_code ec;
    if (fs::is_regular_file(application / kShortcutIni, ec)) {
        // Hidden boxes stay ticked, so their places still get shortcuts; each launcher written is
        // then marked trusted if the environment can do so.
        std::array<bool, kPlaceCount> ticked{};
        for (int place = 0; place < kPlaceCount; ++place)
            ticked[static_cast<size_t>(place)] = boxes_[static_cast<size_t>(place)]->isChecked();
        const std::string text = decodeSettingsText(readFileBytes(application / kShortcutIni));
        for (const fs::path& launcher : addShortcuts(text, target, ticked, environment_.places))
            if (environment_.trust) environment_.trust(launcher);
    }
    installed_ = true;
    QString done = words::Done;
    // The count of files not copied is added only when it is not zero.
    if (report.filesNotCopied > 0)
        done += QStringLiteral("\r\n") + QString::number(report.filesNotCopied) + words::NotCopied;
    // The Ok box waits for acknowledgement before accept closes the wizard, after which the
    // launcher closes too.
    conventions_.ask(done, Buttons::Ok);
    accept();
}

} // namespace tobira::installer
