// Reading comfort on the generated 10 MB book page in the page viewer (Qt's offscreen platform, 800 x 600,
// installed fonts), the view in the middle of the page:
//   - a zoom step (the steps 100 -> 110 -> ... -> 400 and back, and 100 <-> 250): the page laid out again at
//     the new zoom and the view painted, processor time per step (target under 300 ms);
//   - painting the whole view again in each reading theme against the page as written, rounds alternated
//     (target: no theme more than 10 % slower).
// Medians of the rounds.
//
//   reading_bench [ROUNDS]

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_measure.h"
#include "html/bench_pages.h"
#include "viewer/page_viewer.h"
#include "viewer/zoom_steps.h"

namespace {

using lumora::bench::median;
using lumora::bench::threadSeconds;
using lumora::html::TReadingTheme;
using lumora::html::TReadingThemeKind;

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  lumora::viewer::TPageViewer viewer;
  viewer.resize(800, 600);
  viewer.setDefBackground(Qt::white);
  viewer.show();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();

  const std::string page = lumora::bench::makePage(10 * 1024 * 1024, false);
  const QString file = QDir::temp().filePath("lumora-reading-bench.htm");
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(page.data(), static_cast<qint64>(page.size()));
  }
  viewer.LoadFromFile(file);
  QFile::remove(file);
  viewer.ScrollTo(viewer.scrollHeight() / 2);
  viewer.paintPanel()->repaint();

  // Zoom steps up through every step and back down, then 100 <-> 250.
  std::vector<double> steps, jumps;
  const auto zoomTo = [&](int percent) {
    const double start = threadSeconds();
    viewer.setZoom(percent / 100.0);
    viewer.paintPanel()->repaint();
    return threadSeconds() - start;
  };
  const auto& all = lumora::viewer::kZoomSteps;
  const auto from = std::find(all.begin(), all.end(), 100);
  for (auto it = from + 1; it != all.end(); ++it) steps.push_back(zoomTo(*it));
  for (auto it = all.end() - 1; it != from; --it) steps.push_back(zoomTo(*(it - 1)));
  for (int round = 0; round < rounds / 3 + 1; ++round) {
    jumps.push_back(zoomTo(250));
    jumps.push_back(zoomTo(100));
  }
  const double worst = *std::max_element(steps.begin(), steps.end());

  // A whole view painted again, per theme; the rounds alternate so drift hits every theme alike.
  const TReadingThemeKind kinds[] = {TReadingThemeKind::Original, TReadingThemeKind::Sepia, TReadingThemeKind::Night,
                                     TReadingThemeKind::Contrast};
  std::vector<std::vector<double>> paints(std::size(kinds));
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < std::size(kinds); ++k) {
      viewer.setReadingTheme(TReadingTheme(kinds[k]));
      viewer.paintPanel()->repaint();  // once to settle, then timed
      const double start = threadSeconds();
      viewer.paintPanel()->repaint();
      paints[k].push_back(threadSeconds() - start);
    }
  }
  std::printf("page viewer, 800 x 600, installed fonts, the 10 MB page (%d pixels high at 100 %%)\n",
              viewer.scrollHeight());
  std::printf("  zoom step, laid out and painted: median %.1f ms, slowest %.1f ms (target 300 ms)\n",
              median(steps) * 1000, worst * 1000);
  std::printf("  100 %% <-> 250 %%: median %.1f ms\n", median(jumps) * 1000);
  const double original = median(paints[0]);
  std::printf("  whole view painted: original %.2f ms\n", original * 1000);
  for (size_t k = 1; k < std::size(kinds); ++k)
    std::printf("  whole view painted: %s %.2f ms (%+.1f %%, target at most +10 %%)\n",
                std::string(lumora::html::readingThemeName(kinds[k])).c_str(), median(paints[k]) * 1000,
                (median(paints[k]) / original - 1) * 100);
  return 0;
}
