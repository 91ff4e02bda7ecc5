/*
 * Gives typed access to the program's settings files. readSetting and writeSetting pass a
 * SettingKey's section, key and default to the INI layer. The window geometry keys of "Form.ini"
 * go through one IniFile load and one save. Grid column widths live in a separate line store: a
 * line holding the grid's name, then "key=w1,…,w8" lines with one width per zoom step, ending at
 * "[END]". Each writer loads the whole file, edits its lines and saves it atomically.
 */
#include "foundation/settings.h"

#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"

#include <vector>

namespace tobira {

namespace {

// Each column stores one width per zoom step, steps 1 to 8.
constexpr int kZoomSteps = 8;
// This line closes a grid's block in the width store.
constexpr std::string_view kEndLine = "[END]";

// A line of the grid-width store: the bytes as found, and their text. A line the program does
// not rewrite goes back byte for byte, so one that is not CP932 never blocks a write.
struct StoreLine {
    std::string raw;
    std::string text;
    // text is the decoded form used for matching; raw is what gets written back.
    explicit StoreLine(std::string rawBytes) : raw(std::move(rawBytes)), text(fromCp932(raw)) {}
    // Throws EncodingError when the text has no CP932 form, before any line list is saved.
    static StoreLine fromText(const std::string& text) { return StoreLine(toCp932(text)); }
};

std::vector<StoreLine> loadLines(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    std::vector<StoreLine> lines;
    for (std::string& raw : splitLines(readFileBytes(file))) lines.emplace_back(std::move(raw));
    return lines;
}

void saveLines(const std::filesystem::path& file, const std::vector<StoreLine>& lines) {
    std::string bytes;
    // Every line ends in CR LF, the last one included.
    for (const StoreLine& line : lines) bytes += line.raw + "\r\n";
    atomicWriteFile(file, bytes);
}

struct WidthLine {
    std::string key;
    std::string values;
};
WidthLine splitWidthLine(const std::string& line) {
    const size_t equals = line.find('=');
    // A line without '=' is all key with no values.
    if (equals == std::string::npos) return {trim(line), {}};
    return {trim(std::string_view(line).substr(0, equals)),
            trim(std::string_view(line).substr(equals + 1))};
}

} // namespace

std::string readSetting(const std::filesystem::path& file, const SettingKey& key) {
    return readSetting(file, key.section, key.key, key.fallback);
}

void writeSetting(const std::filesystem::path& file, const SettingKey& key, std::string_view value) {
    // "Zuzad.ini" holds the table password: a new one is its owner's alone.
    writeSetting(file, key.section, key.key, value, kOwnerOnlyFilePerms);
}

WindowMemory readWindowMemory(const std::filesystem::path& formIni, std::string_view section,
                              const WindowMemory& current) {
    const IniFile ini = IniFile::load(formIni);
    // "Left" holds the top edge and "Top" the left edge; both are written crosswise too.
    int values[5];
    const char* keys[5] = {"Left", "Top", "Width", "Heigth", "Max"};
    for (int i = 0; i < 5; ++i) {
        const auto text = ini.find(section, keys[i]);
        // Any missing, empty or unreadable key gives back the current geometry, not maximised.
        // Non-digits are dropped before parsing, so "12px" reads 12 and "abc" reads 0. Only text
        // such as "1-2" or an out-of-range number throws and is caught.
        if (!text || text->empty()) return {current.top, current.left, current.width, current.height, false};
        try {
            values[i] = numberFromText(*text);
        } catch (const ConversionError&) {
            return {current.top, current.left, current.width, current.height, false};
        }
    }
    // Only a Max of exactly 1 means maximised.
    return {values[0], values[1], values[2], values[3], values[4] == 1};
}

void writeWindowMemory(const std::filesystem::path& formIni, std::string_view section,
                       const WindowMemory& memory) {
    IniFile ini = IniFile::load(formIni);
    // All five keys go into one loaded copy and one save, so the file is rewritten once.
    ini.write(section, "Left", std::to_string(memory.top));
    ini.write(section, "Top", std::to_string(memory.left));
    ini.write(section, "Width", std::to_string(memory.width));
    ini.write(section, "Heigth", std::to_string(memory.height));
    ini.write(section, "Max", memory.maximised ? "1" : "0");
    ini.save(formIni);
}

std::string readGridWidths(const std::filesystem::path& store, std::string_view name,
                           std::string_view keys, int zoomStep) {
    const std::vector<StoreLine> lines = loadLines(store);
    size_t header = 0;
    while (header < lines.size() && lines[header].text != name) ++header;
    if (header == lines.size()) return {};

    std::vector<WidthLine> stored;
    // The scan stops at "[END]" or at the end of the file, so a block without "[END]" runs on to
    // the last line.
    for (size_t i = header + 1; i < lines.size() && lines[i].text != kEndLine; ++i) {
        if (lines[i].text.empty()) continue;
        WidthLine line = splitWidthLine(lines[i].text);
        const std::string width = item(line.values, zoomStep);
        // Steps are 1-based; a missing or empty step reads 100. For example, "w=80,90" at step 3
        // gives "100".
        line.values = width.empty() ? "100" : width;
        stored.push_back(std::move(line));
    }
    std::vector<std::string> widths;
    for (const std::string& key : splitItems(keys)) {
        // A column with no stored line gets 64. The result has one width per key, in key order:
        // keys "a,b" with only "a=80" stored give "80,64" at step 1.
        std::string width = "64";
        for (const WidthLine& line : stored) {
            if (line.key == key) {
                width = line.values;
                break;
            }
        }
        widths.push_back(width);
    }
    return joinItems(widths);
}

void writeGridWidths(const std::filesystem::path& store, std::string_view name,
                     std::string_view keys, std::string_view widths, int zoomStep) {
    std::vector<StoreLine> lines = loadLines(store);
    const std::vector<std::string> keyList = splitItems(keys);
    const std::vector<std::string> widthList = splitItems(widths);
    // Fewer widths than keys: the keys left over get 64.
    auto widthOf = [&](size_t i) { return i < widthList.size() ? widthList[i] : std::string("64"); };

    size_t header = 0;
    while (header < lines.size() && lines[header].text != name) ++header;
    // A new grid is appended after a blank line, each key's width copied to all eight steps and
    // the block closed with "[END]".
    if (header == lines.size()) {
        lines.push_back(StoreLine::fromText(""));
        lines.push_back(StoreLine::fromText(std::string(name)));
        for (size_t i = 0; i < keyList.size(); ++i) {
            std::vector<std::string> all(kZoomSteps, widthOf(i));
            lines.push_back(StoreLine::fromText(keyList[i] + "=" + joinItems(all)));
        }
        lines.push_back(StoreLine::fromText(std::string(kEndLine)));
        saveLines(store, lines);
        return;
    }

    for (size_t k = 0; k < keyList.size(); ++k) {
        // An existing line keeps its non-empty step values over the 64 defaults. Old "80,,90"
        // written at step 2 with width 70 becomes "80,70,90,64,64,64,64,64".
        std::vector<std::string> values(kZoomSteps, "64");
        size_t i = header + 1;
        // Matched by the whole key, as reading does, so "kin" never rewrites "kingaku".
        while (i < lines.size() && lines[i].text != kEndLine &&
               splitWidthLine(lines[i].text).key != keyList[k])
            ++i;
        const bool found = i < lines.size() && lines[i].text != kEndLine;
        if (found) {
            const std::string old = splitWidthLine(lines[i].text).values;
            const std::vector<std::string> oldValues =
                splitItems(old.empty() ? "64,64,64,64,64,64,64,64" : old);
            for (size_t s = 0; s < values.size() && s < oldValues.size(); ++s)
                if (!oldValues[s].empty()) values[s] = oldValues[s];
        }
        // A step outside 1–8 changes no width but still rewrites the line with its defaults filled
        // in.
        if (zoomStep >= 1 && zoomStep <= kZoomSteps)
            values[static_cast<size_t>(zoomStep - 1)] = widthOf(k);
        StoreLine line = StoreLine::fromText(keyList[k] + "=" + joinItems(values));
        if (found)
            lines[i] = std::move(line);
        else
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), std::move(line));
    }
    // Only the key lines built here are re-encoded; every other line goes back with its bytes
    // unchanged.
    saveLines(store, lines);
}

} // namespace tobira
