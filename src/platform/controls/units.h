#pragma once
// Twips, the unit every window measure of the program is written in:
// 15 twips to a pixel at 96 dpi. Widget geometry helpers work relative to the
// widget's parent, as the program's Left/Top/Width/Height do.
#include <optional>

class QWidget;

namespace ctl {

constexpr int TwipsPerPixel = 15;

// Rounded to the nearest pixel (halves away from zero). Worked in 64 bits:
// a measure read from a saved file may be any whole number.
constexpr int toPixels(int twips) {
    const long long t = twips;
    return int(t >= 0 ? (t + TwipsPerPixel / 2) / TwipsPerPixel : -((-t + TwipsPerPixel / 2) / TwipsPerPixel));
}
constexpr int toTwips(int pixels) { return pixels * TwipsPerPixel; }

int leftTwips(const QWidget* w);
int topTwips(const QWidget* w);
int widthTwips(const QWidget* w);
int heightTwips(const QWidget* w);

// The program's Move: the values not given keep their present value.
void moveTwips(QWidget* w, std::optional<int> left, std::optional<int> top = {},
               std::optional<int> width = {}, std::optional<int> height = {});

} // namespace ctl
