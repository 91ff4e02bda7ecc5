/*
 * Turns a field's text, caret and selection, plus the key just released, into speech:
 * readEditCaret for a single line, readMemoCaret for a field with line breaks, and sayListItem for
 * a list entry. Both caret readers stay silent unless the channel is usable and nothing is being
 * composed. They then pause speech and read any selection before anything else. Otherwise arrows
 * read what lies at the caret with a line-edge word, and other keys read the character just before
 * the caret.
 */
#include "ui/caret_reading.h"

#include "foundation/text.h"

namespace tobira {

namespace {

bool isArrow(CaretKey key) {
    return key == CaretKey::Left || key == CaretKey::Up || key == CaretKey::Right ||
           key == CaretKey::Down;
}

// Gives an empty string for a position outside the text, so a caret at the very end reads nothing.
std::string charAt(const std::u32string& text, int position) {
    if (position < 0 || position >= static_cast<int>(text.size())) return {};
    return toUtf8(text[static_cast<size_t>(position)]);
}

// Returns true when a selection was there to read.
bool readSelection(Speech& speech, const CaretState& field, CaretKey key) {
    // A length of zero or less means no selection; the substring relies on start and length lying
    // within the text.
    if (field.selectionLength <= 0) return false;
    const std::u32string selected = field.text.substr(static_cast<size_t>(field.selectionStart),
                                                      static_cast<size_t>(field.selectionLength));
    // Left or Up reads the selection's first character, Right or Down its last, and Shift the
    // whole of it; any other key reads nothing but still counts as a selection read.
    if (key == CaretKey::Left || key == CaretKey::Up)
        speech.say(toUtf8(selected.front()));
    else if (key == CaretKey::Right || key == CaretKey::Down)
        speech.say(toUtf8(selected.back()));
    else if (key == CaretKey::Shift)
        speech.say(toUtf8(selected));
    return true;
}

void sayEdgeThenCharacter(Speech& speech, std::string_view prefix, const std::string& character) {
    if (!prefix.empty()) speech.say(prefix);
    speech.say(character, kCharacterMode);
}

bool canRead(const Speech& speech) { return speech.channelUsable() && !speech.composing(); }

} // namespace

void readEditCaret(Speech& speech, const CaretState& field, CaretKey key) {
    if (!canRead(speech)) return;
    speech.pause();
    if (readSelection(speech, field, key)) return;
    // Tab, Enter and F3 stay silent once no selection was read.
    if (key == CaretKey::Tab || key == CaretKey::Enter || key == CaretKey::F3) return;
    const int p = field.caret;
    const int end = static_cast<int>(field.text.size());
    if (isArrow(key)) {
        const std::string character = charAt(field.text, p);
        std::string_view prefix;
        // The line-start word comes only with Left at position 0, the line-end word only with
        // Right at the end; for text "ab", caret 2 and Right, the prefix is 行末 and the character
        // is empty.
        if (p == 0 && key == CaretKey::Left) prefix = kLineStart;
        else if (p == end && key == CaretKey::Right) prefix = kLineEnd;
        // Left and Right speak the edge word and the character separately, the character in
        // kCharacterMode; Up and Down join them in one plain utterance.
        if (key == CaretKey::Left || key == CaretKey::Right)
            sayEdgeThenCharacter(speech, prefix, character);
        else
            speech.say(std::string(prefix) + character);
        return;
    }
    // Typing, Backspace and Delete read the character just before the caret, and nothing at
    // position 0.
    if (p > 0) speech.say(charAt(field.text, p - 1));
}

void readMemoCaret(Speech& speech, const CaretState& field, CaretKey key) {
    if (!canRead(speech)) return;
    speech.pause();
    if (readSelection(speech, field, key)) return;
    if (key == CaretKey::Tab || key == CaretKey::F3) return;
    // The caret's line and the caret's column in it.
    const int p = field.caret;
    int lineStart = p;
    while (lineStart > 0 && field.text[static_cast<size_t>(lineStart - 1)] != U'\n') --lineStart;
    int lineEnd = p;
    // Stops at '\n' or '\r', so a CRLF line ends before its '\r'; for "ab\r\ncd" with caret 1,
    // lineStart is 0, lineEnd 2 and column 1.
    while (lineEnd < static_cast<int>(field.text.size()) &&
           field.text[static_cast<size_t>(lineEnd)] != U'\n' &&
           field.text[static_cast<size_t>(lineEnd)] != U'\r')
        ++lineEnd;
    const int column = p - lineStart;
    if (isArrow(key)) {
        std::string_view prefix;
        // Column 0 is checked first, so an empty line reads 行頭 rather than 行末.
        if (column == 0) prefix = kLineStart;
        else if (p == lineEnd) prefix = kLineEnd;
        if (key == CaretKey::Up || key == CaretKey::Down) {
            // Up and Down read from the caret to the end of its line.
            const std::u32string rest = field.text.substr(static_cast<size_t>(p),
                                                          static_cast<size_t>(lineEnd - p));
            speech.say(std::string(prefix) + toUtf8(rest));
        } else {
            // At the line end there is no character, so only the edge word is spoken.
            sayEdgeThenCharacter(speech, prefix, p < lineEnd ? charAt(field.text, p) : std::string());
        }
        return;
    }
    // Nothing is read at column 0, so the line break before the caret is never spoken.
    if (column > 0) speech.say(charAt(field.text, p - 1));
}

void sayListItem(Speech& speech, std::string_view text) {
    speech.pause();
    speech.say(text);
}

} // namespace tobira
