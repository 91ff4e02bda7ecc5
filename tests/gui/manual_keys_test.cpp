// The manual tells the truth about keys: every key its chapters on the cash book, the entry form,
// backup and printing name is pressed in the window the chapter describes and must do something
// there, and every menu entry they name (written 「名前(X)」) must be in that window's menus. The
// table of handled keys below is itself checked on every run: each key is pressed in a fresh
// window and its effect looked for, so a key the windows stop handling fails here even when the
// manual does not name it.
#include "backup/backup_window.h"
#include "backup/copy_progress_dialog.h"
#include "backup/data_backup.h"
#include "backup/restore_window.h"
#include "cashbook/cash_book_window.h"
#include "cashbook/entry_form_window.h"
#include "cashbook/one_field_input_dialog.h"
#include "cashbook/word_list_window.h"
#include "foundation/text.h"
#include "gui_tests.h"
#include "help/help_text.h"
#include "printing/pdf_file_dialog.h"
#include "printing/print_preview_window.h"
#include "shell/window_registry.h"
#include "store/entries.h"
#include "support/gui_support.h"
#include "support/print_fixture.h"
#include "ui/file_chooser_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <map>
#include <optional>
#include <set>

namespace tobira::testing {

namespace {

// The windows a key can be pressed in; KeyBench builds one fresh window of each kind, and
// kSectionWindows maps the manual's chapters and sections onto them.
enum class KeyWindow { CashBook, JumpDialog, EntryForm, WordList, Backup, Restore, CopyProgress, PrintPreview, PdfFile, Chooser };

// Gives the phrase used only in the failure message of everyHandledKeyDoesWhatTheTableSays, one
// per enumerator.
const char* windowName(KeyWindow window) {
    switch (window) {
    case KeyWindow::CashBook: return "the cash book";
    case KeyWindow::JumpDialog: return "the date jump";
    case KeyWindow::EntryForm: return "the entry form";
    case KeyWindow::WordList: return "the word list";
    case KeyWindow::Backup: return "the backup window";
    case KeyWindow::Restore: return "the restore window";
    case KeyWindow::CopyProgress: return "the copy's progress window";
    case KeyWindow::PrintPreview: return "the print preview";
    case KeyWindow::PdfFile: return "the PDF file name";
    case KeyWindow::Chooser: return "the file and folder chooser";
    }
    // Reached only for a value outside the enumeration, since every enumerator returns inside the
    // switch.
    return "";
}

// The windows each part of the manual describes: a chapter's opening text (its major name), its
// sections ("major/*") unless a section is named ("major/minor").
const std::map<QString, std::vector<KeyWindow>> kSectionWindows = {
    {QStringLiteral("現金出納帳"), {KeyWindow::CashBook}},
    {QStringLiteral("現金出納帳/*"), {KeyWindow::CashBook}},
    {QStringLiteral("現金出納帳/日付ジャンプ"), {KeyWindow::CashBook, KeyWindow::JumpDialog}},
    // The entry form is opened from the cash book, which its opening text says.
    {QStringLiteral("入力画面"), {KeyWindow::EntryForm, KeyWindow::CashBook}},
    {QStringLiteral("入力画面/*"), {KeyWindow::EntryForm}},
    {QStringLiteral("入力画面/単語リスト"), {KeyWindow::EntryForm, KeyWindow::WordList}},
    {QStringLiteral("バックアップと復元"), {KeyWindow::Backup, KeyWindow::Restore}},
    {QStringLiteral("バックアップと復元/*"), {KeyWindow::Backup, KeyWindow::Restore}},
    {QStringLiteral("バックアップと復元/バックアップの画面"), {KeyWindow::Backup, KeyWindow::CopyProgress}},
    {QStringLiteral("バックアップと復元/復元の画面"), {KeyWindow::Restore, KeyWindow::CopyProgress}},
    {QStringLiteral("バックアップと復元/自動バックアップ"), {KeyWindow::CopyProgress}},
    {QStringLiteral("印刷とPDF"), {KeyWindow::PrintPreview}},
    {QStringLiteral("印刷とPDF/*"), {KeyWindow::PrintPreview}},
    {QStringLiteral("印刷とPDF/PDFファイルに保存"), {KeyWindow::PrintPreview, KeyWindow::PdfFile}},
    {QStringLiteral("フォルダとファイルを選ぶ画面"), {KeyWindow::Chooser}},
    {QStringLiteral("フォルダとファイルを選ぶ画面/*"), {KeyWindow::Chooser}},
};

// A parsed key name: key stays Qt::Key_unknown and modifiers stay empty until parseKeyName fills
// them in.
struct KeyPress {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
};

// "Ctrl+Shift+Home", "上矢印", "F2", "Alt+F" as the manual writes them.
std::optional<KeyPress> parseKeyName(const QString& name) {
    // Multi-letter key names as the manual spells them, built once; "Enter" maps to
    // Qt::Key_Return, and the four arrow keys are written as the Japanese words used in the text.
    static const std::map<QString, Qt::Key> named = {
        {QStringLiteral("PageUp"), Qt::Key_PageUp},   {QStringLiteral("PageDown"), Qt::Key_PageDown},
        {QStringLiteral("Home"), Qt::Key_Home},       {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Delete"), Qt::Key_Delete},   {QStringLiteral("Backspace"), Qt::Key_Backspace},
        {QStringLiteral("Enter"), Qt::Key_Return},    {QStringLiteral("Esc"), Qt::Key_Escape},
        {QStringLiteral("Tab"), Qt::Key_Tab},         {QStringLiteral("Space"), Qt::Key_Space},
        {QStringLiteral("上矢印"), Qt::Key_Up},       {QStringLiteral("下矢印"), Qt::Key_Down},
        {QStringLiteral("左矢印"), Qt::Key_Left},     {QStringLiteral("右矢印"), Qt::Key_Right},
    };
    KeyPress press;
    // Splitting at '+' always yields at least one part, so takeLast has a key to take:
    // "Ctrl+Shift+Home" leaves the modifiers Ctrl and Shift and the key Home, while "F2" has no
    // modifiers.
    QStringList parts = name.split(QLatin1Char('+'));
    const QString base = parts.takeLast();
    for (const QString& modifier : parts) {
        // Any modifier word other than Ctrl, Shift or Alt makes the whole name unparseable, so a
        // table row written with another modifier fails the has_value check.
        if (modifier == QStringLiteral("Ctrl")) press.modifiers |= Qt::ControlModifier;
        else if (modifier == QStringLiteral("Shift")) press.modifiers |= Qt::ShiftModifier;
        else if (modifier == QStringLiteral("Alt")) press.modifiers |= Qt::AltModifier;
        else return std::nullopt;
    }
    // Named keys are looked up first, then F1 to F12, then a single letter or digit.
    if (const auto found = named.find(base); found != named.end()) {
        press.key = found->second;
    } else if (base.size() >= 2 && base.at(0) == QLatin1Char('F') && base.mid(1).toInt() >= 1 && base.mid(1).toInt() <= 12) {
        // Qt's function key codes are consecutive, so "F12" gives mid(1) = 12 and Key_F1 + 11 =
        // Key_F12; "Fx" gives toInt() = 0 and is rejected by the range check.
        press.key = static_cast<Qt::Key>(Qt::Key_F1 + base.mid(1).toInt() - 1);
    } else if (base.size() == 1 && (base.at(0).isUpper() || base.at(0).isDigit()) && base.at(0).unicode() < 0x80) {
        // For upper-case ASCII letters and digits the Qt key code equals the character code, so
        // "D" becomes Qt::Key_D; lower-case letters and non-ASCII characters are rejected.
        press.key = static_cast<Qt::Key>(base.at(0).unicode());
    } else {
        // A modifier named alone, such as "Alt", lands here because its base is the modifier word
        // itself, so such a name is never a key the table can hold.
        return std::nullopt;
    }
    // The modifiers gathered above stay as they are, so "Ctrl+Shift+Home" carries both
    // ControlModifier and ShiftModifier.
    return press;
}

// Every key name in a text: a named key with its modifiers, a letter or digit after a modifier,
// and a modifier named alone (which no window handles by itself, so the manual must not promise
// it); "Shift-JIS" is no key.
QStringList keyNamesIn(const QString& text) {
    // The first alternative matches a named key after any number of modifiers. The second matches
    // a letter or digit only after at least one modifier, so a bare "C" in prose is no key. The
    // third matches a modifier alone. The lookbehind rejects a preceding letter, digit or '+', so
    // "Endless" and the middle of a combination do not match. The lookahead rejects a following
    // ASCII letter or digit, so "Ctrl+上矢印キー" still yields "Ctrl+上矢印". A lone modifier also must
    // not be followed by '+' or '-', which keeps out "Shift-JIS".
    static const QRegularExpression keys(QStringLiteral(
        "(?<![A-Za-z0-9+])(?:(?:Ctrl|Shift|Alt)\\+)*"
        "(?:F1[0-2]|F[1-9]|PageUp|PageDown|Home|End|Delete|Backspace|Enter|Esc|Tab|Space|上矢印|下矢印|左矢印|右矢印)"
        "(?![A-Za-z0-9])"
        "|(?<![A-Za-z0-9+])(?:(?:Ctrl|Shift|Alt)\\+)+[A-Z0-9](?![A-Za-z0-9])"
        "|(?<![A-Za-z0-9+])(?:Ctrl|Shift|Alt)(?![A-Za-z0-9+-])"));
    // The list is empty when the text names no key.
    QStringList names;
    // Matches are collected left to right without overlapping, and captured() with no argument is
    // the whole match, modifiers included.
    for (auto match = keys.globalMatch(text); match.hasNext();) names << match.next().captured();
    return names;
}

// The menu entries a text names: 「データ追加(A)」, 「(0) 通常画面」.
QStringList menuNamesIn(const QString& text) {
    // Only bracketed text containing a one-character mnemonic "(X)" counts as a menu entry. The
    // excluded brackets keep a match inside one 「」 pair, and capture 1 is the inner text without
    // the brackets.
    static const QRegularExpression entries(QStringLiteral("「([^「」]*\\([A-Z0-9]\\)[^「」]*)」"));
    // The list is empty when the text names no menu entry.
    QStringList names;
    // Capture 1 is taken so the names compare directly with writtenCaption's output, which has no
    // brackets.
    for (auto match = entries.globalMatch(text); match.hasNext();) names << match.next().captured(1);
    return names;
}

// A menu caption as the manual writes it: "データ追加(&A)        F2" → "データ追加(A)".
QString writtenCaption(QString caption) {
    // Keeps only the part before the first tab, dropping a shortcut Qt shows after "\t":
    // "データ切り取り(&T)\tCtrl+X" becomes "データ切り取り(&T)".
    caption = caption.section(QLatin1Char('\t'), 0, 0);
    // Finds a mnemonic written as "(&X)" so that padding and a shortcut after it can be cut away.
    const int mnemonic = caption.indexOf(QStringLiteral("(&"));
    if (mnemonic > 0) caption = caption.left(caption.indexOf(QLatin1Char(')'), mnemonic) + 1);
    // Removing every '&' turns "(&E)" into "(E)", the form menuNamesIn reads from the manual, and
    // trim drops leftover spaces.
    return caption.remove(QLatin1Char('&')).trimmed();
}

// Searches classes 1 to kClassCount in order for an account item with exactly this name and
// returns the first match's id, or 0 when no class holds it.
int itemId(Program& program, std::string_view name) {
    for (int c = 1; c <= kClassCount; ++c)
        for (const KamokuType& item : program.store.accounts().classOf(c).items)
            if (item.name == name) return item.id;
    return 0;
}

// A fresh window of one kind on 5 March 2008 of a year with entries on 1, 5 and 10 March, and
// what a key did to it: the modal windows it opened (closed again at once) and the menu it opened.
class KeyBench {
public:
    // Every kind gets the same year and entries: one on the 1st, two on the 5th and one on the
    // 10th of March 2008. The cash book's day view of 5 March therefore has entries to move over,
    // and its neighbouring entry days are the 1st and the 10th.
    KeyBench(KeyWindow kind, int classNumber) : gui(20080305), kind_(kind) {
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        Connection& db = gui.program.store.db();
        const int cash = itemId(gui.program, "現金"), sales = itemId(gui.program, "売上");
        const int supplies = itemId(gui.program, "消耗品費");
        insertEntry(db, {0, 20080301, cash, sales, 100, "朝"}, 20080301);
        insertEntry(db, {0, 20080305, cash, sales, 500, "売上"}, 20080301);
        insertEntry(db, {0, 20080305, supplies, cash, 200, "タオル"}, 20080301);
        insertEntry(db, {0, 20080310, cash, sales, 300, "夕"}, 20080301);
        // Two words in CP932 with CRLF line ends; the WordList Enter row expects the first of
        // them, "家賃".
        writeBytes(gui.home / "tango.txt", toCp932("家賃\r\n電気代\r\n"));
        switch (kind) {
        case KeyWindow::CashBook:
            // classNumber matters only here; every other kind ignores it.
            gui.program.state.ledgerClass = classNumber;
            window_ = std::make_unique<CashBookWindow>(gui.program);
            break;
        case KeyWindow::JumpDialog:
            // The dialog takes its mode and starting text from program state. The Enter row types
            // "310" and expects the result in transferText as "20080310".
            gui.program.state.modeText = "年月日指定ジャンプ";
            gui.program.state.transferText = "20080305";
            // Starting dialogResult at false lets the Esc row check that it stays false.
            gui.program.state.dialogResult = false;
            window_ = std::make_unique<OneFieldInputDialog>(gui.program);
            break;
        case KeyWindow::EntryForm: {
            EntryFormRequest request;
            request.item = {1, cash, "現金", true};
            request.date = 20080305;
            window_ = std::make_unique<EntryFormWindow>(gui.program, request);
            break;
        }
        case KeyWindow::WordList:
            gui.program.state.modeText = std::string(kWordListMode);
            window_ = std::make_unique<WordListWindow>(gui.program);
            break;
        case KeyWindow::Backup:
            window_ = std::make_unique<BackupWindow>(gui.program);
            break;
        case KeyWindow::Restore:
            // Two automatic backups to choose from.
            makeAutomaticBackup(gui.program.paths, kDefaultTablePassword, "200803050901");
            makeAutomaticBackup(gui.program.paths, kDefaultTablePassword, "200803050902");
            gui.program.state.selectionNumber = 1;
            window_ = std::make_unique<RestoreWindow>(gui.program);
            break;
        case KeyWindow::PrintPreview: {
            // A ledger of three pages.
            PrintContext context;
            context.today = 20080305;
            // The lambda captures this and reads gui.program.paths each time it is called, so the
            // printout must not call it after the bench is gone.
            context.shipped = [this](std::string_view name) { return gui.program.paths.shipped(name); };
            // The request is stored in program state before the preview is built from it.
            gui.program.state.printRequest = tableRequest("元帳", ledgerGrid(50, true, false), "現金,2008年 3月度");
            window_ = std::make_unique<PrintPreviewWindow>(gui.program, makePrintout(gui.program.state.printRequest, context));
            break;
        }
        case KeyWindow::PdfFile:
            // The proposed name is home/a.pdf; the Enter row expects chosen() to be exactly that
            // path, and the Esc row expects it empty.
            window_ = std::make_unique<PdfFileDialog>(gui.program, gui.home / "a.pdf");
            break;
        case KeyWindow::Chooser: {
            // Choosing a folder in disk/, which holds usb/ (with a/) and work/; on usb.
            std::filesystem::create_directories(gui.home / "disk/usb/a");
            std::filesystem::create_directories(gui.home / "disk/work");
            ChooserRequest request;
            request.prompt = QStringLiteral("フォルダを選択してください。");
            request.start = gui.home / "disk";
            request.selected = "usb";
            window_ = std::make_unique<FileChooserDialog>(gui.program, request);
            break;
        }
        case KeyWindow::CopyProgress: {
            auto progress = std::make_unique<CopyProgressDialog>(gui.program, nullptr, QStringLiteral("バックアップ"));
            // A copy under way: its first report shows the window.
            progress->progress()(0, 100);
            window_ = std::move(progress);
            break;
        }
        }
        // Every kind is shown the same way, whatever its type.
        window_->show();
        (void)QTest::qWaitForWindowActive(window_.get());
        if (CashBookWindow* book = cashBook()) {
            book->grid()->setFocus();
            // Row 2, column 1 is the first entry of the day, which the cash book rows assume: Up
            // expects row 1, Down row 3, Left column 0, Right column 2.
            book->setCursor(2, 1);
        }
        // The entry form rows assume the focus starts in the description field, as Ctrl+X, Ctrl+C
        // and Ctrl+A there act on it without moving focus.
        if (EntryFormWindow* form = entryForm()) form->descriptionField()->setFocus();
        // The same call ends press, so both the setup and every key are followed by the same
        // settling before a check looks.
        settleAnnouncements();
    }

    // Each typed accessor returns the window only when the bench was built for that kind, and
    // nullptr otherwise, so the static_cast is done only on the matching type; a row asking for
    // another kind would dereference null.
    CashBookWindow* cashBook() { return kind_ == KeyWindow::CashBook ? static_cast<CashBookWindow*>(window_.get()) : nullptr; }
    EntryFormWindow* entryForm() { return kind_ == KeyWindow::EntryForm ? static_cast<EntryFormWindow*>(window_.get()) : nullptr; }
    OneFieldInputDialog* jumpDialog() { return kind_ == KeyWindow::JumpDialog ? static_cast<OneFieldInputDialog*>(window_.get()) : nullptr; }
    WordListWindow* wordList() { return kind_ == KeyWindow::WordList ? static_cast<WordListWindow*>(window_.get()) : nullptr; }
    BackupWindow* backup() { return kind_ == KeyWindow::Backup ? static_cast<BackupWindow*>(window_.get()) : nullptr; }
    RestoreWindow* restore() { return kind_ == KeyWindow::Restore ? static_cast<RestoreWindow*>(window_.get()) : nullptr; }
    CopyProgressDialog* copyProgress() {
        return kind_ == KeyWindow::CopyProgress ? static_cast<CopyProgressDialog*>(window_.get()) : nullptr;
    }
    PrintPreviewWindow* printPreview() {
        return kind_ == KeyWindow::PrintPreview ? static_cast<PrintPreviewWindow*>(window_.get()) : nullptr;
    }
    PdfFileDialog* pdfFile() { return kind_ == KeyWindow::PdfFile ? static_cast<PdfFileDialog*>(window_.get()) : nullptr; }
    FileChooserDialog* chooser() {
        return kind_ == KeyWindow::Chooser ? static_cast<FileChooserDialog*>(window_.get()) : nullptr;
    }
    // Untyped access for checks that look only at visibility.
    QWidget* window() { return window_.get(); }

    void press(const KeyPress& key) {
        // Results of an earlier press are dropped, so a check sees only what this key did.
        opened.clear();
        openedMenu.clear();
        // A key that opens a modal window blocks inside that window's event loop; the timer fires
        // within that loop every 5 ms.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The bench's own window is skipped because dialog kinds such as the date jump are
            // modal themselves, and a modal window not yet active is left for a later tick.
            if (modal == nullptr || modal == window_.get() || !modal->isActiveWindow()) return;
            // The recorded name is the fully qualified class name, such as "tobira::HelpWindow",
            // which is what opened() compares against.
            opened << QString::fromUtf8(modal->metaObject()->className());
            // Closing the modal window ends its event loop, so testing::press can return.
            modal->close();
        });
        watcher.start(5);
        testing::press(key.key, key.modifiers);
        // Stopped before the menu check, so the closed menu is not mistaken for a modal window.
        watcher.stop();
        // A popup menu opened by an Alt mnemonic does not block, so it is still open here. Its
        // title is put into the manual's written form, and it is closed so the next press starts
        // clean.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            openedMenu = writtenCaption(menu->title());
            menu->close();
        }
        settleAnnouncements();
    }
    // The most recent text the speech stub received; an empty string counts as nothing said.
    std::string spoken() { return gui.speech.lastSpoken(); }
    // The first date of the cash book's current page, valid only for a CashBook bench. PageUp from
    // the day view of 20080305 gives 20080304.
    int from() { return cashBook()->session().page().range().from; }

