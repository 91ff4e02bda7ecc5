#include "ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>

namespace tobira {

namespace {

// Its current value is also its text: Orca says a combo box's value from the selected item of its
// list (none in Qt's until the list has been open) or else from its text, and names it by its
// label, so without a text it read 「種別 combo box」 and never the value.
class ComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return combo()->currentText();
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        QString label = combo()->accessibleName();
        if (label.isEmpty()) {
            // The label whose buddy the combo box is.
            for (const auto& [related, relation] : relations(QAccessible::Label))
                if (related != nullptr && label.isEmpty()) label = related->text(QAccessible::Name);
        }
        const QString value = combo()->currentText();
        if (label.isEmpty()) return value;
        return value.isEmpty() ? label : label + QLatin1Char(' ') + value;
    }

    // The drop-down list, as Qt's own combo box offers it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == combo()->view() ? 0 : -1;
    }

    // The text: the value, read-only, without a caret or a selection of its own.
    QString text(int startOffset, int endOffset) const override {
        return combo()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(combo()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One run without attributes over the whole text: a shorter run loses its last character.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override {
        if (actionName == showMenuAction()) combo()->showPopup();
        else QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* programInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox"))
        if (auto* combo = qobject_cast<QComboBox*>(object)) return new ComboBoxAccessible(combo);
    return nullptr;
}

} // namespace

void installAccessibility() { QAccessible::installFactory(programInterface); }

} // namespace tobira
