// Style values from a page: a rule "selector { property: value }" and an element that may match it, as
// lines of the input. Any text gives a computed property set, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/style/css_grid.h"
#include "html/paint/html_paint.h"
#include "html/style/css_box_paint.h"
#include "html/style/html_style_box.h"
#include "html/style/html_style_convert.h"
#include "html/style/html_style_list.h"
#include "html/style/html_style_props.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::html;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  while (lines.size() < 6) {
    const size_t nl = input.find('\n');
    lines.emplace_back(input.substr(0, nl));
    if (nl == std::string_view::npos) break;
    input.remove_prefix(nl + 1);
  }
  lines.resize(6);
  const std::string& selector = lines[0];
  const std::string& property = lines[1];
  const std::string& value = lines[2];

  TColor color = 0;
  (void)ParseColor(value, false, color);
  (void)ParseColor(value, true, color);
  (void)ToPixels(value, true, 100.0, 0, 16.0, 8.0, kDefaultPixelsPerInch);
  // Grid values read as layout reads them.
  TGridTrackList tracks;
  if (parseGridTrackList(value, 16, 8, kDefaultPixelsPerInch, tracks)) (void)tracks.repeated(3);
  TGridAreas areas;
  (void)parseGridTemplateAreas(value, areas);
  (void)parseGridLine(value);
  (void)expandGridShorthand(property, value);

  TStyleList styles;
  styles.BuildDefaults("Times New Roman", "Courier New", 10, 15, 1, true, 0x0000FF, 0x800080, 0xFF0000, 0, 12);
  styles.SetRuleProperty(selector, property, value);
  TPropStack stack;
  stack.push(std::make_unique<TProperties>(*styles.find("default")));
  auto inlineStyle = std::make_shared<TProperties>();
  inlineStyle->SetInlineProperty(property, value);
  for (int depth = 0; depth < 3; ++depth) {
    auto element = std::make_unique<TProperties>();
    element->InheritFrom(lines[3], stack.last());
    element->ApplyRules(styles, stack, stack.count() - 1, lines[3], lines[4], lines[5], "", "",
                        depth == 2 ? inlineStyle : nullptr);
    stack.push(std::move(element));
  }
  // The readers layout uses on a computed set.
  const TProperties& last = stack.last();
  // What a box of a page of today paints, and the painter's reckoning of it in a box.
  if (const std::shared_ptr<const TBoxPaint> paint = boxPaintOf(last)) {
    (void)roundedBorderBox(*paint, {0, 0, 100, 50});
    for (const TBackgroundLayer& layer : paint->Layers) {
      if (layer.Gradient) (void)gradientIn(*layer.Gradient, {0, 0, 100, 50});
      (void)backgroundTileSize(layer, 100, 50, 20.0, 10.0, 2.0);
      (void)backgroundTileSize(layer, 100, 50, std::nullopt, std::nullopt, 0);
    }
  }
  (void)last.whiteSpace();
  (void)last.lineHeightPixels(16);
  TProperties grid(last);
  (void)gridContainerOf(grid);
  (void)gridItemOf(last);
  if (const std::unique_ptr<TSizeLimits> limits = sizeLimitsOf(last)) {
    (void)limits->clamp(Width, 100, 200);
    (void)limits->clamp(Height, 100, -1);
  }
  return 0;
}
