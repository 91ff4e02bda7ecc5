// The pattern every window follows: a deferred announcement, a key hook that sees each key
// before the control does, caret reading in fields and lists, input-method tracking, spoken
// message boxes, help on F1, and the colours and fonts of the zoom step and colour scheme.
#pragma once

#include "ui/program.h"
#include "ui/grid_reading.h"
#include "ui/prompter.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QAbstractItemModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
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

// Speaks the newest text 50 ms after the event that produced it: speech is stopped first so
// the program's sentence replaces what the screen reader began to say, and an announcement
// made within 50 ms of another replaces it.
class Announcer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 50;
    Announcer(Speech& speech, QObject* parent = nullptr);
    void announce(const QString& text);
    bool isPending() const { return timer_.isActive(); }
    QString pending() const { return pending_; }
    // Speaks a pending announcement now.
    void flush();

private:
    void tick();
    Speech& speech_;
    QTimer timer_;
    QString pending_;
};

// The program's font: the Windows name first, IPA fonts where it is missing.
QFont programFont(int pointSize);
QColor toQColor(const Rgb& rgb);
// Colours of the scheme and the zoom step's font size on the widget and its children.
void applyLook(QWidget* widget, const ProgramState& state);
// Colours only.
void applySchemeColours(QWidget* widget, const ProgramState& state);
// Ties a label to its control: the label's text becomes the control's accessible name.
void labelControl(QLabel* label, QWidget* control);

// True when a key press would put a character other than a digit (or "-" when allowed) into a
// numeric field; such keys are dropped. Backspace and the moving keys always pass.
bool numericKeyRefused(const QKeyEvent* event, bool allowMinus);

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
    // true to consume the key.
    using KeyHandler = std::function<bool(QKeyEvent* event, QWidget* focus)>;

    WindowConventions(QWidget* window, Program& program);
    ~WindowConventions() override;

    void setKeyHandler(KeyHandler handler) { handler_ = std::move(handler); }
    // Called when the focus moves to a control of this window. The handler goes with these
    // conventions, before the window's own members, so a closing window never runs it.
    void onFocusChange(std::function<void(QWidget* now)> handler);
    // Esc closes the window (after clearing a selection); off for windows that handle Esc.
    void setEscapeCloses(bool closes) { escapeCloses_ = closes; }
    // The Ctrl+A/C/V/X announcements in text fields; off where a window's own commands do it.
    void setEditAnnouncements(bool on) { editAnnouncements_ = on; }

    Announcer& announcer() { return announcer_; }
    void announce(const QString& text) { announcer_.announce(text); }
    // The second channel alone, at once.
    void sayNow(const QString& text);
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

    QWidget* window_;
    Program& program_;
    Announcer announcer_;
    KeyHandler handler_;
    bool escapeCloses_ = true;
    bool editAnnouncements_ = true;
};

} // namespace tobira
