/*
 * Opens a publication from a path and answers the viewer's questions about it. `open` looks at the
 * disk first. A folder is used as it is, and a regular file goes to `openFile`. A missing path is
 * walked up to the nearest archive above it. `openFile` tells a file's kind by its bytes and then
 * by its name. It builds a ZIP or CHM tree source, reads the package when a ZIP looks like a book,
 * and mounts the tree at the file's own path. After that, `kind_`, `source_`, `root_`,
 * `givenPage_`, `tree_` and `book_` answer the other calls. The spine methods match pages through
 * `tree_->find` on both sides.
 */
#include "publication/publication.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/zip_exception.h"
#include "archive/zip_format.h"
#include "core/file_read.h"
#include "core/file_source.h"
#include "core/paths.h"
#include "publication/chm_source.h"
#include "publication/epub_book.h"
#include "publication/zip_source.h"
#include "settings/ini_text.h"
#include "settings/settings_keys.h"
#include "url/link_resolver.h"

namespace lumora::publication {

namespace {

// clang-format off
constexpr const char* kStartPages[] = {"index.htm", "index.html", "default.htm", "default.html",
                                       "contents.htm", "contents.html", "toc.htm", "toc.html"};
// Consulted only after the first bytes show neither a ZIP nor a CHM, so a page is known by its
// name alone.
constexpr const char* kPageExtensions[] = {".htm", ".html", ".txt", ".png", ".gif", ".jpg", ".jpeg", ".bmp", ".svg"};
// clang-format on

EPublicationError openError(const std::string& path, const std::string& reason) {
  // Keeps the message from ending in two periods: a reason such as "not found" gets a "." added,
  // and one that already ends in "." does not.
  const bool sentence = !reason.empty() && reason.back() == '.';
  return EPublicationError("Cannot open the publication " + path + ": " + reason + (sentence ? "" : "."));
}

// An archive's fault is a sentence of its own after the path, in a reader's words.
EPublicationError archiveError(const std::string& path, const std::string& sentence) {
  return EPublicationError("Cannot open the publication " + path + ". " + sentence);
}

// Example: "Guide.HTM" against ".htm" compares the last four bytes in any letter case and is true;
// a name shorter than the ending is false.
bool endsWithIgnoreCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() && core::equalsIgnoreAsciiCase(name.substr(name.size() - ending.size()), ending);
}

enum class TFileKind { Zip, Chm, Page, Unknown };

// Whether the last bytes of a file hold a ZIP end record that ends the file (after its comment): an empty
// archive, or one behind a stub, has no local header at its start.
bool endsWithZipEndRecord(int fd, uint64_t size) {
  // An end record is followed by a comment of at most 0xFFFF bytes, so it must start within this
  // span of the file's end; a smaller file is read whole.
  const uint64_t span = std::min<uint64_t>(size, archive::kEndRecordSize + 0xFFFF);
  std::string tail(static_cast<size_t>(span), '\0');
  if (::pread(fd, tail.data(), tail.size(), static_cast<off_t>(size - span)) != static_cast<ssize_t>(span))
    return false;
  // Scans backward from the last offset where a whole record fits, so the record nearest the end
  // is tried first; a tail shorter than one record gives no iterations.
  for (size_t i = tail.size() >= archive::kEndRecordSize ? tail.size() - archive::kEndRecordSize + 1 : 0; i-- > 0;) {
    // The two bytes at offset 20 are the record's comment length, and the record counts only when
    // that comment reaches exactly the file's end: a record at `i` with a comment of 5 needs
    // `tail.size() - i == kEndRecordSize + 5`.
    if (archive::getU32(tail.data() + i) == archive::ZipSig::kEnd &&
        archive::getU16(tail.data() + i + 20) == tail.size() - i - archive::kEndRecordSize)
      return true;
  }
  return false;
}

// What a regular file is, by its bytes; a page by its name when its bytes say nothing.
TFileKind fileKind(const std::string& path) {
  // O_NONBLOCK: a name swapped for a FIFO since it was looked at must not block the open.
  const core::ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  // Open and type failures throw here, before any bytes are read, so callers never see `Unknown`
  // for a FIFO or device.
  if (fd.get() < 0) throw openError(path, std::strerror(errno));
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw openError(path, "not a regular file");
  char head[4] = {};
  // A file shorter than four bytes has no head, so only its name or an end record can decide its
  // kind.
  const bool haveHead = ::pread(fd.get(), head, sizeof head, 0) == sizeof head;
  if (haveHead && archive::getU32(head) == archive::ZipSig::kLocal) return TFileKind::Zip;
  if (haveHead && std::memcmp(head, "ITSF", 4) == 0) return TFileKind::Chm;
  for (const char* extension : kPageExtensions)
    if (endsWithIgnoreCase(path, extension)) return TFileKind::Page;
  // Tried after the names, so a ".htm" file never becomes a ZIP by its tail; this catches empty
  // archives and ones behind a stub.
  if (endsWithZipEndRecord(fd.get(), static_cast<uint64_t>(st.st_size))) return TFileKind::Zip;
  return TFileKind::Unknown;
}

// What is wrong with a ZIP file whose directory the engine refused, told apart by the engine's native error
// (its own texts are the archiver window's) and, for a damaged one, by whether the file still ends in an end
// record: without one the file was cut short before the list of its files.
std::string zipProblem(const archive::EZipException& e, bool endRecordFound) {
  switch (e.NativeError()) {
    case archive::ZipErr::kDamaged:
      return endRecordFound ? "The archive is damaged: its list of files is cut short or garbled."
                            : "The archive is damaged: the file is cut short before the list of its files.";
    case archive::ZipErr::kSizesExceedFile:
      return "The archive is damaged: the file is shorter than the files it lists, as if cut short.";
    case archive::ZipErr::kNoZip64End:
      return "The archive is damaged: the record that says where its list of files starts is missing.";
    case archive::ZipErr::kNotAnArchive: return "The file is not a ZIP archive: no file is stored in it.";
    default: return std::string("The archive cannot be read: ") + e.what();
  }
}

// Expects a non-empty folder: "/" stays "/", and "/a" becomes "/a/".
std::string withSlash(const std::string& folder) { return folder.back() == '/' ? folder : folder + "/"; }

// Strictly longer, so a folder is not below itself: "/a/b" is below "/a/", but "/a/" is not.
bool isBelow(std::string_view path, std::string_view folderWithSlash) {
  return path.size() > folderWithSlash.size() && path.substr(0, folderWithSlash.size()) == folderWithSlash;
}

}  // namespace

