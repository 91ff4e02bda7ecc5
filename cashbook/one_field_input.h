// The modes of the one-field input dialog and what Enter does in each.
#pragma once

#include "store/sqlite.h"

#include <string>
#include <string_view>

namespace tobira {

enum class InputMethod { On, Off, Disabled };
enum class KeyFilter { None, Digits, DigitsAndMinus };

struct OneFieldMode {
    std::string_view modeText; // as the caller names it
    std::string_view label;
    int fieldWidth;
    int maxLength; // 0: no limit
    InputMethod inputMethod;
    KeyFilter filter;
};

// The mode for a mode text; nullptr for an unknown one.
const OneFieldMode* oneFieldMode(std::string_view modeText);
// mode + " - " + title, except the months mode: "専従者月数 - " + title.
std::string oneFieldCaption(const OneFieldMode& mode, std::string_view title);
// The field's first text: the date modes start empty, the filing date shows its date.
std::string oneFieldInitialText(const OneFieldMode& mode, std::string_view transferText);

// What Enter gives: a confirmed value, a refusal with its message, or nothing at all.
struct OneFieldOutcome {
    bool confirmed = false;
    std::string value;
    std::string message;
    std::string caption = "確認";
    bool restoreInitial = false;
};

struct OneFieldContext {
    std::string_view transferText; // the initial value, or the base date of the relative jump
    int fiscalYear = 0;
    std::string_view expenseMode; // "経費" while an expense item's name is edited
    int itemId = 0;
    Connection* db = nullptr;
};

OneFieldOutcome confirmOneField(const OneFieldMode& mode, std::string_view text,
                                const OneFieldContext& context);

} // namespace tobira
