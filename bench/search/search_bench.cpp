// The whole-publication index: how fast it is built, how fast it answers, how large it is, what memory it
// takes. For each publication, in a process of its own (a process's peak memory never goes down):
//   indexing      MB of HTML a second, processor time of the indexing thread (the update runs on one
//                 thread); wall time beside it
//   memory        the peak while indexing above the process's size before it
//   size          the index on the disk against the text the pages hold (titles, headings, body text),
//                 and the bytes of each of its tables
//   queries       100 two-word queries, both words taken from one page; the time to the first 10 results,
//                 snippets made: median and worst
//   updates       bringing the index up to date when nothing changed, and after 10 pages changed
//
//   search_bench                       a generated publication of 10,000 pages, then the Python 3.11
//                                      manual when it is in $LUMORA_DOCSETS (/work/docsets unless set;
//                                      scripts/fetch-docsets.sh fetches it)
//   search_bench generated [PAGES]     the generated publication alone
//   search_bench PUBLICATION           a folder, ZIP or CHM file of your own
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_measure.h"
#include "publication/publication.h"
#include "search/page_text.h"
#include "search/search_index.h"
#include "search/search_terms.h"

namespace {

namespace fs = std::filesystem;
using lumora::bench::peakRssKb;
using lumora::bench::threadSeconds;
using lumora::publication::TPublication;
using namespace lumora::search;

// Wall seconds since the given point, on the steady clock, which never jumps back when the system
// time is set.
double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// /proc/self/statm gives the total size first, then the resident size, both in pages. For example,
// 25,000 pages of 4096 bytes are 100,000 KB. If the read fails, both stay 0.
long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The index's bytes by table (Xapian's files named table.glass).
std::map<std::string, uint64_t> tableBytes(const fs::path& folder) {
  // Sizes are summed by file stem across the whole tree, so files sharing a stem add together.
  // Errors go into error instead of throwing, so a missing folder gives an empty map.
  std::map<std::string, uint64_t> tables;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file(error)) tables[entry.path().stem().string()] += entry.file_size(error);
  return tables;
}

// --- The generated publication ---

// A manual as documentation generators write one: every page in the site's frame (navigation bars, a
// sidebar with the page's contents, a search box, a footer), its text in sections of paragraphs with links
// and inline code, a highlighted code block with a span per token, a described function, a list and a
// table. The words come from a vocabulary of made-up words used by Zipf's law (a few very often, most
// rarely). About a third of the HTML is text, as in the Python manual (a quarter) and Doxygen's output.
class TBookWriter {
 public:
  // The vocabulary is 30,000 words of one to four syllables drawn from the 20 below. Repeated
  // spellings are possible and are kept as separate ranks.
  explicit TBookWriter(uint32_t seed) : random_(seed) {
    static const char* kSyllables[] = {"ka", "lo", "mi", "ne",  "ru",  "sa",  "ti",  "vo",  "ex", "an",
                                       "or", "is", "um", "pre", "con", "tra", "ble", "ing", "ed", "ion"};
    while (vocabulary_.size() < 30000) {
      std::string word;
      const int parts = 1 + static_cast<int>(random_() % 4);
      for (int i = 0; i < parts; ++i) word += kSyllables[random_() % std::size(kSyllables)];
      vocabulary_.push_back(word);
    }
    double sum = 0;
    // cumulative_[r-1] is the sum of 1/k for k = 1..r, the Zipf weights. The total for 30,000
    // ranks is about 10.9.
    for (size_t rank = 1; rank <= vocabulary_.size(); ++rank) cumulative_.push_back(sum += 1.0 / rank);
  }

