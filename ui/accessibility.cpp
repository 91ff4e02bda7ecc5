#include "ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>

namespace tobira {

namespace {

class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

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
