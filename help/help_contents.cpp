/*
 * Turns parsed help contents into the grid the viewer moves through. The constructor groups
 * consecutive rows that share a major section and records each row's group, so column 0 can step
 * over whole merged cells. Out-of-range rows get a shared empty string. The GridText overrides
 * shift rows down by one for the header row. The grid keeps a reference to the contents, so the
 * contents must outlive it.
 */
#include "help/help_contents.h"

namespace tobira {

namespace {

// Returned by reference for rows out of range, so it must outlive every call.
const std::string kNothing;

// Makes a std::string so the phrases can be joined with +, which two string_views do not allow.
std::string words(std::string_view text) { return std::string(text); }

} // namespace

HelpContentsGrid::HelpContentsGrid(const HelpContents& contents) : contents_(contents) {
    // Example: rows whose majors are 0, 0, 1, 1, 1 give groups {0, 0, 2} and {1, 2, 3}, and group
    // indices 0, 0, 1, 1, 1.
    for (int row = 0; row < rows(); ++row) {
        const int major = contents_.minors[static_cast<size_t>(row)].major;
        if (groups_.empty() || groups_.back().major != major) groups_.push_back({major, row, 0});
        ++groups_.back().rowCount;
        groupOfRow_.push_back(static_cast<int>(groups_.size()) - 1);
    }
}

const std::string& HelpContentsGrid::majorName(int row) const {
    if (row < 0 || row >= rows()) return kNothing;
    return contents_.majors[static_cast<size_t>(contents_.minors[static_cast<size_t>(row)].major)].name;
}

const std::string& HelpContentsGrid::title(int row) const {
    if (row < 0 || row >= rows()) return kNothing;
    return contents_.minors[static_cast<size_t>(row)].title;
}

int HelpContentsGrid::groupOf(int row) const {
    if (row < 0 || row >= rows()) return 0;
    return groupOfRow_[static_cast<size_t>(row)];
}

const std::string& HelpContentsGrid::sectionText(int row, int column) const {
    if (row < 0 || row >= rows()) return kNothing;
    const HelpMinorSection& minor = contents_.minors[static_cast<size_t>(row)];
    return column == 0 ? contents_.majors[static_cast<size_t>(minor.major)].text : minor.text;
}

std::string HelpContentsGrid::openingText() const {
    if (empty()) return words(help_words::Opening) + words(help_words::NoContents);
    return words(help_words::Opening) + words(help_words::MajorHeading) + majorName(0);
}

std::string HelpContentsGrid::openingText(int row, int column) const {
    return words(help_words::Opening) + focusText(row, column);
}

std::pair<int, int> HelpContentsGrid::placeOf(std::string_view heading) const {
    if (heading.empty()) return {0, 0};
    // Majors are searched before titles, so a heading that is both a chapter name and a section
    // title opens on the chapter.
    for (const HelpGroup& group : groups_)
        if (majorName(group.firstRow) == heading) return {group.firstRow, 0};
    for (int row = 0; row < rows(); ++row)
        if (title(row) == heading) return {row, 1};
    return {0, 0};
}

std::string HelpContentsGrid::focusText(int row, int column) const {
    if (empty()) return words(help_words::NoContents);
    return column == 0 ? words(help_words::MajorHeading) + majorName(row)
                       : words(help_words::MinorHeading) + title(row);
}

HelpMove HelpContentsGrid::upDown(int row, int column, bool up) const {
    if (empty()) return {0, column, words(help_words::NoContents)};
    if (column == 0) {
        const int group = groupOf(row);
        const EdgeStep step = stepWithin(group, 0, static_cast<int>(groups_.size()) - 1, up, kTopEdge, kBottomEdge);
        // Example: with groups starting at rows 0 and 2, Down from row 1 steps from group 0 to
        // group 1 and lands on row 2; at an edge the row stays.
        const int target = step.edge.empty() ? groups_[static_cast<size_t>(step.target)].firstRow : row;
        return {target, 0, words(step.edge) + focusText(target, 0)};
    }
    const EdgeStep step = stepWithin(row, 0, rows() - 1, up, kTopEdge, kBottomEdge);
    if (!step.edge.empty()) return {row, 1, words(step.edge) + focusText(row, 1)};
    if (groupOf(step.target) == groupOf(row)) return {step.target, 1, title(step.target)};
    return {step.target, 1, words(help_words::MajorHeading) + majorName(step.target) + " " + title(step.target)};
}

HelpMove HelpContentsGrid::leftRight(int row, int column, bool left) const {
    if (empty()) return {0, column, words(help_words::NoContents)};
    // The shared reading counts grid rows from 1, below the header row.
    const GridReading reading = gridLeftRigth(*this, row + 1, column, left);
    return {row, reading.column, reading.text};
}

std::string HelpContentsGrid::header(int column) const {
    return words(column == 0 ? help_words::Major : help_words::Minor);
}

std::string HelpContentsGrid::cell(int row, int column) const {
    // Grid row 0 is the header, so cell(0, c) asks for row -1 and gets the empty string.
    return column == 0 ? majorName(row - 1) : title(row - 1);
}

} // namespace tobira
