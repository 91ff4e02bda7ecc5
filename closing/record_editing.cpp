/*
 * Keeps the dependants and the two rented properties in memory while the record windows edit them.
 * Each row carries its values and a RecordState, and the two grid classes read those rows to
 * produce cell text. DependantList numbers its rows from 1 and shows one empty row when it has
 * none. The delete command is chosen from a row's state and carried out by applyDelete, and
 * changes() turns every row into a keep or delete write. RentList always holds kRentRecordCount
 * lines, and the two text checks at the end build the messages shown before storing.
 */
#include "closing/record_editing.h"

#include "foundation/dates.h"
#include "foundation/text.h"

namespace tobira {

// None has no word, so a rent line that was never stored shows an empty 状態 cell.
std::string_view recordStateText(RecordState state) {
    switch (state) {
    case RecordState::Stored: return record_words::Stored;
    case RecordState::New: return record_words::New;
    case RecordState::Changed: return record_words::Changed;
    case RecordState::Deleted: return record_words::Deleted;
    case RecordState::None: break;
    }
    return {};
}

std::string_view deleteCaption(DeleteCommand command) {
    switch (command) {
    case DeleteCommand::Clear: return record_words::Clear;
    case DeleteCommand::Delete: return record_words::Deleted;
    case DeleteCommand::Withdraw: return record_words::Withdraw;
    case DeleteCommand::None: break;
    }
    return {};
}

// Ages are counted on this day of the data year rather than on today, so the shown age does not
// depend on when the window is opened.
int yearEndOf(int dataYear) { return makeDate(dataYear, 12, 31); }

std::string ageText(int birthDate, int dataYear) {
    if (!isValidDate(birthDate)) return {};
    return std::to_string(age(birthDate, yearEndOf(dataYear))) + std::string(record_words::AgeSuffix);
}

DependantList::DependantList(std::vector<Dependant> stored, int dataYear) : dataYear_(dataYear) {
    for (Dependant& dependant : stored) rows_.push_back({std::move(dependant), RecordState::Stored});
}

// With no dependants the grid still has one data row under the header, and row(1) then returns
// nullptr.
int DependantList::rowCount() const { return rows_.empty() ? 1 : static_cast<int>(rows_.size()); }

const DependantList::Row* DependantList::row(int r) const {
    // Rows are 1-based to match the grid, where row 0 is the header; 0, negative and past-the-end
    // numbers all give nullptr.
    if (r < 1 || r > static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<size_t>(r - 1)];
}

DependantList::Row* DependantList::at(int r) { return const_cast<Row*>(row(r)); }

DependantValues DependantList::valuesOf(int r) const {
    const Row* found = row(r);
    // The empty row yields default values, which give an empty entry dialog.
    if (found == nullptr) return {};
    const Dependant& d = found->values;
    return {d.name, d.relationship, d.birthDate, d.familyEmployee};
}

int DependantList::add(const DependantValues& values) {
    Dependant dependant;
    dependant.name = values.name;
    dependant.relationship = values.relationship;
    dependant.birthDate = values.birthDate;
    dependant.familyEmployee = values.familyEmployee;
    rows_.push_back({std::move(dependant), RecordState::New});
    // The new row's number is the new size: with no dependants the first add returns 1, the number
    // the empty row had, so the new row takes its place.
    return static_cast<int>(rows_.size());
}

void DependantList::change(int r, const DependantValues& values) {
    Row* target = at(r);
    if (target == nullptr) return;
    Dependant& d = target->values;
    d.name = values.name;
    d.relationship = values.relationship;
    d.birthDate = values.birthDate;
    d.familyEmployee = values.familyEmployee;
    // Only a new row keeps its state, since it has no stored record yet; 既存, 訂正 and 削除 all become
    // 訂正, so editing a row marked for deletion withdraws the deletion.
    if (target->state != RecordState::New) target->state = RecordState::Changed;
}

DeleteCommand DependantList::deleteCommand(int r) const {
    const Row* found = row(r);
    if (found == nullptr) return DeleteCommand::None;
    switch (found->state) {
    case RecordState::New: return DeleteCommand::Clear;
    case RecordState::Deleted: return DeleteCommand::Withdraw;
    default: return DeleteCommand::Delete;
    }
}

void DependantList::applyDelete(int r) {
    Row* target = at(r);
    if (target == nullptr) return;
    switch (deleteCommand(r)) {
    // Only a new row leaves the list, moving every later row up by one; a stored row stays so its
    // record can still be deleted when storing.
    case DeleteCommand::Clear: rows_.erase(rows_.begin() + (r - 1)); break;
    case DeleteCommand::Delete: target->state = RecordState::Deleted; break;
    // Withdrawing gives 訂正 rather than 既存, since the row may have been changed before it was
    // marked.
    case DeleteCommand::Withdraw: target->state = RecordState::Changed; break;
    case DeleteCommand::None: break;
    }
}

bool DependantList::toggleFamilyEmployee(int r) {
    Row* target = at(r);
    if (target == nullptr) return false;
    target->values.familyEmployee = !target->values.familyEmployee;
    // Only 既存 becomes 訂正; 新規, 訂正 and 削除 rows keep their state.
    if (target->state == RecordState::Stored) target->state = RecordState::Changed;
    return target->values.familyEmployee;
}

bool DependantList::spouseDuplicated() const {
    int spouses = 0;
    for (const Row& r : rows_)
        if (r.values.relationship == record_words::Spouse) ++spouses;
    return spouses > 1;
}

std::vector<DependantChange> DependantList::changes() const {
    std::vector<DependantChange> changes;
    for (const Row& r : rows_)
        changes.push_back({r.values, r.state == RecordState::Deleted ? DependantWrite::Delete
                                                                  : DependantWrite::Keep});
    return changes;
}

std::string DependantGrid::header(int column) const {
    // Column names are read by 1-based item number, so column 0 takes the first name in
    // DependantColumns.
    return item(record_words::DependantColumns, column + 1);
}

std::string DependantGrid::cell(int row, int column) const {
    if (row == 0) return header(column);
    const DependantList::Row* found = list_.row(row);
    if (found == nullptr) return {};
    const Dependant& d = found->values;
    switch (column) {
    case 0: return d.name;
    case 1: return d.relationship;
    case 2: return formatDate(isValidDate(d.birthDate) ? d.birthDate : 0, date_form::Era);
    case 3: return ageText(d.birthDate, list_.dataYear());
    case 4: return d.familyEmployee ? std::string(kCheckMark) : std::string();
    case 5: return std::string(recordStateText(found->state));
    default: return {};
    }
}

RentList::RentList(const std::array<RentRecord, kRentRecordCount>& stored) {
    for (size_t i = 0; i < stored.size(); ++i)
        rows_[i] = {stored[i], stored[i].id != 0 ? RecordState::Stored : RecordState::None};
}

void RentList::change(int r, const RentRecord& values) {
    Row& target = rows_.at(static_cast<size_t>(r - 1));
    // The stored id survives the new values, so storing updates the same record.
    const std::int64_t id = target.values.id;
    target.values = values;
    target.values.id = id;
    target.state = RecordState::Changed;
}

std::array<RentRecord, kRentRecordCount> RentList::records() const {
    std::array<RentRecord, kRentRecordCount> records{};
    for (size_t i = 0; i < rows_.size(); ++i) records[i] = rows_[i].values;
    return records;
}

std::string RentGrid::header(int column) const { return item(record_words::RentColumns, column + 1); }

std::string RentGrid::cell(int row, int column) const {
    if (row == 0) return header(column);
    // Bounds are checked here because RentList::row uses at(), which throws for a line outside the
    // array.
    if (row < 1 || row > list_.rowCount()) return {};
    const RentList::Row& r = list_.row(row);
    switch (column) {
    case 0: return r.values.name;
    case 1: return r.values.address;
    case 2: return r.values.property;
    case 3: return std::string(recordStateText(r.state));
    default: return {};
    }
}

std::optional<std::string> tooLongMessage(std::string_view label, std::string_view text) {
    // Length is counted in CP932 bytes, where a full-width character takes two, which is why the
    // message gives 15 full-width or 30 half-width characters.
    if (cp932Length(text) <= kRecordTextBytes) return std::nullopt;
    return "「" + std::string(label) + "」は全角15文字（半角30文字）までで入力してください";
}

std::optional<std::string> nameCommaMessage(std::string_view name) {
    // proprietorFromMemo splits the memo at its first comma, so a comma in the name would move the
    // rest of the name into the trade name.
    if (name.find(',') == std::string_view::npos) return std::nullopt;
    return std::string("「氏名」には半角の「,」を使えません");
}

} // namespace tobira
