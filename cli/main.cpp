// tobira-report: the register of an item and the balances of every item, as text or CSV, from
// the books in the home folder (--home DIR, TOBIRA_HOME or the program's folder, as cashbook).
#include "cli/report_run.h"

#include <cstdio>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto writer = [](std::FILE* stream) {
        return
            [stream](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); };
    };
    const int status = tobira::report::runReport(args, writer(stdout), writer(stderr));
    // A full disk or a closed pipe is a failure too.
    if (std::fflush(stdout) != 0 && status == 0) return 1;
    return status;
}