  // Previous and next wrap around. With 10,000 pages, page 0's previous is p9999.html and its next
  // is p1.html.
  std::string page(int number, int pages) {
    const std::string title = words(4);
    const std::string previous = "p" + std::to_string((number + pages - 1) % pages) + ".html";
    const std::string next = "p" + std::to_string((number + 1) % pages) + ".html";
    const std::string part = std::to_string(number % 100);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width, initial-scale=1.0\">\n<title>" +
        title +
        " &#8212; Generated Manual 2.0 documentation</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"../_static/pygments.css\">\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"../_static/classic.css\">\n"
        "<script data-url_root=\"../\" id=\"documentation_options\" src=\"../_static/documentation_options.js\">"
        "</script>\n<script src=\"../_static/doctools.js\"></script>\n"
        "<link rel=\"index\" title=\"Index\" href=\"../genindex.html\"><link rel=\"next\" href=\"" +
        next + "\"><link rel=\"prev\" href=\"" + previous + "\">\n</head><body>\n" +
        related(title, previous, next, part) +
        "<div class=\"document\"><div class=\"documentwrapper\"><div class=\"bodywrapper\"><div class=\"body\" "
        "role=\"main\">\n<section id=\"top\"><h1>" +
        title + headerLink("top") + "</h1>\n";
    // The section headings are kept for the sidebar's table of contents.
    std::vector<std::string> sections;
    for (int section = 0; section < 2; ++section) {
      sections.push_back(words(3));
      const std::string id = "s" + std::to_string(section);
      html += "<section id=\"" + id + "\"><h2>" + sections.back() + headerLink(id) + "</h2>\n";
      for (int p = 0; p < 3; ++p) html += "<p>" + paragraph(pages) + "</p>\n";
      html += codeBlock();
      html += function();
      html += "</section>\n";
    }
    html += "<ul class=\"simple\">";
    for (int i = 0; i < 3; ++i) html += "<li><p><strong>" + word() + "</strong>: " + sentence() + "</p></li>";
    html +=
        "</ul>\n<table class=\"docutils align-default\"><thead><tr class=\"row-odd\"><th class=\"head\"><p>Name"
        "</p></th><th class=\"head\"><p>Value</p></th></tr></thead><tbody>";
    for (int i = 0; i < 3; ++i)
      html += "<tr class=\"row-even\"><td><p><code class=\"docutils literal notranslate\"><span class=\"pre\">" +
              word() + "</span></code></p></td><td><p>" + std::to_string(random_() % 1000) + "</p></td></tr>";
    html += "</tbody></table>\n</section>\n<div class=\"clearer\"></div></div></div></div>\n" +
            sidebar(title, sections, previous, next) + "<div class=\"clearer\"></div></div>\n" +
            related(title, previous, next, part) +
            "<div class=\"footer\">&#169; <a href=\"../copyright.html\">Copyright</a> 2001-2024, Generated "
            "Manual. Last updated on Jan 01, 2024. <a href=\"../bugs.html\">Found a bug</a>? Created using "
            "<a href=\"https://www.sphinx-doc.org/\">Sphinx</a> 4.5.0.</div>\n</body></html>\n";
    return html;
  }

 private:
  // Static and draws no random numbers, so adding links leaves the rest of the book unchanged.
  static std::string headerLink(const std::string& id) {
    return "<a class=\"headerlink\" href=\"#" + id + "\" title=\"Permalink to this heading\">&#182;</a>";
  }

  // Draws no random numbers, so it can be called twice per page without shifting the generator.
  std::string related(const std::string& title, const std::string& previous, const std::string& next,
                      const std::string& part) {
    return "<div class=\"related\" role=\"navigation\" aria-label=\"related navigation\"><h3>Navigation</h3><ul>"
           "<li class=\"right\" style=\"margin-right: 10px\"><a href=\"../genindex.html\" title=\"General Index\" "
           "accesskey=\"I\">index</a></li><li class=\"right\"><a href=\"" +
           next +
           "\" accesskey=\"N\">next</a> |"
           "</li><li class=\"right\"><a href=\"" +
           previous +
           "\" accesskey=\"P\">previous</a> |</li>"
           "<li class=\"nav-item nav-item-0\"><a href=\"../index.html\">Generated Manual 2.0 documentation</a> "
           "&#187;</li><li class=\"nav-item nav-item-1\"><a href=\"index.html\" accesskey=\"U\">Part " +
           part + "</a> &#187;</li><li class=\"nav-item nav-item-this\"><a href=\"\">" + title +
           "</a></li></ul></div>\n";
  }

