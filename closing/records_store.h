// The records of EtcSetTable that the closing windows keep, one kind per value of `syuno`: the
// business (1), the dependants with the family employees among them (2), the two rented
// properties (3) and the settlement's own row (10). Every statement on them is here.
#pragma once

#include "store/sqlite.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

struct ProgramState;

inline constexpr int kBusinessKind = 1;
inline constexpr int kDependantKind = 2;
inline constexpr int kRentKind = 3;
inline constexpr int kSettlementKind = 10;
// koumoku1 … koumoku4 hold at most this many CP932 bytes.
inline constexpr int kRecordTextBytes = 30;
// The rented properties the form has room for.
inline constexpr int kRentRecordCount = 2;
inline constexpr std::string_view kFilingDateWord = "申請日";

// The proprietor's name (氏名) and trade name (屋号): the program's user name and trade name,
// entered in the business record and stored in its memo as name + "," + trade name.
struct Proprietor {
    std::string name;
    std::string tradeName;
    friend bool operator==(const Proprietor&, const Proprietor&) = default;
};
// The memo's text up to its first "," is the name, the rest the trade name.
Proprietor proprietorFromMemo(std::string_view memo);
std::string proprietorMemo(const Proprietor& proprietor);

// The business row (syuno 1).
struct BusinessRecord {
    std::string address;      // koumoku1 住所
    std::string homePhone;    // koumoku2 自宅電話
    std::string officePhone;  // koumoku3 事務所電話
    std::string businessType; // koumoku4 業種名
    Proprietor proprietor;    // memo
    friend bool operator==(const BusinessRecord&, const BusinessRecord&) = default;
};
// Empty texts when the row is missing.
BusinessRecord readBusinessRecord(Connection& db);
// Edits the row, or appends it when there is none.
void writeBusinessRecord(Connection& db, const BusinessRecord& record);
// Reads the proprietor into the program's user name and trade name; empty when there is no
// business row. Called at start, after a change of year and after the business row is stored.
void loadProprietor(Connection& db, ProgramState& state);

// A dependant (syuno 2).
struct Dependant {
    std::int64_t id = 0;      // idno; 0 until stored
    std::string name;         // koumoku1 氏名
    std::string relationship; // koumoku2 続柄
    int birthDate = 0;        // hizuke; 0 when none
    int months = 0;           // tuki: months worked in the business this year
    bool familyEmployee = false; // chk1 事業専従者
    friend bool operator==(const Dependant&, const Dependant&) = default;
};
// In table order.
std::vector<Dependant> readDependants(Connection& db);

// A rented property (syuno 3), row num1 of the rent record.
struct RentRecord {
    std::int64_t id = 0;  // idno; 0 until stored
    std::string name;     // koumoku1 landlord's name
    std::string address;  // koumoku2 landlord's address
    std::string property; // koumoku3 the property
    friend bool operator==(const RentRecord&, const RentRecord&) = default;
};
// Row n (1 or 2) from the first row whose num1 is n; empty records where there is none.
std::array<RentRecord, kRentRecordCount> readRentRecords(Connection& db);

// The settlement's row (syuno 10).
struct SettlementRecord {
    bool stored = false;
    int filingDate = 0; // koumoku1, yyyymmdd as text
    std::string memo;   // special circumstances of the year
};
SettlementRecord readSettlementRecord(Connection& db);
// Appends the row with the filing date and the word "申請日" when there is none.
void createSettlementRecord(Connection& db, int filingDate);
void writeFilingDate(Connection& db, int filingDate);

// What storing the dependants does to one row.
enum class DependantWrite { Keep, Delete };
struct DependantChange {
    Dependant values;
    DependantWrite write = DependantWrite::Keep;
};
// All or nothing: rows to delete go by idno; every other row edits its table row (by idno) or is
// appended, with name, relationship, birth date, months and the family-employee check.
void storeDependants(Connection& db, const std::vector<DependantChange>& rows);
// All or nothing: both rows, edited by idno or appended, num1 set to the row number.
void storeRentRecords(Connection& db, const std::array<RentRecord, kRentRecordCount>& rows);

// All or nothing: the months of each family employee by idno, and the memo when given (the
// settlement's row is appended with filingDate when it is missing).
struct EmployeeMonths {
    std::int64_t id = 0;
    int months = 0;
};
void storeSettlementChanges(Connection& db, const std::vector<EmployeeMonths>& months,
                            const std::string* memo, int filingDate);

} // namespace tobira
