// What the cursor moves over in text fields and list boxes, read on the second speech channel
// after each key: the character, the selection, the rest of a line, the line edges.
#pragma once

#include "speech/speech.h"

#include <string>
#include <string_view>

namespace tobira {

// The keys caret reading tells apart; everything else (typing, Backspace, Delete) is Other.
enum class CaretKey { Left, Up, Right, Down, Shift, Tab, Enter, F3, Other };

inline constexpr std::string_view kLineStart = "行頭 ";
inline constexpr std::string_view kLineEnd = "行末 ";

// A field's text with the caret and selection in character positions (0 = before the first).
struct CaretState {
    std::u32string text;
    int caret = 0;
    int selectionStart = 0;
    int selectionLength = 0;
};

// Single-line field, on key release. Silent unless the second channel is usable and no
// composition is in progress.
void readEditCaret(Speech& speech, const CaretState& field, CaretKey key);
// Multi-line field, on key release.
void readMemoCaret(Speech& speech, const CaretState& field, CaretKey key);
// List box, on key release: the selected line.
void sayListItem(Speech& speech, std::string_view text);

} // namespace tobira