  std::string sidebar(const std::string& title, const std::vector<std::string>& sections, const std::string& previous,
                      const std::string& next) {
    std::string html =
        "<div class=\"sphinxsidebar\" role=\"navigation\" aria-label=\"main navigation\"><div "
        "class=\"sphinxsidebarwrapper\"><h3><a href=\"../contents.html\">Table of Contents</a></h3>"
        "<ul><li><a class=\"reference internal\" href=\"#\">" +
        title + "</a><ul>";
    for (size_t i = 0; i < sections.size(); ++i)
      html += "<li><a class=\"reference internal\" href=\"#s" + std::to_string(i) + "\">" + sections[i] + "</a></li>";
    return html + "</ul></li></ul><h4>Previous topic</h4><p class=\"topless\"><a href=\"" + previous +
           "\" title=\"previous chapter\">Previous</a></p><h4>Next topic</h4><p class=\"topless\"><a href=\"" + next +
           "\" title=\"next chapter\">Next</a></p><div role=\"note\" aria-label=\"source link\"><h3>This Page</h3>"
           "<ul class=\"this-page-menu\"><li><a href=\"../_sources/page.rst.txt\" rel=\"nofollow\">Show Source</a>"
           "</li></ul></div><div id=\"searchbox\" style=\"display: none\" role=\"search\"><h3 id=\"searchlabel\">"
           "Quick search</h3><div class=\"searchformwrapper\"><form class=\"search\" action=\"../search.html\" "
           "method=\"get\"><input type=\"text\" name=\"q\" aria-labelledby=\"searchlabel\" autocomplete=\"off\" "
           "autocorrect=\"off\" autocapitalize=\"off\" spellcheck=\"false\"/><input type=\"submit\" value=\"Go\" />"
           "</form></div></div><script>document.getElementById('searchbox').style.display = \"block\"</script>"
           "</div></div>\n";
  }

  // Three to five sentences. Each has a one-in-three chance of a link to any page's first section
  // (possibly the page itself) and a one-in-three chance of an inline call.
  std::string paragraph(int pages) {
    std::string html;
    const int sentences = 3 + static_cast<int>(random_() % 3);
    for (int s = 0; s < sentences; ++s) {
      html += sentence();
      if (random_() % 3 == 0)
        html += " See <a class=\"reference internal\" href=\"p" + std::to_string(random_() % pages) +
                ".html#s0\"><span class=\"std std-ref\">" + words(2) + "</span></a>.";
      if (random_() % 3 == 0)
        html += " Call <code class=\"docutils literal notranslate\"><span class=\"pre\">" + word() + "_" + word() +
                "()</span></code> first.";
      html += ' ';
    }
    return html;
  }

  // Four lines of assignment code, each token in its own span, as highlighters emit.
  std::string codeBlock() {
    std::string html = "<div class=\"highlight-python notranslate\"><div class=\"highlight\"><pre><span></span>";
    for (int line = 0; line < 4; ++line)
      html += "<span class=\"n\">" + word() + "</span> <span class=\"o\">=</span> <span class=\"n\">" + word() +
              "</span><span class=\"o\">.</span><span class=\"n\">" + word() +
              "</span><span class=\"p\">(</span><span class=\"s2\">&quot;" + word() +
              "&quot;</span><span class=\"p\">,</span> <span class=\"mi\">" + std::to_string(random_() % 100) +
              "</span><span class=\"p\">)</span>\n";
    return html + "</pre></div></div>\n";
  }

  std::string function() {
    const std::string name = word() + "_" + word();
    return "<dl class=\"py function\"><dt class=\"sig sig-object py\" id=\"mod." + name +
           "\"><span class=\"sig-prename descclassname\"><span class=\"pre\">mod.</span></span><span "
           "class=\"sig-name descname\"><span class=\"pre\">" +
           name +
           "</span></span><span class=\"sig-paren\">("
           "</span><em class=\"sig-param\"><span class=\"n\"><span class=\"pre\">" +
           word() + "</span></span></em><span class=\"sig-paren\">)</span>" + headerLink("mod." + name) +
           "</dt><dd><p>" + sentence() + " " + sentence() + "</p></dd></dl>\n";
  }

  // A uniform point in [0, total) is mapped by lower_bound to the first rank whose sum reaches it,
  // so rank r comes up with probability (1/r)/total. For example, a point of 1.2 lies past 1 but
  // within 1.5, so it picks the second word.
  std::string word() {
    std::uniform_real_distribution<double> pick(0, cumulative_.back());
    const auto at = std::lower_bound(cumulative_.begin(), cumulative_.end(), pick(random_));
    return vocabulary_[static_cast<size_t>(at - cumulative_.begin())];
  }
  std::string words(int count) {
    std::string out = word();
    for (int i = 1; i < count; ++i) out += " " + word();
    // Capitalises by subtracting 32, which relies on the first byte being a lowercase ASCII
    // letter. Every syllable starts with one.
    out[0] = static_cast<char>(out[0] - 32);
    return out;
  }
  // A sentence has 8 to 19 words.
  std::string sentence() { return words(8 + static_cast<int>(random_() % 12)) + "."; }

  // One generator serves every draw, so the same seed and the same call order give the same book.
  std::mt19937 random_;
  std::vector<std::string> vocabulary_;
  std::vector<double> cumulative_;
};

