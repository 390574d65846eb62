// Parse + layout of generated 10 MB pages (see bench_pages.h: a book-like page and a table-heavy one) at 800
// pixels, then a second layout of the same document at 600 pixels; with the fixed metrics and with the
// installed fonts (Qt's offscreen platform). Prints processor times, MB/s and the peak memory the parse and
// layouts added, as a multiple of the page. Targets: 25 MB/s fixed, 15 MB/s installed fonts, re-layout under
// 0.25 s, peak memory under 12 times the page.
//
//   html_layout_bench [MEGABYTES] [book|tables] [fixed|system]   (every combination when none is given)

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench_measure.h"
#include "bench_pages.h"
#include "html/model/html_document.h"
#include "html/html_fixed_metrics.h"
#include "html/parse/html_parser.h"
#include "viewer/qt_platform.h"

namespace {

using namespace lumora::html;

using lumora::bench::peakRssKb;
using lumora::bench::threadSeconds;

int measure(double megabytes, const std::string& kind, bool fixed) {
  const size_t size = static_cast<size_t>(megabytes * 1024 * 1024);
  const std::string page = kind == "tables" ? lumora::bench::makeTablePage(size) : lumora::bench::makePage(size, false);
  const double pageMb = static_cast<double>(page.size()) / (1024.0 * 1024.0);
  FixedMetricsPlatform fixedMetrics;
  std::unique_ptr<lumora::viewer::QtTextMetrics> system;
  if (!fixed) system = std::make_unique<lumora::viewer::QtTextMetrics>();
  ITextMetrics& metrics = fixed ? static_cast<ITextMetrics&>(fixedMetrics) : *system;
  THtmlHost host{&metrics, nullptr, nullptr, &fixedMetrics};

  // Processor time, median of three rounds: the first round also pays for the kernel handing the process
  // its memory, which later rounds reuse (and which a virtual machine makes far dearer than the work).
  std::vector<double> parses, layouts, relayouts;
  long addedKb = 0;
  int height = 0;
  for (int round = 0; round < 3; ++round) {
    const long before = peakRssKb();
    const double start = threadSeconds();
    TSectionList document(&host);
    document.SetDefaults();
    ParseHtmlText(page, document);
    const double parsed = threadSeconds();
    int scrollWidth = 0;
    height = document.LayOut(metrics, 600, 800, scrollWidth);
    const double laidOut = threadSeconds();
    document.LayOut(metrics, 600, 600, scrollWidth);
    const double relaidOut = threadSeconds();
    if (round == 0) addedKb = peakRssKb() - before;
    parses.push_back(parsed - start);
    layouts.push_back(laidOut - parsed);
    relayouts.push_back(relaidOut - laidOut);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double parse = median(parses), layout = median(layouts), relayout = median(relayouts);
  const double addedMb = static_cast<double>(addedKb) / 1024.0;
  std::printf("%s page, %s metrics: %.2f MB, %d pixels high at 800\n", kind.c_str(), fixed ? "fixed" : "installed",
              pageMb, height);
  std::printf("  parse %.3f s + layout %.3f s = %.3f s: %.1f MB/s (target %d MB/s; first round %.3f s)\n", parse,
              layout, parse + layout, pageMb / (parse + layout), fixed ? 25 : 15, parses[0] + layouts[0]);
  std::printf("  re-layout at 600: %.3f s (target 0.25 s)\n", relayout);
  std::printf("  peak memory added: %.1f MB = %.2f x the page (target 12)\n", addedMb, addedMb / pageMb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (argc > 3) {
    const bool fixed = std::string(argv[3]) == "fixed";
    std::unique_ptr<QGuiApplication> app;
    if (!fixed) {
      if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
      app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return measure(megabytes, argv[2], fixed);
  }
  // The peak a process reached never goes down, so each combination is measured in a process of its own.
  for (const char* kind : {"book", "tables"}) {
    for (const char* metrics : {"fixed", "system"}) {
      const std::string command = std::string(argv[0]) + " " + std::to_string(megabytes) + " " + kind + " " + metrics;
      if (std::system(command.c_str()) != 0) return 1;
    }
  }
  return 0;
}
