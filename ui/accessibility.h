// What the program adds to Qt's accessibility for a screen reader.
#pragma once

namespace tobira {

// Installs the program's accessible interfaces; call once after the application exists.
// A combo box is named by its label and its value ("年度 2009"), with the value also as its
// value text: Qt names a combo box by its value alone and leaves the label to a relation that
// not every reader follows.
void installAccessibility();

} // namespace tobira
