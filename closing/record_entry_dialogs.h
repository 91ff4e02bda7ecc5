// The entry dialogs of the record windows: one dependant (扶養家族設定入力) and one rented
// property (地代家賃設定入力). Their fields and an "OK" button that is enabled by the first
// change; OK hands the values back, Esc closes without a result.
#pragma once

#include "closing/record_editing.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tobira {

// What the dialogs share: labelled fields, their focus sentences, the OK button.
class RecordEntryDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* okButton() const { return ok_; }
    // True once OK was pressed and the values passed their checks.
    bool confirmed() const { return confirmed_; }

protected:
    RecordEntryDialog(Program& program, const QString& caption, QWidget* parent);
    // Adds a labelled control in the next row.
    void addField(const QString& label, QWidget* control, bool wide = false);
    void finishLayout();
    QString labelOf(QWidget* control) const;
    // The focus sentence of a control.
    virtual QString sentence(QWidget* control) const;
    // Enter in a field; true when handled.
    virtual bool enterIn(QWidget*) { return false; }
    // The checks of OK: a message and false to stay open.
    virtual bool acceptValues() = 0;
    void changed();
    void showEvent(QShowEvent* event) override;

    Program& program_;
    WindowConventions conventions_;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void pressOk();

    std::vector<std::pair<QLabel*, QWidget*>> fields_;
    QPushButton* ok_;
    bool confirmed_ = false;
    // The first field's focus on opening is said with the caption.
    bool openingFocus_ = false;
};

class DependantEntryDialog : public RecordEntryDialog {
    Q_OBJECT
public:
    DependantEntryDialog(Program& program, const DependantValues& initial, QWidget* parent = nullptr);
    DependantValues values() const { return values_; }
    QLineEdit* nameField() const { return name_; }
    QComboBox* relationshipList() const { return relationship_; }
    QLineEdit* birthField() const { return birth_; }
    QCheckBox* employeeCheck() const { return employee_; }

protected:
    QString sentence(QWidget* control) const override;
    bool enterIn(QWidget* control) override;
    bool acceptValues() override;

private:
    // The birth date the field shows: 0 when empty, the parsed date when it shows one, or
    // nothing when the typed text is no date (the user has been told).
    std::optional<int> birthDate();

    DependantValues values_;
    int shownBirthDate_ = 0;
    QLineEdit* name_;
    QComboBox* relationship_;
    QLineEdit* birth_;
    QCheckBox* employee_;
};

class RentEntryDialog : public RecordEntryDialog {
    Q_OBJECT
public:
    RentEntryDialog(Program& program, const RentRecord& initial, QWidget* parent = nullptr);
    RentRecord values() const { return values_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* addressField() const { return address_; }
    QLineEdit* propertyField() const { return property_; }

protected:
    bool acceptValues() override;

private:
    RentRecord values_;
    QLineEdit* name_;
    QLineEdit* address_;
    QLineEdit* property_;
};

} // namespace tobira
