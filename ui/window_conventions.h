// The pattern every window follows (see docs/WINDOWS.md): a deferred announcement, menus read
// aloud, a key hook that sees each key before the control does, Enter on a focused button, a
// guard around every command, caret reading in fields and lists, input-method tracking, spoken
// message boxes, help on F1, and the look of the zoom step and colour scheme.
#pragma once

#include "ui/announcer.h"
#include "ui/grid_reading.h"
#include "ui/menu_reading.h"
#include "ui/program.h"
#include "ui/prompter.h"
#include "ui/window_look.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QKeyEvent;
class QLabel;
class QWidget;

namespace tobira {

// Words spoken by the shared key hook.
namespace edit_words {
inline const QString Cut = QStringLiteral("切り取り");
inline const QString Copy = QStringLiteral("コピー");
inline const QString Paste = QStringLiteral("貼り付け");
inline const QString SelectAll = QStringLiteral("全て選択");
inline const QString ClearSelection = QStringLiteral("範囲　クリア ");
} // namespace edit_words

// Focus sentences.
inline const QString kTextInput = QStringLiteral("の　文字入力 ");
inline const QString kSelect = QStringLiteral("の　選択 ");
inline const QString kConfirmWord = QStringLiteral("の　確認");
inline const QString kConfirmWordNarrow = QStringLiteral("の 確認");

// Ties a label to its control: the label's text becomes the control's accessible name.
void labelControl(QLabel* label, QWidget* control);

// True when a key press would put a character other than a digit (or "-" when allowed) into a
// numeric field; such keys are dropped. Backspace and the moving keys always pass.
bool numericKeyRefused(const QKeyEvent* event, bool allowMinus);

// True for a printable character typed without Alt. Typed into a list or grid, it would move the
// cursor to a matching row without a word, so the windows drop it.
bool typedCharacter(const QKeyEvent* event);

// A table model read as a grid: header row 0 from the horizontal headers, data rows from 1.
class ModelGridText : public GridText {
public:
    explicit ModelGridText(const QAbstractItemModel& model) : model_(model) {}
    int rowCount() const override;
    int columnCount() const override;
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;
    bool isCheckColumn(int column) const override;

private:
    const QAbstractItemModel& model_;
};

class WindowConventions : public QObject {
    Q_OBJECT
public:
    // Called with each key press in the window before the focused control sees it; return
    // true to consume the key. It runs inside the guard.
    using KeyHandler = std::function<bool(QKeyEvent* event, QWidget* focus)>;

    WindowConventions(QWidget* window, Program& program);
    ~WindowConventions() override;

    void setKeyHandler(KeyHandler handler) { handler_ = std::move(handler); }
    // Called when the focus moves to a control of this window. The handler goes with these
    // conventions, before the window's own members, so a closing window never runs it. It is
    // not called when the focus comes back to a window that has spoken since it left (after a
    // modal window closed, the window says where the user is: a focus sentence would replace it).
    void onFocusChange(std::function<void(QWidget* now)> handler);
    // Esc closes the window (after clearing a selection); off for windows that handle Esc.
    void setEscapeCloses(bool closes) { escapeCloses_ = closes; }
    // The Ctrl+A/C/V/X announcements in text fields; off where a window's own commands do it.
    void setEditAnnouncements(bool on) { editAnnouncements_ = on; }

    // Runs a command of this window: a key, a menu entry, a button, a timer. An error becomes
    // the spoken message box of its kind, the recovery below runs, and the window stays open
    // and usable. Returns false when the command failed.
    bool guard(const std::function<void()>& command);
    // A guarded command as a slot: connect(action, &QAction::triggered, this, c.command(...)).
    std::function<void()> command(std::function<void()> handler);
    // Run after a reported error, to bring the window back to what is stored (itself guarded,
    // and silent when it fails too).
    void setRecovery(std::function<void()> recovery) { recovery_ = std::move(recovery); }

    Announcer& announcer() { return announcer_; }
    // What the program alone can say: read-outs, results, the key hook's words. Always spoken.
    void announce(const QString& text);
    // The focus sentence of a standard control (a field, a list, a button): spoken when no
    // screen reader runs, which otherwise reads the control from its accessible name.
    void announceControl(const QString& text);
    // At once, without deferral: the second channel, or the main one when no screen reader runs.
    void sayNow(const QString& text);
    bool screenReaderActive() const { return program_.speech.screenReaderActive(); }
    Program& program() { return program_; }

    Answer ask(const QString& text, Buttons buttons, const QString& caption = kConfirmCaption);
    void message(const QString& text, const QString& caption = kConfirmCaption);
    // Help on F1: the help viewer, or a message when the help file is missing.
    void openHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsHere(QObject* watched) const;
    bool handleKeyPress(QKeyEvent* event, QWidget* focus);
    void handleKeyRelease(QKeyEvent* event, QWidget* focus);
    void reportError(std::exception_ptr error);

    QWidget* window_;
    Program& program_;
    Announcer announcer_;
    MenuReading menus_;
    KeyHandler handler_;
    std::function<void()> recovery_;
    bool escapeCloses_ = true;
    bool editAnnouncements_ = true;
    // The focus left the window (to a modal window, a box, another window) ...
    bool away_ = false;
    // ... and the window spoke since: its own words say where the user is back.
    bool spokeWhileAway_ = false;
    // The focus change that brings the focus back after such words is not spoken.
    bool quietReturn_ = false;
    // Keys pressed in this window and left to the control, with the control they went to.
    QHash<int, QPointer<QWidget>> pressedHere_;
};

} // namespace tobira
