// A page of today (built from its element tree) of 10,000 elements under a sheet of 100,000 rules that uses
// every kind of selector the cascade matches beyond its keys (child, adjacent and general siblings, attribute
// tests, :first-child, :last-child, :nth-child(), :nth-of-type(), :not(), :empty, :only-child, the universal
// selector, ::before with generated text) beside keyed ones, with !important on some of them: the time to
// build (the sheet read, the tree, the builder and the cascade) and lay out the page with the fixed metrics,
// against a target of 2 s. Prints the
// median of three rounds, the same page without the sheet for comparison, and how many runs the sheet
// coloured (so a change that stops the rules matching shows).
//
//   html_select_bench [RULES] [SECTIONS]   (100000 rules, 500 sections of 20 elements by default)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_measure.h"
#include "html/html_fixed_metrics.h"
#include "html/model/html_blocks.h"
#include "html/model/html_document.h"
#include "html/model/html_section.h"
#include "html/parse/html_parser.h"

namespace {

using namespace lumora::html;
using lumora::bench::threadSeconds;

constexpr int kClasses = 2000;  // the class names rules and elements draw from

// A fixed sequence of pseudo-random numbers, so every run measures the same sheet.
class TNumbers {
 public:
  uint32_t next(uint32_t below) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33) % below;
  }

 private:
  uint64_t state_ = 12345;
};

std::string cls(uint32_t n) { return "c" + std::to_string(n); }

std::string makeSheet(int rules) {
  TNumbers random;
  std::string css;
  css.reserve(static_cast<size_t>(rules) * 48);
  for (int i = 0; i < rules; ++i) {
    const uint32_t a = random.next(kClasses), b = random.next(kClasses);
    switch (i % 18) {
      case 0: css += "." + cls(a) + " > p." + cls(b); break;                           // child
      case 1: css += "h2 + p." + cls(b); break;                                        // adjacent sibling
      case 2: css += "p." + cls(a) + "[data-i=\"" + std::to_string(b) + "\"]"; break;  // attribute value
      case 3: css += "li." + cls(a) + ":first-child"; break;                           // first child
      case 4: css += "[lang|=l" + std::to_string(a % 50) + "] ." + cls(b); break;      // attribute on an ancestor
      case 5: css += "div." + cls(a) + " > * + ." + cls(b); break;                     // universal, sibling
      case 6: css += "p[data-i=\"" + std::to_string(b) + "\"]"; break;                 // attribute alone
      case 7: css += "ul > li[title~=w" + std::to_string(a % 100) + "]." + cls(b); break;
      case 8: css += "." + cls(a) + " ." + cls(b); break;  // descendant (a key)
      case 9: css += "h2 ~ p." + cls(b); break;            // general sibling
      case 10: css += "li." + cls(a) + ":nth-child(2n+1)"; break;
      case 11: css += "p." + cls(a) + ":not(." + cls(b) + ", [data-i=\"1\"])"; break;
      case 12: css += "li." + cls(a) + ":last-child"; break;
      case 13: css += "p:nth-of-type(3)." + cls(b); break;
      case 14: css += "p[data-i^=\"" + std::to_string(b % 100) + "\"]." + cls(a); break;
      case 15: css += "span." + cls(a) + ":empty, span." + cls(b) + ":only-child"; break;
      case 16: css += "p." + cls(a) + "::before"; break;  // a pseudo-element, with its content below
      default: css += "p." + cls(a); break;               // compound (a key)
    }
    css += " { color: #" + std::to_string(100000 + static_cast<int>(b % 800000)) + ";";
    if (i % 18 == 16) css += " content: counter(n) \". \";";
    css += i % 7 == 0 ? " margin-left: 2px !important }\n" : " margin-left: 1px }\n";
  }
  return css;
}

// Sections of 20 elements: a DIV holding an H2, eight paragraphs (four with a SPAN), and a list of five items.
std::string makeBody(int sections) {
  TNumbers random;
  std::string html;
  for (int s = 0; s < sections; ++s) {
    html += "<div class=\"" + cls(random.next(kClasses)) + "\" lang=l" + std::to_string(s % 50) + "-x>\n<h2>Part " +
            std::to_string(s) + "</h2>\n";
    for (int p = 0; p < 8; ++p) {
      html += "<p class=\"" + cls(random.next(kClasses)) + " " + cls(random.next(kClasses)) + "\" data-i=\"" +
              std::to_string(random.next(kClasses)) + "\">Some text of a paragraph";
      if (p % 2 == 0) html += " <span class=\"" + cls(random.next(kClasses)) + "\">with a span</span>";
      html += " to lay out.</p>\n";
    }
    html += "<ul>";
    for (int l = 0; l < 5; ++l)
      html += "<li class=\"" + cls(random.next(kClasses)) + "\" title=\"w" + std::to_string(random.next(100)) +
              " x\">item</li>";
    html += "</ul>\n</div>\n";
  }
  return html;
}

int colouredRuns(const TSectionList& doc) {
  int count = 0;
  std::function<void(const TCellBasic&)> walk = [&](const TCellBasic& cell) {
    for (const auto& item : cell.Items) {
      if (const auto* section = dynamic_cast<const TSection*>(item.get()))
        for (const auto& run : section->Fonts)
          if ((run->TheFont.Color & 0xFFFFFF) != 0) ++count;
      if (const auto* block = dynamic_cast<const TBlock*>(item.get()); block && block->MyCell) walk(*block->MyCell);
    }
  };
  walk(doc);
  return count;
}

void measure(const char* label, const std::string& page) {
  FixedMetricsPlatform metrics;
  THtmlHost host{&metrics, nullptr, nullptr, &metrics};
  std::vector<double> builds, layouts;
  int coloured = 0;
  for (int round = 0; round < 3; ++round) {
    TSectionList document(&host);
    document.SetDefaults();
    const double start = threadSeconds();
    ParseHtmlText(page, document);
    const double built = threadSeconds();
    int scrollWidth = 0;
    document.LayOut(metrics, 600, 800, scrollWidth);
    builds.push_back(built - start);
    layouts.push_back(threadSeconds() - built);
    coloured = colouredRuns(document);
  }
  std::sort(builds.begin(), builds.end());
  std::sort(layouts.begin(), layouts.end());
  const double build = builds[1], layout = layouts[1];
  std::printf("%s: build %.3f s + layout %.3f s = %.3f s (target 2 s); %d coloured runs\n", label, build, layout,
              build + layout, coloured);
}

}  // namespace

int main(int argc, char** argv) {
  const int rules = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int sections = argc > 2 ? std::atoi(argv[2]) : 500;
  const std::string body = makeBody(sections);
  const std::string sheet = makeSheet(rules);
  std::printf("%d elements, %d rules (%.1f MB of sheet)\n", sections * 20, rules,
              static_cast<double>(sheet.size()) / (1024.0 * 1024.0));
  measure("with the sheet",
          "<!DOCTYPE html><html><head><style>\n" + sheet + "</style></head><body>\n" + body + "</body></html>");
  measure("without a sheet", "<!DOCTYPE html><html><body>\n" + body + "</body></html>");
  return 0;
}
