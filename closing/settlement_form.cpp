/*
 * Builds the text and field list that the printout of the settlement form images takes, for the
 * front or the back side. formSide picks one side's field lines out of the layout text, and
 * formLayout looks up a field's layout by name across the whole text. settlementFormData walks the
 * side's fields and attaches data to them by position or by name. It then appends the statement
 * lines, employees and memo for the front, or the rents for the back. User text goes through
 * formText so that it cannot add fields or lines.
 */
#include "closing/settlement_form.h"

#include "closing/settlement.h"
#include "foundation/dates.h"
#include "foundation/text.h"

#include <optional>

namespace tobira {

namespace {

// A user's text as one item of a comma list on one line.
std::string formText(std::string_view text) {
    // A comma becomes the full-width "，" so the comma-separated fields of a data line keep their
    // places; CR and LF are dropped, so "A,B\nC" becomes "A，BC".
    std::string out = replaceAll(text, ",", "，");
    out = replaceAll(out, "\r", "");
    return replaceAll(out, "\n", "");
}

// Pads with a leading zero below 10: 7 gives "07", 12 gives "12".
std::string twoDigits(int n) { return concat({n < 10 ? "0" : "", std::to_string(n)}); }

// The return is named by the era in force on the year's last day, as the tax office names it:
// 2019 is 令和元年分 (not 平成31), 1989 平成元年分; an era's first year is written 元.
int yearEndOfReturn(int fiscalYearStart) {
    // Only the year of the fiscal start is used, and the result is that year's December 31 as a
    // date number.
    return makeDate(yearOf(fiscalYearStart), 12, 31);
}
std::string returnYearText(int fiscalYearStart) {
    const int year = eraYear(yearEndOfReturn(fiscalYearStart));
    return year == 1 ? std::string("元") : std::to_string(year);
}

// The amount of a cell as digits and minus sign; empty for an empty cell.
std::string amountDigits(const std::string& cell) { return cell.empty() ? std::string() : digitsText(cell); }

bool splitField(const std::string& line, FormField& field) {
    // Splits at the first "=", so a layout may itself hold "=": "a=b=c" gives name "a" and layout
    // "b=c". A line with no "=", such as a "[1]" header, returns false, and callers skip it.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    field = {line.substr(0, equals), line.substr(equals + 1)};
    return true;
}

} // namespace

std::vector<FormField> formSide(std::string_view layoutText, int side) {
    const std::vector<std::string> lines = splitLines(layoutText);
    const std::string header = concat({"[", std::to_string(side), "]"});
    size_t first = 0;
    bool found = false;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == header) {
            first = i + 1;
            found = true;
            break;
        }
    if (!found) first = 0;
    std::vector<FormField> fields;
    for (size_t i = first; i < lines.size() && lines[i] != "[END]"; ++i) {
        FormField field;
        if (splitField(lines[i], field)) fields.push_back(std::move(field));
    }
    return fields;
}

std::string formLayout(std::string_view layoutText, std::string_view name) {
    // Both sides are searched, so a name that appears on both sides takes the layout of its first
    // appearance in the file.
    const std::string wanted = asciiLowered(name);
    for (const std::string& line : splitLines(layoutText)) {
        FormField field;
        if (splitField(line, field) && asciiLowered(field.name) == wanted) return field.layout;
    }
    return {};
}

