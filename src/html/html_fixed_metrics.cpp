/*
 * Gives fixed, computed answers for fonts, text widths and form control sizes. realizeFont keeps
 * one entry in fonts_ for each distinct request, and the handle it returns is that entry's index
 * plus one. request and fontMetrics look a handle up by that rule, and textAdvances takes its
 * widths from the request's height. controlSize picks a size from the control's dynamic type and
 * its size attributes.
 */
#include "html/html_fixed_metrics.h"

#include <algorithm>
#include <stdexcept>

#include "html/model/html_forms.h"

namespace lumora::html {

// The key is Name, Height, Style and CharSet, so an equal request gets the cached handle.
// RealizeCalls still counts cached calls. A new handle is fonts_.size() after the append, so the
// first font is 1 and kNoFont (0) is never given out.
TFontHandle FixedMetricsPlatform::realizeFont(const TFontRequest& request) {
  ++RealizeCalls;
  LastRequest = request;
  const auto key = std::make_tuple(request.Name, request.Height, request.Style, int{request.CharSet});
  if (const auto it = handles_.find(key); it != handles_.end()) return it->second;
  // A negative height counts as 0. For example, H = 16 gives descent 4 and both widths 8.
  const int h = std::max(0, request.Height);
  TRealizedFont m;
  m.CellHeight = h;
  m.Descent = h / 4;
  m.AveCharWidth = m.MaxCharWidth = h / 2;
  m.CharSet = request.CharSet;
  fonts_.emplace_back(request, m);
  const auto handle = static_cast<TFontHandle>(fonts_.size());
  handles_.emplace(key, handle);
  return handle;
}

// The id is the count after the append: the first shipped font is "Shipped 1" with id 1, and its
// bytes sit at AddedFonts[0]. This host always takes the font.
std::optional<TAddedFont> FixedMetricsPlatform::addFont(std::string_view sfnt) {
  AddedFonts.emplace_back(sfnt);
  const int id = static_cast<int>(AddedFonts.size());
  return TAddedFont{"Shipped " + std::to_string(id), id};
}

const TFontRequest& FixedMetricsPlatform::request(TFontHandle font) const {
  // Only 1 to fonts_.size() are valid; kNoFont or an unknown handle throws.
  if (font < 1 || static_cast<size_t>(font) > fonts_.size()) throw std::out_of_range("unknown font handle");
  return fonts_[static_cast<size_t>(font - 1)].first;
}

const TRealizedFont& FixedMetricsPlatform::fontMetrics(TFontHandle font) const {
  // Called only for its range check.
  request(font);
  return fonts_[static_cast<size_t>(font - 1)].second;
}

int FixedMetricsPlatform::textAdvances(TFontHandle font, std::u16string_view text, int* advances) {
  const int advance = std::max(0, request(font).Height) / 2;
  int total = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a low surrogate directly after a high surrogate gets 0; a lone one gets the full
    // advance. For example, at height 16, "a" followed by a pair gives 8, 8, 0, total 16.
    const bool secondHalf =
        i > 0 && text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
    const int w = secondHalf ? 0 : advance;
    if (advances) advances[i] = w;
    total += w;
  }
  return total;
}

TControlSize FixedMetricsPlatform::controlSize(const TFormControlObj& control) {
  if (dynamic_cast<const TCheckBoxFormControlObj*>(&control) ||
      dynamic_cast<const TRadioButtonFormControlObj*>(&control))
    return {13, 13};
  if (const auto* area = dynamic_cast<const TTextAreaFormControlObj*>(&control))
    return {8 * std::max(2, area->Cols) + 4, 16 * std::max(1, area->Rows) + 4};
  // Combo boxes are excluded here and take the default size below. An LBSize of 0 or less means 4
  // rows: 100 x 68.
  if (const auto* list = dynamic_cast<const TListBoxFormControlObj*>(&control);
      list && !dynamic_cast<const TComboFormControlObj*>(&control)) {
    const int rows = list->LBSize > 0 ? list->LBSize : 4;
    return {8 * 12 + 4, 16 * rows + 4};
  }
  // Edits use EditSize and buttons their caption length plus 2, for example "OK" gives 4. The
  // clamp keeps the product between 0 and 8000, and the width is at least 44: "OK" gives 44 x 20.
  int characters = 15;
  if (const auto* edit = dynamic_cast<const TEditFormControlObj*>(&control)) characters = edit->EditSize;
  if (const auto* button = dynamic_cast<const TButtonFormControlObj*>(&control))
    characters = static_cast<int>(button->Caption.size()) + 2;
  return {std::max(40, 8 * std::clamp(characters, 0, 1000)) + 4, 20};
}

}  // namespace lumora::html