    // Public so table checks can read program state, the speech stub and the prompter's history.
    GuiProgram gui;
    // Class names of the modal windows closed during the last press.
    QStringList opened;
    // Written caption of the popup menu opened by the last press, empty when none opened.
    QString openedMenu;

private:
    // Chooses which typed accessor returns non-null.
    KeyWindow kind_;
    // Declared after gui, so it is destroyed before gui and the window never outlives the program
    // it was built on.
    std::unique_ptr<QWidget> window_;
};

// One key the windows handle: where, how to set the window up for it, and what shows it was
// handled there.
struct HandledKey {
    // The window whose fresh bench the key is pressed in.
    KeyWindow window;
    // The key as the manual writes it; it must parse with parseKeyName and match keyNamesIn's
    // output exactly for findKey to find it.
    const char* name;
    // Run after the press; true when the key had its effect.
    std::function<bool(KeyBench&)> handled;
    // Optional setup run on the fresh bench before speech is cleared and the key is pressed, so
    // what the setup says is never heard by the check.
    std::function<void(KeyBench&)> prepare = {};
    // Passed to KeyBench and used only by the cash book.
    int classNumber = 1;
};

// Space marks the cash book's current entry, row 2, so the delete, cut and copy keys have a marked
// entry to act on.
void markFirstEntry(KeyBench& b) { b.press(*parseKeyName(QStringLiteral("Space"))); }
// Exact comparison with the qualified class names recorded by KeyBench::press.
bool opened(KeyBench& b, const char* className) { return b.opened.contains(QString::fromUtf8(className)); }
bool asked(KeyBench& b, const char* caption) {
    // False when nothing has been shown; otherwise only the last prompt's caption counts.
    return !b.gui.prompter.shown().empty() && b.gui.prompter.shown().back().caption == QString::fromUtf8(caption);
}
void focus(QWidget* widget) {
    // A short wait after setting focus, so the focus change has been processed before the key is
    // pressed.
    widget->setFocus();
    QTest::qWait(20);
}

