// The files that describe an EPUB book, of any bytes: the XML reader, the container, the encryption list,
// the package document, the navigation document and the NCX each read the input; a ZIP input is read as a
// whole book. Whatever is read stays inside the book (no path climbs out of it or is absolute), every
// contents entry reaches the panel through the sitemap it is written as, and nothing but EEpubError is
// thrown.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/zip_exception.h"
#include "archive/zip_io.h"
#include "help/help_sitemap.h"
#include "publication/epub_book.h"
#include "publication/xml_tree.h"
#include "publication/zip_source.h"

namespace {

using namespace lumora;
using namespace lumora::publication;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// A path of the book: relative, without empty, "." or ".." parts.
void checkInside(const std::string& withPart) {
  const std::string path = withPart.substr(0, withPart.find('#'));
  if (path.empty()) return;
  check(path.front() != '/' && path.back() != '/');
  for (size_t i = 0; i <= path.size();) {
    const size_t end = std::min(path.find('/', i), path.size());
    const std::string_view part = std::string_view(path).substr(i, end - i);
    check(!part.empty() && part != "." && part != "..");
    i = end + 1;
  }
}

void checkContents(const std::vector<TEpubContentsEntry>& contents) {
  check(contents.size() <= kMaxEpubContentsEntries);
  for (const TEpubContentsEntry& entry : contents) {
    check(entry.level >= 0);
    checkInside(entry.target);
  }
  // The panel reads as many entries as there are (up to its own limits).
  if (contents.size() < help::kMaxSitemapEntries) {
    bool shallow = true;
    for (const TEpubContentsEntry& entry : contents) shallow = shallow && entry.level < help::kMaxSitemapLevel;
    if (shallow) check(help::parseSitemap(epubContentsSitemap(contents)).size() == contents.size());
  }
}

void checkBook(const TEpubBook& book) {
  check(!book.spine.empty());
  for (const TEpubSpineEntry& entry : book.spine) {
    check(!entry.path.empty());
    checkInside(entry.path);
  }
  for (const TEpubItem& item : book.manifest) checkInside(item.path);
  checkContents(book.contents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.substr(0, 2) == "PK") {
    try {
      const TZipSource zip(std::make_unique<archive::MemoryZipInput>(input));
      if (looksLikeEpub(zip)) checkBook(readEpubBook(zip));
    } catch (const archive::EZipException&) {
    } catch (const EEpubError&) {}
    return 0;
  }
  const TXmlTree tree(input);
  check(tree.ok() != tree.nodes().empty());
  if (tree.ok()) (void)tree.text(0);
  try {
    checkInside(readEpubContainer(input));
  } catch (const EEpubError&) {}
  (void)isProtectedEpub(input);
  try {
    checkBook(readEpubPackage(input, "OEBPS/content.opf"));
  } catch (const EEpubError&) {}
  checkContents(readEpubNav(input, "OEBPS/Text/nav.xhtml"));
  checkContents(readEpubNcx(input, "toc.ncx"));
  checkInside(resolveBookHref("OEBPS/a/b.xhtml", input));
  return 0;
}
