// tobira-report from its arguments to its exit status: 0 done, 1 the books could not give the
// report (a year that is missing, locked or damaged, an unknown item, a day outside the year),
// 2 a command line that asks for nothing known. Opens the year only to read it (nothing is
// created or written, not even the home folder), except for "import --apply" and "undo-import",
// which write the entries of a statement or take them back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tobira::report {

int runReport(const std::vector<std::string>& args,
              const std::function<void(std::string_view)>& out,
              const std::function<void(std::string_view)>& err);

} // namespace tobira::report