// Each row runs in its own fresh bench during everyHandledKeyDoesWhatTheTableSays, and findKey
// searches the same rows for the manual check. In the day view of 20080305, PageUp and PageDown
// expect 20080304 and 20080306. Ctrl with an arrow expects 20080301 and 20080310, the nearest days
// with entries. Ctrl+Shift+Home is prepared with PageDown so that returning to 20080305 shows it
// worked.
const std::vector<HandledKey>& handledKeys() {
    using W = KeyWindow;
    static const std::vector<HandledKey> keys = {
        // The cash book: cursor on the first entry (row 2), column 1, day view of 5 March.
        {W::CashBook, "Esc", [](KeyBench& b) { return !b.window()->isVisible(); }},
        {W::CashBook, "Space", [](KeyBench& b) { return b.cashBook()->session().page().isMarked(2); }},
        {W::CashBook, "PageUp", [](KeyBench& b) { return b.from() == 20080304; }},
        {W::CashBook, "PageDown", [](KeyBench& b) { return b.from() == 20080306; }},
        {W::CashBook, "Ctrl+PageUp", [](KeyBench& b) { return b.from() == 20080227; }},
        {W::CashBook, "Ctrl+PageDown", [](KeyBench& b) { return b.from() == 20080312; }},
        {W::CashBook, "Alt+PageUp", [](KeyBench& b) { return b.gui.program.state.zoomStep == 8; }},
        {W::CashBook, "Alt+PageDown", [](KeyBench& b) { return b.gui.program.state.zoomStep == 2; }},
        {W::CashBook, "上矢印", [](KeyBench& b) { return b.cashBook()->currentRow() == 1; }},
        {W::CashBook, "下矢印", [](KeyBench& b) { return b.cashBook()->currentRow() == 3; }},
        {W::CashBook, "Ctrl+上矢印", [](KeyBench& b) { return b.from() == 20080301; }},
        {W::CashBook, "Ctrl+下矢印", [](KeyBench& b) { return b.from() == 20080310; }},
        {W::CashBook, "左矢印", [](KeyBench& b) { return b.cashBook()->currentColumn() == 0; }},
        {W::CashBook, "右矢印", [](KeyBench& b) { return b.cashBook()->currentColumn() == 2; }},
        {W::CashBook, "Home", [](KeyBench& b) { return b.cashBook()->currentColumn() == 0 && b.spoken().rfind("ﾋﾀﾞﾘﾊｼ", 0) == 0; }},
        {W::CashBook, "End", [](KeyBench& b) { return b.cashBook()->currentColumn() == 5 && b.spoken().rfind("ﾐｷﾞﾊｼ", 0) == 0; }},
        {W::CashBook, "Ctrl+Home", [](KeyBench& b) { return b.cashBook()->currentRow() == 1; }},
        {W::CashBook, "Ctrl+End", [](KeyBench& b) { return b.cashBook()->currentRow() == 4 && b.cashBook()->currentColumn() == 5; }},
        {W::CashBook, "Ctrl+Shift+Home", [](KeyBench& b) { return b.from() == 20080305; },
         [](KeyBench& b) { b.press(*parseKeyName(QStringLiteral("PageDown"))); }},
        {W::CashBook, "Ctrl+Delete", [](KeyBench& b) { return asked(b, "削除確認"); }, markFirstEntry},
        {W::CashBook, "Ctrl+D", [](KeyBench& b) { return asked(b, "削除確認"); }, markFirstEntry},
        {W::CashBook, "Ctrl+X", [](KeyBench& b) { return asked(b, "切り取り確認"); }, markFirstEntry},
        {W::CashBook, "Ctrl+C", [](KeyBench& b) { return b.spoken() == "1件のコピー"; }, markFirstEntry},
        {W::CashBook, "Ctrl+V", [](KeyBench& b) { return b.gui.prompter.lastText() == QStringLiteral("1件のデータを貼り付けますか"); },
         [](KeyBench& b) {
             // One entry is marked and copied first, so Ctrl+V has exactly one entry to paste; the
             // check expects the prompt for one entry.
             markFirstEntry(b);
             b.press(*parseKeyName(QStringLiteral("Ctrl+C")));
         }},
        {W::CashBook, "Ctrl+A", [](KeyBench& b) { return b.spoken() == "全行選択"; }},
        {W::CashBook, "Ctrl+J", [](KeyBench& b) { return opened(b, "tobira::OneFieldInputDialog"); }},
        {W::CashBook, "F1", [](KeyBench& b) { return opened(b, "tobira::HelpWindow"); }},
        {W::CashBook, "Ctrl+F1", [](KeyBench& b) { return b.cashBook()->session().kind() == ViewKind::Month; }},
        {W::CashBook, "F2", [](KeyBench& b) { return opened(b, "tobira::EntryFormWindow"); }},
        {W::CashBook, "F3", [](KeyBench& b) { return opened(b, "tobira::EntryFormWindow"); }},
        {W::CashBook, "Ctrl+P", [](KeyBench& b) { return opened(b, "tobira::PrintPreviewWindow"); }},
        {W::CashBook, "F6", [](KeyBench& b) { return b.gui.program.state.zoomStep == 2; }},
        {W::CashBook, "Alt+F", [](KeyBench& b) { return b.openedMenu == QStringLiteral("ファイル(F)"); }},
        {W::CashBook, "Alt+E", [](KeyBench& b) { return b.openedMenu == QStringLiteral("データ編集(E)"); }},
        {W::CashBook, "Alt+J", [](KeyBench& b) { return b.openedMenu == QStringLiteral("日付操作(J)"); }},
        {W::CashBook, "Alt+V", [](KeyBench& b) { return b.openedMenu == QStringLiteral("表示(V)"); }},
        // Class 3 offers more than one item, so its item menu is there.
        {W::CashBook, "Alt+A", [](KeyBench& b) { return b.openedMenu == QStringLiteral("科目切替(A)"); }, {}, 3},
        // The date jump dialog of Ctrl+J.
        {W::JumpDialog, "Enter", [](KeyBench& b) { return !b.window()->isVisible() && b.gui.program.state.transferText == "20080310"; },
         [](KeyBench&) { type(QStringLiteral("310")); }},
        {W::JumpDialog, "Esc", [](KeyBench& b) { return !b.window()->isVisible() && !b.gui.program.state.dialogResult; }},
        // The entry form, adding to the cash item; the focus starts in 摘要.
        {W::EntryForm, "Tab", [](KeyBench& b) { return b.entryForm()->kindList()->hasFocus(); },
         [](KeyBench& b) { focus(b.entryForm()->dateField()); }},
        {W::EntryForm, "Shift+Tab", [](KeyBench& b) { return b.entryForm()->dateField()->hasFocus(); },
         [](KeyBench& b) { focus(b.entryForm()->kindList()); }},
        {W::EntryForm, "Enter", [](KeyBench& b) { return b.spoken() == "摘要 x"; }, [](KeyBench&) { type(QStringLiteral("x")); }},
        {W::EntryForm, "Esc", [](KeyBench& b) { return !b.window()->isVisible(); }},
        {W::EntryForm, "F5", [](KeyBench& b) { return b.gui.prompter.lastText() == QStringLiteral("データを登録しますか"); },
         [](KeyBench& b) {
             // An amount is typed first, so F5 has an entry to register and the check expects its
             // confirmation prompt.
             focus(b.entryForm()->amountField());
             type(QStringLiteral("100"));
         }},
        {W::EntryForm, "Ctrl+F4", [](KeyBench& b) { return opened(b, "tobira::WordListWindow"); }},
        {W::EntryForm, "Ctrl+X", [](KeyBench& b) { return b.spoken() == "切り取り" && b.entryForm()->descriptionField()->text().isEmpty(); },
         [](KeyBench& b) {
             // All of "abc" is selected first, so cutting leaves the field empty.
             b.entryForm()->descriptionField()->setText(QStringLiteral("abc"));
             b.entryForm()->descriptionField()->selectAll();
         }},
        {W::EntryForm, "Ctrl+C", [](KeyBench& b) { return b.spoken() == "コピー"; },
         [](KeyBench& b) {
             // Copying needs a selection, made the same way as for Ctrl+X.
             b.entryForm()->descriptionField()->setText(QStringLiteral("abc"));
             b.entryForm()->descriptionField()->selectAll();
         }},
        {W::EntryForm, "Ctrl+V", [](KeyBench& b) { return b.spoken() == "貼り付け" && b.entryForm()->descriptionField()->text() == QStringLiteral("abc"); },
         [](KeyBench&) { QApplication::clipboard()->setText(QStringLiteral("abc")); }},
        {W::EntryForm, "Ctrl+A", [](KeyBench& b) { return b.spoken() == "全て選択"; },
         [](KeyBench& b) { b.entryForm()->descriptionField()->setText(QStringLiteral("abc")); }},
        {W::EntryForm, "F1", [](KeyBench& b) { return opened(b, "tobira::HelpWindow"); }},
        {W::EntryForm, "上矢印", [](KeyBench& b) { return b.entryForm()->kindList()->currentIndex() == 0; },
         [](KeyBench& b) {
             // Starting at index 1 gives Up a row to move to, index 0.
             focus(b.entryForm()->kindList());
             b.entryForm()->kindList()->setCurrentIndex(1);
         }},
        {W::EntryForm, "下矢印", [](KeyBench& b) { return b.entryForm()->kindList()->currentIndex() == 1; },
         [](KeyBench& b) { focus(b.entryForm()->kindList()); }},
        {W::EntryForm, "Space", [](KeyBench& b) { return !b.window()->isVisible(); },
         [](KeyBench& b) { focus(b.entryForm()->cancelButton()); }},
        {W::EntryForm, "Backspace", [](KeyBench& b) { return b.entryForm()->amountField()->text() == QStringLiteral("1"); },
         [](KeyBench& b) {
             // After typing "12", one Backspace must leave "1".
             focus(b.entryForm()->amountField());
             type(QStringLiteral("12"));
         }},
        {W::EntryForm, "Alt+F", [](KeyBench& b) { return b.openedMenu == QStringLiteral("ファイル(F)"); }},
        {W::EntryForm, "Alt+E", [](KeyBench& b) { return b.openedMenu == QStringLiteral("編集(E)"); }},
        // The word list, first word selected.
        {W::WordList, "上矢印", [](KeyBench& b) { return b.wordList()->list()->currentRow() == 0; },
         [](KeyBench& b) { b.wordList()->list()->setCurrentRow(1); }},
        {W::WordList, "下矢印", [](KeyBench& b) { return b.wordList()->list()->currentRow() == 1; }},
        {W::WordList, "Enter", [](KeyBench& b) { return !b.window()->isVisible() && b.gui.program.state.transferText == "家賃"; }},
        {W::WordList, "Esc", [](KeyBench& b) { return !b.window()->isVisible() && b.gui.program.state.transferText.empty(); }},
        // The backup window, the focus in the list of the data root ("2008", "SuitouSet.ini").
        {W::Backup, "Tab", [](KeyBench& b) { return b.backup()->locationMemo()->hasFocus(); }},
        {W::Backup, "Enter", [](KeyBench& b) { return b.spoken() == "バックアップ元　データ 2008"; }},
        {W::Backup, "上矢印", [](KeyBench& b) { return b.backup()->sourceList()->currentRow() == 0; },
         [](KeyBench& b) { b.backup()->sourceList()->setCurrentRow(1); }},
        {W::Backup, "下矢印", [](KeyBench& b) { return b.backup()->sourceList()->currentRow() == 1; }},
        {W::Backup, "Space", [](KeyBench& b) { return !b.window()->isVisible(); },
         [](KeyBench& b) { focus(b.backup()->cancelButton()); }},
        {W::Backup, "Esc", [](KeyBench& b) { return !b.window()->isVisible(); }},
        {W::Backup, "F1", [](KeyBench& b) { return opened(b, "tobira::HelpWindow"); }},
        {W::Backup, "Alt+F", [](KeyBench& b) { return b.openedMenu == QStringLiteral("ファイル(F)"); }},
        // The restore window of the automatic backups, the focus in their list.
        {W::Restore, "Tab", [](KeyBench& b) { return b.restore()->runButton()->hasFocus(); }},
        {W::Restore, "Enter", [](KeyBench& b) { return b.spoken() == "復元元の日付フォルダの 選択 2008年 3月 5日 9時 1分"; }},
        {W::Restore, "上矢印", [](KeyBench& b) { return b.spoken() == "復元元のフォルダデータ 2008年 3月 5日 9時 1分"; },
         [](KeyBench& b) { b.restore()->backupList()->setCurrentRow(1); }},
        {W::Restore, "下矢印", [](KeyBench& b) { return b.spoken() == "復元元のフォルダデータ 2008年 3月 5日 9時 2分"; }},
        {W::Restore, "Space", [](KeyBench& b) { return !b.window()->isVisible(); },
         [](KeyBench& b) { focus(b.restore()->cancelButton()); }},
        {W::Restore, "Esc", [](KeyBench& b) { return !b.window()->isVisible() && b.gui.program.state.transferText.empty(); }},
        {W::Restore, "F1", [](KeyBench& b) { return opened(b, "tobira::HelpWindow"); }},
        {W::Restore, "Alt+F", [](KeyBench& b) { return b.openedMenu == QStringLiteral("ファイル(F)"); }},
        // The progress window of a copy under way.
        // The print preview of a three-page ledger; the focus starts on 印刷.
        {W::PrintPreview, "Tab", [](KeyBench& b) { return b.printPreview()->pdfButton()->hasFocus(); }},
        {W::PrintPreview, "Shift+Tab", [](KeyBench& b) { return b.printPreview()->exitButton()->hasFocus(); }},
        {W::PrintPreview, "Enter", [](KeyBench& b) { return b.printPreview()->currentPage() == 2; },
         [](KeyBench& b) { focus(b.printPreview()->nextButton()); }},
        {W::PrintPreview, "Space", [](KeyBench& b) { return b.printPreview()->currentPage() == 2; },
         [](KeyBench& b) { focus(b.printPreview()->nextButton()); }},
        {W::PrintPreview, "Home", [](KeyBench& b) { return b.spoken() == "全体表示"; }},
        {W::PrintPreview, "Esc", [](KeyBench& b) { return !b.window()->isVisible(); }},
        {W::PrintPreview, "F1", [](KeyBench& b) { return opened(b, "tobira::HelpWindow"); }},
        {W::PrintPreview, "Alt+F", [](KeyBench& b) { return b.openedMenu == QStringLiteral("ファイル(F)"); }},
        {W::PrintPreview, "Alt+P", [](KeyBench& b) { return b.openedMenu == QStringLiteral("プリンター(P)"); }},
        // Arrows are swallowed: the focus stays, the page stays, nothing is said.
        {W::PrintPreview, "上矢印", [](KeyBench& b) { return b.printPreview()->printButton()->hasFocus() && b.spoken().empty(); }},
        {W::PrintPreview, "下矢印", [](KeyBench& b) { return b.printPreview()->printButton()->hasFocus() && b.spoken().empty(); }},
        {W::PrintPreview, "左矢印", [](KeyBench& b) { return b.printPreview()->printButton()->hasFocus() && b.spoken().empty(); }},
        {W::PrintPreview, "右矢印", [](KeyBench& b) {
             // The extra page check matters for Right: moving on would show page 2 of the three.
             return b.printPreview()->printButton()->hasFocus() && b.printPreview()->currentPage() == 1 && b.spoken().empty();
         }},
        // The PDF file name: Enter takes it, Esc leaves it.
        {W::PdfFile, "Enter", [](KeyBench& b) { return !b.window()->isVisible() && b.pdfFile()->chosen() == b.gui.home / "a.pdf"; }},
        {W::PdfFile, "Esc", [](KeyBench& b) { return !b.window()->isVisible() && b.pdfFile()->chosen().empty(); }},
        {W::PdfFile, "Tab", [](KeyBench& b) { return b.pdfFile()->browseButton()->hasFocus() && b.spoken() == "参照の　確認"; }},
        // The folder chooser, the focus in its list on usb.
        {W::Chooser, "上矢印", [](KeyBench& b) { return b.chooser()->list()->currentRow() == 0 && b.gui.speech.said().back() == "上のフォルダ"; }},
        {W::Chooser, "下矢印", [](KeyBench& b) { return b.gui.speech.said().back() == "work　フォルダ"; }},
        {W::Chooser, "Enter", [](KeyBench& b) { return b.chooser()->folder() == b.gui.home / "disk/usb" && b.spoken() == "usb　フォルダ1件　a　フォルダ"; }},
        {W::Chooser, "Backspace", [](KeyBench& b) { return b.chooser()->folder() == b.gui.home.path() && b.spoken().ends_with("　disk　フォルダ"); }},
        {W::Chooser, "Tab", [](KeyBench& b) { return b.chooser()->chooseButton()->hasFocus() && b.spoken() == "選択の　確認"; }},
        {W::Chooser, "Shift+Tab", [](KeyBench& b) { return b.chooser()->pathField()->hasFocus() && b.spoken().rfind("場所の　文字入力 ", 0) == 0; }},
        {W::Chooser, "左矢印", [](KeyBench& b) { return b.gui.speech.said().back() == "k"; },
         [](KeyBench& b) { focus(b.chooser()->pathField()); }},
        {W::Chooser, "右矢印", [](KeyBench& b) { return b.gui.speech.said().back() == "k"; },
         [](KeyBench& b) {
             // The Left row starts from wherever focus puts the cursor, while this row sets it
             // explicitly.
             focus(b.chooser()->pathField());
             // The cursor goes two characters before the end, so one Right step leaves it just
             // before the last character; the check expects the same "k" heard in the Left row.
             b.chooser()->pathField()->setCursorPosition(static_cast<int>(b.chooser()->pathField()->text().size()) - 2);
         }},
        {W::Chooser, "Space", [](KeyBench& b) { return !b.window()->isVisible() && b.chooser()->chosen() == b.gui.home / "disk"; },
         [](KeyBench& b) { focus(b.chooser()->chooseButton()); }},
        {W::Chooser, "Esc", [](KeyBench& b) { return !b.window()->isVisible() && b.chooser()->chosen().empty(); }},
        {W::CopyProgress, "Esc", [](KeyBench& b) { return b.copyProgress()->cancelRequested() && b.spoken() == "中止しています"; }},
        {W::CopyProgress, "Enter", [](KeyBench& b) { return b.copyProgress()->cancelRequested(); },
         [](KeyBench& b) { focus(b.copyProgress()->cancelButton()); }},
    };
    // The table is built once and lives for the whole program, so findKey can return pointers into
    // it.
    return keys;
}

