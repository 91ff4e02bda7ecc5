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
// Colours only, with the focus style; ownStyle holds the widget's own style rules, kept for the
// next applyScheme.
void applySchemeColours(QWidget* widget, const ProgramState& state, const QString& ownStyle = {});
// The colour scheme on a whole window, live: the window, its labels, fields, combo boxes, date
// fields, lists, grids and their headers, buttons and check boxes take the scheme's font and
// background colours, every field is framed in the font colour and the focused control is
// marked. The window kit runs it whenever a window is shown; a window whose scheme changes
// while it is open runs it again.
void applyScheme(QWidget* window, const ProgramState& state);
// The style rules of applyScheme for fixed colours.
QString schemeStyleSheet(const QColor& font, const QColor& background);
// The style sheet that marks the focused control: its colours inverted inside a thick frame of
// the scheme's font colour, so focus shows in every scheme, flat buttons included. A focused
// check box turns yellow.
QString focusStyleSheet(const ProgramState& state);
// The same for fixed colours.
QString focusStyleSheet(const QColor& font, const QColor& background);

} // namespace tobira
