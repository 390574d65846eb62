// Printing the generated 10 MB book page into a PDF file: built, laid out at A4's width inside 15 mm
// margins, cut into pages and its first 300 pages drawn and written, as Print and Save as PDF do it with
// a range of pages. Wall-clock seconds of the whole job, best of three. Target: under 10 s.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "html/bench_pages.h"
#include "viewer/page_printer.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string page = lumora::bench::makePage(10 * 1024 * 1024, false);
  const QString file = QDir::temp().filePath("lumora-print-bench.pdf");
  lumora::viewer::TPrintJob job;
  job.Path = QDir::temp().filePath("lumora-print-bench.htm").toStdString();
  job.Source = page;
  job.FromPage = 1;
  job.ToPage = 300;
  double best = 1e9;
  int pages = 0;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const lumora::viewer::TPrintResult result =
        lumora::viewer::writePdf(job, file, lumora::viewer::defaultPageLayout(lumora::viewer::TPaper::A4));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.Pages == 0) {
      std::fprintf(stderr, "print_bench: %s\n", result.Error.toLocal8Bit().constData());
      return 1;
    }
    pages = result.Pages;
    best = std::min(best, seconds);
  }
  const qint64 bytes = QFile(file).size();
  QFile::remove(file);
  std::printf("10 MB page printed to PDF, A4, %d pages (%.1f MB file): %.2f s (target 10 s)\n", pages,
              static_cast<double>(bytes) / (1024.0 * 1024.0), best);
  return 0;
}
