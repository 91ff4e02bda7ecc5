#include "foundation/ini_file.h"

#include "foundation/files.h"
#include "foundation/text.h"

namespace tobira {

namespace {

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    return asciiLower(trim(a)) == asciiLower(trim(b));
}

} // namespace

IniFile::Line IniFile::parse(std::string raw) {
    Line line;
    line.raw = std::move(raw);
    const std::string text = trim(fromCp932(line.raw));
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close != std::string::npos) {
            line.isSection = true;
            line.section = trim(std::string_view(text).substr(1, close - 1));
            return line;
        }
    }
    const size_t equals = text.find('=');
    if (equals != std::string::npos && equals > 0) {
        line.isKey = true;
        line.key = trim(std::string_view(text).substr(0, equals));
        line.value = trim(std::string_view(text).substr(equals + 1));
    }
    return line;
}

IniFile IniFile::fromBytes(std::string_view cp932Bytes) {
    IniFile file;
    for (std::string& raw : splitLines(cp932Bytes)) file.lines_.push_back(parse(std::move(raw)));
    return file;
}

IniFile IniFile::load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    return fromBytes(readFileBytes(file));
}

size_t IniFile::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSection && sameName(lines_[i].section, section)) return i;
    return std::string::npos;
}

size_t IniFile::sectionEnd(size_t sectionLine) const {
    size_t i = sectionLine + 1;
    while (i < lines_.size() && !lines_[i].isSection) ++i;
    return i;
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const {
    const size_t start = findSection(section);
    if (start == std::string::npos) return std::nullopt;
    const size_t end = sectionEnd(start);
    for (size_t i = start + 1; i < end; ++i)
        if (lines_[i].isKey && sameName(lines_[i].key, key)) return lines_[i].value;
    return std::nullopt;
}

std::string IniFile::read(std::string_view section, std::string_view key,
                          std::string_view fallback) const {
    const auto value = find(section, key);
    return value && !value->empty() ? *value : std::string(fallback);
}

bool IniFile::hasSection(std::string_view section) const {
    return findSection(section) != std::string::npos;
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    Line replacement = parse(toCp932(keyLine));
    const size_t start = findSection(section);
    if (start == std::string::npos) {
        Line header = parse(toCp932("[" + std::string(section) + "]"));
        if (!lines_.empty() && !trim(lines_.back().raw).empty()) lines_.push_back(parse(""));
        lines_.push_back(std::move(header));
        lines_.push_back(std::move(replacement));
        return;
    }
    const size_t end = sectionEnd(start);
    for (size_t i = start + 1; i < end; ++i) {
        if (lines_[i].isKey && sameName(lines_[i].key, key)) {
            lines_[i] = std::move(replacement);
            return;
        }
    }
    // After the section's last non-empty line, so the blank line before the next section stays.
    size_t insertAt = end;
    while (insertAt > start + 1 && trim(lines_[insertAt - 1].raw).empty()) --insertAt;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(replacement));
}

std::string IniFile::bytes() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.raw;
        out += "\r\n";
    }
    return out;
}

void IniFile::save(const std::filesystem::path& file) const { atomicWriteFile(file, bytes()); }

std::string readSetting(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view fallback) {
    return IniFile::load(file).read(section, key, fallback);
}

void writeSetting(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  std::string_view value) {
    IniFile ini = IniFile::load(file);
    ini.write(section, key, value);
    ini.save(file);
}

std::string readSectionText(std::string_view wholeText, std::string_view sectionLine,
                            std::string_view key, std::string_view fallback) {
    const std::vector<std::string> lines = splitLines(wholeText);
    size_t i = 0;
    while (i < lines.size() && trim(lines[i]) != trim(sectionLine)) ++i;
    for (++i; i < lines.size(); ++i) {
        const size_t equals = lines[i].find('=');
        if (equals == std::string::npos) continue;
        if (lines[i].substr(0, equals) == key) return trim(std::string_view(lines[i]).substr(equals + 1));
    }
    return std::string(fallback);
}

} // namespace tobira
