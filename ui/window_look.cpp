#include "ui/window_look.h"

#include <QPalette>
#include <QWidget>

namespace tobira {

QFont programFont(int pointSize) {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(pointSize > 0 ? pointSize : 10);
    return font;
}

QColor toQColor(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QString focusStyleSheet(const ProgramState& state) {
    return focusStyleSheet(toQColor(state.fontColour), toQColor(state.backgroundColour));
}

QString focusStyleSheet(const QColor& font, const QColor& background) {
    return QStringLiteral(
               "QPushButton:focus, QToolButton:focus { background-color: %1; color: %2;"
               " border: 3px solid %1; }"
               " QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QListView:focus,"
               " QTableView:focus { border: 3px solid %1; }"
               " QCheckBox:focus { background-color: yellow; color: black; }")
        .arg(font.name(), background.name());
}

void applySchemeColours(QWidget* widget, const ProgramState& state, const QString& ownStyle) {
    const QColor font = toQColor(state.fontColour), background = toQColor(state.backgroundColour);
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button,
                                           QPalette::AlternateBase})
        palette.setColor(role, background);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText,
                                           QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(role, font);
    // Selected cells: light blue with black text, readable in every scheme.
    palette.setColor(QPalette::Highlight, QColor(182, 202, 234));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    // The style sheet first: setting one polishes the widget again, palette included.
    widget->setStyleSheet(ownStyle + QLatin1Char(' ') + focusStyleSheet(state));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void applyLook(QWidget* widget, const ProgramState& state) {
    applySchemeColours(widget, state);
    widget->setFont(programFont(state.fontSize));
}

} // namespace tobira
