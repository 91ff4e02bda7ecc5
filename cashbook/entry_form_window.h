// The entry form: adds one journal entry to the cash book's item or corrects one.
#pragma once

#include "cashbook/entry_form_logic.h"
#include "ui/window_conventions.h"

#include <QDialog>

// The entry form and what passes in and out of it. EntryFormRequest carries the item being posted
// to and the entry's starting values. EntryFormResult returns the values the form saved. The
// dialog keeps its own copy of the request and fills result_.
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tobira {

// What the cash book hands to the form.
struct EntryFormRequest {
    // When adding is false, entryId names the entry being corrected. The item is the page's item,
    // and the saved side is taken relative to it.
    bool adding = true;
    LedgerItem item;
    std::int64_t entryId = 0;
    int date = 0;
    int side = 0;
    int lastCounterItem = 0;
    std::int64_t amount = 0;
    std::string description;
};

// What the form hands back when it saved.
struct EntryFormResult {
    // saved stays false unless the form stored an entry. The other result fields mean something
    // only when saved is true.
    bool saved = false;
    int side = 0;
    int counterItem = 0;
    std::string description;
    std::int64_t amount = 0;
};

namespace entry_words {
inline const QString NotANumber = QStringLiteral("数値では ありません");
inline const QString DiscardQuestion = QStringLiteral("編集中のデータを登録せずにデータ表に戻りますか");
inline const QString DiscardCaption = QStringLiteral("破棄確認");
} // namespace entry_words

// The accessors give callers the form's widgets and actions. Field-level behaviour goes through
// the private members: keys, focus changes, the edit menu and access keys.
class EntryFormWindow : public QDialog {
    Q_OBJECT
public:
    EntryFormWindow(Program& program, const EntryFormRequest& request, QWidget* parent = nullptr);

    const EntryFormResult& result() const { return result_; }
    QLineEdit* dateField() const { return dateField_; }
    QComboBox* kindList() const { return kindList_; }
    QComboBox* classList() const { return classList_; }
    QComboBox* itemList() const { return itemList_; }
    QLineEdit* descriptionField() const { return descriptionField_; }
    QLineEdit* amountField() const { return amountField_; }
    QPushButton* registerButton() const { return registerButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QAction* wordListAction() const { return wordListAction_; }
    QMenu* editMenu() const { return editMenu_; }
    bool registerEnabled() const;

    // The commands of the menus and keys.
    void registerEntry();
    void openWordList();

protected:
    void showEvent(QShowEvent* event) override;
    // QDialog routes Escape and closing the window through reject. Leaving without registering is
    // therefore handled here, and the discard words above belong to that path.
    void reject() override;

private:
    enum class Edit { Cut, Copy, Paste, SelectAll };

    bool keyHook(QKeyEvent* event, QWidget* focus);
    int fieldNumber(QWidget* widget) const;
    QString fieldLabel(int field) const;
    QString fieldText(int field) const;
    void focusChanged(QWidget* now);
    void announceField(int field);
    void changed();
    EntryFormFields fields() const;
    void fillItems();
    void updateEditMenu();
    bool editEnabled(Edit edit) const;
    void runEdit(Edit edit);
    void enterInField(int field);
    void accessKey(char32_t typed);

    Program& program_;
    EntryFormRequest request_;
    EntryFormResult result_;
    WindowConventions conventions_;
    QString modeWord_;
    bool tracking_ = false;
    bool openingFocus_ = false;
    // Fields are referred to by number through fieldNumber, fieldLabel, fieldText and
    // announceField. The form starts on field 1.
    int currentField_ = 1;
    std::vector<ListLine> classLines_;
    std::vector<ListLine> itemLines_;
    EntryFormFields opened_;

    QLineEdit* dateField_;
    QComboBox* kindList_;
    QComboBox* classList_;
    QComboBox* itemList_;
    QLineEdit* descriptionField_;
    QLineEdit* amountField_;
    QPushButton* registerButton_;
    QPushButton* cancelButton_;
    std::vector<QLabel*> labels_;
    QAction* wordListAction_;
    QAction* registerAction_;
    QMenu* editMenu_;
    QAction* cutAction_;
    QAction* copyAction_;
    QAction* pasteAction_;
    QAction* selectAllAction_;
};

} // namespace tobira
