/*
 * Gives each window the program's shared keyboard and speech conventions through an event filter
 * installed on the whole application. A key press at this window's focused control goes first to
 * the window's own handler, then to the common keys: Enter on buttons, Escape, F1, grid arrows and
 * the edit commands. The release of a key pressed at that same control reads the caret or the list
 * item. Focus changes track when the user leaves the window and returns; a return after something
 * was announced while away skips the window's focus handlers. Errors thrown by commands are caught
 * by guard(), shown in a box, and followed by the window's recovery step.
 */
#include "ui/window_conventions.h"

#include "ui/window_look.h"

#include "foundation/desktop.h"
#include "ui/caret_reading.h"
#include "ui/error_report.h"
#include "ui/focus_return.h"

#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <filesystem>

namespace tobira {

namespace {

// Maps Qt keys to caret reading's keys: Tab and Backtab share one, as do Return and keypad Enter,
// and every other key is Other.
CaretKey caretKey(int key) {
    switch (key) {
    case Qt::Key_Left: return CaretKey::Left;
    case Qt::Key_Up: return CaretKey::Up;
    case Qt::Key_Right: return CaretKey::Right;
    case Qt::Key_Down: return CaretKey::Down;
    case Qt::Key_Shift: return CaretKey::Shift;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return CaretKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return CaretKey::Enter;
    case Qt::Key_F3: return CaretKey::F3;
    default: return CaretKey::Other;
    }
}

// Qt positions count UTF-16 units; caret reading counts characters.
int characterIndex(const QString& text, int utf16Position) {
    // Counts the characters before the position. A surrogate pair is two UTF-16 units but one
    // character, so in "a😀b" position 3 is character 2.
    return static_cast<int>(text.left(utf16Position).toUcs4().size());
}

// Builds the caret state in characters. The selection stays empty unless its length is positive,
// and its length is the number of characters between its two ends.
CaretState stateOf(const QString& text, int cursor, int selectionStart, int selectionLength) {
    CaretState state;
    const QList<uint> ucs4 = text.toUcs4();
    state.text.assign(ucs4.begin(), ucs4.end());
    state.caret = characterIndex(text, cursor);
    if (selectionLength > 0) {
        state.selectionStart = characterIndex(text, selectionStart);
        state.selectionLength =
            characterIndex(text, selectionStart + selectionLength) - state.selectionStart;
    }
    return state;
}

bool hasSelection(QWidget* focus) {
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) return edit->hasSelectedText();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(focus)) return memo->textCursor().hasSelection();
    return false;
}

void clearSelection(QWidget* focus) {
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        edit->deselect();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(focus)) {
        // textCursor() returns a copy, so the changed cursor has to be set back on the edit.
        QTextCursor cursor = memo->textCursor();
        cursor.clearSelection();
        memo->setTextCursor(cursor);
    }
}

} // namespace

void labelControl(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    // The accessible name is the label's text without the '&' that marks its access key, so
    // "&Amount" becomes "Amount".
    control->setAccessibleName(label->text().remove('&'));
}

bool typedCharacter(const QKeyEvent* event) {
    // Alt combinations are commands and never count as typing; otherwise a key types when its
    // first character is printable.
    if (event->modifiers() & Qt::AltModifier) return false;
    return !event->text().isEmpty() && event->text().at(0).isPrint();
}

bool numericKeyRefused(const QKeyEvent* event, bool allowMinus) {
    // Ctrl and Alt combinations, and keys with no printable text such as arrows or Backspace, are
    // never refused. Any character other than a digit refuses the key, and so does '-' unless
    // allowMinus is set.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
    for (const QChar c : typed) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digit && !(allowMinus && c == QLatin1Char('-'))) return true;
    }
    return false;
}

// One row is added for the header, following the GridText rule that row 0 is the header and data
// starts at row 1.
int ModelGridText::rowCount() const { return model_.rowCount() + 1; }
int ModelGridText::columnCount() const { return model_.columnCount(); }

std::string ModelGridText::header(int column) const {
    return model_.headerData(column, Qt::Horizontal).toString().toStdString();
}

