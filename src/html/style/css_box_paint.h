#pragma once
// What a box paints on pages of today beyond a colour, a picture and its border: background layers
// (pictures and gradients with their size, position, repeat, clip and origin), rounded corners, shadows and
// opacity, read from a property set. Lengths are in pixels (em and ex taken at the element's font); a
// percentage stays one, as it is a share of a box only painting knows.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/style/html_style_convert.h"

namespace lumora::html {

class TProperties;

struct TLengthPercent {
  double Value = 0;
  bool Percent = false;
  bool Auto = false;
  double resolve(double base) const { return Percent ? Value * base / 100 : Value; }
  bool operator==(const TLengthPercent&) const = default;
};

// A length or percentage of a property value in pixels; nothing for anything else. A bare 0 is a length.
std::optional<TLengthPercent> parseLengthPercent(std::string_view word, double emSize, double exSize,
                                                 int pixelsPerInch);

// A position in a box: the offset of the point from the left (or right) and top (or bottom) edge.
struct TBoxPosition {
  TLengthPercent X{0, true}, Y{0, true};
  bool FromRight = false, FromBottom = false;
  // The point in a box Width x Height for an object Width - FreeX wide (percentages are shares of the free
  // room, as background-position takes them).
  double x(double freeRoom) const { return FromRight ? freeRoom - X.resolve(freeRoom) : X.resolve(freeRoom); }
  double y(double freeRoom) const { return FromBottom ? freeRoom - Y.resolve(freeRoom) : Y.resolve(freeRoom); }
  bool operator==(const TBoxPosition&) const = default;
};
// One to four words of a position (background-position, "at" of a radial gradient); nothing when invalid.
std::optional<TBoxPosition> parseBoxPosition(const std::vector<std::string_view>& words, double emSize, double exSize,
                                             int pixelsPerInch);

struct TColorStop {
  TColor Color = 0;
  std::optional<TLengthPercent> Position;
};

struct TGradientImage {
  bool Radial = false;
  bool Repeating = false;
  // Linear: the direction in degrees (0 up, 90 to the right), or towards a corner when CornerX and CornerY
  // are -1 or 1 (the direction then depends on the box).
  double Angle = 180;
  int CornerX = 0, CornerY = 0;
  // Radial: a circle or an ellipse, sized by a keyword or by its radii, around Centre.
  enum class TExtent : uint8_t { ClosestSide, FarthestSide, ClosestCorner, FarthestCorner, Explicit };
  bool Circle = false;
  TExtent Extent = TExtent::FarthestCorner;
  TLengthPercent RadiusX, RadiusY;
  TBoxPosition Centre{{50, true}, {50, true}};
  std::vector<TColorStop> Stops;
};
// linear-gradient(), repeating-linear-gradient(), radial-gradient() or repeating-radial-gradient() (Text
// trimmed, lower case); nothing when it is none of them or invalid. CurrentColor stands for currentcolor.
std::optional<TGradientImage> parseGradient(std::string_view text, TColor currentColor, double emSize, double exSize,
                                            int pixelsPerInch);

enum class TBackgroundBox : uint8_t { Border, Padding, Content };
enum class TBackgroundRepeat : uint8_t { Repeat, NoRepeat, Space, Round };

struct TBackgroundLayer {
  std::string Url;                                 // a picture, or empty
  std::shared_ptr<const TGradientImage> Gradient;  // a gradient, or null; neither: the layer draws nothing
  bool Cover = false, Contain = false;
  TLengthPercent Width{0, false, true}, Height{0, false, true};
  TBoxPosition Position;
  TBackgroundRepeat RepeatX = TBackgroundRepeat::Repeat, RepeatY = TBackgroundRepeat::Repeat;
  TBackgroundBox Clip = TBackgroundBox::Border, Origin = TBackgroundBox::Padding;
  bool Fixed = false;  // background-attachment: fixed (painted as scroll)
};

struct TBoxShadow {
  double X = 0, Y = 0, Blur = 0, Spread = 0;
  TColor Color = 0;
  bool Inset = false;
};
// A box-shadow value: the shadows in the order written (the first on top); nothing when invalid.
std::optional<std::vector<TBoxShadow>> parseBoxShadows(std::string_view text, TColor currentColor, double emSize,
                                                       double exSize, int pixelsPerInch);

struct TCornerRadius {
  TLengthPercent X, Y;
};

struct TBoxPaint {
  std::vector<TBackgroundLayer> Layers;  // the first on top
  std::array<TCornerRadius, 4> Radii;    // top-left, top-right, bottom-right, bottom-left
  std::vector<TBoxShadow> Shadows;       // the first on top
  int Opacity = 255;                     // 0 to 255
  bool rounded() const;
};

// An outline: drawn outside the border box (Offset pixels beyond it, Width wide), over the content, taking no
// room. Style is a border style's code.
struct TBoxOutline {
  int Width = 3, Style = 0, Offset = 0;
  TColor Color = 0;
};
// The outline Props asks for; nothing when its style is none or its width 0.
std::optional<TBoxOutline> outlineOf(const TProperties& props);

// The layers of the background longhands of Props (a list in each; the image list says how many layers).
std::vector<TBackgroundLayer> backgroundLayersOf(const TProperties& props, TColor currentColor);
// What a box of Props paints in this way: null when it has no picture, gradient, rounded corner, shadow or
// opacity and keeps its colour under the border (the plain box paints it then).
std::shared_ptr<const TBoxPaint> boxPaintOf(const TProperties& props);

}  // namespace lumora::html
