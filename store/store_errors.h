// The errors the store raises, by kind, so that a window can choose its words: every one is a
// StoreError whose message already names the folder or file and says what to do.
#pragma once

#include <stdexcept>
#include <string_view>

namespace tobira {

// A year folder or one of its files cannot be used; the message names the folder and the file.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another program (or another copy of this one) holds the year past the wait: a table file
// locked for writing, or the year folder taken for creating tables, a backup or a restore.
// Nothing is wrong with the data; trying again later helps.
class YearBusyError : public StoreError {
public:
    using StoreError::StoreError;
};

// The year's files or folder cannot be written: the year opens for viewing only.
class ReadOnlyYearError : public StoreError {
public:
    using StoreError::StoreError;
};

inline constexpr std::string_view kReadOnlyYearMessage =
    "この年度のデータは読み取り専用のため編集できません。";

} // namespace tobira
