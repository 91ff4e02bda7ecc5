#include "ui/focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tobira {

namespace {

// Checks in a row that must find the focus in place: a window manager may still move it once
// more right after the box went.
constexpr int kSteadyChecks = 3;
// Checks Qt's own activation gets before the program asks the X server itself.
constexpr int kPatientChecks = 4;

xcb_connection_t* xConnection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

xcb_window_t inputFocus(xcb_connection_t* connection) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (reply == nullptr) return XCB_WINDOW_NONE;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    return focus;
}

// Asks the window manager to activate the window as a pager would (source 2, which no
// focus-stealing rule refuses), and gives it the input focus directly as well.
void forceFocus(xcb_connection_t* connection, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    if (message.type != XCB_ATOM_NONE)
        xcb_send_event(connection, 0, rootOf(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

bool closesAsModal(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Hide || event->spontaneous()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !widget->isWindow() || !widget->isModal()) return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip;
}

FocusReturn* instance = nullptr;

} // namespace

void FocusReturn::install() {
    if (instance == nullptr) instance = new FocusReturn;
}

FocusReturn::FocusReturn() : QObject(qApp) {
    timer_.setInterval(kCheckIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &FocusReturn::check);
    qApp->installEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event) {
    if (closesAsModal(watched, event)) {
        modalClosed(static_cast<QWidget*>(watched));
    } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // A window opened on top takes the keyboard; the one left is no longer where it goes.
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal() && widget != target_) timer_.stop();
    }
    return false;
}

void FocusReturn::modalClosed(QWidget* closed) {
    QPointer<QWidget> parent = closed->parentWidget() != nullptr ? closed->parentWidget()->window() : nullptr;
    QPointer<QWidget> gone = closed;
    // The modal stack is up to date only once the hide has run its course.
    QTimer::singleShot(0, this, [this, parent, gone] {
        QWidget* target = QApplication::activeModalWidget();
        if (target == nullptr || target == gone) target = parent;
        if (target == nullptr || target == gone || !target->isVisible()) return;
        target_ = target;
        tries_ = 0;
        steady_ = 0;
        timer_.start();
        check();
    });
}

bool FocusReturn::arrived(QWidget* window) const {
    if (QApplication::activeWindow() != window) return false;
    QWidget* control = window->focusWidget();
    if (control != nullptr && !control->hasFocus()) return false;
    xcb_connection_t* connection = xConnection();
    return connection == nullptr || inputFocus(connection) == static_cast<xcb_window_t>(window->internalWinId());
}

void FocusReturn::request(QWidget* window, bool force) {
    window->activateWindow();
    if (QWidget* control = window->focusWidget(); control != nullptr && !control->hasFocus())
        control->setFocus(Qt::ActiveWindowFocusReason);
    if (!force) return;
    if (xcb_connection_t* connection = xConnection(); connection != nullptr && window->internalWinId() != 0)
        forceFocus(connection, static_cast<xcb_window_t>(window->internalWinId()));
}

void FocusReturn::check() {
    QWidget* window = target_;
    QWidget* onTop = QApplication::activeModalWidget();
    // Gone, or no longer where the keys should go: a window opened over it, or it closed.
    if (window == nullptr || !window->isVisible() || (onTop != nullptr && onTop != window)) {
        timer_.stop();
        return;
    }
    // A menu the user opened holds the keyboard on purpose.
    if (QApplication::activePopupWidget() != nullptr) return;
    ++tries_;
    if (arrived(window)) {
        if (++steady_ >= kSteadyChecks) {
            timer_.stop();
        }
        return;
    }
    steady_ = 0;
    if (tries_ * kCheckIntervalMs >= kGiveUpMs) {
        qWarning("The keyboard focus could not be given back to \"%s\".", qPrintable(window->windowTitle()));
        timer_.stop();
        return;
    }
    // Qt's own activation first; then the X server is asked directly, again now and then.
    if (tries_ == 1) request(window, false);
    else if (tries_ >= kPatientChecks && (tries_ - kPatientChecks) % 10 == 0) request(window, true);
}

} // namespace tobira
