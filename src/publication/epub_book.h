#pragma once
// An EPUB book (versions 2 and 3): a ZIP whose META-INF/container.xml names the package document, which
// lists the book's files (manifest), the order they are read in (spine) and what the book is (metadata);
// its contents come from the navigation document (EPUB 3) or the NCX (EPUB 2). Every path here is the
// name of a file inside the archive, "/"-separated and without escapes ("OEBPS/Text/ch 1.xhtml"), never
// above the archive's top; a contents entry's target may add a "#part".

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::publication {

class TTreeSource;

// A book that cannot be opened, with why as a sentence a reader understands.
class EEpubError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TEpubItem {
  std::string id;
  std::string path;  // "" for a file outside the book (a remote resource)
  std::string mediaType;
  std::string properties;  // space-separated, as written ("nav", "cover-image", "scripted svg")
  std::string fallback;    // the id of the item to show instead, when this one cannot be shown
};

struct TEpubSpineEntry {
  std::string idref;
  std::string path;  // the file to show: the item's own, or that of its first fallback that can be shown
  bool linear = true;
};

struct TEpubContentsEntry {
  std::string name;
  std::string target;  // a path with its "#part", or "" for a heading that links nowhere
  int level = 0;       // 0 for the outermost list
};

struct TEpubBook {
  std::string version;  // the package's own, "2.0" or "3.0"
  std::string packagePath;
  std::string title;
  std::vector<std::string> creators;
  std::string language;
  std::string identifier;   // the one the package names as unique, else the first
  std::string coverPath;    // the cover picture, "" without one
  std::string progression;  // the spine's page-progression-direction: "ltr", "rtl" or "" (the default)
  std::vector<TEpubItem> manifest;
  std::vector<TEpubSpineEntry> spine;
  std::vector<TEpubContentsEntry> contents;

  const TEpubItem* item(std::string_view id) const;
};

// Limits of the files read to describe a book: far above any real book's.
inline constexpr uint64_t kMaxEpubXmlBytes = 16u << 20;
inline constexpr size_t kMaxEpubContentsEntries = 100000;

// The path `href` (as written in a file: relative, with %-escapes and a "#part") names, from the file
// `basePath`; "" for one that is remote or climbs above the archive's top. The "#part" is kept.
std::string resolveBookHref(std::string_view basePath, std::string_view href);

// Each of these reads one of the book's files from its bytes and throws EEpubError when it cannot.
// The container's first rootfile (the package document's path).
std::string readEpubContainer(std::string_view containerXml);
// Whether META-INF/encryption.xml encrypts anything with other than the two font obfuscations, which
// only hide fonts from being copied out of the book.
bool isProtectedEpub(std::string_view encryptionXml);
// The package document found at `packagePath`: metadata, manifest and spine (without contents).
TEpubBook readEpubPackage(std::string_view packageXml, const std::string& packagePath);
// The table of contents of an EPUB 3 navigation document (its nav of type "toc") or of an EPUB 2 NCX
// (its navMap); empty when there is none. Never throws: a book without usable contents still opens.
std::vector<TEpubContentsEntry> readEpubNav(std::string_view navXml, const std::string& navPath);
std::vector<TEpubContentsEntry> readEpubNcx(std::string_view ncxXml, const std::string& ncxPath);
// The contents in the sitemap format of a compiled help file's contents (help/help_sitemap.h), each
// entry's "Local" the target from the archive's top ("/OEBPS/ch1.xhtml#part").
std::string epubContentsSitemap(const std::vector<TEpubContentsEntry>& contents);

// Whether an archive's files make it a book: a "mimetype" file that says application/epub+zip, or a
// META-INF/container.xml.
bool looksLikeEpub(const TTreeSource& tree);
// The whole book read from its archive; throws EEpubError.
TEpubBook readEpubBook(const TTreeSource& tree);

}  // namespace lumora::publication
