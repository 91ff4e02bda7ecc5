/*
 * Speaks and shows every message box. ask() says the text itself unless a screen reader is
 * running, then hands the box to answer(). MessageBoxPrompter's answer() builds a QMessageBox,
 * runs it modally and turns the button pressed into an Answer. While that box is open, each focus
 * move onto one of its buttons is spoken with the confirm word, so the user hears what Enter will
 * answer.
 */
#include "ui/prompter.h"

#include "ui/window_conventions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace tobira {

Answer Prompter::ask(QWidget* parent, const QString& caption, const QString& text,
                     Buttons buttons, BoxIcon icon) {
    // A screen reader reads the box itself as it opens; the program says it only without one,
    // so that the text is heard once.
    if (!speech_.screenReaderActive()) {
        // Cuts off whatever was being said, so the box's text is not queued behind it.
        speech_.stop();
        speech_.speak(text.toStdString());
    }
    return answer(parent, caption, text, buttons, icon);
}

void Prompter::message(QWidget* parent, const QString& text, const QString& caption, BoxIcon icon) {
    ask(parent, caption, text, Buttons::Ok, icon);
}

Answer MessageBoxPrompter::answer(QWidget* parent, const QString& caption, const QString& text,
                                  Buttons buttons, BoxIcon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    // Line ends are made single LF: CR LF comes first, then any lone CR, so "a\r\nb" gives one
    // break and not two.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n'));
    box.setAccessibleName(caption);
    // Above every window, the topmost ones included.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (icon) {
    case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    case BoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case BoxIcon::None: break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Escape answers No here; in the YesNoCancel case below it answers Cancel.
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // Japanese captions with access keys replace Qt's default button texts; box.button() gives
    // null for a button this box lacks, and that entry is skipped.
    const std::pair<QMessageBox::StandardButton, const char*> labels[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Yes, "はい(&Y)"}, {QMessageBox::No, "いいえ(&N)"},
        {QMessageBox::Cancel, "キャンセル"}};
    for (const auto& [button, label] : labels)
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(label));
    // Only moves between the box's own buttons: the first focus comes with the box's text.
    QObject::connect(qApp, &QApplication::focusChanged, &box, [this, &box](QWidget* old, QWidget* now) {
        auto* button = qobject_cast<QAbstractButton*>(now);
        // The focus must move from a widget of this box to a button of this same box, so focus
        // arriving from another window stays silent.
        if (button == nullptr || old == nullptr || button->window() != &box || old->window() != &box ||
            speech().screenReaderActive())
            return;
        speech().stop();
        // The access key's '&' is dropped, so "はい(&Y)" is spoken as "はい(Y)" followed by the
        // confirm word.
        speech().speak((button->text().remove(QLatin1Char('&')) + kConfirmWord).toStdString());
    });
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::No: return Answer::No;
    default:
        // Any other result, such as the box closing without a button, becomes the answer the
        // header promises: Ok for a plain message, Cancel where Cancel is offered, otherwise No.
        return buttons == Buttons::Ok ? Answer::Ok
               : buttons == Buttons::YesNoCancel ? Answer::Cancel
                                                 : Answer::No;
    }
}

} // namespace tobira
