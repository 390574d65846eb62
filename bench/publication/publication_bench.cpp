// A large ZIP publication: 50,000 stored entries of incompressible data (200 MB) with index.html at its top,
// written once to a temporary folder. Measured: opening it (the central directory read once, the names
// sorted, the archive mounted) together with finding and reading the start page; reading a page inside it;
// and what the open adds to the process's memory: at its peak, and on the heap while the publication is open
// (counters, in MB, beside the size of the central directory).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "archive/zip_format.h"
#include "bench_measure.h"
#include "core/file_read.h"
#include "publication/publication.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lumora::publication::TPublication;

constexpr int kEntries = 50000;
constexpr size_t kEntryBytes = 4096;  // 50,000 of them: 200 MB

// The heap in use now: what the open keeps, without what the allocator holds on to after a free.
double heapInUseMb() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1 << 20);
}

std::string pageName(int i) { return "part" + std::to_string(i % 100) + "/page" + std::to_string(i) + ".htm"; }

struct Workspace {
  // Removed with everything in it when the benchmark ends.
  lumora::testing::TempDir dir;
  fs::path root = dir.path();
  std::string zip;
  uint64_t directoryBytes = 0;
  double peakBeforeMb = 0;

  Workspace() {
    zip = (root / "book.zip").string();
    // Written as it goes, so the writing's own memory stays small beside what the open is measured for.
    std::ofstream out(zip, std::ios::binary);
    std::string central;
    uint64_t offset = 0;
    uint32_t x = 2463534242u;
    std::string data(kEntryBytes, '\0');
    for (int i = -1; i < kEntries; ++i) {
      if (i < 0) {
        data = "<HTML><HEAD><TITLE>Start</TITLE></HEAD><BODY>" + std::string(kEntryBytes - 60, 'x') + "</BODY></HTML>";
      } else {
        data.resize(kEntryBytes);
        for (char& c : data) x ^= x << 13, x ^= x >> 17, x ^= x << 5, c = static_cast<char>(x);
      }
      lumora::archive::TZipEntry e;
      e.rawName = i < 0 ? "index.html" : pageName(i);
      e.localOffset = offset;
      e.crc = lumora::archive::crc32Update(0, data.data(), data.size());
      e.compressedSize = e.uncompressedSize = data.size();
      const std::string header = lumora::archive::localHeader(e, false);
      out << header << data;
      offset += header.size() + data.size();
      central += lumora::archive::centralHeader(e);
    }
    directoryBytes = central.size();
    out << central << lumora::archive::endRecords(kEntries + 1, offset, central.size(), false);
    out.close();
    peakBeforeMb = static_cast<double>(lumora::bench::peakRssKb()) / 1024;
  }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

void BM_OpenLargeZip(benchmark::State& state) {
  Workspace& w = workspace();
  const double heapBefore = heapInUseMb();
  double heapOpen = 0;
  for (auto _ : state) {
    const auto publication = TPublication::open(w.zip);
    const std::string start = publication->startPage();
    const auto page = lumora::core::readRegularFile(start, lumora::core::kMaxPageBytes);
    if (!page || page->rfind("<HTML>", 0) != 0) state.SkipWithError("the start page did not read");
    heapOpen = heapInUseMb();
  }
  state.counters["directory_mb"] = static_cast<double>(w.directoryBytes) / (1 << 20);
  state.counters["open_heap_growth_mb"] = heapOpen - heapBefore;
  state.counters["peak_growth_mb"] = static_cast<double>(lumora::bench::peakRssKb()) / 1024 - w.peakBeforeMb;
}
BENCHMARK(BM_OpenLargeZip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPageInside(benchmark::State& state) {
  Workspace& w = workspace();
  const auto publication = TPublication::open(w.zip);
  int i = 0;
  for (auto _ : state) {
    // Names as a link would give them, in another letter case, spread over the archive.
    std::string name = "PART" + std::to_string(i % 100) + "/Page" + std::to_string(i) + ".HTM";
    const auto page = lumora::core::readRegularFile(publication->root() + name, lumora::core::kMaxPageBytes);
    if (!page) state.SkipWithError("a page did not read");
    benchmark::DoNotOptimize(page);
    i = (i + 7919) % kEntries;
  }
}
BENCHMARK(BM_ReadPageInside)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
