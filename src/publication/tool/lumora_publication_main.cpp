// lumora-publication: what the reader makes of a publication, on the command line, for scripts and tests.
//   lumora-publication info PUBLICATION
//       opens it as the reader does and prints one "key: value" line each:
//       "kind:" folder, zip, chm or epub; "title:" its own title (may be empty); "start:" the page shown
//       first (empty when the reader shows a listing instead); "contents:" the number of entries of its
//       table of contents; for a book also "spine: N (L linear)", "language:", "progression:" (ltr, rtl or
//       empty) and "cover:" (a path inside the book, or empty).
// PUBLICATION is what the reader opens: a folder, a page, a ZIP, an EPUB or a CHM file. Exit status 0; 1 with
// the reader's message on standard error when it cannot be opened; 2 for a wrong command line.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "help/help_sitemap.h"
#include "publication/epub_book.h"
#include "publication/publication.h"

namespace {

using lumora::publication::TPublication;
using lumora::publication::TPublicationKind;

const char* kindName(TPublicationKind kind) {
  switch (kind) {
    case TPublicationKind::Folder: return "folder";
    case TPublicationKind::Zip: return "zip";
    case TPublicationKind::Chm: return "chm";
    case TPublicationKind::Epub: return "epub";
  }
  return "?";
}

void line(const char* key, const std::string& value) { std::printf("%s: %s\n", key, value.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "info") {
    std::fputs("usage: lumora-publication info PUBLICATION\n", stderr);
    return 2;
  }
  try {
    const std::shared_ptr<TPublication> publication = TPublication::open(argv[2]);
    line("kind", kindName(publication->kind()));
    line("title", publication->title());
    line("start", publication->startPage());
    line("contents", std::to_string(lumora::help::parseSitemap(publication->contentsText()).size()));
    if (const lumora::publication::TEpubBook* book = publication->book()) {
      size_t linear = 0;
      for (const auto& entry : book->spine) linear += entry.linear ? 1 : 0;
      line("spine", std::to_string(book->spine.size()) + " (" + std::to_string(linear) + " linear)");
      line("language", book->language);
      line("progression", book->progression);
      line("cover", book->coverPath);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumora-publication: %s\n", e.what());
    return 1;
  }
  return 0;
}
