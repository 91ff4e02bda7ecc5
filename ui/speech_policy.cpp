/*
 * Routes the program's speech according to the screen-reader policy, and keeps a pending pause on
 * the main channel until the next echo uses it.
 */
#include "ui/speech_policy.h"

namespace tobira {

ScreenReaderSetting screenReaderSetting(std::string_view value) {
    if (value == "あり") return ScreenReaderSetting::Running;
    if (value == "なし") return ScreenReaderSetting::NotRunning;
    return ScreenReaderSetting::Automatic;
}

void PolicySpeech::speak(std::string_view text) {
    // A direct speak or stop drops any pending pause, so the next echo does not cut off this new
    // sentence.
    pauseBeforeEcho_ = false;
    voice_.speak(text);
}

void PolicySpeech::stop() {
    pauseBeforeEcho_ = false;
    voice_.stop();
}

void PolicySpeech::say(std::string_view text, int mode) {
    if (voice_.channelUsable()) {
        voice_.say(text, mode);
    } else if (!screenReaderActive_) {
        // The pending pause stops the current sentence only now, just as the echo replaces it.
        if (pauseBeforeEcho_) voice_.stop();
        pauseBeforeEcho_ = false;
        voice_.speak(text);
    }
}

void PolicySpeech::pause() {
    if (voice_.channelUsable()) voice_.pause();
    else if (!screenReaderActive_) pauseBeforeEcho_ = true;
}

} // namespace tobira
