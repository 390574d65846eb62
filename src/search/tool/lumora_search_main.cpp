// lumora-search: the whole-publication index on the command line, for publishers' scripts and for tests.
// It uses the index the reader uses ($XDG_CACHE_HOME/lumora/, see search/search_index.h).
//   lumora-search index PUBLICATION
//       brings the index up to date; progress on standard error, then one line on standard output:
//       "indexed N of M pages (A new, C changed, R removed, U unchanged), S skipped, T s"
//   lumora-search query PUBLICATION "QUERY" [--limit N]
//       brings the index up to date quietly, then prints the best N results (10 unless given, at most
//       1000), one JSON object a line: {"page": absolute path, "title": ..., "score": BM25 weight,
//       "snippet": HTML text with the hits in <b></b>} and "contents" (the page's place in a help file's
//       table of contents) when there is one. Then, on standard error, the number of pages found, as the
//       reader's search panel says it: "N pages found" (every page that matches, however many are printed).
// PUBLICATION is what the reader opens: a folder, a page, a ZIP or a CHM file. Exit status 0; 1 with a
// message on standard error when the publication or its index cannot be read; 2 for a wrong command line.
#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "publication/publication.h"
#include "search/search_index.h"

namespace {

using lumora::search::TIndexProgress;
using lumora::search::TIndexSummary;
using lumora::search::TSearchIndex;

int usage() {
  std::fputs(
      "usage: lumora-search index PUBLICATION\n"
      "       lumora-search query PUBLICATION \"QUERY\" [--limit N]\n",
      stderr);
  return 2;
}

void reportNote(const TIndexSummary& summary) {
  if (!summary.Note.empty()) std::fprintf(stderr, "lumora-search: %s\n", summary.Note.c_str());
}

int index(TSearchIndex& index) {
  size_t shown = 0;
  const TIndexSummary summary = index.update([&](const TIndexProgress& progress) {
    // A line every hundred pages, and the last one.
    if (progress.Done == progress.Total || progress.Done >= shown + 100) {
      std::fprintf(stderr, "indexing: %zu of %zu pages\n", progress.Done, progress.Total);
      shown = progress.Done;
    }
  });
  reportNote(summary);
  std::printf("indexed %zu of %zu pages (%zu new, %zu changed, %zu removed, %zu unchanged), %zu skipped, %.2f s\n",
              index.state().PagesIndexed, summary.Pages, summary.Added, summary.Changed, summary.Removed,
              summary.Unchanged, summary.Skipped, summary.Seconds);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int query(TSearchIndex& index, const std::string& text, size_t limit) {
  reportNote(index.update());
  lumora::search::TSnippetMarks marks;
  marks.Open = "<b>";
  marks.Close = "</b>";
  marks.EscapeHtml = true;
  const lumora::search::TSearchResults results = index.search(text, 0, limit, marks);
  for (const lumora::search::TSearchHit& hit : results.Hits) {
    nlohmann::ordered_json line{
        {"page", hit.Page}, {"title", hit.Title}, {"score", hit.Score}, {"snippet", hit.Snippet}};
    if (!hit.Contents.empty()) line["contents"] = hit.Contents;
    std::cout << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }
  std::cout.flush();
  std::fprintf(stderr, "%zu pages found\n", results.Matches);
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view command = argv[1];
  size_t limit = 10;
  if (command == "index") {
    if (argc != 3) return usage();
  } else if (command == "query") {
    if (argc != 4 && argc != 6) return usage();
    if (argc == 6) {
      const std::string_view option = argv[4], value = argv[5];
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
      if (option != "--limit" || error != std::errc() || end != value.data() + value.size() || limit < 1 ||
          limit > 1000)
        return usage();
    }
  } else {
    return usage();
  }
  try {
    const auto publication = lumora::publication::TPublication::open(argv[2]);
    const auto searchIndex = TSearchIndex::open(publication);
    return command == "index" ? index(*searchIndex) : query(*searchIndex, argv[3], limit);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumora-search: %s\n", e.what());
    return 1;
  }
}
