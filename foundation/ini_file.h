// Sections-and-keys settings files in CP932 with CR LF, read case-insensitively and rewritten in
// place: a write keeps every unrelated line, comment and byte, and replaces the file atomically.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

// A setting that cannot be written as asked (a line end in a value).
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    IniFile() = default;
    // A missing file reads as empty. Bytes that are not CP932 never stop the reading: the line
    // holding them is still matched as far as it can be and is written back unchanged. A file
    // that starts with the UTF-8 byte-order mark, or is well-formed UTF-8 with text beyond
    // ASCII, is read as UTF-8 and written back in CP932.
    static IniFile load(const std::filesystem::path& file);
    static IniFile fromBytes(std::string_view bytes);
    // True when the text was read as UTF-8.
    bool readAsUtf8() const { return utf8_; }

    // The value of the first matching section and key, spaces around it trimmed.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // The value, or fallback when it is empty or absent.
    std::string read(std::string_view section, std::string_view key,
                     std::string_view fallback = {}) const;
    bool hasSection(std::string_view section) const;
    // 1-based line of the first matching key in the section; 0 when absent.
    size_t lineOf(std::string_view section, std::string_view key) const;
    // Replaces the value in place, or adds the key to its section, or appends the section.
    // EncodingError when the text has no CP932 form; SettingsError when it holds a line end.
    void write(std::string_view section, std::string_view key, std::string_view value);

    std::string bytes() const;
    // Atomic: a temporary file beside it, then a rename (see atomicWriteFile for modes and links).
    void save(const std::filesystem::path& file,
              std::filesystem::perms newFilePerms = std::filesystem::perms(0644)) const;

private:
    struct Line {
        std::string raw;     // CP932 bytes as found, without the line end
        std::string section; // the name when this line opens a section
        std::string key;     // the key when this is a key line
        std::string value;
        bool isSection = false;
        bool isKey = false;
    };
    static Line parse(std::string raw);
    // raw: the bytes written back; decoded: their text.
    static Line parse(std::string raw, std::string decoded);
    // Index of the section line, or npos.
    size_t findSection(std::string_view section) const;
    size_t sectionEnd(size_t sectionLine) const;

    std::vector<Line> lines_;
    bool utf8_ = false;
};

std::string readSetting(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view fallback = {});
void writeSetting(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  std::string_view value,
                  std::filesystem::perms newFilePerms = std::filesystem::perms(0644));

// Reads a key from settings text held in memory (a downloaded file): the value of the first line
// after sectionLine whose part before the first "=" equals key, searching to the end of the text.
std::string readSectionText(std::string_view wholeText, std::string_view sectionLine,
                            std::string_view key, std::string_view fallback = {});

} // namespace tobira
