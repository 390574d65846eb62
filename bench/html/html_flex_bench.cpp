// A page of today of 2,000 flex items in nested flex boxes (wrapping rows of cards, each a column holding a
// row of a growing title and a fixed badge, with text runs as anonymous items): the time to lay it out with
// the fixed metrics, against a target of 100 ms, and at a second width (a relayout). Prints the median of
// five rounds and the build time beside it.
//
//   html_flex_bench [CARDS]   (250 cards of eight items each by default)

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
using lumora::bench::median;
using lumora::bench::threadSeconds;

std::string makePage(int cards) {
  std::string html =
      "<!DOCTYPE html><html><head><style>\n"
      ".grid{display:flex;flex-wrap:wrap;gap:8px;justify-content:space-between;align-content:flex-start}\n"
      ".card{display:flex;flex-direction:column;flex:1 1 180px;max-width:300px;border:1px solid;padding:4px}\n"
      ".head{display:flex;align-items:center;gap:4px}.title{flex:1;min-width:0}.badge{flex:none;width:40px}\n"
      ".body{flex:1}.foot{display:flex;justify-content:flex-end}\n"
      "</style></head><body><div class=grid>\n";
  for (int i = 0; i < cards; ++i) {
    // Eight items a card: the card in the grid; its head, body and foot; the title and badge in the head; a
    // run of text and a link in the foot.
    html += "<div class=card><div class=head><span class=title>Card " + std::to_string(i) +
            " with a title that wraps</span><span class=badge>" + std::to_string(i % 100) +
            "</span></div><p class=body>Some text of the card to lay out in its column, long enough for a few "
            "lines.</p><div class=foot>more <a href=#x>link</a></div></div>\n";
  }
  return html + "</div></body></html>";
}

}  // namespace

int main(int argc, char** argv) {
  const int cards = argc > 1 ? std::atoi(argv[1]) : 250;
  const std::string page = makePage(cards);
  FixedMetricsPlatform metrics;
  THtmlHost host{&metrics, nullptr, nullptr, &metrics};
  std::vector<double> builds, layouts, relayouts;
  int height = 0;
  for (int round = 0; round < 5; ++round) {
    TSectionList document(&host);
    document.SetDefaults();
    const double start = threadSeconds();
    ParseHtmlText(page, document);
    const double built = threadSeconds();
    int scrollWidth = 0;
    height = document.LayOut(metrics, 600, 1000, scrollWidth);
    const double laid = threadSeconds();
    document.LayOut(metrics, 600, 700, scrollWidth);
    builds.push_back(built - start);
    layouts.push_back(laid - built);
    relayouts.push_back(threadSeconds() - laid);
  }
  std::printf(
      "%d cards, %d flex items: build %.1f ms, layout %.1f ms (target 100 ms), relayout %.1f ms; "
      "page %d px high\n",
      cards, cards * 8, median(builds) * 1000, median(layouts) * 1000, median(relayouts) * 1000, height);
  return 0;
}
