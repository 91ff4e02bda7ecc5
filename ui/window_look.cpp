#include "ui/window_look.h"

#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QVariant>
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

namespace {

// Where a widget's own style rules are kept, so that a new scheme keeps them.
constexpr char kOwnStyle[] = "tobiraOwnStyle";

QPalette schemePalette(QPalette palette, const QColor& font, const QColor& background) {
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button,
                                           QPalette::AlternateBase})
        palette.setColor(role, background);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText,
                                           QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(role, font);
    // Selected cells: light blue with black text, readable in every scheme.
    palette.setColor(QPalette::Highlight, QColor(182, 202, 234));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

} // namespace

QString schemeStyleSheet(const QColor& font, const QColor& background) {
    // Every kind of control names its colours itself: a control left to the platform's palette
    // showed white on white (combo boxes, date fields) or black on black (labels).
    return QStringLiteral(
               "QDialog, QMainWindow, QLabel, QCheckBox, QRadioButton, QGroupBox, QStackedWidget,"
               " QScrollArea, QSplitter { color: %1; background-color: %2; }"
               " QLineEdit, QComboBox, QAbstractSpinBox, QPlainTextEdit, QTextEdit, QListView,"
               " QTreeView, QTableView { color: %1; background-color: %2; border: 1px solid %1;"
               " selection-color: black; selection-background-color: rgb(182, 202, 234); }"
               " QComboBox QAbstractItemView { color: %1; background-color: %2; }"
               " QHeaderView { color: %1; background-color: %2; }"
               " QHeaderView::section { color: %1; background-color: %2; border: 1px solid %1;"
               " padding: 1px 3px; }"
               " QTableCornerButton::section { background-color: %2; border: 1px solid %1; }"
               " QPushButton, QToolButton { color: %1; background-color: %2; border: 1px solid %1;"
               " padding: 3px 8px; }"
               " QPushButton:disabled, QToolButton:disabled { border-style: dashed; }")
        .arg(font.name(), background.name());
}

void applySchemeColours(QWidget* widget, const ProgramState& state, const QString& ownStyle) {
    const QColor font = toQColor(state.fontColour), background = toQColor(state.backgroundColour);
    widget->setProperty(kOwnStyle, ownStyle);
    // The style sheet first: setting one polishes the widget again, palette included.
    widget->setStyleSheet(ownStyle + QLatin1Char(' ') + focusStyleSheet(state));
    widget->setPalette(schemePalette(widget->palette(), font, background));
    widget->setAutoFillBackground(true);
}

void applyScheme(QWidget* window, const ProgramState& state) {
    const QColor font = toQColor(state.fontColour), background = toQColor(state.backgroundColour);
    // Controls that carry rules of their own take the new colours in them too.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (qobject_cast<QMenu*>(child) != nullptr || qobject_cast<QMenuBar*>(child) != nullptr) continue;
        const QVariant own = child->property(kOwnStyle);
        if (own.isValid()) applySchemeColours(child, state, own.toString());
        else child->setPalette(schemePalette(child->palette(), font, background));
    }
    // The window's rules reach every control; the focus rules come last, so they win.
    const QString own = window->property(kOwnStyle).toString();
    window->setStyleSheet(own + QLatin1Char(' ') + schemeStyleSheet(font, background) + QLatin1Char(' ') +
                          focusStyleSheet(state));
    window->setPalette(schemePalette(window->palette(), font, background));
    window->setAutoFillBackground(true);
}

void applyLook(QWidget* widget, const ProgramState& state) {
    applySchemeColours(widget, state);
    widget->setFont(programFont(state.fontSize));
}

} // namespace tobira
