/*
 * Builds a made-up practice's chart and writes it as the chart program's two encrypted tables.
 * sampleChart draws patients and visits from a seeded generator, so one seed always yields the
 * same contents. writeChartDatabase fills each table in a hidden temporary file beside its final
 * name, then hard-links the patients file and, last, the treatments file into place. The chart
 * link treats a folder as holding a chart only when the treatments file is there, so it never sees
 * a half-written database. The temporary names are removed at the end, whether the write succeeded
 * or failed.
 */
#include "chartlink/sample_chart.h"

#include "chartlink/chart_database.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "store/sqlite.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <unistd.h>

namespace tobira {

namespace {

namespace fs = std::filesystem;

// The chart program's own layout; this program reads only some of the columns.
constexpr const char* kPatientTableSql = "CREATE TABLE chart.UserTable ("
                                         " kkid INTEGER PRIMARY KEY,"
                                         " namae1 CHARACTER(40),"
                                         " namae2 CHARACTER(40),"
                                         " tanjoubi INTEGER,"
                                         " tourokubi INTEGER)";
// The CREATE INDEX is part of the same text, so one exec makes both the table and its index on
// kkid.
constexpr const char* kTreatmentTableSql = "CREATE TABLE chart.sejyutuTable ("
                                           " sejyutuid INTEGER PRIMARY KEY AUTOINCREMENT,"
                                           " kkid INTEGER,"
                                           " timeline INTEGER,"
                                           " num1 LARGEINT,"
                                           " num2 LARGEINT,"
                                           " num3 LARGEINT,"
                                           " memo CHARACTER(100));"
                                           "CREATE INDEX chart.sejyutuKkid ON sejyutuTable(kkid)";
constexpr const char* kTimelineIndexSql =
    "CREATE INDEX chart.sejyutuTimeline ON sejyutuTable(timeline)";

// An empty optional becomes SQL NULL, as a chart with a missing value has it.
SqlParam optional(const std::optional<std::int64_t>& value) {
    return value ? SqlParam(static_cast<long long>(*value)) : SqlParam(nullptr);
}
SqlParam optional(const std::optional<std::string>& value) {
    return value ? SqlParam(*value) : SqlParam(nullptr);
}

// A fresh file beside the final one.
fs::path temporaryFile(const fs::path& folder, const char* file) {
    // The name starts with "." so it stays hidden, and mkostemp replaces the six X's in place. For
    // example ".UserTable.dat.new-a1B2c3".
    std::string pattern = (folder / concat({".", file, ".new-XXXXXX"})).string();
    // The file is created here and stays on disk after the close. Its name is reserved until place
    // links it and the caller removes it.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw FileError("ファイルを作成できません: " + pattern + " (" + std::strerror(errno) + ")");
    ::close(fd);
    return pattern;
}

// The table is created with the "chart." prefix, so it lands in the attached encrypted file and
// not in the connection's own database. fill runs inside one transaction, and its rows are
// committed before the detach.
void writeTable(const fs::path& file, const std::string& password,
                const std::function<void(Connection&)>& fill) {
    Connection db;
    db.run("ATTACH DATABASE ? AS chart KEY ?", {file.string(), password});
    Transaction transaction(db);
    fill(db);
    transaction.commit();
    db.exec("DETACH DATABASE chart");
}

// The temporary name stays as a second link to the same file. The caller must remove it
// afterwards. If the final name exists, the link fails with EEXIST and nothing is overwritten.
void place(const fs::path& temporary, const fs::path& file) {
    // link never replaces a file that is already there.
    if (::link(temporary.c_str(), file.c_str()) != 0)
        throw FileError("ファイルを置けません: " + file.string() + " (" + std::strerror(errno) +
                        ")");
}

struct Reading {
    const char* name;
    const char* kana;
};

constexpr std::array<Reading, 48> kFamilyNames{{
    {"佐藤", "さとう"},   {"鈴木", "すずき"},   {"高橋", "たかはし"}, {"田中", "たなか"},
    {"伊藤", "いとう"},   {"渡辺", "わたなべ"}, {"山本", "やまもと"}, {"中村", "なかむら"},
    {"小林", "こばやし"}, {"加藤", "かとう"},   {"吉田", "よしだ"},   {"山田", "やまだ"},
    {"佐々木", "ささき"}, {"山口", "やまぐち"}, {"松本", "まつもと"}, {"井上", "いのうえ"},
    {"木村", "きむら"},   {"林", "はやし"},     {"斎藤", "さいとう"}, {"清水", "しみず"},
    {"山﨑", "やまさき"}, {"森", "もり"},       {"池田", "いけだ"},   {"橋本", "はしもと"},
    {"阿部", "あべ"},     {"石川", "いしかわ"}, {"中島", "なかじま"}, {"前田", "まえだ"},
    {"藤田", "ふじた"},   {"後藤", "ごとう"},   {"岡田", "おかだ"},   {"長谷川", "はせがわ"},
    {"村上", "むらかみ"}, {"近藤", "こんどう"}, {"石井", "いしい"},   {"坂本", "さかもと"},
    {"遠藤", "えんどう"}, {"青木", "あおき"},   {"藤井", "ふじい"},   {"西村", "にしむら"},
    {"福田", "ふくだ"},   {"太田", "おおた"},   {"三浦", "みうら"},   {"髙橋", "たかはし"},
    {"藤原", "ふじわら"}, {"岡本", "おかもと"}, {"松田", "まつだ"},   {"中川", "なかがわ"},
}};

constexpr std::array<Reading, 40> kGivenNames{{
    {"一郎", "いちろう"}, {"健太", "けんた"},   {"翔太", "しょうた"}, {"大輔", "だいすけ"},
    {"誠", "まこと"},     {"浩", "ひろし"},     {"隆", "たかし"},     {"修", "おさむ"},
    {"実", "みのる"},     {"茂", "しげる"},     {"勇", "いさむ"},     {"清", "きよし"},
    {"悠人", "はると"},   {"蓮", "れん"},       {"大和", "やまと"},   {"拓也", "たくや"},
    {"直樹", "なおき"},   {"和夫", "かずお"},   {"正雄", "まさお"},   {"健一", "けんいち"},
    {"花子", "はなこ"},   {"美咲", "みさき"},   {"陽子", "ようこ"},   {"恵子", "けいこ"},
    {"由美", "ゆみ"},     {"直子", "なおこ"},   {"幸子", "さちこ"},   {"和子", "かずこ"},
    {"明美", "あけみ"},   {"さくら", "さくら"}, {"葵", "あおい"},     {"結衣", "ゆい"},
    {"智子", "ともこ"},   {"久美子", "くみこ"}, {"真由美", "まゆみ"}, {"節子", "せつこ"},
    {"千尋", "ちひろ"},   {"美穂", "みほ"},     {"裕子", "ゆうこ"},   {"トメ", "とめ"},
}};

// A fee may appear twice in the list, and each entry is equally likely, so 3000 is drawn twice as
// often as the others.
constexpr std::array<std::int64_t, 9> kTreatmentFees{1500, 2000, 2500, 3000, 3000,
                                                     3500, 4000, 5000, 6000};
constexpr std::array<std::int64_t, 5> kExtraFees{300, 500, 800, 1000, 1500};
constexpr std::array<std::int64_t, 5> kGoods{500, 1000, 1200, 2000, 3000};

// The practice is closed on Sundays and on 1 to 3 January. sampleChart makes no visits on those
// days.
bool open(int date) {
    const int month = monthOf(date), day = dayOf(date);
    return weekday(date) != "日" && !(month == 1 && day <= 3);
}

} // namespace

// GCC 12 at -O2 warns that a SqlParam's string may be used uninitialized when the parameter
// lists below are copied: a known false warning on copies of std::variant; every SqlParam is
// constructed with its value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void writeChartDatabase(const fs::path& folder, const std::string& password,
                        const ChartContents& contents, bool timelineIndex) {
    makeFolders(folder);
    for (const char* file : {kTreatmentTableFile, kPatientTableFile}) {
        std::error_code ec;
        // An error from exists counts as "not there". place still refuses to overwrite a file that
        // turns out to exist.
        if (fs::exists(folder / file, ec))
            throw FileError("とびらのカルテのファイル「" + (folder / file).string() +
                            "」がすでにあるため、見本のデータは作りません。");
    }
    const fs::path patients = temporaryFile(folder, kPatientTableFile);
    const fs::path treatments = temporaryFile(folder, kTreatmentTableFile);
    // This records whether the patients file was placed, so the cleanup removes it only if it is
    // ours.
    bool patientsPlaced = false;
    try {
        writeTable(patients, password, [&](Connection& db) {
            db.exec(kPatientTableSql);
            Statement insert = db.prepare("INSERT INTO UserTable (kkid, namae1, namae2, tanjoubi, "
                                          "tourokubi) VALUES (?, ?, ?, ?, ?)");
            for (const ChartPatient& p : contents.patients) {
                insert.bindAll({p.id, optional(p.name), optional(p.kana),
                                p.birthday ? SqlParam(p.birthday) : SqlParam(nullptr), nullptr});
                insert.step();
                insert.reset();
            }
        });
        writeTable(treatments, password, [&](Connection& db) {
            db.exec(kTreatmentTableSql);
            if (timelineIndex) db.exec(kTimelineIndexSql);
            Statement insert = db.prepare("INSERT INTO sejyutuTable (kkid, timeline, num1, num2, "
                                          "num3) VALUES (?, ?, ?, ?, ?)");
            for (const ChartTreatment& t : contents.treatments) {
                insert.bindAll(
                    {t.patient, t.date, optional(t.fee1), optional(t.fee2), optional(t.fee3)});
                insert.step();
                insert.reset();
            }
        });
        // The treatments table last: the chart link sees a chart only once it is there.
        place(patients, folder / kPatientTableFile);
        // This is set only after the link succeeds. If place fails for the patients file, the
        // cleanup leaves any file already at that name alone.
        patientsPlaced = true;
        place(treatments, folder / kTreatmentTableFile);
    } catch (...) {
        std::error_code ec;
        // Ours: the link above never takes the place of another file.
        if (patientsPlaced) fs::remove(folder / kPatientTableFile, ec);
        fs::remove(patients, ec);
        fs::remove(treatments, ec);
        throw;
    }
    // After a success, both final names still point to the data, so removing the temporary names
    // deletes nothing that is in place.
    std::error_code ec;
    fs::remove(patients, ec);
    fs::remove(treatments, ec);
}
#pragma GCC diagnostic pop

