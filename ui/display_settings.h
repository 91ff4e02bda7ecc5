// The eight zoom steps and eight colour schemes every window takes its look from.
#pragma once

#include <optional>
#include <string>

namespace tobira {

inline constexpr int kZoomSteps = 8;
inline constexpr int kColourSchemes = 8;

struct Rgb {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct SchemeColours {
    Rgb font;
    Rgb background;
};

// Font size in points of a zoom step; the current size for a step outside 1–8.
int zoomFontSize(int step, int currentFontSize);
// Row height in pixels of a font size: size × 254 / 72, truncated.
int rowHeightOf(int fontSize);
// Colours of a scheme; none for a number outside 1–8 (the colours stay as they were).
std::optional<SchemeColours> schemeColours(int scheme);

// Menu entries: "(&0) 通常画面" … "(&7) 拡大7" and "白黒" … "青黄反転".
std::string zoomMenuCaption(int step);
std::string schemeMenuCaption(int scheme);
// Spoken after a zoom change: "通常画面 " at step 1, "拡大" + (step − 1) + " " otherwise.
std::string zoomWord(int step);
// The next step up (8 wraps to 1) or down (1 wraps to 8).
int zoomUp(int step);
int zoomDown(int step);

} // namespace tobira