std::string ModelGridText::cell(int row, int column) const {
    // Grid row r reads model row r - 1.
    return model_.index(row - 1, column).data().toString().toStdString();
}

bool ModelGridText::isCheckColumn(int column) const {
    // A column is a check column when the model's header answers "check" for UserRole, as
    // TextGridModel's headerData does.
    return model_.headerData(column, Qt::Horizontal, Qt::UserRole).toString() ==
           QStringLiteral("check");
}

WindowConventions::WindowConventions(QWidget* window, Program& program)
    : QObject(window), window_(window), program_(program), announcer_(program.speech, window, this),
      menus_(window, program.speech, announcer_) {
    // The filter sees every object's events in the application, so each case in eventFilter first
    // checks that the widget belongs to this window. The object is the window's child and is
    // destroyed with it.
    qApp->installEventFilter(this);
    FocusReturn::install();
    // Connected before any handler of the window, so that it runs first.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const bool wasHere = old != nullptr && old->window() == window_;
        const bool isHere = now != nullptr && now->window() == window_;
        // quietReturn_ is reset on every focus change, so only the single change that brings the
        // focus back is quiet. Leaving the window starts an away period, and returning ends it.
        quietReturn_ = false;
        if (wasHere && !isHere) {
            away_ = true;
            spokeWhileAway_ = false;
        } else if (isHere && away_) {
            away_ = false;
            quietReturn_ = spokeWhileAway_;
        }
    });
}

void WindowConventions::announce(const QString& text) {
    // Marks that this window spoke while the focus was elsewhere, which makes the next return
    // quiet.
    if (away_) spokeWhileAway_ = true;
    announcer_.announce(text);
}

WindowConventions::~WindowConventions() { qApp->removeEventFilter(this); }

void WindowConventions::onFocusChange(std::function<void(QWidget* now)> handler) {
    connect(qApp, &QApplication::focusChanged, this, [this, handler](QWidget*, QWidget* now) {
        // The first focusChanged connection has already set quietReturn_ for this change, so
        // handlers here see the current value.
        if (now != nullptr && now->window() == window_ && !quietReturn_) handler(now);
    });
}

void WindowConventions::sayNow(const QString& text) { program_.speech.say(text.toStdString()); }

void WindowConventions::announceControl(const QString& text) {
    // With a screen reader running, the reader says the focused control itself.
    if (!program_.speech.screenReaderActive()) announcer_.announceFocus(text);
}

bool WindowConventions::guard(const std::function<void()>& command) {
    try {
        // An exception of any type is reported and turned into false, instead of passing out
        // through Qt's event handling.
        command();
        return true;
    } catch (...) {
        reportError(std::current_exception());
        return false;
    }
}

std::function<void()> WindowConventions::command(std::function<void()> handler) {
    // Wraps a button or menu handler so its errors are reported the same way. The wrapper captures
    // this, so it must not outlive these conventions.
    return [this, handler = std::move(handler)] { guard(handler); };
}

void WindowConventions::reportError(std::exception_ptr error) {
    const ErrorReport report = errorReport(error);
    // Pending announcements are cancelled before the error box is spoken.
    announcer_.cancel();
    program_.prompter.ask(window_, QString::fromStdString(report.caption),
                          QString::fromStdString(report.text), Buttons::Ok, BoxIcon::Error);
    // The recovery step runs only after the box is closed. An error it throws is swallowed, so one
    // failure shows one box.
    if (!recovery_) return;
    try {
        recovery_();
    } catch (...) {
        // The first message said what failed; the window keeps what it shows.
    }
}

Answer WindowConventions::ask(const QString& text, Buttons buttons, const QString& caption) {
    return program_.prompter.ask(window_, caption, text, buttons);
}

void WindowConventions::message(const QString& text, const QString& caption) {
    program_.prompter.message(window_, text, caption);
}

