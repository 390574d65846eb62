// Hit testing, selection and search over any page: after layout, points over the whole page and beyond it,
// positions from before the first character to past the last, selections, source positions, searches and
// the accessible outline (its whole text, the node at each position) are asked at two widths, without a
// crash, a hang or a runaway in time or memory. The points and positions are samples spread over the page,
// a few dozen each: every one walks the whole document, and more of them only repeat the same paths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html/hit/html_outline.h"
#include "html/model/html_document.h"
#include "html/html_fixed_metrics.h"
#include "html/parse/html_parser.h"

namespace {

// Pages beyond this size only repeat what smaller ones reach, at the price of the fuzzer's speed.
constexpr size_t kMaxInput = 16 * 1024;
// Points across (and down) the page, and positions along the text, asked at each width.
constexpr int kPointsPerSide = 7;
constexpr int kPositions = 20;
constexpr int kSearches = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::html;
  if (size > kMaxInput) return 0;
  FixedMetricsPlatform metrics;
  THtmlHost host{&metrics, nullptr, nullptr, &metrics};
  TSectionList doc(&host);
  doc.DocumentPath = "/nonexistent/page.htm";
  doc.SetDefaults();
  doc.OverLinksActive = true;
  ParseHtmlText(std::string(reinterpret_cast<const char*>(data), size), doc);
  // Words to search for: the first bytes of the page.
  std::u16string word;
  for (size_t i = 0; i < size && word.size() < 3; ++i) word += static_cast<char16_t>(data[i]);
  std::vector<char16_t> buffer(64);
  for (const int width : {300, 37}) {
    int scrollWidth = 0;
    const int height = doc.LayOut(metrics, 600, width, scrollWidth);
    const int length = doc.documentLength();
    // A grid of points, a little beyond the page on every side.
    const int stepX = std::max(1, (std::max(width, scrollWidth) + 40) / kPointsPerSide);
    const int stepY = std::max(1, (height + 40) / kPointsPerSide);
    for (int y = -20; y < height + 20; y += stepY) {
      for (int x = -20; x < std::max(width, scrollWidth) + 20; x += stepX) {
        doc.LinkAtPoint(x, y);
        doc.PositionAtPoint(x, y);
        doc.ObjectAtPoint(x, y);
      }
    }
    doc.SetLinkPressed(true);
    doc.ClearLinkStates();
    const int step = std::max(1, (length + 2) / kPositions);
    for (int p = -1; p <= length + 1; p += step) {
      doc.PositionToPoint(p);
      doc.CharAtPosition(p);
      const int source = doc.DocToSourcePos(p);
      doc.SourceToDocPos(source, false);
      doc.SourceToDocPos(p, true);
    }
    // A search reads on to the end of the text (or back to its start) when the word is not there.
    for (int p = -1; p <= length + 1; p += std::max(1, (length + 2) / kSearches)) {
      doc.SearchForward(p, word, false);
      doc.SearchBackward(p, word, true);
    }
    const TOutline outline(doc);
    outline.text(-5, length + 5);
    for (int p = -1; p <= length + 1; p += step) outline.nodeAt(p);
    for (const auto& [from, to] : {std::pair(0, length), std::pair(length / 3, length + 5), std::pair(-1, 2)}) {
      doc.Interaction->SelStart = from;
      doc.Interaction->SelEnd = to;
      doc.SelectionLength();
      doc.CopySelectionToBuffer(buffer.data(), static_cast<int>(buffer.size()));
      doc.CopySelectionToBuffer(buffer.data(), 1);
    }
  }
  return 0;
}
