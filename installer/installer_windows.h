// The setup program's three windows: the launcher (one button per application beside it), the
// licence page and the install wizard. They share one InstallSetup for the chosen application.
#pragma once

#include "installer/install_settings.h"
#include "installer/install_steps.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tobira::installer {

namespace words {
inline const QString LauncherCaption = QStringLiteral("メインメニュー Ver.3.02");
inline const QString LauncherVersion = QStringLiteral("Ver.2.03 2013/3/14");
inline const QString Quit = QStringLiteral("終了");
inline const QString LicenceCaption = QStringLiteral("ライセンス");
inline const QString Agree = QStringLiteral("同意する");
inline const QString Decline = QStringLiteral("同意しない");
inline const QString WizardCaptionEnd = QStringLiteral("のインストール");
inline const QString StandardInstall = QStringLiteral("標準インストール");
inline const QString CustomInstall = QStringLiteral("カスタムインストール");
inline const QString DesktopBox = QStringLiteral("デスクトップにショートカットを作成");
inline const QString StartMenuBox = QStringLiteral("スタートメニューにショートカットを作成");
inline const QString ProgramsBox = QStringLiteral("ｽﾀｰﾄﾒﾆｭｰのﾌﾟﾛｸﾞﾗﾑにショートカットを作成");
inline const QString Toggle = QStringLiteral("の　切り替え ");
inline const QString Ticked = QStringLiteral("ﾁｪｯｸ");
inline const QString Unticked = QStringLiteral("ﾁｪｯｸ　ﾅｼ");
inline const QString StandardQuestion = QStringLiteral("標準インストール先");
inline const QString InstallHere = QStringLiteral("にインストールしますか");
inline const QString ChooseFolder = QStringLiteral("インストールするドライブやフォルダの選択");
inline const QString In = QStringLiteral("に");
inline const QString MakeAndInstall = QStringLiteral("を作成し、その中にインストールしますか");
inline const QString TargetIs = QStringLiteral("インストール先を");
inline const QString Decide = QStringLiteral("に決定しますか");
inline const QString Done = QStringLiteral("インストールが完了しました");
inline const QString NotCopied = QStringLiteral("個のファイルをコピーできませんでした");
inline const QString TooLong = QStringLiteral("インストール先のフォルダ名が長すぎます。短い場所を選んでください。");
inline const QString CannotMake = QStringLiteral("インストール先のフォルダを作成できません。");
} // namespace words

// What the setup program needs to know about where it runs and where things go.
struct InstallerEnvironment {
    // The folder of the setup program, beside the application folders.
    std::filesystem::path launcherFolder;
    // The user's home folder: the drive root of the standard install stands for it.
    std::filesystem::path home;
    ShortcutPlaces places;
    // The key of "setupteigi.dat".
    std::string listKey{kDefaultListKey};
    // Starts a setup program (or opens a folder) of an application folder and does not wait.
    std::function<void(const std::filesystem::path& program, const std::filesystem::path& folder)> start;
    // Marks a written launcher as trusted, as desktops ask before starting one that is not.
    std::function<void(const std::filesystem::path& launcher)> trust;
};

// The environment of the current user: home, xdg-user-dir's desktop, XDG_DATA_HOME, gio.
InstallerEnvironment userInstallerEnvironment(const std::filesystem::path& launcherFolder);

class LauncherWindow : public QWidget {
    Q_OBJECT
public:
    LauncherWindow(Program& program, InstallerEnvironment environment, QWidget* parent = nullptr);
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    // The settings of the application chosen last.
    const InstallSettings& settings() const { return settings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(const QString& name);

    Program& program_;
    WindowConventions conventions_;
    InstallerEnvironment environment_;
    InstallSettings settings_;
    std::vector<QPushButton*> buttons_;
    bool opened_ = false;
};

class LicenceWindow : public QDialog {
    Q_OBJECT
public:
    LicenceWindow(Program& program, const InstallerEnvironment& environment, InstallSettings& settings,
                  QWidget* parent = nullptr);
    QPlainTextEdit* text() const { return text_; }
    QPushButton* agreeButton() const { return agree_; }
    QPushButton* declineButton() const { return decline_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void agree();
    QString reading() const;

    Program& program_;
    WindowConventions conventions_;
    const InstallerEnvironment& environment_;
    InstallSettings& settings_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* agree_ = nullptr;
    QPushButton* decline_ = nullptr;
};

class InstallWizard : public QDialog {
    Q_OBJECT
public:
    InstallWizard(Program& program, const InstallerEnvironment& environment,
                  const InstallSettings& settings, QWidget* parent = nullptr);
    QPushButton* standardButton() const { return standard_; }
    QPushButton* customButton() const { return custom_; }
    QCheckBox* placeBox(int place) const { return boxes_[static_cast<size_t>(place)]; }
    // The install target as it stands: the standard folder at first, then each choice.
    const std::string& target() const { return target_; }
    bool installed() const { return installed_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusChanged(QWidget* now);
    void standardInstall();
    void customInstall();
    // Asks the final question and installs on Yes.
    void confirmAndInstall(const QString& question);
    void install(const std::filesystem::path& target);

    Program& program_;
    WindowConventions conventions_;
    const InstallerEnvironment& environment_;
    const InstallSettings& settings_;
    std::string target_;
    QPushButton* standard_ = nullptr;
    QPushButton* custom_ = nullptr;
    std::array<QCheckBox*, kPlaceCount> boxes_{};
    bool installed_ = false;
};

} // namespace tobira::installer
