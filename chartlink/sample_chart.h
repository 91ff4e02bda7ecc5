// A patient-chart database in the chart program's format, for trying the chart link and for
// tests: the patients table and the treatments table, each an encrypted file in the chart folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tobira {

struct ChartPatient {
    int id = 0;                      // kkid
    std::optional<std::string> name; // namae1
    std::optional<std::string> kana; // namae2, the reading
    int birthday = 0;                // tanjoubi, 0 for none
};

struct ChartTreatment {
    int patient = 0;                  // kkid
    int date = 0;                     // timeline, yyyymmdd
    std::optional<std::int64_t> fee1; // num1: treatment fee
    std::optional<std::int64_t> fee2; // num2: co-payment or extra
    std::optional<std::int64_t> fee3; // num3: goods sold
};

struct ChartContents {
    std::vector<ChartPatient> patients;
    std::vector<ChartTreatment> treatments;
};

// Writes the two tables into the folder (made when missing), encrypted with the password, each
// file put in place only when complete. A chart database already in the folder is never
// replaced: FileError, and nothing is written. Without timelineIndex the treatments have no
// index on their date (a chart program that never made one).
void writeChartDatabase(const std::filesystem::path& folder, const std::string& password,
                        const ChartContents& contents, bool timelineIndex = true);

struct SampleChartOptions {
    int patients = 40;
    // Calendar days up to and including lastDay; the practice is closed on Sundays and from
    // 1 to 3 January.
    int days = 60;
    int lastDay = 0;      // yyyymmdd; 0: today
    int visitsPerDay = 0; // on average per open day; 0: a quarter of the patients, at least 1
    unsigned seed = 1;
};

// A practice's chart: patients with realistic Japanese names and readings (two of them with one
// name when there are at least three), visits on the open days with realistic fees, some fees
// null.
ChartContents sampleChart(const SampleChartOptions& options);

} // namespace tobira
