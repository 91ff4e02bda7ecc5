#include "ui/menu_reading.h"

#include "speech/speech.h"
#include "ui/announcer.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QTimer>

namespace tobira {

namespace {

// Disabled entries can be highlighted, as on the desktop the program comes from, so that the
// arrows reach them and the user hears that they are unavailable rather than missing.
class MenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QStyle* menuStyle() {
    // One for the whole run: a menu may outlive the window's own objects while it is destroyed.
    static QPointer<MenuStyle> style;
    if (style.isNull()) {
        style = new MenuStyle;
        style->setParent(qApp);
    }
    return style;
}

const char* const kWatched = "tobiraMenuRead";

// The caption as shown: access key marks gone ("&&" is a shown "&"), the shortcut column after
// one space.
QString shownCaption(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text.at(i);
    }
    static const QRegularExpression blanks(QStringLiteral("[\\t ]+"));
    return shown.replace(blanks, QStringLiteral(" ")).trimmed();
}

} // namespace

QString menuEntryReading(const QAction* action) {
    QString reading = shownCaption(action->text());
    const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
    if (!shortcut.isEmpty() && !reading.contains(shortcut)) reading += QLatin1Char(' ') + shortcut;
    if (action->menu() != nullptr) reading += QLatin1Char(' ') + menu_words::SubMenu;
    if (action->isCheckable() && action->isChecked()) reading += QLatin1Char(' ') + menu_words::Checked;
    if (!action->isEnabled()) reading += QLatin1Char(' ') + menu_words::Unavailable;
    return reading;
}

MenuReading::MenuReading(QWidget* window, Speech& speech, Announcer& announcer)
    : window_(window), speech_(speech), announcer_(announcer) {
    qApp->installEventFilter(this);
}

MenuReading::~MenuReading() { qApp->removeEventFilter(this); }

bool MenuReading::belongsHere(const QMenu* menu) const {
    // A menu hangs from the window's menu bar, or from another menu, through its parents.
    const QWidget* owner = menu;
    while (qobject_cast<const QMenu*>(owner) != nullptr) owner = owner->parentWidget();
    return owner != nullptr && owner->window() == window_;
}

QMenu* MenuReading::shownMenu() const {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && belongsHere(menu) ? menu : nullptr;
}

bool MenuReading::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide) return false;
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr || !belongsHere(menu)) return false;
    if (type == QEvent::Show) {
        if (!menu->property(kWatched).toBool()) {
            menu->setProperty(kWatched, true);
            menu->setStyle(menuStyle());
            connect(menu, &QMenu::hovered, this, [this, menu](QAction* action) { highlighted(menu, action); });
        }
        opened(menu);
    } else {
        // Whether a menu stays open is known once the key that closed this one is done.
        QTimer::singleShot(0, this, [this] { afterHide(); });
    }
    return false;
}

void MenuReading::opened(QMenu* menu) {
    if (speech_.screenReaderActive()) return;
    reading_ = menu;
    QString text = shownCaption(menu->title()) + QLatin1Char(' ') + menu_words::Menu;
    // A sub-menu has its first entry highlighted before it shows; a menu of the bar after.
    if (QAction* active = menu->activeAction()) {
        opening_.clear();
        lastEntry_ = active;
        text += QStringLiteral("　") + menuEntryReading(active);
    } else {
        // Said alone when no entry follows (a menu opened by the mouse, or an empty one).
        opening_ = menu;
        lastEntry_.clear();
    }
    announcer_.announce(text);
}

void MenuReading::highlighted(QMenu* menu, QAction* action) {
    if (speech_.screenReaderActive() || action == nullptr || action->isSeparator()) return;
    // The menus a sub-menu hangs from repeat its entries' signals: each is said by its own menu.
    if (!menu->actions().contains(action)) return;
    // The same entry again as a sub-menu finishes opening: already said with its title.
    if (menu == reading_ && action == lastEntry_) return;
    lastEntry_ = action;
    QString text = menuEntryReading(action);
    if (opening_ == menu)
        text = shownCaption(menu->title()) + QLatin1Char(' ') + menu_words::Menu + QStringLiteral("　") + text;
    opening_.clear();
    reading_ = menu;
    announcer_.announce(text);
}

void MenuReading::afterHide() {
    if (speech_.screenReaderActive()) return;
    if (QMenu* menu = shownMenu()) {
        // Back in the menu a sub-menu was opened from: its highlighted entry again.
        if (menu != reading_ && menu->activeAction() != nullptr) highlighted(menu, menu->activeAction());
        return;
    }
    if (reading_.isNull() && opening_.isNull()) return;
    opening_.clear();
    reading_.clear();
    lastEntry_.clear();
    // A chosen entry's command speaks for itself, or opens a window that does.
    if (!announcer_.isPending()) announcer_.announceFocus(menu_words::Closed);
}

} // namespace tobira