// Linear search by window and exact text, so "Shift+Ctrl+Home" would not find a row written
// "Ctrl+Shift+Home". Returns nullptr when no row matches.
const HandledKey* findKey(KeyWindow window, const QString& name) {
    for (const HandledKey& key : handledKeys())
        if (key.window == window && QString::fromUtf8(key.name) == name) return &key;
    return nullptr;
}

// Menu captions of a window as the manual writes them; the cash book's date menu in every view.
std::set<QString> menuCaptions(KeyWindow kind) {
    // An empty set is returned for a kind without menus, so a menu name in a section that names
    // only such windows fails.
    std::set<QString> captions;
    if (kind != KeyWindow::CashBook && kind != KeyWindow::EntryForm && kind != KeyWindow::Backup &&
        kind != KeyWindow::Restore && kind != KeyWindow::PrintPreview)
        return captions;
    // Class 3 is used because only there does the cash book offer its item menu, as in the Alt+A
    // row.
    KeyBench bench(kind, kind == KeyWindow::CashBook ? 3 : 1);
    auto collect = [&] {
        // Every QAction under the window counts; actions with empty text, such as separators, are
        // skipped.
        for (QAction* action : bench.window()->findChildren<QAction*>())
            if (!action->text().isEmpty()) captions.insert(writtenCaption(action->text()));
    };
    collect();
    // Some entries exist only in one view, so the month and year views are collected too; the set
    // keeps one copy of each caption.
    if (CashBookWindow* book = bench.cashBook()) {
        book->switchKind(ViewKind::Month);
        collect();
        book->switchKind(ViewKind::Year);
        collect();
    }
    return captions;
}

