/*
 * Turns a FieldValue variant into text, a whole number, a rounded amount or a boolean, each
 * falling back to the caller's default when the stored kind or text does not convert. Numeric text
 * goes to the parsers of text.h, and their ConversionError becomes the fallback; null yields the
 * fallback in every helper.
 */
#include "foundation/field_value.h"

#include "foundation/text.h"

#include <cmath>
#include <cstdio>

namespace tobira {

namespace {

// Only ASCII A–Z are lowered; bytes of multibyte text pass through unchanged.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

std::string fieldText(const FieldValue& value, const std::string& fallback) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return std::to_string(*whole);
    if (const auto* real = std::get_if<double>(&value)) {
        char buffer[64];
        // Fifteen significant digits, so 0.1 prints as 0.1 rather than a long binary expansion,
        // and 1e20 prints as 1e+20.
        std::snprintf(buffer, sizeof buffer, "%.15g", *real);
        return buffer;
    }
    return fallback;
}

std::int64_t fieldInteger(const FieldValue& value, std::int64_t fallback) {
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return *whole;
    // Truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
    if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(*real);
    if (const auto* text = std::get_if<std::string>(&value)) {
        try {
            return numberFromText(*text);
        } catch (const ConversionError&) {
            return fallback;
        }
    }
    return fallback;
}

std::int64_t fieldAmount(const FieldValue& value, std::int64_t fallback) {
    if (const auto* real = std::get_if<double>(&value))
        return static_cast<std::int64_t>(std::llround(*real));
    if (const auto* text = std::get_if<std::string>(&value)) {
        try {
            return amountFromText(*text);
        } catch (const ConversionError&) {
            return fallback;
        }
    }
    // Only a whole number or null reaches here; the whole number is returned unchanged.
    return fieldInteger(value, fallback);
}

bool fieldBoolean(const FieldValue& value, bool fallback) {
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return *whole != 0;
    if (const auto* real = std::get_if<double>(&value)) return *real != 0;
    if (const auto* text = std::get_if<std::string>(&value)) {
        // Surrounding text is trimmed and lowered first, so " TRUE " reads as true; any other
        // word, such as "yes", gives the fallback.
        const std::string word = lower(trim(*text));
        if (word == "true" || word == "1") return true;
        if (word == "false" || word == "0") return false;
    }
    return fallback;
}

} // namespace tobira
