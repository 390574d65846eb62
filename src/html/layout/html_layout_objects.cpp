// Sizes of what sits in lines: a font run's realized font and the sizes of pictures and other objects for the
// room they are laid out in (width and height given, in percent, limited by min- and max- sizes).

#include <algorithm>

#include "html/model/html_document.h"
#include "html/model/html_section.h"
#include "html/layout/html_layout_text.h"

namespace lumora::html {

// --- Font runs ---

TFontHandle TFontObj::realize(ITextMetrics& metrics) {
  if (Handle != kNoFont) return Handle;
  Handle = metrics.realizeFont(fontRequestOf(TheFont));
  if (tmHeight == 0) {
    // The run was made without the host's fonts (a document built before it had them): take them now.
    const TRealizedFont& m = metrics.fontMetrics(Handle);
    TheFont.tmHeight = m.CellHeight;
    TheFont.tmDescent = m.Descent;
    TheFont.tmExternalLeading = m.ExternalLeading;
    TheFont.tmAveCharWidth = m.AveCharWidth;
    TheFont.tmMaxCharWidth = m.MaxCharWidth;
    FontHeight = m.CellHeight + m.ExternalLeading;
    tmHeight = m.CellHeight;
    tmMaxCharWidth = m.MaxCharWidth;
    Descent = m.Descent;
    Overhang = (TheFont.Style & kFontItalic) ? m.CellHeight / 10 : 0;
  }
  return Handle;
}

// --- Objects ---

void TFloatingObj::sizeFor(ITextMetrics&, int AvailableWidth, int AvailableHeight, bool) {
  ImageWidth = SpecWidth < 0 ? 0 : PercentWidth ? std::max(0, AvailableWidth) * SpecWidth / 100 : SpecWidth;
  ImageHeight = SpecHeight < 0 ? 0 : PercentHeight ? std::max(0, AvailableHeight) * SpecHeight / 100 : SpecHeight;
}

void TImageObj::applySizeLimits(int& w, int& h, int roomWidth, int roomHeight, bool widthGiven, bool heightGiven,
                                int naturalW, int naturalH) const {
  const auto clampW = [&](int v) { return Limits->clamp(html::Width, v, roomWidth); };
  const auto clampH = [&](int v) { return Limits->clamp(html::Height, v, roomHeight); };
  if (widthGiven || heightGiven || naturalW <= 0 || naturalH <= 0) {
    // A size that follows from the other keeps the proportions of the limited one.
    const int limitedW = clampW(w);
    if (widthGiven && !heightGiven && limitedW != w)
      h = static_cast<int>(static_cast<long long>(limitedW) * h / std::max(w, 1));
    w = limitedW;
    const int limitedH = clampH(h);
    if (heightGiven && !widthGiven && limitedH != h)
      w = clampW(static_cast<int>(static_cast<long long>(limitedH) * w / std::max(h, 1)));
    h = limitedH;
    return;
  }
  // Natural size: the limits are met keeping the picture's proportions where they can be.
  const auto pixels = [&](int index, int base, int none) { return Limits->pixels(index, base).value_or(none); };
  const int minW = pixels(html::MinWidth, roomWidth, 0), minH = pixels(html::MinHeight, roomHeight, 0);
  const int maxW = std::max(minW, pixels(html::MaxWidth, roomWidth, INT_MAX));
  const int maxH = std::max(minH, pixels(html::MaxHeight, roomHeight, INT_MAX));
  const auto scale = [](int v, int num, int den) { return static_cast<int>(static_cast<long long>(v) * num / den); };
  const double rw = static_cast<double>(w), rh = static_cast<double>(h);
  if (w > maxW && h > maxH) {
    if (maxW / rw <= maxH / rh) {
      w = maxW;
      h = std::max(minH, scale(maxW, naturalH, naturalW));
    } else {
      h = maxH;
      w = std::max(minW, scale(maxH, naturalW, naturalH));
    }
  } else if (w < minW && h < minH) {
    if (minW / rw <= minH / rh) {
      h = minH;
      w = std::min(maxW, scale(minH, naturalW, naturalH));
    } else {
      w = minW;
      h = std::min(maxH, scale(minW, naturalH, naturalW));
    }
  } else if (w > maxW) {
    w = maxW;
    h = std::max(minH, scale(maxW, naturalH, naturalW));
  } else if (w < minW) {
    w = minW;
    h = std::min(maxH, scale(minW, naturalH, naturalW));
  } else if (h > maxH) {
    h = maxH;
    w = std::max(minW, scale(maxH, naturalW, naturalH));
  } else if (h < minH) {
    h = minH;
    w = std::min(maxW, scale(minH, naturalW, naturalH));
  }
  w = std::clamp(w, minW, maxW);
  h = std::clamp(h, minH, maxH);
}

void TImageObj::sizeFor(ITextMetrics& metrics, int availableWidth, int availableHeight, bool inLink) {
  loadImage();
  int border = BorderSize;
  if (inLink && !NoBorder) border = std::max(border, 1);
  const bool widthGiven = SpecWidth >= 0, heightGiven = SpecHeight >= 0;
  const int naturalW = Image ? image::GetImageWidth(Image) : 0, naturalH = Image ? image::GetImageHeight(Image) : 0;
  // The natural size keeps its proportions when only one dimension is given.
  const auto scaled = [](int value, int num, int den) {
    return den > 0 ? static_cast<int>(static_cast<long long>(value) * num / den) : value;
  };
  int w = 0, h = 0;
  const int aw = std::max(0, availableWidth - 2 * border), ah = std::max(0, availableHeight - 2 * border);
  if (widthGiven && PercentWidth) {
    w = aw * SpecWidth / 100;
    h = heightGiven ? (PercentHeight ? ah * SpecHeight / 100 : SpecHeight) : scaled(w, naturalH, naturalW);
  } else if (heightGiven && PercentHeight) {
    h = ah * SpecHeight / 100;
    w = widthGiven ? SpecWidth : scaled(h, naturalW, naturalH);
  } else if (widthGiven && heightGiven) {
    w = SpecWidth;
    h = SpecHeight;
  } else if (heightGiven) {
    h = SpecHeight;
    w = scaled(h, naturalW, naturalH);
  } else if (widthGiven) {
    w = SpecWidth;
    h = scaled(w, naturalH, naturalW);
  } else {
    w = naturalW;
    h = naturalH;
  }
  // Without a room (a line's widths being measured) a limit in percent is not known yet: a picture with
  // max-width: 100% keeps its own width there, and the room it then gets holds it.
  if (Limits)
    applySizeLimits(w, h, availableWidth > 0 ? aw : -1, availableHeight > 0 ? ah : -1, widthGiven, heightGiven,
                    naturalW, naturalH);
  if (AltWhenBroken && broken() && Floating == TSide::None) {
    // A page of today's broken picture with an empty ALT takes no room (one with text became that text).
    ImageWidth = ImageHeight = 0;
    return;
  }
  if (isPlaceholder() && !widthGiven && !heightGiven) {
    if (!Alt.empty()) {
      // The ALT text as the placeholder shows it, in 8-point Arial.
      TMyFont font;
      font.Name = "Arial";
      font.Height = (8 * Document->Styles.PixelsPerInch + 36) / 72;
      const int textWidth = textExtent(metrics, font, Alt, nullptr);
      const int textHeight = metrics.fontMetrics(metrics.realizeFont(fontRequestOf(font))).CellHeight;
      w = textWidth + 26;
      h = std::max(24, textHeight);
    } else {
      w = std::max(w, 24);
      h = std::max(h, 24);
    }
  }
  ImageWidth = std::max(0, w) + 2 * border;
  ImageHeight = std::max(0, h) + 2 * border;
}

}  // namespace lumora::html
