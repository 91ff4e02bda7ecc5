// Every message box and question goes through a Prompter: spoken, shown above every window,
// and answered by a script in tests.
#pragma once

#include "speech/speech.h"

#include <QString>

class QWidget;

namespace tobira {

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };
enum class BoxIcon { None, Information, Question, Error };

inline const QString kConfirmCaption = QStringLiteral("確認");

class Prompter {
public:
    explicit Prompter(Speech& speech) : speech_(speech) {}
    virtual ~Prompter() = default;

    // Speaks the text, shows the box and returns the answer. A box closed without a choice
    // answers No (Ok for a plain message, Cancel where Cancel is offered).
    Answer ask(QWidget* parent, const QString& caption, const QString& text, Buttons buttons,
               BoxIcon icon = BoxIcon::Question);
    // A plain message with an OK button.
    void message(QWidget* parent, const QString& text, const QString& caption = kConfirmCaption,
                 BoxIcon icon = BoxIcon::Information);
    bool confirm(QWidget* parent, const QString& text, const QString& caption = kConfirmCaption) {
        return ask(parent, caption, text, Buttons::YesNo) == Answer::Yes;
    }

protected:
    virtual Answer answer(QWidget* parent, const QString& caption, const QString& text,
                          Buttons buttons, BoxIcon icon) = 0;
    Speech& speech() { return speech_; }

private:
    Speech& speech_;
};

// The real boxes. Without a screen reader each button is said as Tab or an arrow reaches it, so
// that the user knows what Enter answers.
class MessageBoxPrompter : public Prompter {
public:
    using Prompter::Prompter;

protected:
    Answer answer(QWidget* parent, const QString& caption, const QString& text, Buttons buttons,
                  BoxIcon icon) override;
};

} // namespace tobira
