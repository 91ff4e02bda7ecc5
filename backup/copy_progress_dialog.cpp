/*
 * Shows a modal window for one copy and passes its state back to the copy through a callback. The
 * copy calls the closure from progress(); its first call runs start(), which shows the window and
 * announces the start, and each call moves the bar and handles pending events so the button, Esc
 * or closing can reach requestCancel(). The closure then answers false to stop the copy.
 * Afterwards the caller reports the ending with finish(). While a copy runs, closing or rejecting
 * the window only asks for cancellation.
 */
#include "backup/copy_progress_dialog.h"

#include "backup/backup_words.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobira {

namespace {

// Uses the view's explicit length, so the text needs no terminating null; the constants joined
// from adjacent literals still arrive as one string.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

CopyProgressDialog::CopyProgressDialog(Program& program, QWidget* parent, const QString& title)
    : QDialog(parent), program_(program), conventions_(this, program), title_(title) {
    // While shown it blocks input to every other window, so the events handled inside the callback
    // can only act on this dialog.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title + q(program_.state.captionSuffix()));
    // The label is the title plus 中, e.g. 復元 becomes 復元中.
    label_ = new QLabel(title + QStringLiteral("中"), this);
    label_->setFont(programFont(program_.state.fontSize));
    bar_ = new QProgressBar(this);
    // A range of 1000 steps gives tenths of a percent.
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->setAccessibleName(title + QStringLiteral("の進み具合"));
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel_->setAutoDefault(false);
    cancel_->setAccessibleName(cancel_->text());
    applySchemeColours(label_, program_.state);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    resize(420, 140);
    // The button and Esc both go through requestCancel(), so its guards apply to either.
    connect(cancel_, &QPushButton::clicked, this,
            conventions_.command([this] { requestCancel(); }));
    // Esc cancels the copy; the window closes only when the copy has stopped.
    conventions_.setEscapeCloses(false);
    // Only Esc is consumed (true); every other key returns false and is left for normal handling.
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget*) {
        if (event->key() != Qt::Key_Escape) return false;
        requestCancel();
        return true;
    });
}

CopyProgress CopyProgressDialog::progress() {
    return [this](std::uintmax_t done, std::uintmax_t total) {
        if (!started_) start();
        if (total > 0)
            bar_->setValue(static_cast<int>(std::min<std::uintmax_t>(1000, done * 1000 / total)));
        // The copy runs on this thread, so without this the cancel button and Esc would not be
        // seen until it ended.
        QApplication::processEvents();
        return !cancelRequested_;
    };
}

void CopyProgressDialog::start() {
    // started_ stays true from here, so the closure calls start() only once.
    started_ = true;
    running_ = true;
    show();
    cancel_->setFocus();
    conventions_.announce(title_ + q(backup_words::StartWords));
    conventions_.announcer().flush();
}

void CopyProgressDialog::finish(End end, bool sayEnd) {
    // Cleared before the started_ check, so a closeEvent or reject that comes later proceeds
    // normally even when the window never showed.
    running_ = false;
    // A copy that ended before its first progress call shows nothing and says nothing.
    if (!started_) return;
    // E.g. End::Cancelled with the title 自動バックアップ announces 自動バックアップを中止しました.
    const std::string_view words = end == End::Done        ? backup_words::DoneWords
                                   : end == End::Cancelled ? backup_words::CancelledWords
                                                           : backup_words::FailedWords;
    if (sayEnd) {
        conventions_.announce(title_ + q(words));
        conventions_.announcer().flush();
    } else {
        // Drops what the announcer still holds, so the caller's own message is the only ending
        // heard.
        conventions_.announcer().cancel();
    }
    hide();
    // The keys go back to the window the copy was started from.
    if (QWidget* owner = parentWidget()) owner->window()->activateWindow();
}

void CopyProgressDialog::requestCancel() {
    // Does nothing before the copy starts or after the first request, so pressing Esc again does
    // not announce a second time.
    if (!running_ || cancelRequested_) return;
    cancelRequested_ = true;
    cancel_->setEnabled(false);
    label_->setText(q(backup_words::CancellingWords));
    conventions_.announce(q(backup_words::CancellingWords));
}

void CopyProgressDialog::closeEvent(QCloseEvent* event) {
    if (running_) {
        // Closing the window while the copy runs stops the copy first.
        event->ignore();
        // The window stays open. It hides only through finish(), once the copy has returned.
        requestCancel();
        return;
    }
    QDialog::closeEvent(event);
}

void CopyProgressDialog::reject() {
    if (running_) {
        // Esc or any other reject while running becomes a cancel request, not a close.
        requestCancel();
        return;
    }
    QDialog::reject();
}

} // namespace tobira
