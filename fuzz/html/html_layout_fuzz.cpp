// Whole pages through the builder and layout: any bytes are laid out at 800 pixels and then at two more
// widths from 0 to 5000 (which two goes with the input's size, so the corpus meets them all), with the fixed
// metrics, without a crash, a hang or a runaway in time or memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html/model/html_document.h"
#include "html/html_fixed_metrics.h"
#include "html/parse/html_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::html;
  // Pages beyond this size only repeat what smaller ones reach, at the price of the fuzzer's speed.
  if (size > 16 * 1024) return 0;
  FixedMetricsPlatform metrics;
  THtmlHost host{&metrics, nullptr, nullptr, &metrics};
  TSectionList doc(&host);
  doc.DocumentPath = "/nonexistent/page.htm";
  doc.SetDefaults();
  ParseHtmlText(std::string(reinterpret_cast<const char*>(data), size), doc);
  static constexpr int kOtherWidths[] = {0, 37, 5000, 300};
  for (const int width : {800, kOtherWidths[size % 4], kOtherWidths[(size + 1) % 4]}) {
    int scrollWidth = 0;
    doc.LayOut(metrics, 600, width, scrollWidth);
  }
  return 0;
}
