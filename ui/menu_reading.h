// Menus read aloud when the program is the user's only voice: the menu opened, each highlighted
// entry with its access key and its state, sub-menus, and the menu closed. A running screen
// reader reads the menus itself, and the program then stays silent.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace tobira {

class Announcer;
class Speech;

namespace menu_words {
inline const QString Menu = QStringLiteral("メニュー");
inline const QString SubMenu = QStringLiteral("サブメニュー");
inline const QString Checked = QStringLiteral("ﾁｪｯｸ");
inline const QString Unavailable = QStringLiteral("使用不可");
inline const QString Closed = QStringLiteral("メニュー終了");
} // namespace menu_words

// How an entry is read: its caption with the access key kept in its brackets and the shortcut
// after a space ("データ追加(A) F2"), then "サブメニュー", "ﾁｪｯｸ" or "使用不可" as they apply.
QString menuEntryReading(const QAction* action);

// Reads every menu of one window, those added after it too: it watches the menus as they open.
class MenuReading : public QObject {
    Q_OBJECT
public:
    MenuReading(QWidget* window, Speech& speech, Announcer& announcer);
    ~MenuReading() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsHere(const QMenu* menu) const;
    void opened(QMenu* menu);
    void highlighted(QMenu* menu, QAction* action);
    void afterHide();
    QMenu* shownMenu() const;

    QWidget* window_;
    Speech& speech_;
    Announcer& announcer_;
    // The menu that opened last and has not said its first entry yet.
    QPointer<QMenu> opening_;
    // The menu whose entry was said last, and that entry.
    QPointer<QMenu> reading_;
    QPointer<QAction> lastEntry_;
};

} // namespace tobira
