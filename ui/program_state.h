// The application state every window shares, and the values modal windows hand to and from
// their opener.
#pragma once

#include "ui/display_settings.h"
#include "ui/print_table.h"

#include <memory>
#include <string>
#include <vector>

namespace tobira {

inline constexpr std::string_view kProductTitle = "とびらの白色申告";
inline constexpr int kVersion = 1036;
inline constexpr std::string_view kVersionDate = "2008年8月21日";

// What a window that prints hands to the print preview before opening it; the preview only
// reads it.
struct PrintRequest {
    // "元帳", "経費帳", "種別集計年間", "種別集計月別", "収支計算書" or "決算".
    std::string kind;
    // The table as the window shows it, row 0 the captions. It reads the window's own rows as
    // the pages are drawn, so it is let go when the print preview closes.
    std::shared_ptr<const PrintTable> table;
    // Table printouts: the title, "," and the period text. "決算": the form data text.
    std::string texts;
    // "決算": the side's form field names, comma-separated, and the side (1 front, 2 back).
    std::string formFields;
    int formSide = 1;
};

struct ProgramState {
    int version = kVersion;
    std::string productTitle{kProductTitle};
    std::string productCode = "Tobirano_vediradi_w";
    std::string updateArchiveName = "sinkoku_w_arc.cab";
    std::string helpBaseName = "sinkokuhelp_w";
    std::string contactAddress;
    std::string updateBaseAddress;

    // The start-up password's stored form; empty when none is set.
    std::string startupPassword;
    std::string userName;
    std::string tradeName;
    bool automaticBackup = true;

    int colourScheme = 2;
    Rgb fontColour{255, 255, 255};
    Rgb backgroundColour{0, 0, 0};
    int zoomStep = 1;
    int fontSize = 10;
    int rowHeight = 35;

    std::string tablePassword;

    // Hand-over values between a window and its opener.
    int selectionNumber = 0;   // tag of the button or entry that opened a window
    int ledgerClass = 0;       // class number the cash book shows
    std::string transferText;  // text into a modal window and back out
    std::string modeText;      // the purpose of a general-purpose window
    bool dialogResult = false; // set by a modal window when the user confirmed
    bool yearListChanged = false;
    // The one-field input dialog's account-name mode: adding a name, the expense mode text
    // ("経費") and the item whose name is edited.
    bool addFlag = false;
    std::string expenseMode;
    int itemId = 0;
    // The counter item last handed to or saved by the entry form in this run.
    int lastCounterItem = 0;
    // Kept apart from the values above, so a printout never overwrites what a window's opener
    // handed to it.
    PrintRequest printRequest;

    // " - " + product title: the end of most window captions.
    std::string captionSuffix() const { return " - " + productTitle; }
    // The version as shown: 1036 → "1.036".
    std::string versionText() const;
    // Applies a zoom step: font size and row height.
    void setZoomStep(int step);
    // Applies a colour scheme; a number outside 1–8 keeps the colours.
    void setColourScheme(int scheme);
};

} // namespace tobira
