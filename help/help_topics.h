// Where F1 opens the manual: the chapter or section that describes the window it was pressed in.
#pragma once

#include <string_view>

namespace tobira {

// The heading (a chapter's name or a section's title in the manual) for a window, known by its
// class name without the namespace and its caption; empty for a window the manual has no place
// for. A window that serves several purposes (the one-field input) is told apart by its caption.
std::string_view helpTopicOf(std::string_view windowClass, std::string_view caption);

} // namespace tobira