void WindowConventions::openHelp() {
    guard([this] {
        const std::string name = program_.state.helpBaseName;
        // Help is the shipped file named helpBaseName plus ".txt". A missing file gives a message
        // and nothing opens.
        const std::filesystem::path file = program_.paths.shipped(name + ".txt");
        if (!std::filesystem::exists(file)) {
            message(QStringLiteral("ヘルプファイル(%1)がありません").arg(QString::fromStdString(name)));
            return;
        }
        // A registered Help window is preferred; without one, the file is handed to the desktop's
        // opener.
        if (const auto viewer = program_.windows.find(WindowId::Help); viewer != program_.windows.end())
            viewer->second(window_);
        else
            openDocument(QString::fromStdString(file.string()));
    });
}

bool WindowConventions::belongsHere(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Objects that are not widgets, and widgets of other windows, are left alone.
    if (widget == nullptr || widget->window() != window_) return false;
    // A key travels up to the parents when a control ignores it; handle it once, at the focus.
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget, keys are taken at the window itself.
    return widget == focus || (focus == nullptr && widget == window_);
}

bool WindowConventions::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (belongsHere(watched)) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* focus = qobject_cast<QWidget*>(watched);
            // Every key press in this window is reported to the announcer as a user action before
            // it is handled.
            announcer_.userActed();
            const bool consumed = handleKeyPress(key, focus);
            // Only a key the control itself took is read when it comes up: the window said
            // what a key it consumed did.
            if (consumed) pressedHere_.remove(key->key());
            else pressedHere_.insert(key->key(), focus);
            // A consumed key stops here, and the control never receives it.
            return consumed;
        }
        break;
    case QEvent::KeyRelease:
        if (belongsHere(watched)) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* focus = qobject_cast<QWidget*>(watched);
            // The release of a key pressed elsewhere (the Tab that brought the focus here, the
            // F2 that opened this window, the Enter that closed a box) reads nothing: it would
            // cut off the sentence its own press brought.
            const auto pressed = pressedHere_.constFind(key->key());
            const bool ownPress = pressed != pressedHere_.cend() && pressed.value() == focus;
            // Auto-repeat sends releases while the key is still held. Those releases keep the
            // entry, so the final real release still reads.
            if (!key->isAutoRepeat()) pressedHere_.remove(key->key());
            if (ownPress) handleKeyRelease(key, focus);
        }
        break;
    case QEvent::InputMethod:
        // Composing is on while the input method holds preedit text; any focus loss within the
        // window below turns it off.
        if (belongsHere(watched))
            program_.speech.setComposing(
                !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty());
        break;
    case QEvent::Show:
        // Each window takes the colour scheme as it is shown, whichever window changed it.
        if (watched == window_) applyScheme(window_, program_.state);
        break;
    case QEvent::FocusOut:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == window_)
            program_.speech.setComposing(false);
        break;
    default:
        break;
    }
    // Only the key presses consumed above are filtered out; every other event continues on its
    // way.
    return false;
}

