// Hands each subsystem's windows to the program, so the shell opens them without knowing them.
#pragma once

#include "ui/program.h"

namespace tobira {

void registerWindows(Program& program);

} // namespace tobira
