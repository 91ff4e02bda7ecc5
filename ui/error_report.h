// What the user is told when a command fails.
#pragma once

#include <exception>
#include <string>

namespace tobira {

struct ErrorReport {
    std::string caption;
    std::string text;
};

inline constexpr const char* kErrorCaption = "エラー";

// The error's own words where they are meant for the user (a lock, a damaged file, a settings
// file that cannot be written, each naming what failed), a plain sentence otherwise.
ErrorReport errorReport(std::exception_ptr error);

} // namespace tobira
