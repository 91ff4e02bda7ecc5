/*
 * Holds a settings file as a list of lines, each keeping its original bytes beside its parsed
 * section, key or value. Lookups find the first section whose trimmed name matches, case-folding
 * only ASCII. They then search that section's key lines up to the next section line. write edits
 * the list in place, and bytes() joins the raw lines with CR LF for an atomic save. fromBytes
 * decides once per file whether the bytes are UTF-8 or CP932, and every stored raw line is written
 * back in CP932 where possible.
 */
#include "foundation/ini_file.h"

#include "foundation/files.h"
#include "foundation/text.h"

namespace tobira {

namespace {

// Only A–Z are folded, byte by byte and without the locale, so Japanese names compare exactly as
// written.
std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    // Both sides are trimmed first, so " Max " names the same key as "max".
    return asciiLower(trim(a)) == asciiLower(trim(b));
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Well-formed UTF-8 with at least one character beyond ASCII: what an editor on this system
// writes. Shift-JIS text practically never passes this test.
bool looksLikeUtf8(std::string_view bytes) {
    bool beyondAscii = false;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Valid lead bytes are C2–DF, E0–EF and F0–F4; C0, C1, F5–FF and a continuation byte
        // (80–BF) in lead position reject the text. For example, C3 A9 passes, while a CP932 pair
        // beginning 0x82 fails at once because 0x82 is a continuation byte.
        size_t length = 0;
        if (b >= 0xC2 && b <= 0xDF) length = 2;
        else if (b >= 0xE0 && b <= 0xEF) length = 3;
        else if (b >= 0xF0 && b <= 0xF4) length = 4;
        else return false;
        if (i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        beyondAscii = true;
        i += length;
    }
    // Pure ASCII returns false and goes the CP932 path, which reads ASCII unchanged.
    return beyondAscii;
}

bool hasLineBreak(std::string_view text) {
    // The explicit length of 3 puts the NUL into the set; the two-argument view is needed because
    // a plain literal view would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

IniFile::Line IniFile::parse(std::string raw) {
    // fromCp932 turns each bad byte into U+FFFD rather than failing, so a damaged line still
    // parses as far as its good text goes while raw keeps the original bytes.
    std::string text = fromCp932(raw);
    return parse(std::move(raw), std::move(text));
}

IniFile::Line IniFile::parse(std::string raw, std::string decoded) {
    Line line;
    line.raw = std::move(raw);
    const std::string text = trim(decoded);
    if (!text.empty() && text.front() == '[') {
        // The name is the trimmed text between '[' and the first ']', and anything after ']' is
        // ignored: "[ 表示設定 ] x" opens "表示設定". A '[' without ']' falls through to the key test.
        const size_t close = text.find(']');
        if (close != std::string::npos) {
            line.isSection = true;
            line.section = trim(std::string_view(text).substr(1, close - 1));
            return line;
        }
    }
    const size_t equals = text.find('=');
    // A leading '=' makes no key. The split is at the first '=', so "a=b=c" gives key "a" and
    // value "b=c". Lines without '=' are kept only as raw bytes.
    if (equals != std::string::npos && equals > 0) {
        line.isKey = true;
        line.key = trim(std::string_view(text).substr(0, equals));
        line.value = trim(std::string_view(text).substr(equals + 1));
    }
    return line;
}

IniFile IniFile::fromBytes(std::string_view bytes) {
    IniFile file;
    const bool marked = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark;
    // The mark is dropped and bytes() never writes it back, so a saved file loses it.
    if (marked) bytes.remove_prefix(kUtf8Mark.size());
    if (marked || looksLikeUtf8(bytes)) {
        // Read as UTF-8 and written back in CP932, so the file never mixes the two. A line
        // with a character CP932 lacks keeps its bytes.
        file.utf8_ = true;
        for (std::string& text : splitLines(bytes)) {
            std::string raw;
            try {
                raw = toCp932(text);
            } catch (const EncodingError&) {
                // A line with a character CP932 lacks keeps its UTF-8 bytes as its raw text.
                raw = text;
            }
            // Matching runs on the UTF-8 text directly, so the decoded text is passed in and not
            // decoded again from raw.
            file.lines_.push_back(parse(std::move(raw), std::move(text)));
        }
        return file;
    }
    for (std::string& raw : splitLines(bytes)) file.lines_.push_back(parse(std::move(raw)));
    return file;
}

IniFile IniFile::load(const std::filesystem::path& file) {
    std::error_code ec;
    // A file that cannot be checked is treated like a missing one and reads as empty.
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
    // An empty value counts as absent: "Port=" reads as the fallback.
    return value && !value->empty() ? *value : std::string(fallback);
}

size_t IniFile::lineOf(std::string_view section, std::string_view key) const {
    const size_t start = findSection(section);
    if (start == std::string::npos) return 0;
    const size_t end = sectionEnd(start);
    for (size_t i = start + 1; i < end; ++i)
        if (lines_[i].isKey && sameName(lines_[i].key, key)) return i + 1;
    return 0;
}

bool IniFile::hasSection(std::string_view section) const {
    return findSection(section) != std::string::npos;
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    // A line end would add lines of its own, a section or a key among them. The value is not
    // repeated in the message: it may be a password.
    if (hasLineBreak(section) || hasLineBreak(key))
        throw SettingsError("設定のセクション名とキーに改行は使えません。");
    if (hasLineBreak(value))
        throw SettingsError("設定「[" + std::string(section) + "] " + std::string(key) +
                            "」の値に改行は使えません。");
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    // Both conversions run before lines_ changes, so an EncodingError from toCp932 leaves the file
    // as it was. The key and value are trimmed by parse.
    Line replacement = parse(toCp932(keyLine));
    const size_t start = findSection(section);
    if (start == std::string::npos) {
        Line header = parse(toCp932(concat({"[", section, "]"})));
        // Adds a blank separator unless the file is empty or already ends in a blank line.
        if (!lines_.empty() && !trim(lines_.back().raw).empty()) lines_.push_back(parse(""));
        lines_.push_back(std::move(header));
        lines_.push_back(std::move(replacement));
        return;
    }
    const size_t end = sectionEnd(start);
    for (size_t i = start + 1; i < end; ++i) {
        if (lines_[i].isKey && sameName(lines_[i].key, key)) {
            // The whole line is replaced, so any spacing around '=' on that line is lost;
            // unrelated lines keep their bytes.
            lines_[i] = std::move(replacement);
            return;
        }
    }
    // After the section's last non-empty line, so the blank line before the next section stays.
    size_t insertAt = end;
    while (insertAt > start + 1 && trim(lines_[insertAt - 1].raw).empty()) --insertAt;
    // For example, a section at 0 with keys at 1–2, a blank at 3 and the next section at 4 gives
    // end 4; insertAt steps back to 3, and the blank moves down to 4.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(replacement));
}

std::string IniFile::bytes() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.raw;
        // Every line gets CR LF, including the last, so "a\r\nb" is saved as "a\r\nb\r\n".
        out += "\r\n";
    }
    return out;
}

void IniFile::save(const std::filesystem::path& file, std::filesystem::perms newFilePerms) const {
    atomicWriteFile(file, bytes(), newFilePerms);
}

std::string readSetting(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view fallback) {
    // The file is loaded afresh on each call; nothing is cached.
    return IniFile::load(file).read(section, key, fallback);
}

void writeSetting(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  std::string_view value, std::filesystem::perms newFilePerms) {
    // Loads, edits and saves in one call, so the file on disk changes only when both write and
    // save succeed.
    IniFile ini = IniFile::load(file);
    ini.write(section, key, value);
    ini.save(file, newFilePerms);
}

std::string readSectionText(std::string_view wholeText, std::string_view sectionLine,
                            std::string_view key, std::string_view fallback) {
    const std::vector<std::string> lines = splitLines(wholeText);
    size_t i = 0;
    while (i < lines.size() && trim(lines[i]) != trim(sectionLine)) ++i;
    for (++i; i < lines.size(); ++i) {
        const size_t equals = lines[i].find('=');
        if (equals == std::string::npos) continue;
        // The part before '=' must equal key exactly, spaces included, and the search does not
        // stop at the next section. An empty value is returned as empty, not as the fallback.
        if (lines[i].substr(0, equals) == key) return trim(std::string_view(lines[i]).substr(equals + 1));
    }
    return std::string(fallback);
}

} // namespace tobira
