// Who reads what. With a screen reader running, the reader reads the standard controls from their
// accessible names and values, and the program speaks only what the reader cannot know (grid
// read-outs, captions after page moves, results of commands, the key hook's words). Without one,
// the program is the user's only voice and speaks everything itself, on the main channel where
// the second channel is off.
#pragma once

#include "speech/speech.h"

#include <string_view>

namespace tobira {

// The setting [音声設定] スクリーンリーダー: "自動" follows the accessibility bus, "あり" and "なし"
// force either mode.
enum class ScreenReaderSetting { Automatic, Running, NotRunning };
ScreenReaderSetting screenReaderSetting(std::string_view value);

// The program's Speech: passes everything to the voice below it and routes say() by the policy.
class PolicySpeech : public Speech {
public:
    explicit PolicySpeech(Speech& voice) : voice_(voice) {}

    void setScreenReaderActive(bool active) { screenReaderActive_ = active; }
    bool screenReaderActive() const override { return screenReaderActive_; }

    void speak(std::string_view text) override;
    // The second channel when it is on; otherwise the main channel unless a screen reader runs,
    // which reads these controls itself.
    void say(std::string_view text, int mode = 0) override;
    void stop() override;
    // On the main channel a pause cuts off what is being said only when an echo follows it, as
    // the second channel's pause cuts off only that channel: the release of a key that echoes
    // nothing (Tab, Enter) never stops the announcement the key itself brought.
    void pause() override;
    // True while say() is heard: caret reading runs only then.
    bool channelUsable() const override { return voice_.channelUsable() || !screenReaderActive_; }

private:
    Speech& voice_;
    bool screenReaderActive_ = false;
    bool pauseBeforeEcho_ = false;
};

} // namespace tobira
