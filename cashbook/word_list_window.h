// The word list: ready-made words from "tango.txt" to put into a description.
#pragma once

#include "ui/window_conventions.h"

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

namespace tobira {

inline constexpr std::string_view kWordFileName = "tango.txt";
inline constexpr std::string_view kWordListMode = "単語リスト";
inline constexpr std::string_view kWindowMemorySection = "select";

// The lines of a CP932 word file, empty lines included; none when it is missing.
std::vector<std::string> readWordFile(const std::filesystem::path& file);

class WordListWindow : public QDialog {
    Q_OBJECT
public:
    // The chosen word comes back in the transfer text (empty when none was chosen).
    explicit WordListWindow(Program& program, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void remember();

    Program& program_;
    WindowConventions conventions_;
    QListWidget* list_;
    bool opened_ = false;
    QRect restored_;
};

} // namespace tobira
