/*
 * Shows a modal wait window and runs the caller's work on a std::thread while a local QEventLoop
 * keeps the interface answering. The worker queues loop.quit back to the GUI thread when it
 * finishes. The キャンセル button, Escape and closing the window all go through requestCancel, which
 * only sets the atomic flag the work polls, so the work decides when to stop. running_ tells
 * reject and requestCancel whether a run is in progress.
 */
#include "online/network_wait_dialog.h"

#include "online/online_words.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

namespace tobira {

namespace {

QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

NetworkWaitDialog::NetworkWaitDialog(Program& program, QWidget* parent, const QString& words)
    : QDialog(parent), program_(program), conventions_(this, program), words_(words) {
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(q(online_words::WaitCaption) + q(program_.state.captionSuffix()));
    label_ = new QLabel(words, this);
    label_->setFont(programFont(program_.state.fontSize));
    label_->setWordWrap(true);
    cancelButton_ = new QPushButton(QStringLiteral("キャンセル"), this);
    // Without auto-default the button does not become the default, so Enter alone does not cancel.
    cancelButton_->setAutoDefault(false);
    cancelButton_->setAccessibleName(cancelButton_->text());
    applySchemeColours(label_, program_.state);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(cancelButton_, 0, Qt::AlignRight);
    resize(420, 120);
    connect(cancelButton_, &QPushButton::clicked, this,
            conventions_.command([this] { requestCancel(); }));
    // Escape is routed to requestCancel instead of closing, so the window stays up until the work
    // has actually returned.
    conventions_.setEscapeCloses(false);
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget*) {
        if (event->key() != Qt::Key_Escape) return false;
        requestCancel();
        return true;
    });
}

void NetworkWaitDialog::run(const std::function<void(const std::atomic<bool>& cancel)>& work) {
    std::exception_ptr error;
    // If the work finishes before exec is reached, done is already true and the loop is never
    // entered.
    std::atomic<bool> done{false};
    QEventLoop loop;
    running_ = true;
    show();
    cancelButton_->setFocus();
    // Said before anything goes out on the network.
    conventions_.announce(words_ + q(online_words::WaitCancelHint));
    conventions_.announcer().flush();
    std::thread worker([&] {
        try {
            work(cancel_);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        // Queued so that quit runs on the GUI thread inside loop.exec. The reference to loop stays
        // valid because join happens before run returns.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    if (!done) loop.exec();
    // Joining before anything else keeps error, done and loop, which the thread holds by
    // reference, alive until it ends.
    worker.join();
    running_ = false;
    hide();
    if (QWidget* owner = parentWidget()) owner->window()->activateWindow();
    // The work's exception is rethrown on the GUI thread once the window is hidden.
    if (error) std::rethrow_exception(error);
}

void NetworkWaitDialog::requestCancel() {
    // Repeated presses, and presses before or after run, do nothing.
    if (!running_ || cancel_) return;
    cancel_ = true;
    cancelButton_->setEnabled(false);
    label_->setText(q(online_words::Cancelling));
    conventions_.announce(q(online_words::Cancelling));
}

void NetworkWaitDialog::reject() {
    // Closing the window while a request runs stops the request first.
    if (running_) {
        requestCancel();
        return;
    }
    QDialog::reject();
}

} // namespace tobira