void writeBook(const fs::path& folder, int pages) {
  // A fixed seed, so the same page count gives an identical book on every run.
  TBookWriter writer(20240613);
  fs::create_directories(folder);
  std::ofstream(folder / "style.css") << "body { margin: 2em } .nav { display: none }\n";
  for (int i = 0; i < pages; ++i) {
    const fs::path part = folder / ("part" + std::to_string(i % 100));
    fs::create_directories(part);
    // Page i goes into folder part(i % 100). Binary mode keeps the bytes as generated.
    std::ofstream(part / ("p" + std::to_string(i) + ".html"), std::ios::binary) << writer.page(i, pages);
  }
  std::ofstream(folder / "index.html") << "<html lang=\"en\"><title>Generated manual</title><p>Start.</p></html>";
}

// --- Measuring ---

// Two words of one page, four letters or more: what a reader remembers of a page and types.
class TWordCollector : public ITokenSink {
 public:
  // Words are kept in page order with duplicates, so frequent words are more likely to be picked
  // for a query.
  std::vector<std::string> words;
  void token(const TToken& t) override {
    // Size counts bytes. Terms of four or more bytes with no digit or underscore are kept, which
    // excludes names like word_word from the generated code.
    if (t.Kind == TTokenKind::Word && t.Term.size() >= 4 && t.Term.find_first_of("0123456789_") == std::string::npos)
      words.emplace_back(t.Term);
  }
};

