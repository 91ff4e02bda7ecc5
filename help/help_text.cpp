/*
 * Decodes the help file from CP932, flagging bad bytes. It then splits the text into lines and
 * sorts each line into a major or minor section by its leading mark.
 */
#include "help/help_text.h"

#include "foundation/files.h"
#include "foundation/text.h"

namespace tobira {

namespace {

bool startsWith(std::string_view line, std::string_view mark) { return line.substr(0, mark.size()) == mark; }

void appendLine(std::string& text, std::string_view line) {
    // A CR LF goes only between lines, so section text neither starts nor ends with one.
    if (!text.empty()) text += "\r\n";
    text += line;
}

} // namespace

HelpContents parseHelpText(std::string_view bytes) {
    HelpContents contents;
    const std::vector<std::string> lines = splitLines(fromCp932(bytes, &contents.hadInvalidBytes));
    // Where text lines go: nowhere before the first heading, the last major section until a minor
    // heading follows it, then the last minor section.
    enum class Target { None, Major, Minor } target = Target::None;
    // Starting at 1 skips the first line; empty bytes give no lines and empty contents.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || startsWith(line, help_marks::Ignored)) continue;
        if (startsWith(line, help_marks::Major)) {
            contents.majors.push_back({trim(line.substr(help_marks::Major.size())), {}});
            target = Target::Major;
        } else if (startsWith(line, help_marks::Minor)) {
            if (contents.majors.empty()) {
                // Clearing the target drops this orphan heading's text lines as well.
                target = Target::None;
                continue;
            }
            const int major = static_cast<int>(contents.majors.size()) - 1;
            // Unlike a major name, the title is kept untrimmed.
            contents.minors.push_back({std::string(line.substr(help_marks::Minor.size())), {}, major});
            target = Target::Minor;
        } else if (target == Target::Major) {
            appendLine(contents.majors.back().text, line);
        } else if (target == Target::Minor) {
            appendLine(contents.minors.back().text, line);
        }
    }
    return contents;
}

HelpContents readHelpFile(const std::filesystem::path& file) { return parseHelpText(readFileBytes(file)); }

} // namespace tobira