// A chapter or one of its sections, with the text it holds.
struct ManualPart {
    // Either a chapter name or "chapter/section".
    QString place;
    // Where keyNamesIn and menuNamesIn look for names.
    QString text;
    // The windows whose handled keys or menus may satisfy a name found in this part.
    std::vector<KeyWindow> windows;
};

std::vector<ManualPart> keyedParts() {
    // The manual is read from the source tree's data folder, not from an installed copy.
    const HelpContents manual = readHelpFile(sourceFolder() / "data" / "sinkokuhelp_w.txt");
    std::vector<ManualPart> parts;
    for (size_t m = 0; m < manual.majors.size(); ++m) {
        const QString major = QString::fromStdString(manual.majors[m].name);
        const auto chapter = kSectionWindows.find(major);
        // Chapters absent from kSectionWindows are not checked at all.
        if (chapter == kSectionWindows.end()) continue;
        parts.push_back({major, QString::fromStdString(manual.majors[m].text), chapter->second});
        for (const HelpMinorSection& minor : manual.minors) {
            // A section belongs to chapter m when its major index equals m.
            if (minor.major != static_cast<int>(m)) continue;
            const QString place = major + QLatin1Char('/') + QString::fromStdString(minor.title);
            auto section = kSectionWindows.find(place);
            if (section == kSectionWindows.end()) section = kSectionWindows.find(major + QStringLiteral("/*"));
            // The title is prepended so a key or menu entry named in a section heading is checked
            // too.
            parts.push_back({place, QString::fromStdString(minor.title + "\n" + minor.text), section->second});
        }
    }
    return parts;
}

} // namespace

