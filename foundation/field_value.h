// Values read from a database field, which may be null, and the helpers that give them a type.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tobira {

// Null, whole number, real number or text, as the database hands them back.
using FieldValue = std::variant<std::monostate, std::int64_t, double, std::string>;

inline bool isNull(const FieldValue& value) { return std::holds_alternative<std::monostate>(value); }

std::string fieldText(const FieldValue& value, const std::string& fallback = {});
std::int64_t fieldInteger(const FieldValue& value, std::int64_t fallback = 0);
// The nearest whole-yen amount.
std::int64_t fieldAmount(const FieldValue& value, std::int64_t fallback = 0);
// 0/1 and the texts "True"/"False" (any letter case) read as booleans.
bool fieldBoolean(const FieldValue& value, bool fallback = false);

} // namespace tobira
