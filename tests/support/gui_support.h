// Helpers for window tests on the offscreen platform: a program in a fresh home with recorded
// speech and scripted answers to message boxes, keys sent to the focused control, and modal
// windows driven while they run.
#pragma once

#include "foundation/clock.h"
#include "ui/announcer.h"
#include "ui/program.h"
#include "ui/prompter.h"
#include "ui/speech_policy.h"
#include "speech/speech.h"
#include "support/year_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

// Readable failures for QCOMPARE on std::string.
namespace std {
inline char* toString(const std::string& text) { return qstrdup(text.c_str()); }
} // namespace std

namespace tobira::testing {

// Answers questions from a script and remembers every box it was shown.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString caption;
        QString text;
        Buttons buttons;
    };
    using Prompter::Prompter;

    void expect(Answer answer) { answers_.push_back(answer); }
    // Keeps each box open this long as a real modal window, as a user reading it would.
    void holdBoxesOpen(int milliseconds) { holdMs_ = milliseconds; }
    const std::vector<Shown>& shown() const { return shown_; }
    QString lastText() const { return shown_.empty() ? QString() : shown_.back().text; }
    void clear() { shown_.clear(); }
    // Boxes shown with no scripted answer left (answered Ok / No).
    int unscripted() const { return unscripted_; }

protected:
    Answer answer(QWidget* parent, const QString& caption, const QString& text, Buttons buttons,
                  BoxIcon) override {
        shown_.push_back({caption, text, buttons});
        if (holdMs_ > 0) {
            QDialog box(parent);
            box.setWindowTitle(caption);
            QTimer::singleShot(holdMs_, &box, &QDialog::accept);
            box.exec();
        }
        if (answers_.empty()) {
            if (buttons != Buttons::Ok) ++unscripted_;
            return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
        }
        const Answer next = answers_.front();
        answers_.pop_front();
        return next;
    }

private:
    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
    int unscripted_ = 0;
    int holdMs_ = 0;
};

// A program in a fresh temporary home, shipped files taken from the source tree. The program
// speaks through the speech policy (no screen reader unless a test says so) into the recording.
struct GuiProgram {
    explicit GuiProgram(int today = 20080315)
        : voice(speech), prompter(voice),
          program({home.path(), sourceFolder() / "data"}, voice, prompter, kDefaultTablePassword) {
        setTodayForTesting(today);
    }
    ~GuiProgram() { setTodayForTesting(0); }
    // A second program on the same home: a restart.
    std::unique_ptr<Program> restart() {
        return std::make_unique<Program>(program.paths, voice, prompter, kDefaultTablePassword);
    }

    TempFolder home;
    RecordingSpeech speech;
    PolicySpeech voice;
    ScriptedPrompter prompter;
    Program program;
};

// A home with the given years, made the way a first start and year updates make them; the
// newest is opened in the program with its caches.
inline void openYears(Program& program, std::initializer_list<int> years) {
    writePeriods(program.paths.dataRoot(), years);
    for (int n = 1; n <= static_cast<int>(years.size()); ++n) {
        YearStore store(program.paths, kDefaultTablePassword);
        store.selectPeriod(n);
        store.openSelectedYear();
    }
    program.store.selectPeriod(static_cast<int>(years.size()));
    program.store.openSelectedYear();
    program.store.readControlRow();
    program.store.loadCaches();
}

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

// Runs action on the next modal window of type T, from the event loop, while the code that
// opened it waits in exec(). Returns a flag that turns true once the action ran.
template <typename T>
std::shared_ptr<bool> whenModal(std::function<void(T*)> action, int timeoutMs = 5000) {
    auto done = std::make_shared<bool>(false);
    auto timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
        // Keys reach a window's controls only once it is the active window.
        if (window != nullptr && window->isActiveWindow()) {
            timer->stop();
            timer->deleteLater();
            action(window);
            *done = true;
        } else if (started->elapsed() > timeoutMs) {
            // Never leave a test hanging in exec(): the missing window shows up as a failure.
            timer->stop();
            timer->deleteLater();
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        }
    });
    timer->start(5);
    return done;
}

// The widget that receives keys now.
inline QWidget* keyTarget() {
    // An open menu takes the keyboard, as on the desktop.
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(keyTarget(), key, modifiers);
}

inline void type(const QString& text) { QTest::keyClicks(keyTarget(), text); }

// Lets the deferred announcements speak. On a loaded machine the 50 ms timer may fire late: the
// wait lasts until no announcement is pending.
inline void settleAnnouncements() {
    QTest::qWait(80);
    waitFor([] { return !Announcer::anyPending(); });
}

// Waits for the deferred announcement and returns what was spoken last.
inline std::string spokenAfterDelay(RecordingSpeech& speech) {
    settleAnnouncements();
    return speech.lastSpoken();
}

} // namespace tobira::testing
