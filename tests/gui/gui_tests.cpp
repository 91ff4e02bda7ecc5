/*
 * Holds the single registry of named window test factories, created on first use.
 */
#include "gui_tests.h"

namespace tobira::testing {

std::vector<std::pair<const char*, GuiTestFactory>>& guiTests() {
    static std::vector<std::pair<const char*, GuiTestFactory>> tests;
    return tests;
}

} // namespace tobira::testing
