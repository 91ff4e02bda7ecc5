/*
 * Reads and interprets the print layout text, which holds name=value lines grouped under "[1]" and
 * "[2]" headers and closed by "[END]". layoutLines and layoutSide split the text into named lines
 * with their 1-based file line numbers. findLayoutLine picks one line, and parseFieldLayout turns
 * its value into a FieldLayout. readLayoutFile loads and converts the file, and checkLayoutFile
 * runs the same parsing over both sides to report the first bad number or digit-box count as a
 * PrintError.
 */
#include "printing/form_layout.h"

#include "foundation/files.h"
#include "foundation/text.h"
#include "printing/printout.h"

namespace tobira {

namespace {

int layoutNumber(const std::string& item) {
    try {
        // The whole item is passed, letter included. A ConversionError is turned into a
        // LayoutNumberError carrying the item, so checkLayoutFile can quote it.
        return numberFromText(item);
    } catch (const ConversionError&) {
        throw LayoutNumberError(item);
    }
}

} // namespace

std::string memoLineName(int n) {
    return std::string(kMemoFieldWord) + std::to_string(n);
}

std::string formImageFile(int side, bool usersCopy) {
    // For example, side 2 of the user's copy gives "印刷画像/1/決算2B.jpg".
    return "印刷画像/1/決算" + std::to_string(side) + (usersCopy ? "B" : "A") + ".jpg";
}

FieldLayout parseFieldLayout(std::string_view layout) {
    FieldLayout field;
    // Items are dispatched on their first character. A letter not listed is ignored, and a
    // repeated letter keeps its last value.
    for (const std::string& item : splitItems(layout)) {
        if (item.empty()) continue;
        if (item[0] == 'D') {
            const size_t equals = item.find('=');
            // D keeps the text after the first '=', or empty text when there is none.
            field.data = equals == std::string::npos ? std::string() : item.substr(equals + 1);
            continue;
        }
        int* value = nullptr;
        switch (item[0]) {
        case 'T': value = &field.top; break;
        case 'L': value = &field.left; break;
        case 'W': value = &field.width; break;
        case 'F': value = &field.font; break;
        case 'P': value = &field.pitch; break;
        case 'A': value = &field.align; break;
        case 'G': value = &field.rowGap; break;
        case 'S': value = &field.firstLine; break;
        case 'E': value = &field.lastLine; break;
        case 'O': value = &field.nameLeft; break;
        case 'K': value = &field.digitBoxes; break;
        case 'H': value = &field.height; break;
        default: break;
        }
        if (value != nullptr) *value = layoutNumber(item);
    }
    return field;
}

std::vector<LayoutLine> layoutLines(std::string_view text) {
    std::vector<LayoutLine> lines;
    int number = 0;
    for (const std::string& line : splitLines(text)) {
        // The count includes lines without '=', so lineNumber stays the line's place in the text.
        ++number;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // The split is at the first '=', so a value may itself contain '='.
        lines.push_back({line.substr(0, equals), line.substr(equals + 1), number});
    }
    return lines;
}

std::vector<LayoutLine> layoutSide(std::string_view text, int side) {
    const std::vector<std::string> lines = splitLines(text);
    const std::string header = concat({"[", std::to_string(side), "]"});
    // If the header is missing, first stays 0 and the fields are read from the top of the text.
    size_t first = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == header) {
            first = i + 1;
            break;
        }
    std::vector<LayoutLine> fields;
    for (size_t i = first; i < lines.size() && lines[i] != "[END]"; ++i) {
        const size_t equals = lines[i].find('=');
        if (equals == std::string::npos) continue;
        fields.push_back({lines[i].substr(0, equals), lines[i].substr(equals + 1), static_cast<int>(i + 1)});
    }
    return fields;
}

const LayoutLine* findLayoutLine(const std::vector<LayoutLine>& lines, std::string_view name) {
    // Matching ignores ASCII case only. With duplicate names, the first line wins.
    const std::string wanted = asciiLowered(name);
    for (const LayoutLine& line : lines)
        if (asciiLowered(line.name) == wanted) return &line;
    return nullptr;
}

std::string readLayoutFile(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload keeps a failed check from throwing, so it only leads to the
    // missing-file message.
    if (!std::filesystem::is_regular_file(file, error))
        throw PrintError("印刷のレイアウトファイルがありません。\r\n" + file.string());
    try {
        // The file's bytes are converted from CP932.
        return fromCp932(readFileBytes(file));
    } catch (const FileError&) {
        throw PrintError("印刷のレイアウトファイルを読めません。\r\n" + file.string());
    }
}

void checkLayoutFile(std::string_view text, const std::filesystem::path& file) {
    // fault always throws, so field is never used after a failed parse.
    auto fault = [&file](const LayoutLine& line, const std::string& what) {
        throw PrintError("印刷のレイアウトファイルの" + std::to_string(line.lineNumber) + "行目(" +
                         line.name + ")の" + what + "\r\n" + file.string());
    };
    for (const int side : {1, 2}) {
        for (const LayoutLine& line : layoutSide(text, side)) {
            FieldLayout field;
            try {
                field = parseFieldLayout(line.value);
            } catch (const LayoutNumberError& e) {
                fault(line, "「" + e.item() + "」は数値として読めません。");
            }
            // Only lines whose name contains 金額欄 have their K value checked against kAmountBoxes.
            if (line.name.find("金額欄") != std::string::npos && field.digitBoxes > kAmountBoxes)
                fault(line, "K=" + std::to_string(field.digitBoxes) + "は桁の枠(" +
                                std::to_string(kAmountBoxes) + "個)を超えています。");
        }
    }
}

} // namespace tobira
