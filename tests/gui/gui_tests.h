// The window test classes, by name.
#pragma once

#include "ui/window_conventions.h"

#include <QObject>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tobira::testing {

using GuiTestFactory = std::function<std::unique_ptr<QObject>()>;
// Returns one process-wide list, built on the first call. Registrations from several files during
// static initialisation therefore all land in the same vector, whatever order those files are
// initialised in.
std::vector<std::pair<const char*, GuiTestFactory>>& guiTests();

template <typename T> struct RegisterGuiTest {
    explicit RegisterGuiTest(const char* name) {
        // Each call of the stored factory makes a fresh T, so every run gets a new test object.
        guiTests().emplace_back(name, [] { return std::make_unique<T>(); });
    }
};

} // namespace tobira::testing
