// A compiled help file of 10,000 topics, each in the table of contents and the index, built once with
// chmcmd (Debian fp-utils) in a temporary folder. Measured: opening it as a publication (the trial read of
// every object in a child process included, as for any file from outside) with its start page found and its
// table of contents and index read and parsed into entries, which is what the reader does before it lists
// them beside the page. Without chmcmd the benchmark says so and measures nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "help/help_sitemap.h"
#include "publication/publication.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lumora::publication::TPublication;

constexpr int kTopics = 10000;

struct HelpFile {
  // Removed with everything in it when the benchmark ends.
  lumora::testing::TempDir dir;
  fs::path root = dir.path();
  std::string chm;

  HelpFile() {
    std::ofstream project(root / "big.hhp");
    project << "[OPTIONS]\nCompiled file=big.chm\nContents file=toc.hhc\nIndex file=index.hhk\n"
               "Default topic=t0.htm\nTitle=Big\n\n[FILES]\n";
    std::ofstream contents(root / "toc.hhc"), index(root / "index.hhk");
    contents << "<HTML><BODY><UL>\n";
    index << "<HTML><BODY><UL>\n";
    for (int i = 0; i < kTopics; ++i) {
      const std::string name = "t" + std::to_string(i) + ".htm";
      std::ofstream(root / name) << "<HTML><HEAD><TITLE>Topic " << i << "</TITLE></HEAD><BODY><P>Topic " << i
                                 << " of the big help file, with a link to <A HREF=\"t" << (i + 1) % kTopics
                                 << ".htm\">the next one</A>.</P></BODY></HTML>";
      project << name << "\n";
      const std::string entry = "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Topic " +
                                std::to_string(i) + "\"><param name=\"Local\" value=\"" + name + "\"></OBJECT>\n";
      contents << entry;
      index << entry;
    }
    contents << "</UL></BODY></HTML>\n";
    index << "</UL></BODY></HTML>\n";
    project.close();
    contents.close();
    index.close();
    const std::string command = "cd '" + root.string() + "' && chmcmd big.hhp >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0 && fs::exists(root / "big.chm")) chm = (root / "big.chm").string();
  }
};

HelpFile& helpFile() {
  static HelpFile file;
  return file;
}

void BM_OpenChmWithContents(benchmark::State& state) {
  const HelpFile& file = helpFile();
  if (file.chm.empty()) {
    state.SkipWithError("chmcmd is not installed (Debian fp-utils)");
    return;
  }
  size_t entries = 0;
  for (auto _ : state) {
    const auto publication = TPublication::open(file.chm);
    benchmark::DoNotOptimize(publication->startPage());
    entries = lumora::help::parseSitemap(publication->contentsText(), publication->lcid()).size() +
              lumora::help::parseSitemap(publication->indexText(), publication->lcid()).size();
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["file_mb"] = static_cast<double>(fs::file_size(file.chm)) / (1 << 20);
}
BENCHMARK(BM_OpenChmWithContents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
