// Editing the dependants and the two rented properties before they are stored: the rows of the
// grids with their states (既存, 新規, 訂正, 削除), the delete command that follows a row's
// state, the checks made before storing, and the grids as they are shown and read.
#pragma once

#include "closing/records_store.h"
#include "ui/grid_reading.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

namespace record_words {
inline constexpr std::string_view Stored = "既存";
inline constexpr std::string_view New = "新規";
inline constexpr std::string_view Changed = "訂正";
inline constexpr std::string_view Deleted = "削除";
inline constexpr std::string_view Clear = "クリア";
inline constexpr std::string_view Withdraw = "削除取り消し";
inline constexpr std::string_view AgeSuffix = "才";
inline constexpr std::string_view Spouse = "配偶者";
inline constexpr std::string_view DuplicateSpouse = "配偶者が重複しています、訂正してください";
inline constexpr std::string_view Relationships = "配偶者,長男,次男,三男,長女,次女,三女,父,母";
inline constexpr std::string_view DependantColumns = "氏名,続柄,生年月日,年齢,専従,状態";
inline constexpr std::string_view DependantKeys = "simei,zoku,birth,nenrei,senjyu,jyotai";
inline constexpr std::string_view DependantStore = "fuyokazoku";
inline constexpr std::string_view RentColumns = "氏名,住所,賃貸物件,状態";
inline constexpr std::string_view RentKeys = "simei,jyusyo,tintai,jyotai";
inline constexpr std::string_view RentStore = "tintai";
} // namespace record_words

enum class RecordState { None, Stored, New, Changed, Deleted };
// "", "既存", "新規", "訂正", "削除".
std::string_view recordStateText(RecordState state);

// What the delete command does to a row, by the row's state.
enum class DeleteCommand { None, Clear, Delete, Withdraw };
// "クリア", "削除", "削除取り消し"; empty for None.
std::string_view deleteCaption(DeleteCommand command);

// What the dependant entry dialog edits.
struct DependantValues {
    std::string name;
    std::string relationship;
    int birthDate = 0;
    bool familyEmployee = false;
    friend bool operator==(const DependantValues&, const DependantValues&) = default;
};

// The year's 31 December as the day ages are counted on.
int yearEndOf(int dataYear);
// "40才" for a birth date; empty without one.
std::string ageText(int birthDate, int dataYear);

class DependantList {
public:
    struct Row {
        Dependant values;
        RecordState state = RecordState::Stored;
    };

    DependantList(std::vector<Dependant> stored, int dataYear);

    // Grid rows: the dependants, or one empty row when there are none.
    int rowCount() const;
    bool hasRows() const { return !rows_.empty(); }
    // 1-based; nullptr for the empty row.
    const Row* row(int r) const;
    DependantValues valuesOf(int r) const;
    int dataYear() const { return dataYear_; }

    // Appends a new row (into the empty row when there was none); returns its number.
    int add(const DependantValues& values);
    // New values for a row: a stored row becomes 訂正 (a row marked for deletion too), a new
    // one stays new; the months the settlement stored are kept.
    void change(int r, const DependantValues& values);
    DeleteCommand deleteCommand(int r) const;
    // Clear removes a new row, Delete marks a row 削除, Withdraw makes it 訂正.
    void applyDelete(int r);
    // Toggles 専従 and returns the new check; a stored row becomes 訂正.
    bool toggleFamilyEmployee(int r);
    // More than one row (rows marked for deletion included) says 配偶者.
    bool spouseDuplicated() const;
    // Every row as it is stored.
    std::vector<DependantChange> changes() const;

private:
    Row* at(int r);
    std::vector<Row> rows_;
    int dataYear_;
};

// The dependants grid: 氏名, 続柄, 生年月日 (era form), 年齢 ("才"), 専従 (a check), 状態.
class DependantGrid : public GridText {
public:
    explicit DependantGrid(const DependantList& list) : list_(list) {}
    int rowCount() const override { return list_.rowCount() + 1; }
    int columnCount() const override { return 6; }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;
    bool isCheckColumn(int column) const override { return column == kCheckColumn; }
    static constexpr int kCheckColumn = 4;

private:
    const DependantList& list_;
};

class RentList {
public:
    struct Row {
        RentRecord values;
        RecordState state = RecordState::None;
    };
    explicit RentList(const std::array<RentRecord, kRentRecordCount>& stored);
    int rowCount() const { return kRentRecordCount; }
    const Row& row(int r) const { return rows_.at(static_cast<size_t>(r - 1)); }
    // The row becomes 訂正.
    void change(int r, const RentRecord& values);
    std::array<RentRecord, kRentRecordCount> records() const;

private:
    std::array<Row, kRentRecordCount> rows_;
};

// The rent grid: 氏名, 住所, 賃貸物件, 状態.
class RentGrid : public GridText {
public:
    explicit RentGrid(const RentList& list) : list_(list) {}
    int rowCount() const override { return list_.rowCount() + 1; }
    int columnCount() const override { return 4; }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;

private:
    const RentList& list_;
};

// A text bound for a column of kRecordTextBytes: the message that says so, naming the field,
// or nothing when it fits.
std::optional<std::string> tooLongMessage(std::string_view label, std::string_view text);
// The name goes before the first "," of the stored memo, so it cannot hold one.
std::optional<std::string> nameCommaMessage(std::string_view name);

} // namespace tobira