int measure(const std::string& path, const std::string& label) {
  // The process id in the name keeps concurrent runs apart. The folder is removed at the end of
  // measure.
  const fs::path cache = fs::temp_directory_path() / ("lumora-search-bench-cache-" + std::to_string(::getpid()));
  TIndexOptions options;
  options.CacheRoot = cache.string();
  const auto publication = TPublication::open(path);
  const auto index = TSearchIndex::open(publication, options);

  ::malloc_trim(0);
  // The baseline is taken after malloc_trim hands freed heap back to the system, so the growth is
  // measured from a low point.
  const long idleKb = residentKb();
  const auto wallStart = std::chrono::steady_clock::now();
  // Processor time of this thread only, which covers indexing because the update runs on one
  // thread.
  const double cpuStart = threadSeconds();
  const TIndexSummary summary = index->update();
  const double cpu = threadSeconds() - cpuStart;
  const double wall = seconds(wallStart);
  // The process's peak since it started. Because each publication runs in its own process, the
  // peak reflects this indexing.
  const long peakKb = peakRssKb();

  // The pages again, not timed: their bytes and the text the index was made from, and the queries.
  const std::vector<std::string> pages = publication->pages(1000000);
  uint64_t htmlBytes = 0, textBytes = 0;
  std::mt19937 random(7);
  std::vector<size_t> queryPages;
  // 100 page indices, drawn with replacement. The max with 1 prevents a modulo by zero on an empty
  // publication.
  for (int i = 0; i < 100; ++i) queryPages.push_back(random() % std::max<size_t>(pages.size(), 1));
  std::map<size_t, std::vector<std::string>> pageWords;
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::optional<TPageContent> page = readPage(pages[i]);
    // Pages that fail to read count toward neither byte total.
    if (!page) continue;
    htmlBytes += page->Size;
    textBytes += page->Text.Title.size() + page->Text.Text.size();
    // Words are split only for query pages. Other pages are just counted.
    if (std::find(queryPages.begin(), queryPages.end(), i) == queryPages.end()) continue;
    TWordCollector collector;
    splitTerms(page->Text.Text, collector);
    pageWords[i] = std::move(collector.words);
  }
  std::vector<std::string> queries;
  for (const size_t p : queryPages) {
    const std::vector<std::string>& words = pageWords[p];
    // Pages with fewer than two eligible words give no query, so there may be fewer than 100
    // queries.
    if (words.size() < 2) continue;
    const std::string& first = words[random() % words.size()];
    std::string second = words[random() % words.size()];
    // Up to 10 redraws for a distinct second word. A page with a single distinct word still yields
    // a query repeating it.
    for (int tries = 0; second == first && tries < 10; ++tries) second = words[random() % words.size()];
    queries.push_back(first + " " + second);
  }
  // The size is taken after the first update and before the searches and later updates.
  const std::map<std::string, uint64_t> tables = tableBytes(indexFolder(options.CacheRoot, publication->source()));
  uint64_t indexBytes = 0;
  for (const auto& [table, bytes] : tables) indexBytes += bytes;

  std::vector<double> times;
  size_t withResults = 0;
  for (const std::string& query : queries) {
    const auto start = std::chrono::steady_clock::now();
    // Asks for results from offset 0, at most 10. Each query's time is recorded in milliseconds.
    const TSearchResults results = index->search(query, 0, 10);
    times.push_back(seconds(start) * 1000);
    withResults += results.Hits.empty() ? 0 : 1;
  }
  std::sort(times.begin(), times.end());

  auto start = std::chrono::steady_clock::now();
  const TIndexSummary unchanged = index->update();
  const double unchangedMs = seconds(start) * 1000;
  // Only folder publications are touched, so for ZIP or CHM the second update measures the same as
  // the first. Pages are spread evenly: with 10,000 pages, indices 0, 1000, ..., 9000. The size
  // check covers publications of fewer than ten pages.
  for (size_t i = 0; i < 10 && i < pages.size() && publication->kind() == lumora::publication::TPublicationKind::Folder;
       ++i) {
    const fs::path page = pages[i * pages.size() / 10];
    // Moves each page's modification time two seconds later than it was.
    fs::last_write_time(page, fs::last_write_time(page) + std::chrono::seconds(2));
  }
  start = std::chrono::steady_clock::now();
  const TIndexSummary touched = index->update();
  const double touchedMs = seconds(start) * 1000;

  const double htmlMb = static_cast<double>(htmlBytes) / (1 << 20);
  std::printf("%s: %zu pages, %.1f MB of HTML, %.1f MB of text\n", label.c_str(), summary.Pages, htmlMb,
              static_cast<double>(textBytes) / (1 << 20));
  std::printf(
      "  indexing: %.2f s processor: %.1f MB/s of HTML (%.1f MB/s of its text) on one core; %.2f s wall; %zu skipped\n",
      cpu, htmlMb / cpu, static_cast<double>(textBytes) / (1 << 20) / cpu, wall, summary.Skipped);
  std::printf("  peak memory while indexing: %.1f MB above the %.1f MB before\n",
              static_cast<double>(peakKb - idleKb) / 1024, static_cast<double>(idleKb) / 1024);
  // The max with 1 prevents dividing by zero when no text was read.
  std::printf("  index: %.1f MB = %.0f%% of the text\n", static_cast<double>(indexBytes) / (1 << 20),
              100.0 * static_cast<double>(indexBytes) / static_cast<double>(std::max<uint64_t>(textBytes, 1)));
  std::printf("   ");
  // Tables under 1 KB are left out of the list.
  for (const auto& [table, bytes] : tables)
    if (bytes >= 1024) std::printf(" %s %.1f MB", table.c_str(), static_cast<double>(bytes) / (1 << 20));
  std::printf("\n");
  if (!times.empty())
    std::printf(
        "  %zu two-word queries (%zu with results), first 10 results with snippets: median %.1f ms, worst %.1f ms\n",
        times.size(), withResults, times[times.size() / 2], times.back());
  std::printf(
      "  update with nothing changed: %.0f ms (%zu unchanged); after 10 pages touched: %.0f ms (%zu indexed again)\n",
      unchangedMs, unchanged.Unchanged, touchedMs, touched.Changed);
  std::error_code error;
  // Errors are collected in error, so a failed removal does not throw.
  fs::remove_all(cache, error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  // With no argument, the program runs itself once per publication as child processes, so each
  // gets its own peak memory.
  if (what.empty()) {
    const char* docsets = std::getenv("LUMORA_DOCSETS");
    const std::string python =
        std::string(docsets ? docsets : "/work/docsets") + "/python3.11-doc/usr/share/doc/python3.11/html";
    std::vector<std::string> runs = {std::string(argv[0]) + " generated"};
    // The Python manual runs only when its folder exists.
    if (fs::is_directory(python)) runs.push_back(std::string(argv[0]) + " " + python);
    for (const std::string& command : runs)
      if (std::system(command.c_str()) != 0) return 1;
    return 0;
  }
  try {
    if (what == "generated") {
      // atoi gives 0 for text that is not a number.
      const int pages = argc > 2 ? std::atoi(argv[2]) : 10000;
      const fs::path folder = fs::temp_directory_path() / ("lumora-search-bench-book-" + std::to_string(::getpid()));
      writeBook(folder, pages);
      const int status = measure(folder.string(), "generated publication");
      std::error_code error;
      fs::remove_all(folder, error);
      return status;
    }
    // Any other argument is opened as a publication path and also used as its label.
    return measure(what, what);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "search_bench: %s\n", e.what());
    return 1;
  }
}
