/*
 * Reads and writes the control row of SiwakeTable, the one row with PASSWORDCHK=1: its Hizuke
 * holds the data year, renketuChk the chart link, Tekiyou a password digest and etc the older
 * plain password. readControlRow refuses a digest with an unusable round count; each writer
 * updates only that row.
 */
#include "store/control_row.h"

#include "foundation/field_value.h"
#include "foundation/text.h"
#include "store/store_errors.h"

namespace tobira {

ControlValues readControlRow(Connection& db) {
    ControlValues values;
    Statement row = db.prepare(
        "SELECT Hizuke, renketuChk, Tekiyou, etc FROM SiwakeTable WHERE PASSWORDCHK=1 LIMIT 1");
    // Without a control row the defaults come back: year 0, no chart link and no password.
    if (!row.step()) return values;
    values.dataYear = static_cast<int>(fieldInteger(row.value(0)));
    values.chartLink = fieldBoolean(row.value(1));
    const std::string digest = fieldText(row.value(2));
    const std::string plain = fieldText(row.value(3));
    values.storedPassword = digest.empty() ? plain : digest;
    // "<scheme>$<rounds>$<salt>$<digest>": the rounds are checked before anything derives.
    if (digest.rfind(kPasswordDigestScheme, 0) == 0) {
        const size_t first = digest.find('$');
        const size_t second = digest.find('$', first + 1);
        const std::string rounds =
            digest.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        // Nine digits at most keep std::stoi within int, and allDigits runs first, so stoi cannot
        // throw here; in "pbkdf2-sha256$100000$s$d" the rounds are "100000".
        const bool sound = !rounds.empty() && rounds.size() <= 9 && allDigits(rounds) &&
                           std::stoi(rounds) >= 1 && std::stoi(rounds) <= kMaxPasswordIterations;
        if (!sound)
            throw StoreError("仕訳テーブルの管理行が壊れています（起動パスワードの記録が読めません）。\r\n"
                             "バックアップから復元してください。");
    }
    values.plainPassword = digest.empty() && !plain.empty();
    return values;
}

void writeChartLink(Connection& db, bool on) {
    db.run("UPDATE SiwakeTable SET renketuChk=? WHERE PASSWORDCHK=1", {on});
}

void writeStoredPassword(Connection& db, std::string_view storedForm) {
    db.run("UPDATE SiwakeTable SET Tekiyou=?, etc='' WHERE PASSWORDCHK=1", {storedForm});
}

void clearStoredPassword(Connection& db) {
    db.run("UPDATE SiwakeTable SET Tekiyou='', etc='' WHERE PASSWORDCHK=1");
}

} // namespace tobira
