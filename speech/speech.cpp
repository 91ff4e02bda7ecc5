/*
 * Implements the Speech variants: a recorder for tests, a logging wrapper and the
 * speech-dispatcher client. The dispatcher client opens a connection for the screen reader's
 * channel and, only when that works and a second channel is asked for, a second one; channelUsable
 * depends on the second. LogSpeech writes one escaped line per call, then forwards the call to the
 * wrapped Speech. createSpeech picks silent or dispatcher speech from the environment and wraps it
 * in the log when a log path is set.
 */
#include "speech/speech.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <libspeechd.h>
#include <unistd.h>

namespace tobira {

std::vector<std::string> RecordingSpeech::spoken() const {
    std::vector<std::string> texts;
    for (const SpeechEvent& event : events_)
        if (event.kind == SpeechEvent::Speak) texts.push_back(event.text);
    return texts;
}

std::vector<std::string> RecordingSpeech::said() const {
    std::vector<std::string> texts;
    for (const SpeechEvent& event : events_)
        if (event.kind == SpeechEvent::Say) texts.push_back(event.text);
    return texts;
}

std::string RecordingSpeech::lastSpoken() const {
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
        if (it->kind == SpeechEvent::Speak) return it->text;
    return {};
}

// Escaping keeps each call on one log line: a text a, LF, b is written as the four characters a,
// backslash, n, b, and a real backslash is doubled so the two cannot be confused.
std::string escapeLogText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

LogSpeech::LogSpeech(std::unique_ptr<Speech> inner, const std::string& logFile)
    : inner_(std::move(inner)) {
    // A failed open leaves fd_ negative; calls still reach the inner Speech and only the log is
    // skipped.
    fd_ = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) std::fprintf(stderr, "tobira: cannot open the speech log %s\n", logFile.c_str());
}

LogSpeech::~LogSpeech() {
    if (fd_ >= 0) ::close(fd_);
}

void LogSpeech::append(const std::string& line) {
    if (fd_ < 0) return;
    const std::string withEnd = line + "\n";
    // One write per line with O_APPEND: the line reaches the file at once and whole.
    [[maybe_unused]] const ssize_t written = ::write(fd_, withEnd.data(), withEnd.size());
}

void LogSpeech::speak(std::string_view text) {
    append("speak\t" + escapeLogText(text));
    inner_->speak(text);
}

void LogSpeech::say(std::string_view text, int mode) {
    append("say\t" + std::to_string(mode) + "\t" + escapeLogText(text));
    inner_->say(text, mode);
}

void LogSpeech::stop() {
    append("stop");
    inner_->stop();
}

void LogSpeech::pause() {
    append("pause");
    inner_->pause();
}

namespace {

SPDConnection* openConnection(const char* name) {
    char* error = nullptr;
    SPDConnection* connection =
        spd_open2("tobira", name, nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (connection == nullptr) {
        std::fprintf(stderr, "tobira: speech-dispatcher is not available, running silent (%s)\n",
                     error ? error : "no connection");
        std::free(error);
        return nullptr;
    }
    // Every connection asks for Japanese.
    spd_set_language(connection, "ja");
    return connection;
}

SPDConnection* connection(void* handle) { return static_cast<SPDConnection*>(handle); }

} // namespace

SpeechDispatcherSpeech::SpeechDispatcherSpeech(bool secondChannel) {
    reader_ = openConnection("reader");
    // The second connection is tried only after the reader's opened, and usable_ stays false
    // unless it opened too.
    if (reader_ != nullptr && secondChannel) {
        second_ = openConnection("second");
        usable_ = second_ != nullptr;
    }
}

SpeechDispatcherSpeech::~SpeechDispatcherSpeech() {
    if (second_) spd_close(connection(second_));
    if (reader_) spd_close(connection(reader_));
}

void SpeechDispatcherSpeech::speak(std::string_view text) {
    // speech-dispatcher takes NUL-terminated strings, which a string_view need not be.
    const std::string copy(text);
    // Message priority: not cut off by the screen reader's own text reading.
    if (reader_) spd_say(connection(reader_), SPD_MESSAGE, copy.c_str());
    if (channelUsable()) spd_say(connection(second_), SPD_TEXT, copy.c_str());
}

void SpeechDispatcherSpeech::say(std::string_view text, int mode) {
    if (!channelUsable()) return;
    const std::string copy(text);
    // Character mode reads one character by name through spd_char; an empty text falls back to
    // spd_say.
    if (mode == kCharacterMode && !copy.empty())
        spd_char(connection(second_), SPD_TEXT, copy.c_str());
    else
        spd_say(connection(second_), SPD_TEXT, copy.c_str());
}

void SpeechDispatcherSpeech::stop() {
    // Like the screen reader's reset: what every client is saying.
    if (reader_) spd_cancel_all(connection(reader_));
    pause();
}

void SpeechDispatcherSpeech::pause() {
    // A failed cancel turns the second channel off for the rest of the run, since nothing here
    // sets usable_ back.
    if (channelUsable() && spd_cancel(connection(second_)) != 0) usable_ = false;
}

std::unique_ptr<Speech> createSpeech(bool secondChannel) {
    const char* choice = std::getenv("TOBIRA_SPEECH");
    std::unique_ptr<Speech> speech;
    // Only the exact value "none" silences; unset or any other value uses speech-dispatcher.
    if (choice != nullptr && std::string(choice) == "none")
        speech = std::make_unique<SilentSpeech>();
    else
        speech = std::make_unique<SpeechDispatcherSpeech>(secondChannel);
    // An empty TOBIRA_SPEECH_LOG adds no log.
    if (const char* log = std::getenv("TOBIRA_SPEECH_LOG"); log != nullptr && *log != '\0')
        speech = std::make_unique<LogSpeech>(std::move(speech), log);
    return speech;
}

} // namespace tobira