ChartContents sampleChart(const SampleChartOptions& options) {
    std::mt19937 random(options.seed);
    // Each call takes one draw and maps it to 0..size-1. A size of 0 would divide by zero, which
    // is why the visit loop requires at least one patient.
    auto pick = [&](int size) { return static_cast<int>(random() % static_cast<unsigned>(size)); };
    auto chance = [&](int percent) { return pick(100) < percent; };

    ChartContents chart;
    for (int id = 1; id <= options.patients; ++id) {
        const Reading& family = kFamilyNames[static_cast<size_t>(pick(kFamilyNames.size()))];
        const Reading& given = kGivenNames[static_cast<size_t>(pick(kGivenNames.size()))];
        // Family name and given name are joined by a full-width space, in both the name and the
        // reading. Day 1 to 28 keeps every drawn birthday a valid date, with years 1935 to 2004.
        ChartPatient patient{id, std::string(family.name) + "　" + given.name,
                             std::string(family.kana) + "　" + given.kana,
                             makeDate(1935 + pick(70), 1 + pick(12), 1 + pick(28))};
        // Not every reading was taken down.
        if (chance(10)) patient.kana.reset();
        chart.patients.push_back(std::move(patient));
    }
    // Two patients of one name, as every practice has sooner or later.
    if (options.patients >= 3) chart.patients.back().name = chart.patients.front().name;

    // By default 40 patients give 10 visits per open day.
    const int perDay =
        options.visitsPerDay > 0 ? options.visitsPerDay : std::max(1, options.patients / 4);
    const int lastDay = options.lastDay ? options.lastDay : todayDateInt();
    // With lastDay 20090314 and 60 days, first is 20090113, and lastDay itself counts as one of
    // the days.
    const int first = addDays(lastDay, 1 - options.days);
    for (int date = first; options.patients > 0 && date <= lastDay; date = addDays(date, 1)) {
        if (!open(date)) continue;
        // The count is drawn from perDay/2 up to perDay/2+perDay. For perDay 10 that is 5 to 15,
        // averaging 10.
        const int visits = perDay / 2 + pick(perDay + 1);
        for (int v = 0; v < visits; ++v) {
            // Regulars come more often than the others.
            const int patient =
                1 + (chance(60) ? pick(std::max(1, options.patients / 5)) : pick(options.patients));
            ChartTreatment treatment{
                patient, date, kTreatmentFees[static_cast<size_t>(pick(kTreatmentFees.size()))],
                std::nullopt, std::nullopt};
            if (chance(40))
                treatment.fee2 = kExtraFees[static_cast<size_t>(pick(kExtraFees.size()))];
            if (chance(15)) treatment.fee3 = kGoods[static_cast<size_t>(pick(kGoods.size()))];
            // A visit only to buy goods.
            if (chance(3)) {
                // fee1 becomes NULL, which the chart link counts as 0. fee2 keeps whatever was
                // drawn above.
                treatment.fee1.reset();
                treatment.fee3 = kGoods[static_cast<size_t>(pick(kGoods.size()))];
            }
            chart.treatments.push_back(treatment);
        }
    }
    return chart;
}

} // namespace tobira
