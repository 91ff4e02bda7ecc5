#include "store/control_row.h"

#include "foundation/field_value.h"

namespace tobira {

ControlValues readControlRow(Connection& db) {
    ControlValues values;
    Statement row = db.prepare(
        "SELECT Hizuke, renketuChk, Tekiyou, etc FROM SiwakeTable WHERE PASSWORDCHK=1 LIMIT 1");
    if (!row.step()) return values;
    values.dataYear = static_cast<int>(fieldInteger(row.value(0)));
    values.chartLink = fieldBoolean(row.value(1));
    const std::string digest = fieldText(row.value(2));
    const std::string plain = fieldText(row.value(3));
    values.storedPassword = digest.empty() ? plain : digest;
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
