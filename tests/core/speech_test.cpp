/*
 * Tests the speaking side: caret reading in single- and multi-line fields, reading grid cells at
 * the edges, the logging speech wrapper, PolicySpeech routing between the main channel, the second
 * channel and a screen reader, the zoom and colour tables with ProgramState, error report texts
 * and password hashing. RecordingSpeech records each call as a SpeechEvent, so most tests compare
 * the exact list of events. Its bool argument sets whether the second channel is usable.
 */
#include "ui/display_settings.h"
#include "ui/program_state.h"
#include "shell/password_hash.h"
#include "ui/caret_reading.h"
#include "ui/grid_reading.h"
#include "ui/error_report.h"
#include "ui/speech_policy.h"
#include "speech/speech.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tobira {
namespace {

using testing::readBytes;
using testing::TempFolder;

// Builds a CaretState from the text, the caret index, the selection start and the selection
// length. By default there is no selection.
CaretState field(const std::u32string& text, int caret, int selStart = 0, int selLength = 0) {
    return {text, caret, selStart, selLength};
}

// Runs the memo reader or the edit reader against a fresh recorder and returns what it heard. The
// multi-line tests use the memo reader.
std::vector<SpeechEvent> read(bool memo, const CaretState& state, CaretKey key) {
    RecordingSpeech speech;
    (memo ? readMemoCaret : readEditCaret)(speech, state, key);
    return speech.events();
}

// Each reading in these tests starts with this pause.
const SpeechEvent kPause{SpeechEvent::Pause, ""};
// Mode 0 is plain speech, and kCharacterMode is used where a single character is read.
SpeechEvent say(const std::string& text, int mode = 0) { return {SpeechEvent::Say, text, mode}; }

// At a line edge, the reader says 行頭 or 行末 before the character. Right says the character after
// the caret, and typing says the one before it. With a selection, Shift says all of it and Left
// says its first character. Right at the end says an empty character.
TEST(CaretReading, SingleLineField) {
    struct Case {
        const char* what;
        CaretState state;
        CaretKey key;
        std::vector<SpeechEvent> expected;
    };
    const Case cases[] = {
        {"Left at the start", field(U"現金", 0), CaretKey::Left,
         {kPause, say("行頭 "), say("現", kCharacterMode)}},
        {"Right at the end", field(U"現金", 2), CaretKey::Right,
         {kPause, say("行末 "), say("", kCharacterMode)}},
        {"Right in the middle", field(U"現金", 1), CaretKey::Right, {kPause, say("金", kCharacterMode)}},
        {"Up reads the character at the caret", field(U"ab", 1), CaretKey::Up, {kPause, say("b")}},
        {"typing says the character before the caret", field(U"15", 2), CaretKey::Other,
         {kPause, say("5")}},
        {"typing at the start says nothing", field(U"15", 0), CaretKey::Other, {kPause}},
        {"Enter says nothing", field(U"ab", 1), CaretKey::Enter, {kPause}},
        {"Tab says nothing", field(U"ab", 1), CaretKey::Tab, {kPause}},
        {"Shift+Right over a double-byte character", field(U"現金", 1, 0, 1), CaretKey::Right,
         {kPause, say("現")}},
        {"Shift reads the whole selection", field(U"現金出納", 3, 1, 2), CaretKey::Shift,
         {kPause, say("金出")}},
        {"Left on a selection says its first character", field(U"現金出納", 1, 1, 2), CaretKey::Left,
         {kPause, say("金")}},
        {"another key on a selection says nothing", field(U"現金", 2, 0, 2), CaretKey::Other, {kPause}},
    };
    for (const Case& c : cases) EXPECT_EQ(read(false, c.state, c.key), c.expected) << c.what;
}

// Caret indexes count UTF-32 characters. The LF is index 3, so 4 starts the second line and 6
// falls on 目. Down says from the caret to the line end, with 行頭 in front at a line start. Enter
// and F3 say nothing beyond the pause.
TEST(CaretReading, MultiLineField) {
    const std::u32string text = U"一行目\n二行目です";
    struct Case {
        const char* what;
        int caret;
        CaretKey key;
        std::vector<SpeechEvent> expected;
    };
    const Case cases[] = {
        {"Down onto a line start says the whole line", 4, CaretKey::Down, {kPause, say("行頭 二行目です")}},
        {"Down into the middle says the rest", 6, CaretKey::Down, {kPause, say("目です")}},
        {"Up at a line end", 3, CaretKey::Up, {kPause, say("行末 ")}},
        {"Left at a line start", 4, CaretKey::Left, {kPause, say("行頭 "), say("二", kCharacterMode)}},
        {"Right in a line", 5, CaretKey::Right, {kPause, say("行", kCharacterMode)}},
        {"Enter says the character before the caret", 4, CaretKey::Enter, {kPause}},
        {"typing", 6, CaretKey::Other, {kPause, say("行")}},
        {"F3 says nothing", 6, CaretKey::F3, {kPause}},
    };
    for (const Case& c : cases) EXPECT_EQ(read(true, field(text, c.caret), c.key), c.expected) << c.what;
}

// An unusable channel, or text still being composed, stops even the leading pause.
TEST(CaretReading, SilentWithoutTheChannelOrWhileComposing) {
    RecordingSpeech off(false);
    readEditCaret(off, field(U"ab", 1), CaretKey::Left);
    EXPECT_TRUE(off.events().empty());
    RecordingSpeech composing;
    composing.setComposing(true);
    readMemoCaret(composing, field(U"ab", 1), CaretKey::Other);
    EXPECT_TRUE(composing.events().empty());
}

// A fixed 3 by 3 grid. Row 0 has no cells, row 1 is filled, and row 2 has an empty amount. Column
// 2 is a check column whose ● mark and empty cell read differently.
class TableGrid : public GridText {
public:
    int rowCount() const override { return 3; }
    int columnCount() const override { return 3; }
    std::string header(int c) const override { return std::vector<std::string>{"名前", "金額", "表示"}[static_cast<size_t>(c)]; }
    std::string cell(int r, int c) const override {
        static const std::vector<std::vector<std::string>> rows{{}, {"現金", "100", "●"}, {"預金", "", ""}};
        return rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
    }
    bool isCheckColumn(int c) const override { return c == 2; }
};

// Up from row 1 stays on row 1 and puts the top-edge word first, then reads each header with its
// cell. The check column reads ﾁｪｯｸ for the mark and ﾁｪｯｸ ﾅｼ when it is empty. Past the last row,
// the text starts with the bottom-edge word.
TEST(GridReading, EdgesAndRows) {
    const TableGrid grid;
    const GridReading top = gridUpDown(grid, 1, 0, true);
    EXPECT_EQ(top.row, 1);
    EXPECT_EQ(top.text, "ｳｴﾊｼ   名前 現金 金額 100 表示 ﾁｪｯｸ ");
    const GridReading down = gridUpDown(grid, 1, 1, false);
    EXPECT_EQ(down.row, 2);
    EXPECT_EQ(down.text, "  金額  表示 ﾁｪｯｸ ﾅｼ ");
    EXPECT_EQ(gridUpDown(grid, 2, 1, false).text.substr(0, std::string("ｼﾀﾊｼ ").size()), "ｼﾀﾊｼ ");
    // Right from the last column stays there and reads that column with an edge word. Left from
    // column 0 also gets an edge word, but left from column 1 reads column 0 without one.
    const GridReading right = gridLeftRigth(grid, 1, 2, false);
    EXPECT_EQ(right.column, 2);
    EXPECT_EQ(right.text, "ﾐｷﾞﾊｼ 表示 ﾁｪｯｸ ");
    EXPECT_EQ(gridLeftRigth(grid, 1, 0, true).text, "ﾋﾀﾞﾘﾊｼ 名前 現金");
    EXPECT_EQ(gridLeftRigth(grid, 1, 1, true).text, "名前 現金");
}

// Each call becomes one log line: the call name, the mode for say, and the text, separated by
// tabs. CR, LF, tab and backslash are escaped, and kCharacterMode is logged as 8. The log is
// complete once LogSpeech is destroyed at the end of the block.
TEST(SpeechLog, OneEscapedLinePerCallAndPassedOn) {
    TempFolder folder;
    auto inner = std::make_unique<RecordingSpeech>();
    RecordingSpeech* recording = inner.get();
    {
        LogSpeech log(std::move(inner), (folder / "speech.log").string());
        log.stop();
        log.speak("現金\r\n出納帳\t\\");
        log.say("行頭 ", 0);
        log.say("a", kCharacterMode);
        log.pause();
        EXPECT_TRUE(log.channelUsable());
        // The calls reach the real speech too.
        EXPECT_EQ(recording->events().size(), 5u);
    }
    EXPECT_EQ(readBytes(folder / "speech.log"),
              "stop\nspeak\t現金\\r\\n出納帳\\t\\\\\nsay\t0\t行頭 \nsay\t8\ta\npause\n");
}

// The same calls run under three setups. With no reader and no second channel, pauses are held
// back and become a Stop only when something is said after them, and a say is spoken on the main
// channel. With a reader, pauses and says are dropped. With the second channel, everything passes
// through as it is.
TEST(SpeechPolicy, WhoSpeaksWhatAndWhatAPauseCuts) {
    using E = SpeechEvent;
    struct Case {
        const char* name;
        bool secondChannel;
        bool screenReader;
        std::vector<E> heard; // for: speak, pause, pause, say, pause (nothing said), speak
    };
    const Case cases[] = {
        {"no reader, no second channel: an echo after a pause cuts off; a pause alone does not",
         false, false,
         {{E::Speak, "announce"}, {E::Stop, ""}, {E::Speak, "echo"}, {E::Speak, "next"}}},
        {"a reader reads the controls: no echo, nothing cut", false, true,
         {{E::Speak, "announce"}, {E::Speak, "next"}}},
        {"the second channel takes echoes and pauses", true, false,
         {{E::Speak, "announce"}, {E::Pause, ""}, {E::Pause, ""}, {E::Say, "echo"}, {E::Pause, ""}, {E::Speak, "next"}}},
    };
    for (const Case& c : cases) {
        RecordingSpeech voice(c.secondChannel);
        PolicySpeech policy(voice);
        policy.setScreenReaderActive(c.screenReader);
        policy.speak("announce");
        policy.pause();
        policy.pause();
        policy.say("echo", 0);
        // A key that echoes nothing (its release pauses, then nothing is said).
        policy.pause();
        policy.speak("next");
        EXPECT_EQ(voice.events(), c.heard) << c.name;
    }
}

// Steps 1 to 8 map to fixed font sizes and row heights. zoomUp and zoomDown wrap between 8 and 1,
// the menu shortcut digit is one less than the step, and scheme 0 has no colours.
TEST(DisplaySettings, ZoomAndColourTables) {
    const int sizes[] = {10, 14, 18, 24, 32, 42, 72, 100};
    const int heights[] = {35, 49, 63, 84, 112, 148, 254, 352};
    for (int step = 1; step <= 8; ++step) {
        EXPECT_EQ(zoomFontSize(step, 0), sizes[step - 1]) << step;
        EXPECT_EQ(rowHeightOf(zoomFontSize(step, 0)), heights[step - 1]) << step;
    }
    EXPECT_EQ(zoomFontSize(9, 24), 24) << "a step outside 1–8 keeps the font size";
    EXPECT_EQ(zoomUp(8), 1);
    EXPECT_EQ(zoomDown(1), 8);
    EXPECT_EQ(zoomWord(1), "通常画面 ");
    EXPECT_EQ(zoomWord(8), "拡大7 ");
    EXPECT_EQ(zoomMenuCaption(1), "(&0) 通常画面");
    EXPECT_EQ(zoomMenuCaption(3), "(&2) 拡大2");
    EXPECT_EQ(schemeColours(2)->background, (Rgb{0, 0, 0}));
    EXPECT_EQ(schemeColours(5)->background, (Rgb{0, 160, 0}));
    EXPECT_EQ(schemeColours(8)->font, (Rgb{255, 255, 0}));
    EXPECT_FALSE(schemeColours(0).has_value());
    EXPECT_EQ(schemeMenuCaption(7), "青黄");

    // Setting scheme 3 and then the unknown scheme 9 keeps scheme 3's yellow background. Setting
    // the zoom step updates the font size and the row height together.
    ProgramState state;
    state.setColourScheme(3);
    state.setColourScheme(9);
    EXPECT_EQ(state.backgroundColour, (Rgb{255, 255, 0})) << "an unknown scheme keeps the colours";
    state.setZoomStep(4);
    EXPECT_EQ(state.fontSize, 24);
    EXPECT_EQ(state.rowHeight, 84);
    EXPECT_EQ(state.versionText(), "1.036");
}

// channelUsable is false only with a screen reader and no second channel, and that case gets no
// caret reading. With neither, the pause becomes Stop and the character say is spoken on the main
// channel.
TEST(SpeechPolicy, SayGoesWhereItIsHeard) {
    using E = SpeechEvent;
    struct Case {
        bool screenReader;
        bool secondChannel;
        std::vector<SpeechEvent> events; // of pause(), then say("a", 8), then speak("b")
        bool caretReading;
    };
    const Case cases[] = {
        // No screen reader: the program is the only voice, on the main channel.
        {false, false, {{E::Stop, ""}, {E::Speak, "a"}, {E::Speak, "b"}}, true},
        // The second channel, when it is on, takes what it always took.
        {false, true, {{E::Pause, ""}, {E::Say, "a", kCharacterMode}, {E::Speak, "b"}}, true},
        // A screen reader reads the controls; the second channel adds its words when it is on.
        {true, true, {{E::Pause, ""}, {E::Say, "a", kCharacterMode}, {E::Speak, "b"}}, true},
        {true, false, {{E::Speak, "b"}}, false},
    };
    for (const Case& c : cases) {
        RecordingSpeech voice(c.secondChannel);
        PolicySpeech speech(voice);
        speech.setScreenReaderActive(c.screenReader);
        speech.pause();
        speech.say("a", kCharacterMode);
        speech.speak("b");
        EXPECT_EQ(voice.events(), c.events) << c.screenReader << c.secondChannel;
        EXPECT_EQ(speech.channelUsable(), c.caretReading) << c.screenReader << c.secondChannel;
        EXPECT_EQ(speech.screenReaderActive(), c.screenReader);
    }
    // Only あり and なし map to fixed settings. Any other text, here 自動 or yes, gives Automatic.
    EXPECT_EQ(screenReaderSetting("あり"), ScreenReaderSetting::Running);
    EXPECT_EQ(screenReaderSetting("なし"), ScreenReaderSetting::NotRunning);
    EXPECT_EQ(screenReaderSetting("自動"), ScreenReaderSetting::Automatic);
    EXPECT_EQ(screenReaderSetting("yes"), ScreenReaderSetting::Automatic) << "anything else follows the bus";
}

// A runtime_error passes its own message through. bad_alloc gets a fixed memory text, and
// out_of_range gets a text that starts with an internal-error message. A filesystem error starts
// with a file message and includes the path. Any thrown value, even an int, gets kErrorCaption.
TEST(ErrorReport, TheUserHearsWhatFailedInJapanese) {
    auto report = [](auto error) { return errorReport(std::make_exception_ptr(error)).text; };
    EXPECT_EQ(report(std::runtime_error("帳簿のデータが他のプログラムで使用中です")), "帳簿のデータが他のプログラムで使用中です");
    EXPECT_EQ(report(std::bad_alloc()), "メモリが足りないため、操作を続けられませんでした。");
    const std::string internal = report(std::out_of_range("map::at"));
    EXPECT_EQ(internal.rfind("プログラム内部のエラーのため、操作を続けられませんでした。", 0), 0u) << internal;
    const std::string file = report(std::filesystem::filesystem_error(
        "rename", "/home/a/Zuzad.ini", std::make_error_code(std::errc::permission_denied)));
    EXPECT_NE(file.find("/home/a/Zuzad.ini"), std::string::npos) << file;
    EXPECT_EQ(file.rfind("ファイルを操作できませんでした。", 0), 0u) << file;
    EXPECT_EQ(errorReport(std::make_exception_ptr(42)).caption, kErrorCaption);
}

// The stored form carries the iteration count between dollar signs and fits in 100 characters.
// Each call uses a fresh salt. Digests with a bad count or a missing part never verify, and the
// default count is 600000.
TEST(PasswordHash, DigestFormVerifiesAndFitsTheColumn) {
    const std::string stored = hashPassword("abc123", 1000);
    EXPECT_TRUE(isDigestForm(stored));
    EXPECT_LE(stored.size(), 100u);
    EXPECT_NE(stored.find("$1000$"), std::string::npos);
    EXPECT_TRUE(verifyPassword("abc123", stored));
    EXPECT_FALSE(verifyPassword("abc124", stored));
    EXPECT_FALSE(verifyPassword("", stored));
    EXPECT_NE(hashPassword("abc123", 1000), stored) << "a fresh salt every time";
    // The older plain form.
    EXPECT_TRUE(verifyPassword("tobira", "tobira"));
    EXPECT_FALSE(verifyPassword("tobir", "tobira"));
    // Broken stored texts never verify.
    EXPECT_FALSE(verifyPassword("abc123", "pbkdf2-sha256$x$y$z"));
    EXPECT_FALSE(verifyPassword("abc123", "pbkdf2-sha256$1000$"));
    // The full-strength default.
    const std::string strong = hashPassword("pw");
    EXPECT_NE(strong.find("$600000$"), std::string::npos);
    EXPECT_TRUE(verifyPassword("pw", strong));
}

} // namespace
} // namespace tobira
