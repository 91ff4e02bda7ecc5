// The facsimiles of the white-form income statement (収支内訳書 一般用) that the settlement is
// printed on: boxes, ruled lines and printed labels, drawn from scratch. The boxes the program
// fills take their places from the layout file, so a moved field moves its box with it.
#pragma once

#include <QImage>
#include <string_view>

namespace tobira {

// Pixels of a form image per tenth of a millimetre: about 180 dots per inch.
inline constexpr double kFormImageScale = 0.7;

// Side 1 (front) or 2 (back); the user's copy ("B") is marked "控用". A greyscale image of the
// A4 landscape page. std::runtime_error when the layout lacks a field the form is drawn around.
QImage drawFormFacsimile(int side, bool usersCopy, std::string_view layoutText);

} // namespace tobira
