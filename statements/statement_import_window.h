// The import window (明細取り込み): a bank or card statement's lines in a grid read like the cash
// book, Space ticks a line, the counter item is chosen with the entry form's class and item
// lists and access keys, F5 imports the ticked lines, Esc asks before discarding them.
#pragma once

#include "cashbook/entry_form_logic.h"
#include "statements/import_grid.h"
#include "ui/text_grid_model.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <array>
#include <filesystem>
#include <memory>

class QComboBox;
class QTableView;

namespace tobira {

namespace statement_window_words {
inline constexpr const char* Caption = "明細取り込み";
inline constexpr const char* ChooseFile = "取り込む明細のファイルを選んでください";
inline constexpr const char* NothingTicked = "取り込む行がありません。";
inline constexpr const char* DiscardQuestion = "チェックした行を取り込まずに閉じますか？";
inline constexpr const char* ChooseItemFirst = "相手科目を選んでください";
inline constexpr const char* OutsideYear = "この年度の帳簿にない日付のため取り込めません";
inline constexpr const char* NoImportToUndo = "取り消す取り込みはありません。";
inline constexpr const char* ChooseColumns = "明細の列を選んでください";
inline constexpr const char* NoColumn = "なし";
inline constexpr const char* ColumnsIncomplete = "日付の列と、入金か出金の列を選んでください。";
} // namespace statement_window_words

class StatementImportWindow : public QDialog {
    Q_OBJECT
  public:
    // The statement already read; the item is the cash book's.
    StatementImportWindow(Program& program, const LedgerItem& item, const BankStatement& statement,
                          std::string fileName, QWidget* parent = nullptr);
    ~StatementImportWindow() override;

    // Entries written while the window was open.
    int imported() const { return imported_; }
    const ImportPlan& plan() const { return plan_; }
    QTableView* grid() const { return grid_; }
    QComboBox* classBox() const { return classBox_; }
    QComboBox* itemBox() const { return itemBox_; }
    int currentRow() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void replan();
    void toggleCurrent();
    void importNow();
    void askToClose();
    void showRowItem();
    void fillItems(int counter);
    void refreshKeeping();
    void classChosen();
    void itemChosen();
    void accessKey(char32_t typed);

    Program& program_;
    WindowConventions conventions_;
    LedgerItem item_;
    BankStatement statement_;
    std::string fileName_;
    ImportPlan plan_;
    std::unique_ptr<ImportGrid> gridText_;
    TextGridModel* model_;
    QTableView* grid_;
    QComboBox* classBox_;
    QComboBox* itemBox_;
    std::vector<ListLine> classLines_;
    std::vector<ListLine> itemLines_;
    bool syncing_ = false;
    bool opened_ = false;
    int imported_ = 0;
};

// Asks which column holds what when the header names do not say (日付, 摘要, 入金, 出金, 残高,
// each a header cell or "なし"); 決定 takes the choice once it has a date and an amount column.
class ColumnChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    ColumnChoiceDialog(Program& program, const std::vector<std::string>& header,
                       QWidget* parent = nullptr);
    ColumnMapping mapping() const;
    QComboBox* box(int role) const { return boxes_[static_cast<size_t>(role)]; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void decide();

    Program& program_;
    WindowConventions conventions_;
    std::array<QComboBox*, 5> boxes_{};
    bool opened_ = false;
};

// The cash book's command: asks for the statement file, reads it (asking which column is which
// when its header names do not say) and opens the window; true when entries were imported.
bool importStatementInto(Program& program, const LedgerItem& item, QWidget* parent);
// The cash book's command: asks, then takes back the last import; true when entries went.
bool undoStatementImport(Program& program, WindowConventions& conventions);

} // namespace tobira
