#include "cli/report_request.h"

#include "foundation/dates.h"
#include "foundation/text.h"

namespace tobira::report {

int parseDateArgument(std::string_view text) {
    const std::string given(text);
    std::vector<std::string> parts;
    if (allDigits(given) && given.size() == 8) {
        parts = {given.substr(0, 4), given.substr(4, 2), given.substr(6, 2)};
    } else {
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

ReportRequest parseArguments(const std::vector<std::string>& args) {
    ReportRequest request;
    if (args.empty()) throw UsageError("何を書き出すか（register か balance）を指定してください。");
    size_t i = 0;
    const std::string& command = args[i++];
    if (command == "register")
        request.command = Command::Register;
    else if (command == "balance")
        request.command = Command::Balance;
    else if (command == "help" || command == "--help" || command == "-h")
        return request;
    else
        throw UsageError("「" + command +
                         "」は知らないコマンドです。register か balance を指定してください。");

    auto value = [&](const std::string& option) -> std::string {
        if (i >= args.size() || args[i].empty())
            throw UsageError(option + " のあとに値を書いてください。");
        return args[i++];
    };
    while (i < args.size()) {
        std::string option = args[i++];
        std::string inlineValue;
        bool hasInline = false;
        if (const size_t equals = option.find('=');
            option.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = option.substr(equals + 1);
            option = option.substr(0, equals);
            hasInline = true;
        }
        auto take = [&]() { return hasInline ? inlineValue : value(option); };
        const bool forRegister = request.command == Command::Register;
        if (option == "--csv" && !hasInline) {
            request.csv = true;
        } else if (option == "--home") {
            request.home = take();
            if (request.home.empty()) throw UsageError("--home のあとにフォルダを書いてください。");
        } else if (option == "--year") {
            const std::string year = take();
            if (year.size() != 4 || !allDigits(year))
                throw UsageError("年度「" + year + "」は 4 桁の西暦で書いてください。");
            request.year = std::stoi(year);
        } else if (option == "--from" && forRegister) {
            request.from = parseDateArgument(take());
        } else if (option == "--to" && forRegister) {
            request.to = parseDateArgument(take());
        } else if (option == "--date" && !forRegister) {
            request.date = parseDateArgument(take());
        } else if (option.rfind("--", 0) == 0 || !forRegister || !request.item.empty()) {
            throw UsageError("「" + option + "」はこのコマンドでは使えません。");
        } else {
            request.item = option;
        }
    }
    if (request.command == Command::Register && request.item.empty())
        throw UsageError(
            "register には科目を指定してください（例: tobira-report register 現金）。");
    if (request.from != 0 && request.to != 0 && request.from > request.to)
        throw UsageError("--from の日付が --to の日付より後です。");
    return request;
}

} // namespace tobira::report
