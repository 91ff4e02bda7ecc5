// The record windows of the settings sub-menu, one class in three modes: the business
// (事業所設定, six fields, among them the proprietor's name and trade name), the dependants
// (扶養家族設定, a grid with row states and the family-employee check) and the two rented
// properties (地代家賃設定, a grid of two rows). Nothing is written before 登録, which writes
// everything in one transaction and closes the window.
#pragma once

#include "ui/text_grid_model.h"
#include "closing/record_editing.h"
#include "ui/grid_window.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QTableView;

namespace tobira {

class BusinessRecordsWindow : public QDialog {
    Q_OBJECT
public:
    // The selection number the sub-menu hands over.
    enum class Mode { Business = 1, Dependants = 2, Rent = 3 };

    explicit BusinessRecordsWindow(Program& program, QWidget* parent = nullptr);
    ~BusinessRecordsWindow() override;

    Mode mode() const { return mode_; }
    // The grid of modes 2 and 3; nullptr in mode 1.
    QTableView* grid() const { return grid_; }
    // Mode 1: 住所, 氏名, 自宅電話, 事務所電話, 業種名, 屋号 (0–5).
    QLineEdit* field(int index) const;
    // "add", "correct", "store", "delete", "exit".
    QAction* action(const QString& name) const;
    bool dirty() const { return dirty_; }
    bool editable() const { return editable_; }
    const DependantList* dependants() const { return dependants_.get(); }
    const RentList* rents() const { return rents_.get(); }
    int currentRow() const;
    int currentColumn() const;
    void setCursor(int row, int column);

protected:
    void showEvent(QShowEvent* event) override;
    // Closing with changes not stored asks first.
    void reject() override;

private:
    void buildFields();
    void buildGrid();
    void buildMenu();
    void updateMenus();
    bool keyHook(QKeyEvent* event, QWidget* focus);
    const GridText& gridText() const;
    void readRow(const std::string& prefix);
    void setDirty();

    void addDependant();
    void correctRow();
    void deleteRow();
    void toggleFamilyEmployee();
    void store();
    bool storeBusiness();

    void applyWidths();
    void saveWidths();

    Program& program_;
    WindowConventions conventions_;
    Mode mode_;
    bool editable_;
    bool dirty_ = false;
    bool opened_ = false;
    bool openingFocus_ = false;
    QString caption_;
    std::vector<QLabel*> labels_;
    std::vector<QLineEdit*> fields_;
    std::unique_ptr<DependantList> dependants_;
    std::unique_ptr<RentList> rents_;
    std::unique_ptr<GridText> gridText_;
    TextGridModel* model_ = nullptr;
    // Modes 2 and 3 only.
    std::unique_ptr<GridWindowFrame> frame_;
    QTableView* grid_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
};

void openBusinessRecords(Program& program, QWidget* parent);

} // namespace tobira