// Registered below under the name main matches against its first argument.
class ManualKeysTest : public QObject {
    Q_OBJECT
private slots:
    // Pins the readers against examples written in the manual's style.
    void keyNamesAreReadAsTheManualWritesThem() {
        QCOMPARE(keyNamesIn(QStringLiteral("Ctrl+Shift+Home で今日、Ctrl+上矢印キー、F1 と Ctrl+F12、Alt+F、Ctrl+Delete、Ctrl+D")),
                 QStringList({"Ctrl+Shift+Home", "Ctrl+上矢印", "F1", "Ctrl+F12", "Alt+F", "Ctrl+Delete", "Ctrl+D"}));
        // Of a file name, a word starting with "End", "Shift-JIS", a lone modifier and a bare
        // letter, only the lone "Alt" is reported. It then fails parsing and so can never be found
        // among the handled keys.
        QCOMPARE(keyNamesIn(QStringLiteral("SiwakeTable.dat、Endless、Shift-JIS、Alt キー、C が付きます")), QStringList({"Alt"}));
        QVERIFY(!parseKeyName(QStringLiteral("Alt")).has_value());
        QCOMPARE(parseKeyName(QStringLiteral("Ctrl+Shift+Home"))->modifiers, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(writtenCaption(QStringLiteral("１日前へ(&E)　　　　PageUp")), QStringLiteral("１日前へ(E)"));
        QCOMPARE(writtenCaption(QStringLiteral("(&0) 通常画面")), QStringLiteral("(0) 通常画面"));
        QCOMPARE(writtenCaption(QStringLiteral("データ切り取り(&T)\tCtrl+X")), QStringLiteral("データ切り取り(T)"));
    }

    // Every row gets a fresh bench, so no row sees another row's marks, focus or prompts.
    void everyHandledKeyDoesWhatTheTableSays() {
        for (const HandledKey& key : handledKeys()) {
            const std::optional<KeyPress> press = parseKeyName(QString::fromUtf8(key.name));
            // QVERIFY2 returns from the slot on failure, so rows after an unparseable name are not
            // run.
            QVERIFY2(press.has_value(), key.name);
            KeyBench bench(key.window, key.classNumber);
            if (key.prepare) key.prepare(bench);
            // Cleared after prepare, so spoken() reports only what the pressed key said; the
            // failure message quotes it.
            bench.gui.speech.clear();
            bench.press(*press);
            QVERIFY2(key.handled(bench), qPrintable(QStringLiteral("%1 in %2 did not do its work (heard: %3)")
                                                        .arg(QString::fromUtf8(key.name), QString::fromUtf8(windowName(key.window)),
                                                             QString::fromStdString(bench.spoken()))));
        }
    }

    void everyKeyTheManualNamesIsHandled() {
        const std::vector<ManualPart> parts = keyedParts();
        // All five chapters listed in kSectionWindows must be found in the manual; a renamed
        // chapter drops the count below 5.
        QCOMPARE(std::count_if(parts.begin(), parts.end(), [](const ManualPart& p) { return !p.place.contains('/'); }), 5);
        int named = 0;
        for (const ManualPart& part : parts) {
            for (const QString& name : keyNamesIn(part.text)) {
                ++named;
                bool found = false;
                // A name passes when any window of the part handles it, such as the entry form
                // chapter's keys of the cash book.
                for (KeyWindow window : part.windows) found = found || findKey(window, name) != nullptr;
                QVERIFY2(found, qPrintable(QStringLiteral("the manual's 「%1」 names %2, which no window it describes handles")
                                               .arg(part.place, name)));
            }
        }
        // Guards against a reader that finds nothing.
        QVERIFY2(named > 40, qPrintable(QString::number(named)));
    }

    // Each window's captions are collected at most once, since doing so builds a whole bench.
    void everyMenuEntryTheManualNamesExists() {
        std::map<KeyWindow, std::set<QString>> captions;
        int named = 0;
        for (const ManualPart& part : keyedParts()) {
            for (const QString& name : menuNamesIn(part.text)) {
                ++named;
                bool found = false;
                for (KeyWindow window : part.windows) {
                    // Collected lazily, so only windows the manual's menu names lead to are built.
                    if (!captions.count(window)) captions[window] = menuCaptions(window);
                    found = found || captions[window].count(name) != 0;
                }
                QVERIFY2(found, qPrintable(QStringLiteral("the manual's 「%1」 names the menu entry 「%2」, which is not there")
                                               .arg(part.place, name)));
            }
        }
        // The floor of 20 names catches a menu reader that stops matching anything.
        QVERIFY2(named > 20, qPrintable(QString::number(named)));
    }
};

// Registration happens during static initialisation, before main iterates guiTests().
static RegisterGuiTest<ManualKeysTest> registerManualKeysTest("ManualKeysTest");

} // namespace tobira::testing

#include "manual_keys_test.moc"
