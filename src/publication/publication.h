#pragma once
// What a reader opens: a folder, a page in a folder, a ZIP file, an EPUB book or a compiled help file (CHM).
// Whatever it is, its pages are named by absolute paths below `root()`; a ZIP, EPUB or CHM file is mounted at its own
// path (core/file_source.h), so the viewer, its frames, style sheets and pictures read from inside it through the same
// bounded reads and case-insensitive lookups as from a folder, and nothing is unpacked to disk.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora::publication {

class TTreeSource;
struct TEpubBook;

enum class TPublicationKind { Folder, Zip, Chm, Epub };

class EPublicationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPublication {
 public:
  // The listing's limits: pages listed (each costs a read of up to 64 KB), and names a folder is looked
  // through for them (a folder such as "/" must not send the reader through the whole disk).
  static constexpr size_t kMaxListedPages = 5000;
  static constexpr size_t kMaxVisitedEntries = 100000;

  // Opens what `path` names: a folder; a page (".htm", ".html", ".txt", a picture), whose folder is the
  // publication and which is shown first; a ZIP or a CHM file (told by their bytes, not their names); a
  // page inside a ZIP or CHM file, as history keeps it ("/books/guide.zip/a.htm"), which opens the archive
  // at that page. A ZIP that holds a book (its "mimetype" says application/epub+zip, or it has a
  // META-INF/container.xml) opens as an EPUB: a book encrypted with more than the font obfuscations is
  // refused as "protected; it cannot be opened here", one whose container or package document is missing or
  // not well-formed with what is wrong. Throws EPublicationError, with a message that names the path and says why, for
  // anything else: a path that does not exist, a FIFO or device, a damaged or foreign file. A ZIP file is read from its
  // central directory; one without a usable directory (cut short, say) is refused, with what is wrong with it in a
  // reader's words.
  static std::shared_ptr<TPublication> open(const std::string& path);
  // Opens the compiled help file `path` (absolute) for the help window, whatever its name; every failure
  // throws EPublicationError with the help file's own message ("Cannot open the help file ...").
  static std::shared_ptr<TPublication> openHelpFile(const std::string& path);
  virtual ~TPublication();

  TPublicationKind kind() const { return kind_; }
  // The absolute path it was opened from: the folder (no final "/"), the ZIP or the CHM file.
  const std::string& source() const { return source_; }
  // The folder every page path starts with, ending in "/": the folder itself; an archive's own path plus
  // "/" (and its one top folder when all of its entries sit in one).
  const std::string& root() const { return root_; }
  // The name a reader knows it by (the folder's or file's name), for captions and the Recent list.
  std::string displayName() const;

  // The page to show first, as an absolute path below root() (or the page given to open()): the page given
  // by path; the "[Execute] Page=" of the publication's own lumora.ini (a page below root(), named in any
  // letter case, "\" or "/"); the first of index.htm, index.html, default.htm, default.html, contents.htm,
  // contents.html, toc.htm, toc.html (in any letter case); a CHM's default topic (without its "#" part); a
  // book's first page of its reading order that is not marked linear="no".
  // Empty when there is none: show listingPage() instead.
  std::string startPage() const;
  // The publication's own settings file (root() + "lumora.ini", as stored) when it has one, else "".
  std::string settingsFile() const;
  // The pages (".htm", ".html") below root(), as absolute paths in name order (without regard to case), at
  // most `limit` of them. A folder is looked through for at most kMaxVisitedEntries names.
  std::vector<std::string> pages(size_t limit = kMaxListedPages) const;
  // A page of our own (UTF-8) that lists the publication's pages by title (each page's TITLE from its first
  // 64 KB, or its name), at most kMaxListedPages of them, with links relative to root(); shown for a
  // publication without a start page.
  std::string listingPage() const;
  // Why the page `path` (below root()) cannot be read, as the message a reader is shown ("Cannot
  // show PATH. The archive is damaged: this file's data is cut short."); empty when it can be read or is
  // simply not there (the viewer says so in its own words).
  std::string pageProblem(const std::string& path) const;
  // A CHM's table of contents and index in the sitemap format (empty for other kinds); a book's contents
  // (from its navigation document or NCX) in the same format, each entry's "Local" from root().
  std::string contentsText() const;
  std::string indexText() const;
  // A CHM's or a book's own title ("" when it names none, or for other kinds) and a CHM's language (the
  // code page of its lists; 0 for other kinds).
  std::string title() const;
  uint32_t lcid() const;
  // A book's reading order: the pages of its spine not marked linear="no", as absolute paths below root()
  // (empty for other kinds).
  std::vector<std::string> spine() const;
  // The place of `page` (absolute, its "#part" and letter case ignored) in spine(), or -1 for a page that is
  // not in it.
  int chapterOf(const std::string& page) const;
  // The chapter of spine() after or before `page`: from a page of the book's spine that is not linear, the
  // nearest linear ones around it. "" at either end, and for a page outside the spine.
  std::string nextChapter(const std::string& page) const;
  std::string previousChapter(const std::string& page) const;
  // What a book's package document says (its metadata, files and reading order); null for other kinds.
  const TEpubBook* book() const { return book_.get(); }

 protected:
  TPublication() = default;
  TPublicationKind kind_ = TPublicationKind::Folder;
  std::string source_;
  std::string root_;
  std::string givenPage_;

 private:
  void openFile(const std::string& path);
  // The place of `page` in the book's whole spine (linear or not), or -1.
  int spineIndexOf(const std::string& page) const;
  std::string spinePage(size_t index) const;

  std::shared_ptr<const TTreeSource> tree_;  // an archive's names; none for a folder
  std::shared_ptr<void> mount_;              // the archive served at its own path while this lives
  std::shared_ptr<const TEpubBook> book_;    // a book's package, read once when it is opened
};

}  // namespace lumora::publication
