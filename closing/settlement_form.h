// The data the settlement statement hands to the printout on the form images (決算_表, 決算_裏):
// the form data text and the form field list, built from the layout file
// "印刷画像/1/format.ini" for one side of the form.
//
// For the printing code:
//   const std::string layout = fromCp932(readFileBytes(paths.shipped(kFormLayoutFile)));
//   FormData data = settlementFormData(layout, side, inputs);  // side 1 front, 2 back
// then the print request is: print kind "決算" (kSettlementPrintKind), print texts data.text,
// form field list data.fieldList, form side data.side.
//
// data.text holds lines separated by CR LF:
// - one line per field of the side, in file order (field number i from 1): the field's name,
//   "=", its layout (the first line of the whole file with that name, letter case ignored),
//   and "," + "D=" + data where the side and number call for it:
//     front 3  the filing date as six digits (era year, month, day; two digits each)
//     front 4  the year of the return: the era year of the year's last day, no leading zero,
//              "元" for an era's first year (2019: 元, as in 令和元年分)
//     front 5–10  address, business type, trade name, user name, home and office telephone
//                 (",D=" also when empty)
//     back 1, 2   the digits of line ④ (total income); nothing when the line is empty
//     back 3, 4   the digits of line ⑥ (purchases), the same way
//   and, by name on either side: "年分元号" the era of the year's last day (令和 for 2019),
//   "提出日元号" the era of the filing date; the form images carry no era word of their own;
// - front only, the statement lines n = 1 … 38: n "=" name "," amount, the name only for lines
//   28–32 (written by the user on the form), the amount as its digits and minus sign ("" for an
//   empty line);
// - front only, the first three family employees with months: "A", "B", "C" "=" name "," age
//   "," relationship "," months;
// - front only, the special circumstances of the year (the memo as shown), one line each:
//   "特殊事情1" "=" first line, "特殊事情2" … (blank lines at the end left out);
// - back only, the first two rent rows with a rent: "A", "B" "=" landlord "," address ","
//   property "," key money "," rent "," amount in expenses (the amounts as digits).
// User texts never hold "," or a line end there: a "," becomes "，" so that the fields of a
// line keep their places.
#pragma once

#include "closing/records_store.h"
#include "printing/form_layout.h"
#include "ui/grid_reading.h"

#include <string>
#include <string_view>
#include <vector>

namespace tobira {

inline constexpr std::string_view kSettlementPrintKind = "決算";

// A field line of the layout file: its name and its layout text.
struct FormField {
    std::string name;
    std::string layout;
    friend bool operator==(const FormField&, const FormField&) = default;
};
// The lines of side 1 or 2: from the line "[1]" or "[2]" to the next "[END]" or the end; without
// that line, from the top to the first "[END]". Lines without "=" are skipped.
std::vector<FormField> formSide(std::string_view layoutText, int side);
// The layout of the first line in the whole file whose name equals name, ignoring letter case.
std::string formLayout(std::string_view layoutText, std::string_view name);

struct FormInputs {
    int filingDate = 0;
    int fiscalYearStart = 0;
    BusinessRecord business;
    std::string userName;
    std::string tradeName;
    const GridText* statement = nullptr; // the settlement's statement grid (lines 1–38)
    const GridText* employees = nullptr; // the family-employee grid
    const GridText* rents = nullptr;     // the rent grid
    std::string memo;                    // 本年度における特殊事情, as the window shows it
};

struct FormData {
    std::string text;
    std::string fieldList; // the side's field names in file order, joined with ","
    int side = 1;
};
FormData settlementFormData(std::string_view layoutText, int side, const FormInputs& inputs);

// "決算_" + "表_" or "裏" + "の印刷プレビュー" + line break + the note on the two copies.
std::string formPrintNotice(int side);

} // namespace tobira
