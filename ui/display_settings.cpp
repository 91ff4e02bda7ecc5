#include "ui/display_settings.h"

#include <array>

namespace tobira {

namespace {

constexpr std::array<int, kZoomSteps> kFontSizes{10, 14, 18, 24, 32, 42, 72, 100};

// Green is a shade lighter than the usual (0, 128, 0), which stands at 4.1 : 1 against black:
// text on it and in it is read at 6 : 1, well above the 4.5 : 1 every scheme keeps.
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kYellow{255, 255, 0}, kGreen{0, 160, 0},
    kBlue{0, 0, 255};

constexpr std::array<SchemeColours, kColourSchemes> kSchemes{{
    {kBlack, kWhite},  // 白黒
    {kWhite, kBlack},  // 白黒反転
    {kBlack, kYellow}, // 黒黄
    {kYellow, kBlack}, // 黒黄反転
    {kBlack, kGreen},  // 黒緑
    {kGreen, kBlack},  // 黒緑反転
    {kBlue, kYellow},  // 青黄
    {kYellow, kBlue},  // 青黄反転
}};

constexpr std::array<const char*, kColourSchemes> kSchemeNames{
    "白黒", "白黒反転", "黒黄", "黒黄反転", "黒緑", "黒緑反転", "青黄", "青黄反転"};

bool isStep(int step) { return step >= 1 && step <= kZoomSteps; }

} // namespace

int zoomFontSize(int step, int currentFontSize) {
    return isStep(step) ? kFontSizes[static_cast<size_t>(step - 1)] : currentFontSize;
}

int rowHeightOf(int fontSize) { return fontSize * 254 / 72; }

std::optional<SchemeColours> schemeColours(int scheme) {
    if (scheme < 1 || scheme > kColourSchemes) return std::nullopt;
    return kSchemes[static_cast<size_t>(scheme - 1)];
}

std::string zoomMenuCaption(int step) {
    if (step == 1) return "(&0) 通常画面";
    return "(&" + std::to_string(step - 1) + ") 拡大" + std::to_string(step - 1);
}

std::string schemeMenuCaption(int scheme) {
    if (scheme < 1 || scheme > kColourSchemes) return {};
    return kSchemeNames[static_cast<size_t>(scheme - 1)];
}

std::string zoomWord(int step) {
    return step == 1 ? "通常画面 " : "拡大" + std::to_string(step - 1) + " ";
}

int zoomUp(int step) { return step >= kZoomSteps ? 1 : step + 1; }
int zoomDown(int step) { return step <= 1 ? kZoomSteps : step - 1; }

} // namespace tobira
