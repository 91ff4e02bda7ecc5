#include "shell/window_registry.h"

#include "cashbook/cash_book_window.h"
#include "help/help_window.h"
#include "reports/aggregation_list_window.h"
#include "reports/income_statement_window.h"

namespace tobira {

void registerWindows(Program& program) {
    program.windows[WindowId::CashBook] = [&program](QWidget* parent) { openCashBook(program, parent); };
    program.windows[WindowId::AggregationList] = [&program](QWidget* parent) { openAggregationList(program, parent); };
    program.windows[WindowId::IncomeStatement] = [&program](QWidget* parent) { openIncomeStatement(program, parent); };
    program.windows[WindowId::Help] = [&program](QWidget* parent) { openHelpWindow(program, parent); };
}

} // namespace tobira
