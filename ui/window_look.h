// The look every window takes from the zoom step and the colour scheme: fonts, colours, and a
// focus that is visible in every scheme.
#pragma once

#include "ui/program_state.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace tobira {

// The program's font: the Windows name first, IPA fonts where it is missing.
QFont programFont(int pointSize);
QColor toQColor(const Rgb& rgb);
// Colours of the scheme and the zoom step's font size on the widget and its children, and the
// focus style.
void applyLook(QWidget* widget, const ProgramState& state);
// Colours only, with the focus style; ownStyle holds the widget's own style rules.
void applySchemeColours(QWidget* widget, const ProgramState& state, const QString& ownStyle = {});
// The style sheet that marks the focused control: its colours inverted inside a thick frame of
// the scheme's font colour, so focus shows in every scheme, flat buttons included. A focused
// check box turns yellow.
QString focusStyleSheet(const ProgramState& state);
// The same for fixed colours.
QString focusStyleSheet(const QColor& font, const QColor& background);

} // namespace tobira
