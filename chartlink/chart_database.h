// The patient-chart program's database as this program reads it: the treatments and the patients,
// two encrypted tables in the chart folder, opened strictly read-only. The files belong to the
// chart program, which may hold them open: nothing here creates, writes or locks them for writing,
// and no journal or other file is ever left beside them.
#pragma once

#include "foundation/home.h"
#include "store/sqlite.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tobira {

inline constexpr const char* kTreatmentTableFile = "sejyutuTable.dat";
inline constexpr const char* kPatientTableFile = "UserTable.dat";

// Where the chart database lies and the password its tables are encrypted with, from
// "Zuzad.ini": [カルテ連携] フォルダ (empty: "kartedat" in the home folder; a relative folder is
// taken from the home folder) and [カルテ連携] パスワード (empty: the table password).
struct ChartSettings {
    std::filesystem::path folder;
    std::string password;
};
ChartSettings readChartSettings(const ProgramPaths& paths);

// The chart database cannot be read: the message names the chart folder (and the file where one
// is at fault) and says what to do.
class ChartReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One day's takings of one patient name: the sum of every fee of every treatment that day of
// every patient with that name.
struct DailyTakings {
    int date = 0;
    std::string patientName;
    std::int64_t total = 0;
    friend bool operator==(const DailyTakings&, const DailyTakings&) = default;
};

class ChartDatabase {
  public:
    // True when the chart program's treatments table is in the folder: the chart link exists.
    static bool presentIn(const std::filesystem::path& folder);

    // Opens both tables read-only and checks them with the password. ChartReadError when a file
    // is missing, held by the chart program past the busy wait, damaged, of another password, or
    // without its table.
    ChartDatabase(std::filesystem::path folder, const std::string& password);

    // The takings from..to (dates inclusive) by day and patient name, ordered by day and then by
    // name as the Shift-JIS text sorts (a null name first). Fees that are null count as 0.
    // ChartReadError as above, also when the tables lack a column this program reads.
    std::vector<DailyTakings> dailyTakings(int from, int to);

    const std::filesystem::path& folder() const { return folder_; }

  private:
    [[noreturn]] void fail(const DatabaseError& error, const char* file) const;

    std::filesystem::path folder_;
    Connection connection_;
};

} // namespace tobira