bool WindowConventions::handleKeyPress(QKeyEvent* event, QWidget* focus) {
    bool handled = false;
    // The window's own handler runs first. If it throws, the error is reported and the key counts
    // as consumed.
    if (handler_ && !guard([&] { handled = handler_(event, focus); })) return true;
    if (handled) return true;
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Enter on a focused button acts as Space does, in a dialog or not.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Checkable buttons such as check boxes keep Enter for their own use; only enabled,
        // non-checkable buttons are clicked. Keypad Enter counts as Enter.
        auto* button = qobject_cast<QAbstractButton*>(focus);
        if (button != nullptr && !button->isCheckable() && button->isEnabled()) {
            guard([button] { button->click(); });
            return true;
        }
    }
    if (key == Qt::Key_Escape) {
        // Escape first clears a selection in an edit. Only when there is none does it close the
        // window, and only if the window has asked for that.
        if (hasSelection(focus)) {
            clearSelection(focus);
            announce(edit_words::ClearSelection);
            return true;
        }
        if (escapeCloses_) {
            window_->close();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        openHelp();
        return true;
    }
    if (auto* grid = qobject_cast<QTableView*>(focus); grid && grid->model() && modifiers == Qt::NoModifier) {
        const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
        const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
        if (vertical || horizontal) {
            // Grid row 0 is the header; the model's rows follow from 1.
            const ModelGridText text(*grid->model());
            const QModelIndex current = grid->currentIndex();
            // With no current cell, the reading starts at the first data row, grid row 1, in
            // column 0.
            const int row = current.isValid() ? current.row() + 1 : 1;
            const int column = current.isValid() ? current.column() : 0;
            const GridReading reading = vertical ? gridUpDown(text, row, column, key == Qt::Key_Up)
                                                 : gridLeftRigth(text, row, column, key == Qt::Key_Left);
            // The reading's grid row becomes a model row by subtracting one: a reading at row 3
            // selects model row 2.
            grid->setCurrentIndex(grid->model()->index(reading.row - 1, reading.column));
            announce(QString::fromStdString(reading.text));
            return true;
        }
    }
    if (editAnnouncements_ && modifiers == Qt::ControlModifier) {
        auto* edit = qobject_cast<QLineEdit*>(focus);
        auto* memo = qobject_cast<QPlainTextEdit*>(focus);
        // Controls other than the two edit kinds keep their Ctrl keys untouched.
        if (edit == nullptr && memo == nullptr) return false;
        const bool selected = hasSelection(focus);
        // Cut and copy are spoken only with a selection, and paste only when the clipboard holds
        // text. These keys are not consumed, so the edit still does the work.
        if (key == Qt::Key_X && selected) announce(edit_words::Cut);
        else if (key == Qt::Key_C && selected) announce(edit_words::Copy);
        else if (key == Qt::Key_V && !QApplication::clipboard()->text().isEmpty())
            announce(edit_words::Paste);
        else if (key == Qt::Key_A) {
            // Ctrl+A is always consumed. It selects and speaks only when some text is still
            // unselected, so a second Ctrl+A stays silent.
            const bool all = edit ? edit->selectedText().size() >= edit->text().size()
                                  : memo->textCursor().selectedText().size() >=
                                        memo->toPlainText().size();
            if (!all) {
                if (edit) edit->selectAll();
                else memo->selectAll();
                announce(edit_words::SelectAll);
            }
            return true;
        }
    }
    return false;
}

void WindowConventions::handleKeyRelease(QKeyEvent* event, QWidget* focus) {
    // A user lets go of Ctrl or Alt after the command it held was already said (「全て選択」):
    // reading the caret then would pause those words. Shift stays: it ends a selection.
    switch (event->key()) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return;
    default:
        break;
    }
    Speech& speech = program_.speech;
    const CaretKey key = caretKey(event->key());
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        // Without a selection both start and length are 0, which stateOf turns into no selection.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : 0;
        const int length = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
        // A password is read as stars, never as its characters.
        const QString text = edit->echoMode() == QLineEdit::Normal
                                 ? edit->text()
                                 : QString(edit->text().size(), QLatin1Char('*'));
        // In a non-Normal echo mode, each UTF-16 unit becomes a star, so the reading hears the
        // length and the caret moves but no character.
        readEditCaret(speech, stateOf(text, edit->cursorPosition(), start, length), key);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(focus)) {
        const QTextCursor cursor = memo->textCursor();
        const int start = cursor.selectionStart();
        // QTextCursor orders the selection's bounds, so the length is never negative, whichever
        // way the selection was made.
        const int length = cursor.selectionEnd() - cursor.selectionStart();
        readMemoCaret(speech, stateOf(memo->toPlainText(), cursor.position(), start, length), key);
    } else if (auto* list = qobject_cast<QListView*>(focus)) {
        const QModelIndex current = list->currentIndex();
        // An item may carry its own reading (a backup's date), as it gives a screen reader.
        const QVariant reading = current.data(Qt::AccessibleTextRole);
        // A list item is read only while say() is heard, that is on the second channel, or on the
        // main one when no screen reader runs.
        if (current.isValid() && speech.channelUsable())
            sayListItem(speech, (reading.isValid() ? reading : current.data()).toString().toStdString());
    }
}

} // namespace tobira
