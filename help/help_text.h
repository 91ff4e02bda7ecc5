// The manual as the help viewer shows it: the help text file parsed into major sections (大目次)
// and the minor sections (小目次) inside them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

// Marks at the start of a line of the help text file.
namespace help_marks {
inline constexpr std::string_view Major = "■";
inline constexpr std::string_view Minor = "◆";
inline constexpr std::string_view Ignored = "●";
} // namespace help_marks

struct HelpMajorSection {
    std::string name;
    // Its text lines joined with CR LF: what comes before its first minor heading.
    std::string text;
};

// One minor section (HelpSet): a row of the contents list.
struct HelpMinorSection {
    std::string title;
    std::string text;
    // Index of the major section it belongs to.
    int major = 0;
};

struct HelpContents {
    std::vector<HelpMajorSection> majors;
    std::vector<HelpMinorSection> minors;
    // Some bytes were not CP932; each shows as U+FFFD and the rest of its line is kept.
    bool hadInvalidBytes = false;
};

// Parses CP932 bytes. The first line is never read (it may carry a title); "■" starts a major
// section named by the rest of the line without surrounding blanks; "◆" starts a minor section
// titled by the rest of the line as it stands; "●" lines and empty lines are dropped; any other
// line is text of the last heading. Text before the first heading, and a minor heading with no
// major heading before it (with its text), belong to no section and are dropped.
HelpContents parseHelpText(std::string_view bytes);
// The help text file; FileError when it cannot be read.
HelpContents readHelpFile(const std::filesystem::path& file);

} // namespace tobira
