/*
 * Fills the program's window table so the shell can open each subsystem's window by id without
 * including its header. Each entry is a lambda that captures the program by reference and passes
 * the parent widget on to the subsystem's open function, so the program must outlive the table.
 * Assigning through operator[] means a second call replaces the entries instead of adding to them.
 * Callers such as SubMenuWindow::buttonClick look an id up and show a message when it is absent.
 */
#include "shell/window_registry.h"

#include "accounts/account_items_window.h"
#include "accounts/opening_balances_window.h"
#include "backup/backup_window.h"
#include "backup/restore_window.h"
#include "cashbook/cash_book_window.h"
#include "closing/business_records_window.h"
#include "contact/contact_window.h"
#include "closing/settlement_window.h"
#include "closing/year_update_window.h"
#include "help/help_window.h"
#include "online/online_menu.h"
#include "printing/print_preview_window.h"
#include "reports/aggregation_list_window.h"
#include "reports/income_statement_window.h"

namespace tobira {

void registerWindows(Program& program) {
    program.windows[WindowId::CashBook] = [&program](QWidget* parent) { openCashBook(program, parent); };
    program.windows[WindowId::AccountItems] = [&program](QWidget* parent) { openAccountItems(program, parent); };
    program.windows[WindowId::OpeningBalances] = [&program](QWidget* parent) {
        openOpeningBalances(program, parent);
    };
    program.windows[WindowId::AggregationList] = [&program](QWidget* parent) { openAggregationList(program, parent); };
    program.windows[WindowId::IncomeStatement] = [&program](QWidget* parent) { openIncomeStatement(program, parent); };
    program.windows[WindowId::Records] = [&program](QWidget* parent) { openBusinessRecords(program, parent); };
    program.windows[WindowId::SettlementStatement] = [&program](QWidget* parent) { openSettlement(program, parent); };
    program.windows[WindowId::YearUpdate] = [&program](QWidget* parent) { openYearUpdate(program, parent); };
    program.windows[WindowId::Help] = [&program](QWidget* parent) { openHelpWindow(program, parent); };
    program.windows[WindowId::Backup] = [&program](QWidget* parent) { openBackup(program, parent); };
    program.windows[WindowId::Restore] = [&program](QWidget* parent) { openRestore(program, parent); };
    // Automatic backup is a separate hook on the program and has no entry in the id table.
    program.automaticBackup = [&program](QWidget* parent) { runAutomaticBackup(program, parent); };
    program.windows[WindowId::PrintPreview] = [&program](QWidget* parent) { openPrintPreview(program, parent); };
    // The online service is entered like a window and takes the parent the same way.
    program.windows[WindowId::Online] = [&program](QWidget* parent) { runOnlineService(program, parent); };
    program.windows[WindowId::ContactMail] = [&program](QWidget* parent) { openContactMail(program, parent); };
}

} // namespace tobira
