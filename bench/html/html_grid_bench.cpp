// Grid layout of a page of today with one grid of 200 rows by 50 columns (10,000 items, fr columns whose
// minimum is each item's content, rows sized by their items), with the fixed metrics: the first layout at 800
// pixels and a re-layout at 600. Prints the median processor time of five rounds. Target: each layout of the
// grid under 0.1 s.
//
//   html_grid_bench [ROWS] [COLUMNS]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_measure.h"
#include "html/html_fixed_metrics.h"
#include "html/model/html_document.h"
#include "html/parse/html_parser.h"

namespace {

using namespace lumora::html;

std::string gridPage(int rows, int columns) {
  std::string page = "<!DOCTYPE html><html><head><style>.g{display:grid;grid-template-columns:repeat(" +
                     std::to_string(columns) +
                     ", 1fr);gap:2px} .w{grid-column:span 2} .t{align-self:center}</style></head><body><div class=g>";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Mostly one word; now and then two lines, a spanning item or one aligned in its area.
      const int k = r * columns + c;
      const char* cls = k % 97 == 0 ? " class=w" : k % 13 == 0 ? " class=t" : "";
      page += "<div" + std::string(cls) + ">" + (k % 7 == 0 ? "two words" : "w" + std::to_string(k % 10)) + "</div>";
    }
  }
  return page + "</div></body></html>";
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 200;
  const int columns = argc > 2 ? std::atoi(argv[2]) : 50;
  const std::string page = gridPage(rows, columns);
  FixedMetricsPlatform metrics;
  THtmlHost host{&metrics, nullptr, nullptr, &metrics};
  std::vector<double> layouts, relayouts;
  int height = 0;
  for (int round = 0; round < 5; ++round) {
    TSectionList document(&host);
    document.SetDefaults();
    ParseHtmlText(page, document);
    int scrollWidth = 0;
    const double start = lumora::bench::threadSeconds();
    height = document.LayOut(metrics, 600, 800, scrollWidth);
    const double laidOut = lumora::bench::threadSeconds();
    document.LayOut(metrics, 600, 600, scrollWidth);
    const double relaidOut = lumora::bench::threadSeconds();
    layouts.push_back(laidOut - start);
    relayouts.push_back(relaidOut - laidOut);
  }
  std::printf("grid of %d x %d items, fixed metrics: %d pixels high at 800\n", rows, columns, height);
  std::printf("  layout at 800: %.3f s, re-layout at 600: %.3f s (target 0.1 s each)\n", lumora::bench::median(layouts),
              lumora::bench::median(relayouts));
  return 0;
}
