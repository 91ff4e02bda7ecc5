/*
 * Reads tobira-report's command line into a ReportRequest in two passes. First each word is sorted
 * into options and plain words; then the first plain word picks the command, and every option and
 * remaining word is checked against it. Any mistake raises UsageError with a message for the user.
 * --help, -h and the help command return a Help request. parseDateArgument turns the three
 * accepted date forms into a checked day.
 */
#include "cli/report_request.h"

#include "foundation/dates.h"
#include "foundation/text.h"

namespace tobira::report {

int parseDateArgument(std::string_view text) {
    const std::string given(text);
    std::vector<std::string> parts;
    // Eight digits are split 4/2/2: "20080305" gives 2008, 03 and 05.
    if (allDigits(given) && given.size() == 8) {
        parts = {given.substr(0, 4), given.substr(4, 2), given.substr(6, 2)};
    } else {
        // Other text is split on '-' if it holds one, else on '/'. The added trailing separator
        // closes the last part. "2008/3/5" gives three parts, while "2008-03/05" gives two and is
        // refused.
        const char separator = given.find('-') != std::string::npos ? '-' : '/';
        std::string part;
        for (char c : given + separator) {
            if (c != separator) {
                part += c;
                continue;
            }
            parts.push_back(part);
            part.clear();
        }
    }
    // The parts must be a four-digit year and a one- or two-digit month and day, all digits, which
    // keeps std::stoi in range. A day not on the calendar, such as 2008/2/30, is refused by
    // isValidDate.
    const bool shaped = parts.size() == 3 && parts[0].size() == 4 && !parts[1].empty() &&
                        parts[1].size() <= 2 && !parts[2].empty() && parts[2].size() <= 2 &&
                        allDigits(parts[0]) && allDigits(parts[1]) && allDigits(parts[2]);
    const int date =
        shaped ? makeDate(std::stoi(parts[0]), std::stoi(parts[1]), std::stoi(parts[2])) : 0;
    if (!shaped || !isValidDate(date))
        throw UsageError(
            "日付「" + given +
            "」が読めません。20080305、2008-03-05 または 2008/3/5 の形で書いてください。");
    return date;
}

namespace {

// A word of the command line that starts with "--" (or is "-h"), its value split off or taken
// from the next word.
struct Option {
    std::string name;
    std::string value;
    bool hasInline = false;
};

bool takesValue(std::string_view option) {
    return option == "--home" || option == "--year" || option == "--from" || option == "--to" ||
           option == "--date";
}

} // namespace

ReportRequest parseArguments(const std::vector<std::string>& args) {
    // Options may stand anywhere, before the command too (tobira-report --home DIR balance), as
    // most tools take them; a word after "--" is never an option.
    std::vector<Option> options;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A single-dash word other than -h, such as "-x", is kept as a plain word.
        if (optionsEnded || (arg.rfind("--", 0) != 0 && arg != "-h")) {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help returns at once, before the command or any other option is checked.
        if (arg == "--help" || arg == "-h") return ReportRequest{};
        Option option{arg, {}, false};
        // hasInline marks a value given as "--name=value", so flags such as --csv refuse
        // "--csv=1".
        if (const size_t equals = arg.find('='); equals != std::string::npos) {
            option.name = arg.substr(0, equals);
            option.value = arg.substr(equals + 1);
            option.hasInline = true;
        } else if (takesValue(arg)) {
            // A value option takes the next word whatever it is, so "--home --csv" sets the home
            // to "--csv". Only a missing or empty next word is refused.
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw UsageError(arg + " のあとに値を書いてください。");
            option.value = args[++i];
        }
        options.push_back(std::move(option));
    }

    ReportRequest request;
    if (words.empty())
        throw UsageError("何をするか（register、balance、journal、entries、import など）を指定して"
                         "ください。");
    const std::string& command = words.front();
    if (command == "register")
        request.command = Command::Register;
    else if (command == "balance")
        request.command = Command::Balance;
    else if (command == "journal")
        request.command = Command::Journal;
    else if (command == "entries")
        request.command = Command::Entries;
    else if (command == "import")
        request.command = Command::Import;
    else if (command == "undo-import")
        request.command = Command::UndoImport;
    else if (command == "help")
        return request;
    else
        throw UsageError("「" + command +
                         "」は知らないコマンドです。register、balance、journal、entries、import か "
                         "undo-import を指定してください。");

    const bool forRegister = request.command == Command::Register;
    const bool forImport = request.command == Command::Import;
    const bool tabular = request.command == Command::Register ||
                         request.command == Command::Balance || request.command == Command::Entries;
    // Options are checked once the command is known, because which ones are allowed depends on it.
    // A repeated option keeps its last value.
    for (const Option& option : options) {
        if (option.name == "--apply" && !option.hasInline && forImport) {
            request.apply = true;
        } else if (option.name == "--csv" && !option.hasInline && tabular) {
            request.csv = true;
        } else if (option.name == "--home") {
            request.home = option.value;
            if (request.home.empty()) throw UsageError("--home のあとにフォルダを書いてください。");
        } else if (option.name == "--year") {
            if (option.value.size() != 4 || !allDigits(option.value))
                throw UsageError("年度「" + option.value + "」は 4 桁の西暦で書いてください。");
            request.year = std::stoi(option.value);
        } else if (option.name == "--from" && forRegister) {
            request.from = parseDateArgument(option.value);
        } else if (option.name == "--to" && forRegister) {
            request.to = parseDateArgument(option.value);
        } else if (option.name == "--date" && request.command == Command::Balance) {
            request.date = parseDateArgument(option.value);
        } else {
            throw UsageError("「" + option.name + "」はこのコマンドでは使えません。");
        }
    }
    // import takes exactly the file and then the item, and returns before the register checks
    // below.
    if (forImport) {
        if (words.size() != 3)
            throw UsageError("import には明細のファイルと科目を指定してください（例: tobira-report "
                             "import meisai.csv 普通預金）。");
        request.statementFile = words[1];
        request.item = words[2];
        return request;
    }
    // Only register takes one more word, its item. A second one, or any extra word for another
    // command, is refused.
    for (size_t w = 1; w < words.size(); ++w) {
        if (!forRegister || !request.item.empty())
            throw UsageError("「" + words[w] + "」はこのコマンドでは使えません。");
        request.item = words[w];
    }
    if (request.command == Command::Register && request.item.empty())
        throw UsageError(
            "register には科目を指定してください（例: tobira-report register 現金）。");
    // Two given bounds in the wrong order are refused here; writeRegister still checks the days
    // against the year's books.
    if (request.from != 0 && request.to != 0 && request.from > request.to)
        throw UsageError("--from の日付が --to の日付より後です。");
    return request;
}

} // namespace tobira::report
