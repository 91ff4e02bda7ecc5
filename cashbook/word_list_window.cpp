/*
 * Offers the ready-made words of the shipped word file in a modal list and returns the chosen one
 * through the program's transfer text. Showing the window restores its remembered geometry,
 * refills the list and announces it. Enter accepts the current word, and Escape clears the
 * transfer text and rejects. Moves, resizes and returns from maximised save the geometry under the
 * select section of the form settings, but only after the first show, so sizing during
 * construction never overwrites the saved values.
 */
#include "cashbook/word_list_window.h"

#include "foundation/files.h"
#include "foundation/settings.h"
#include "foundation/text.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace tobira {

// The file is read as CP932 bytes and converted before it is split into lines.
std::vector<std::string> readWordFile(const std::filesystem::path& file) {
    return splitLines(fromCp932(readFileBytes(file)));
}

WordListWindow::WordListWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program) {
    setModal(true);
    setSizeGripEnabled(true);
    list_ = new QListWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    QFont font = programFont(program_.state.fontSize);
    // Points become pixels at 96 per 72, with 21 pixels as the floor; for example, 12 points gives
    // 16, which is raised to 21.
    font.setPixelSize(std::max(21, program_.state.fontSize * 96 / 72));
    list_->setFont(font);
    applySchemeColours(list_, program_.state);
    list_->setAccessibleName(QStringLiteral("単語リスト"));
    resize(400, 500);
    // Escape goes to keyHook instead, so it can clear the transfer text before rejecting.
    conventions_.setEscapeCloses(false);
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
}

void WordListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The current geometry is passed to readWindowMemory as the fallback.
    const WindowMemory current{geometry().top(), geometry().left(), width(), height(), false};
    const WindowMemory memory =
        readWindowMemory(program_.paths.formIni(), kWindowMemorySection, current);
    if (memory.maximised) {
        showMaximized();
    } else {
        setGeometry(memory.left, memory.top, memory.width, memory.height);
    }
    // The list is refilled on every show, so each showing reads the word file afresh.
    list_->clear();
    program_.speech.stop();
    const QString caption = QStringLiteral("単語リスト - ") + QString::fromStdString(program_.state.productTitle);
    setWindowTitle(caption);
    const auto file = program_.paths.shipped(kWordFileName);
    if (std::filesystem::exists(file)) {
        for (const std::string& word : readWordFile(file)) list_->addItem(QString::fromStdString(word));
        // A file that exists but has no lines still leaves the window open, with no row selected.
        if (list_->count() == 0) conventions_.message(QStringLiteral("単語データがありません"));
        else list_->setCurrentRow(0);
    } else {
        conventions_.message(QStringLiteral("単語ファイルがありません"));
    }
    list_->setFocus();
    conventions_.announceControl(caption + QStringLiteral("の 選択"));
    // Cleared so that the transfer text holds only a word chosen during this showing.
    program_.state.transferText.clear();
    opened_ = true;
}

bool WordListWindow::keyHook(QKeyEvent* event, QWidget*) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter with no current item is still consumed but closes nothing.
        if (QListWidgetItem* item = list_->currentItem()) {
            program_.state.transferText = item->text().toStdString();
            accept();
        }
        return true;
    case Qt::Key_Escape:
        program_.state.transferText.clear();
        reject();
        return true;
    default:
        return false;
    }
}

void WordListWindow::remember() {
    // Geometry events before the first show are ignored.
    if (!opened_) return;
    WindowMemory memory;
    if (isMaximized()) {
        memory = {geometry().top(), geometry().left(), width(), height(), true};
    } else {
        memory = {geometry().top(), geometry().left(), width(), height(), false};
        // Only a normal-state rectangle is kept in restored_, so it holds the size to return to
        // after maximising.
        restored_ = geometry();
    }
    try {
        writeWindowMemory(program_.paths.formIni(), kWindowMemorySection, memory);
    } catch (const std::exception&) {
        // Window memory is a comfort: a read-only home folder must not stop the choice.
    }
}

void WordListWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    remember();
}

void WordListWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    remember();
}

void WordListWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && opened_ && !isMaximized() && restored_.isValid()) {
        // Back from maximised: the rectangle the window had before.
        setGeometry(restored_);
        // Saving again records the restored rectangle instead of the maximised one.
        remember();
    }
}

} // namespace tobira
