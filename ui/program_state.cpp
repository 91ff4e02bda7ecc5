/*
 * Turns the stored version number into its shown text, and keeps the derived display values in
 * step when the zoom step or the colour scheme changes.
 */
#include "ui/program_state.h"

#include <cstdio>

namespace tobira {

std::string ProgramState::versionText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%0.3f", version / 1000.0);
    return text;
}

void ProgramState::setZoomStep(int step) {
    zoomStep = step;
    fontSize = zoomFontSize(step, fontSize);
    // Computed from the font size just set, so this line must come after it.
    rowHeight = rowHeightOf(fontSize);
}

void ProgramState::setColourScheme(int scheme) {
    colourScheme = scheme;
    if (const auto colours = schemeColours(scheme)) {
        fontColour = colours->font;
        backgroundColour = colours->background;
    }
}

} // namespace tobira