TPublication::~TPublication() = default;

std::shared_ptr<TPublication> TPublication::open(const std::string& path) {
  if (path.empty()) throw EPublicationError("Cannot open the publication: no path was given.");
  std::string whole = url::absoluteCleanPath(path);
  // A trailing "/" is dropped, except from the root "/" itself.
  if (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  std::shared_ptr<TPublication> publication(new TPublication);
  // The disk is asked directly: a path inside an archive that is open now is looked for below.
  struct stat st {};
  // A path inside a mounted archive skips the disk, because a `stat` there would not tell the
  // truth about the archive; the walk below resolves it.
  if (!core::findMount(whole)) {
    if (::stat(whole.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        publication->source_ = whole;
        publication->root_ = withSlash(whole);
      } else if (S_ISREG(st.st_mode)) {
        publication->openFile(whole);
      } else {
        throw openError(whole, "not a regular file");
      }
      return publication;
    }
    // Errors such as EACCES are reported with the system's text; only a missing name or a file
    // used as a folder falls through to the walk.
    if (errno != ENOENT && errno != ENOTDIR) throw openError(whole, std::strerror(errno));
  }
  // A page inside an archive, as history and the Recent list keep it: the nearest file above it on the
  // disk is the archive.
  for (std::string archive = url::folderOf(whole); archive.size() > 1; archive = url::folderOf(archive)) {
    if (::stat(archive.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;
      break;
    }
    if (!S_ISREG(st.st_mode)) break;
    const TFileKind kind = fileKind(archive);
    // A regular file that is neither a ZIP nor a CHM ends the search: nothing above it can hold
    // the page.
    if (kind != TFileKind::Zip && kind != TFileKind::Chm) break;
    publication->openFile(archive);
    // The part after the archive path and its "/" is looked up in the archive; it must name a
    // file, else the whole path is "not found".
    const std::optional<std::string> stored = publication->tree_->find(whole.substr(archive.size() + 1));
    if (!stored || !publication->tree_->isFile(*stored)) break;
    // Uses the spelling stored in the archive, not the one given.
    publication->givenPage_ = archive + "/" + *stored;
    return publication;
  }
  throw openError(whole, "not found");
}

std::shared_ptr<TPublication> TPublication::openHelpFile(const std::string& given) {
  // Mounted at its absolute path, as every lookup asks by one.
  std::error_code ec;
  // A failed `absolute` leaves an empty path in `ec` unread, so the CHM source reports the
  // failure.
  const std::string path = std::filesystem::absolute(given, ec).lexically_normal().string();
  std::shared_ptr<TPublication> publication(new TPublication);
  try {
    publication->tree_ = std::make_shared<TChmSource>(path);
  } catch (const help::EChmError& e) {
    throw EPublicationError(e.what());
  }
  publication->kind_ = TPublicationKind::Chm;
  publication->source_ = path;
  publication->root_ = path + "/";
  // The mount lasts as long as `mount_`, that is, as long as this publication.
  publication->mount_ = core::mountFileSource(path, publication->tree_);
  return publication;
}

void TPublication::openFile(const std::string& path) {
  std::error_code ec;
  switch (fileKind(path)) {
    case TFileKind::Zip: {
      auto file = std::make_unique<archive::ZipFile>();
      if (!file->open(path, archive::ZipFile::Mode::Read)) throw openError(path, std::strerror(errno));
      std::shared_ptr<TZipSource> zip;
      try {
        zip = std::make_shared<TZipSource>(std::move(file));
      } catch (const archive::EZipException& e) {
        // Reopens the file only to look for an end record, so `zipProblem` can tell a file cut
        // short from a garbled directory.
        const core::ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat st {};
        const bool ended = fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 &&
                           endsWithZipEndRecord(fd.get(), static_cast<uint64_t>(st.st_size));
        throw archiveError(path, zipProblem(e, ended));
      }
      source_ = path;
      tree_ = zip;
      // A book is checked before the top folder: its root is always the archive's top, because
      // package paths start there.
      if (looksLikeEpub(*zip)) {
        // A book's paths are from the archive's top, whatever folder its files sit in.
        try {
          book_ = std::make_shared<const TEpubBook>(readEpubBook(*zip));
        } catch (const EEpubError& e) {
          throw archiveError(path, e.what());
        }
        kind_ = TPublicationKind::Epub;
        root_ = path + "/";
        break;
      }
      // Example: when every entry sits under "guide/", root_ becomes ".../x.zip/guide/"; with no
      // single top folder it is ".../x.zip/".
      const std::string top = zip->tree().topFolder();
      kind_ = TPublicationKind::Zip;
      root_ = path + "/" + (top.empty() ? "" : top + "/");
      break;
    }
    case TFileKind::Chm: {
      try {
        tree_ = std::make_shared<TChmSource>(path);
      } catch (const help::EChmError& e) {
        throw EPublicationError(e.what());
      }
      kind_ = TPublicationKind::Chm;
      source_ = path;
      root_ = path + "/";
      break;
    }
    // A page opens its folder as the publication, with no tree and no mount; it returns before the
    // mount step below.
    case TFileKind::Page:
      kind_ = TPublicationKind::Folder;
      source_ = url::folderOf(path);
      root_ = withSlash(source_);
      givenPage_ = path;
      return;
    case TFileKind::Unknown:
      // A file named as an archive is most likely one that went wrong: it is said so.
      if (endsWithIgnoreCase(path, ".zip"))
        throw archiveError(path, std::filesystem::file_size(path, ec) == 0
                                     ? "The file is not a ZIP archive: it is empty."
                                     : "The file is not a ZIP archive, though its name ends in .zip.");
      throw openError(path, "it is not a folder, a page, a ZIP or a CHM file");
  }
  // Reached only for a ZIP, EPUB or CHM, each of which has set `tree_`.
  mount_ = core::mountFileSource(source_, tree_);
}

std::string TPublication::displayName() const {
  // Example: "/books/guide.zip" gives "guide.zip"; a source of "/" is returned whole.
  const size_t slash = source_.rfind('/');
  return slash == std::string::npos || slash + 1 == source_.size() ? source_ : source_.substr(slash + 1);
}

std::string TPublication::settingsFile() const {
  const core::FoundPath found = core::findCaseInsensitive(root_ + "lumora.ini");
  return found.regularFile ? found.path.string() : std::string();
}

std::string TPublication::startPage() const {
  // Precedence: the given page, then a CHM's default topic, then a book's first linear page, then
  // lumora.ini, then the fixed names.
  if (!givenPage_.empty()) return givenPage_;
  if (kind_ == TPublicationKind::Chm) {
    const std::string topic = static_cast<const TChmSource&>(*tree_).defaultTopic();
    return topic.empty() ? std::string() : root_ + topic;
  }
  if (book_) {
    // When no entry is linear, the first entry of the spine is used.
    const auto first = std::find_if(book_->spine.begin(), book_->spine.end(), [](const auto& e) { return e.linear; });
    return spinePage(first == book_->spine.end() ? 0 : static_cast<size_t>(first - book_->spine.begin()));
  }
  // Cleans the joined path and refuses a name that leaves the root ("../x.htm"); the file is then
  // looked up in any letter case.
  const auto existingPage = [&](const std::string& name) -> std::string {
    // Lets an ini that names pages with "\" find them.
    const std::string path = url::absoluteCleanPath(root_ + core::toLocalSeparators(name));
    if (!isBelow(path, root_)) return {};
    const core::FoundPath found = core::findCaseInsensitive(path);
    return found.regularFile ? found.path.string() : std::string();
  };
  if (const std::string ini = settingsFile(); !ini.empty()) {
    // The publication's own settings file, read in the encodings the program's settings file may have.
    if (const std::optional<std::string> bytes = core::readRegularFile(ini, core::kMaxTextFileBytes)) {
      const settings::IniText text(*bytes, core::kDefaultLegacyCodePage);
      const std::optional<std::string> page = text.value(settings::ExecutePage.section, settings::ExecutePage.name);
      if (page && !page->empty())
        if (std::string found = existingPage(*page); !found.empty()) return found;
    }
  }
  for (const char* name : kStartPages)
    if (std::string found = existingPage(name); !found.empty()) return found;
  return {};
}

std::string TPublication::pageProblem(const std::string& path) const {
  std::string error;
  // Nothing to report when the read succeeds or fails without a message.
  if (core::readRegularFile(path, core::kMaxPageBytes, &error) || error.empty()) return {};
  // Drops a leading "PATH: " so the path is not named twice: "/a/b.htm: cut short" becomes "Cannot
  // show /a/b.htm. Cut short."
  std::string reason = error.rfind(path + ": ", 0) == 0 ? error.substr(path.size() + 2) : error;
  // A missing page is left for the viewer to report in its own words.
  if (reason.empty() || reason == "not found") return {};
  reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  return "Cannot show " + path + ". " + reason + (reason.back() == '.' ? "" : ".");
}

std::string TPublication::contentsText() const {
  if (book_) return book_->contents.empty() ? std::string() : epubContentsSitemap(book_->contents);
  return kind_ == TPublicationKind::Chm ? static_cast<const TChmSource&>(*tree_).contentsText() : std::string();
}

std::string TPublication::title() const {
  if (book_) return book_->title;
  return kind_ == TPublicationKind::Chm ? static_cast<const TChmSource&>(*tree_).info().Title : std::string();
}

// Uses the archive's spelling of the package path, or the package path itself when the archive
// does not hold it.
std::string TPublication::spinePage(size_t index) const {
  const std::string& path = book_->spine[index].path;
  const std::optional<std::string> stored = tree_->find(path);
  return root_ + stored.value_or(path);
}

int TPublication::spineIndexOf(const std::string& page) const {
  if (!book_) return -1;
  // Drops the fragment: ".../ch1.xhtml#s2" is looked up as ".../ch1.xhtml".
  const std::string name = page.substr(0, page.find('#'));
  if (!isBelow(name, root_)) return -1;
  const std::optional<std::string> stored = tree_->find(std::string_view(name).substr(root_.size()));
  if (!stored) return -1;
  for (size_t i = 0; i < book_->spine.size(); ++i)
    if (tree_->find(book_->spine[i].path) == stored) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> TPublication::spine() const {
  std::vector<std::string> pages;
  if (book_)
    for (size_t i = 0; i < book_->spine.size(); ++i)
      if (book_->spine[i].linear) pages.push_back(spinePage(i));
  return pages;
}

int TPublication::chapterOf(const std::string& page) const {
  const int index = spineIndexOf(page);
  if (index < 0 || !book_->spine[static_cast<size_t>(index)].linear) return -1;
  int chapter = 0;
  // Counts the linear entries before the page: with linear flags [yes, no, yes], the page at index
  // 2 is chapter 1.
  for (int i = 0; i < index; ++i) chapter += book_->spine[static_cast<size_t>(i)].linear ? 1 : 0;
  return chapter;
}

std::string TPublication::nextChapter(const std::string& page) const {
  const int index = spineIndexOf(page);
  if (index < 0) return {};
  for (size_t i = static_cast<size_t>(index) + 1; i < book_->spine.size(); ++i)
    if (book_->spine[i].linear) return spinePage(i);
  return {};
}

std::string TPublication::previousChapter(const std::string& page) const {
  const int index = spineIndexOf(page);
  // A page outside the spine gives index -1, so the loop starts at -2 and returns "".
  for (int i = index - 1; i >= 0; --i)
    if (book_->spine[static_cast<size_t>(i)].linear) return spinePage(static_cast<size_t>(i));
  return {};
}

uint32_t TPublication::lcid() const {
  // Only a CHM records a language; other kinds report 0.
  return kind_ == TPublicationKind::Chm ? static_cast<const TChmSource&>(*tree_).info().Lcid : 0;
}

std::string TPublication::indexText() const {
  return kind_ == TPublicationKind::Chm ? static_cast<const TChmSource&>(*tree_).indexText() : std::string();
}

}  // namespace lumora::publication