FormData settlementFormData(std::string_view layoutText, int side, const FormInputs& in) {
    FormData data;
    data.side = side;
    const std::vector<FormField> fields = formSide(layoutText, side);
    // Column 3 of a statement line is its amount. With no statement grid, every amount is empty.
    auto statementAmount = [&](int line) {
        return in.statement ? amountDigits(in.statement->cell(line, 3)) : std::string();
    };
    // Fields are numbered from 1 in layout order, and the data below is chosen by that number, not
    // by name. Reordering the layout file therefore moves the data to other fields.
    int i = 0;
    for (const FormField& field : fields) {
        ++i;
        std::string line = field.name + "=" + formLayout(layoutText, field.name);
        std::optional<std::string> value;
        if (side == 1) {
            const BusinessRecord& b = in.business;
            switch (i) {
            case 3:
                // An invalid filing date still gets ",D=", with no digits after it.
                if (isValidDate(in.filingDate))
                    value = twoDigits(eraYear(in.filingDate)) + twoDigits(monthOf(in.filingDate)) +
                            twoDigits(dayOf(in.filingDate));
                else value = "";
                break;
            case 4: value = returnYearText(in.fiscalYearStart); break;
            case 5: value = formText(b.address); break;
            case 6: value = formText(b.businessType); break;
            case 7: value = formText(in.tradeName); break;
            case 8: value = formText(in.userName); break;
            case 9: value = formText(b.homePhone); break;
            case 10: value = formText(b.officePhone); break;
            default: break;
            }
        } else if (i >= 1 && i <= 4) {
            const std::string amount = statementAmount(i <= 2 ? 4 : 6);
            if (!amount.empty()) value = amount;
        }
        // The era words by name, wherever the layout puts them.
        if (!value && asciiLowered(field.name) == kYearEraField)
            value = eraName(yearEndOfReturn(in.fiscalYearStart));
        else if (!value && asciiLowered(field.name) == kFilingEraField)
            value = eraName(in.filingDate);
        // For example, field "N" with layout "L" and value "元" gives "N=L,D=元"; with no value, the
        // line stays "N=L".
        if (value) line += ",D=" + *value;
        data.text += line + "\r\n";
        // The first name is added without a leading comma.
        data.fieldList += (data.fieldList.empty() ? "" : ",") + field.name;
    }
    if (side == 1) {
        for (int n = 1; n <= kSettlementLines; ++n) {
            const std::string name =
                n >= 28 && n <= 32 && in.statement ? formText(in.statement->cell(n, 1)) : std::string();
            data.text += std::to_string(n) + "=" + name + "," + statementAmount(n) + "\r\n";
        }
        if (in.employees) {
            const char* letters[] = {"A", "B", "C"};
            for (int row = 1; row <= kFormEmployeeRows; ++row) {
                const std::string months = in.employees->cell(row, 3);
                // Rows with no months are skipped, but the letters follow the row number: if row 2
                // is empty, the lines written are "A" and "C".
                if (months.empty()) continue;
                int age = 0;
                try {
                    // An age that does not parse as a number is written as 0.
                    age = numberFromText(in.employees->cell(row, 1));
                } catch (const ConversionError&) {
                }
                data.text += std::string(letters[row - 1]) + "=" + formText(in.employees->cell(row, 0)) +
                             "," + std::to_string(age) + "," + formText(in.employees->cell(row, 2)) + "," +
                             months + "\r\n";
            }
        }
        // The special circumstances, one data line per line of the text; blank lines at the end
        // would only push nothing down.
        std::vector<std::string> memo = splitLines(in.memo);
        // Only blank lines at the end are dropped; blank lines inside the memo keep their own
        // numbered lines.
        while (!memo.empty() && trim(memo.back()).empty())
            memo.pop_back();
        for (size_t n = 0; n < memo.size(); ++n)
            data.text += memoLineName(static_cast<int>(n) + 1) + "=" + memo[n] + "\r\n";
    } else if (in.rents) {
        const char* letters[] = {"A", "B"};
        for (int row = 1; row <= kFormRentRows; ++row) {
            // A row is written only when its rent (column 4) is filled. As with employees, the
            // letter follows the row, not the count of rows written.
            if (in.rents->cell(row, 4).empty()) continue;
            data.text += std::string(letters[row - 1]) + "=" + formText(in.rents->cell(row, 0)) + "," +
                         formText(in.rents->cell(row, 1)) + "," + formText(in.rents->cell(row, 2)) + "," +
                         amountDigits(in.rents->cell(row, 3)) + "," + amountDigits(in.rents->cell(row, 4)) +
                         "," + amountDigits(in.rents->cell(row, 5)) + "\r\n";
        }
    }
    return data;
}

std::string formPrintNotice(int side) {
    // Any side other than 1 gets the back's wording.
    return std::string("決算_") + (side == 1 ? "表_" : "裏") +
           "の印刷プレビュー\r\n1枚目が提出用で2枚目が控えになっています";
}

} // namespace tobira
