#include "shell/window_registry.h"

namespace tobira {

void registerWindows(Program& program) {
    (void)program;
}

} // namespace tobira
