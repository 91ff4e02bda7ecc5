// The main menu's on-line entries 1–3: the home page, the version up and the help update. Each
// says what it does before anything goes out, then checks that the maker's site answers.
#pragma once

#include "ui/program.h"

class QWidget;

namespace tobira {

// Runs the entry whose tag is in program.state.selectionNumber (1 home page, 2 version up,
// 3 help update). After an update program has been started the parent's window is closed, which
// ends the program.
void runOnlineService(Program& program, QWidget* parent);

} // namespace tobira
