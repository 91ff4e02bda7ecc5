// Everything the program wants the user to hear goes through one Speech, chosen at start.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

// Mode of say for one character read after Left or Right; 0 is every other reading.
inline constexpr int kCharacterMode = 8;

class Speech {
public:
    virtual ~Speech() = default;
    // Through the screen reader's channel, then the second channel when it is usable.
    virtual void speak(std::string_view text) = 0;
    // The second channel alone; where the screen reader already reads the control itself.
    virtual void say(std::string_view text, int mode = 0) = 0;
    // Cuts off what every client is saying, then pauses the second channel.
    virtual void stop() = 0;
    // Pauses the second channel.
    virtual void pause() = 0;
    // True while the second channel can speak; caret reading runs only then.
    virtual bool channelUsable() const = 0;
    // True while a screen reader reads the standard controls itself (see ui/speech_policy.h).
    virtual bool screenReaderActive() const { return false; }

    // An input-method composition is in progress in the focused field; caret reading waits.
    void setComposing(bool composing) { composing_ = composing; }
    bool composing() const { return composing_; }

private:
    bool composing_ = false;
};

// One recorded call.
struct SpeechEvent {
    enum Kind { Speak, Say, Stop, Pause } kind;
    std::string text;
    int mode = 0;
    friend bool operator==(const SpeechEvent&, const SpeechEvent&) = default;
};

// Keeps every call in order, for tests.
class RecordingSpeech : public Speech {
public:
    explicit RecordingSpeech(bool channelUsable = true) : usable_(channelUsable) {}
    void speak(std::string_view text) override { events_.push_back({SpeechEvent::Speak, std::string(text)}); }
    void say(std::string_view text, int mode) override {
        events_.push_back({SpeechEvent::Say, std::string(text), mode});
    }
    void stop() override { events_.push_back({SpeechEvent::Stop, {}}); }
    void pause() override { events_.push_back({SpeechEvent::Pause, {}}); }
    bool channelUsable() const override { return usable_; }
    void setChannelUsable(bool usable) { usable_ = usable; }

    const std::vector<SpeechEvent>& events() const { return events_; }
    void clear() { events_.clear(); }
    // Texts of the speak calls, in order.
    std::vector<std::string> spoken() const;
    // Texts of the say calls, in order.
    std::vector<std::string> said() const;
    std::string lastSpoken() const;

private:
    std::vector<SpeechEvent> events_;
    bool usable_;
};

// Says nothing (TOBIRA_SPEECH=none, or no speech service).
class SilentSpeech : public Speech {
public:
    void speak(std::string_view) override {}
    void say(std::string_view, int) override {}
    void stop() override {}
    void pause() override {}
    bool channelUsable() const override { return false; }
};

// Appends every call to a file as one UTF-8 line, flushed at once, and passes it on:
// "speak\ttext", "say\tmode\ttext", "stop", "pause"; CR, LF, TAB and backslash in a text are
// written as \r, \n, \t and \\.
class LogSpeech : public Speech {
public:
    LogSpeech(std::unique_ptr<Speech> inner, const std::string& logFile);
    ~LogSpeech() override;
    void speak(std::string_view text) override;
    void say(std::string_view text, int mode) override;
    void stop() override;
    void pause() override;
    bool channelUsable() const override { return inner_->channelUsable(); }

private:
    void append(const std::string& line);
    std::unique_ptr<Speech> inner_;
    int fd_ = -1;
};

std::string escapeLogText(std::string_view text);

// The screen reader's channel and the optional second channel through speech-dispatcher.
// When the service cannot be reached the program runs silent after one line on stderr.
class SpeechDispatcherSpeech : public Speech {
public:
    explicit SpeechDispatcherSpeech(bool secondChannel);
    ~SpeechDispatcherSpeech() override;
    void speak(std::string_view text) override;
    void say(std::string_view text, int mode) override;
    void stop() override;
    void pause() override;
    bool channelUsable() const override { return second_ != nullptr && usable_; }

private:
    // SPDConnection is an anonymous struct in its header, so it is held untyped here.
    void* reader_ = nullptr;
    void* second_ = nullptr;
    bool usable_ = false;
};

// The program's Speech: TOBIRA_SPEECH (speechd, the default, or none), the second channel from
// the settings, and the log of TOBIRA_SPEECH_LOG added on top.
std::unique_ptr<Speech> createSpeech(bool secondChannel);

} // namespace tobira
