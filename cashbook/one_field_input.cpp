/*
 * Describes each mode of the one-field input dialog and decides what its text becomes on Enter. A
 * mode is looked up by its mode text in a fixed table of six, and the caption and initial text are
 * derived from that mode. confirmOneField turns the typed text into a confirmed value, a refusal
 * with a message, or an empty outcome that does nothing. The account-name mode may ask the
 * database whether a name that is being cleared is still in use.
 */
#include "cashbook/one_field_input.h"

#include "foundation/dates.h"
#include "foundation/text.h"

#include <array>

namespace tobira {

namespace {

// oneFieldMode returns the first entry whose mode text matches; a maxLength of 0 leaves the field
// unbounded.
constexpr std::array<OneFieldMode, 6> kModes{{
    {"日にち指定ジャンプ", "日にち指定ジャンプ", 250, 0, InputMethod::Off, KeyFilter::None},
    {"年月日指定ジャンプ", "年月日指定ジャンプ", 250, 0, InputMethod::Off, KeyFilter::None},
    {"科目設定", "科目設定", 250, 16, InputMethod::On, KeyFilter::None},
    {"専従者", "専従者月数", 120, 0, InputMethod::Disabled, KeyFilter::Digits},
    {"期首金額", "期首金額", 180, 0, InputMethod::Off, KeyFilter::DigitsAndMinus},
    {"申請日", "申請日", 200, 0, InputMethod::Disabled, KeyFilter::None},
}};

constexpr std::string_view kDateError = "日付入力エラー";
constexpr std::string_view kDateCaption = "日付確認";

// Both helpers leave restoreInitial false; only the refusal to clear an account name sets it
// afterwards.
OneFieldOutcome confirmed(std::string value) { return {true, std::move(value), {}, "確認", false}; }
OneFieldOutcome refused(std::string_view message, std::string_view caption = "確認") {
    return {false, {}, std::string(message), std::string(caption), false};
}

} // namespace

const OneFieldMode* oneFieldMode(std::string_view modeText) {
    for (const OneFieldMode& mode : kModes)
        if (mode.modeText == modeText) return &mode;
    return nullptr;
}

// The months mode is the only one whose caption uses its label instead of its mode text.
std::string oneFieldCaption(const OneFieldMode& mode, std::string_view title) {
    return std::string(mode.modeText == "専従者" ? mode.label : mode.modeText) + " - " +
           std::string(title);
}

std::string oneFieldInitialText(const OneFieldMode& mode, std::string_view transferText) {
    if (mode.modeText == "日にち指定ジャンプ" || mode.modeText == "年月日指定ジャンプ") return {};
    // The filing date arrives as a number and is shown formatted; text that does not convert
    // leaves the field empty instead of failing.
    if (mode.modeText == "申請日") {
        try {
            return formatDate(numberFromText(transferText), date_form::YearMonthDay);
        } catch (const ConversionError&) {
            return {};
        }
    }
    return std::string(transferText);
}

OneFieldOutcome confirmOneField(const OneFieldMode& mode, std::string_view text,
                                const OneFieldContext& context) {
    const std::string_view name = mode.modeText;
    if (name == "日にち指定ジャンプ") {
        // An empty field gives a default outcome, neither confirmed nor carrying a message, so the
        // dialog stays open silently.
        if (text.empty()) return {};
        try {
            // The base date comes from the transfer text and the typed text is a day count; any
            // exception from either conversion or from addDays becomes the same date error.
            const int base = numberFromText(context.transferText);
            const int days = numberFromText(text);
            if (!isValidDate(base)) return refused(kDateError, kDateCaption);
            return confirmed(std::to_string(addDays(base, days)));
        } catch (const std::exception&) {
            return refused(kDateError, kDateCaption);
        }
    }
    if (name == "年月日指定ジャンプ" || name == "申請日") {
        if (text.empty()) return {};
        // generalDateInput gives 0 for text it cannot read as a date, and that is refused.
        const int date = generalDateInput(text, context.fiscalYear);
        if (date == 0) return refused(kDateError, kDateCaption);
        return confirmed(std::to_string(date));
    }
    if (name == "専従者") {
        if (text.empty()) return {};
        // -1 remains when the text is no number, so the range check refuses it; for example, "13"
        // and "ab" both get the message, while "0" through "12" pass.
        int months = -1;
        try {
            months = numberFromText(text);
        } catch (const ConversionError&) {
        }
        // Every month count of a year; who counts for the deduction is the settlement's rule.
        if (months >= 0 && months <= 12) return confirmed(std::string(text));
        return refused("0もしくは1～12迄で入力してください");
    }
    if (name == "科目設定") {
        // Text with any non-blank character is confirmed exactly as typed, untrimmed.
        if (!trim(text).empty()) return confirmed(std::string(text));
        // A blank name can clear only an expense item that has an id and an open database, and
        // only when no row with PASSWORDCHK=0 uses it on either side; otherwise the field goes
        // back to its initial name.
        if (context.expenseMode == "経費" && context.itemId != 0 && context.db != nullptr) {
            Statement uses = context.db->prepare(
                "SELECT count(*) FROM SiwakeTable WHERE (karikata=? OR kasikata=?) AND PASSWORDCHK=0");
            uses.bind(1, context.itemId).bind(2, context.itemId);
            uses.step();
            if (uses.integer(0) == 0) return confirmed({});
            OneFieldOutcome outcome = refused("この科目は登録データがあるためクリアできません。");
            outcome.restoreInitial = true;
            return outcome;
        }
        return refused("空欄(何も入力していない状態)及び空白は登録できません");
    }
    // The opening balance is confirmed as it stands, even empty.
    return confirmed(std::string(text));
}

} // namespace tobira
