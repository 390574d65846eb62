/*
 * Opens an EPUB from a mounted tree. readEpubBook reads the container to find the package document
 * and refuses a book whose encryption.xml encrypts more than fonts. It then parses the package's
 * metadata, manifest and spine, and takes the contents from the first nav item, else the first NCX
 * item. Every href becomes an archive path through resolveBookHref, which removes %-escapes and
 * refuses remote or climbing references. Required files that are missing or malformed throw
 * EEpubError, while the contents parsers return an empty list instead.
 */
#include "publication/epub_book.h"

#include <algorithm>
#include <unordered_map>

#include "publication/name_tree.h"
#include "publication/xml_tree.h"

namespace lumora::publication {

namespace {

constexpr std::string_view kContainer = "META-INF/container.xml";
constexpr std::string_view kEncryption = "META-INF/encryption.xml";

// The font obfuscations of IDPF and Adobe: the font's first bytes are mixed with the book's identifier so
// that it cannot be copied out as it is; the book itself is not protected.
constexpr std::string_view kFontObfuscations[] = {"http://www.idpf.org/2008/embedding",
                                                  "http://ns.adobe.com/pdf/enc#RC"};

// Media types a page of the viewer can be.
constexpr std::string_view kShownTypes[] = {"application/xhtml+xml", "text/html", "image/svg+xml", "text/plain"};

// Only ASCII blanks count, which matches XML whitespace; other bytes, including non-ASCII ones,
// are kept.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Whole space-separated tokens only: "scripted svg" has "svg" but not "script".
bool hasToken(std::string_view list, std::string_view token) {
  for (size_t i = 0; i < list.size();) {
    while (i < list.size() && isSpace(list[i])) ++i;
    const size_t start = i;
    while (i < list.size() && !isSpace(list[i])) ++i;
    if (i > start && list.substr(start, i - start) == token) return true;
  }
  return false;
}

// Returns -1 for anything that is not a hex digit, so the caller can test both digits before
// decoding.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits is kept as written: "ch%201" becomes "ch 1", while "50%"
// and "%zz" stay unchanged.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Keeps the trailing slash so a relative href can be appended directly: "OEBPS/content.opf" gives
// "OEBPS/". A name without a slash gives "".
std::string folderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string xmlProblem(std::string_view file, const TXmlTree& tree) {
  return std::string("The book is damaged: ") + std::string(file) + " is not well-formed XML (" + tree.error() + ").";
}

// The stored name the book's `path` stands for (names in a ZIP are matched without regard to case, as a
// book made on another system may write them differently), or "".
std::string storedFile(const TTreeSource& tree, std::string_view path) {
  // A folder or an unknown name gives "", so callers test one empty string for both.
  const std::optional<std::string> stored = tree.find(path);
  return stored && tree.isFile(*stored) ? *stored : std::string();
}

}  // namespace

// Linear scan that returns the first item with the id, or null.
const TEpubItem* TEpubBook::item(std::string_view id) const {
  for (const TEpubItem& i : manifest)
    if (i.id == id) return &i;
  return nullptr;
}

// Example: base "OEBPS/Text/ch1.xhtml" with href "../Images/a%20b.png#x" joins to
// "OEBPS/Text/../Images/a%20b.png". ".." pops "Text", which gives "OEBPS/Images/a b.png#x".
std::string resolveBookHref(std::string_view basePath, std::string_view href) {
  std::string_view ref = href;
  while (!ref.empty() && isSpace(ref.front())) ref.remove_prefix(1);
  while (!ref.empty() && isSpace(ref.back())) ref.remove_suffix(1);
  const size_t hash = ref.find('#');
  const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : ref.substr(hash);
  ref = ref.substr(0, hash);
  // A scheme ("http:", "mailto:") names something outside the book.
  const size_t colon = ref.find(':');
  // A colon before any slash is a scheme. "mailto:x" also counts, because find('/') returns npos,
  // which is above any position. "a/b:c" is a local name.
  if (colon != std::string_view::npos && ref.find('/') > colon) return {};
  // A bare "#part" refers to the base file itself.
  if (ref.empty() && fragment.empty()) return {};
  const std::string joined = ref.empty()          ? std::string(basePath)
                             : ref.front() == '/' ? std::string(ref.substr(1))
                                                  : folderOf(basePath) + std::string(ref);
  std::vector<std::string> parts;
  // The <= lets the last part, which has no slash after it, be processed. That part's end is
  // size(), so i then passes size() and the loop stops.
  for (size_t i = 0; i <= joined.size();) {
    const size_t end = std::min(joined.find('/', i), joined.size());
    // Each part is decoded before the "." and ".." tests, so "%2E%2E" climbs like "..".
    const std::string part = percentDecoded(std::string_view(joined).substr(i, end - i));
    i = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A climb above the archive's top makes the whole reference unusable, rather than being
      // clamped.
      if (parts.empty()) return {};
      parts.pop_back();
      continue;
    }
    // An escaped "/" or NUL would give one part a separator or terminator it did not show, so such
    // a reference is refused.
    if (part.find('/') != std::string::npos || part.find('\0') != std::string::npos) return {};
    parts.push_back(part);
  }
  // Nothing left, as with "./" or "", names no file.
  if (parts.empty()) return {};
  std::string path;
  for (const std::string& part : parts) (path += path.empty() ? "" : "/") += part;
  return path + std::string(fragment);
}

std::string readEpubContainer(std::string_view containerXml) {
  const TXmlTree xml(containerXml);
  if (!xml.ok()) throw EEpubError(xmlProblem(kContainer, xml));
  // Takes the first rootfile that has a full-path and either no media type or the package type.
  // Other rootfiles, for example alternate renditions, are passed over.
  for (const uint32_t rootfile : xml.findAll(0, "rootfile")) {
    const std::string* path = xml.node(rootfile).attribute("full-path");
    const std::string* type = xml.node(rootfile).attribute("media-type");
    if (path && (!type || *type == "application/oebps-package+xml")) {
      // The full path is from the archive's top, not from META-INF.
      const std::string resolved = resolveBookHref("", *path);
      // A "#" can only come from a fragment in full-path, and a package document must be a whole
      // file.
      if (resolved.empty() || resolved.find('#') != std::string::npos)
        throw EEpubError("The book is damaged: " + std::string(kContainer) + " names its package document as \"" +
                         *path + "\", which is not a file of the book.");
      return resolved;
    }
  }
  throw EEpubError("The book is damaged: " + std::string(kContainer) + " names no package document.");
}

bool isProtectedEpub(std::string_view encryptionXml) {
  const TXmlTree xml(encryptionXml);
  // What cannot be read cannot be shown to encrypt nothing but fonts.
  if (!xml.ok()) return true;
  for (const uint32_t method : xml.findAll(0, "EncryptionMethod")) {
    const std::string* algorithm = xml.node(method).attribute("Algorithm");
    const std::string used = algorithm ? trimmed(*algorithm) : std::string();
    if (std::find(std::begin(kFontObfuscations), std::end(kFontObfuscations), used) == std::end(kFontObfuscations))
      return true;
  }
  // Encrypted data that names no method at all is encrypted with something.
  for (const uint32_t data : xml.findAll(0, "EncryptedData"))
    if (xml.findFirst(data, "EncryptionMethod") == TXmlNode::kNone) return true;
  return false;
}

TEpubBook readEpubPackage(std::string_view packageXml, const std::string& packagePath) {
  const TXmlTree xml(packageXml);
  if (!xml.ok()) throw EEpubError(xmlProblem("the package document " + packagePath, xml));
  const TXmlNode& package = xml.node(0);
  if (package.localName() != "package")
    throw EEpubError("The book is damaged: its package document " + packagePath + " is not a package (its root is <" +
                     package.name + ">).");
  TEpubBook book;
  book.packagePath = packagePath;
  // The version is only recorded; nothing in parsing depends on it.
  if (const std::string* version = package.attribute("version")) book.version = trimmed(*version);

  const uint32_t metadata = xml.findFirst(0, "metadata");
  std::string coverId;
  if (metadata != TXmlNode::kNone) {
    const auto firstText = [&](std::string_view local) {
      for (const uint32_t element : xml.findAll(metadata, local))
        if (std::string text = xml.text(element); !text.empty()) return text;
      return std::string();
    };
    book.title = firstText("title");
    book.language = firstText("language");
    for (const uint32_t creator : xml.findAll(metadata, "creator"))
      if (std::string name = xml.text(creator); !name.empty()) book.creators.push_back(std::move(name));
    const std::string* uniqueId = package.attribute("unique-identifier");
    for (const uint32_t identifier : xml.findAll(metadata, "identifier")) {
      const std::string* id = xml.node(identifier).attribute("id");
      // The first identifier is taken, then replaced by any whose id matches unique-identifier; of
      // several matches, the last stays.
      if (book.identifier.empty() || (uniqueId && id && *id == *uniqueId)) book.identifier = xml.text(identifier);
    }
    for (const uint32_t meta : xml.findAll(metadata, "meta")) {
      const std::string* name = xml.node(meta).attribute("name");
      const std::string* content = xml.node(meta).attribute("content");
      // EPUB 2 names its cover by item id. The last such meta wins.
      if (name && content && *name == "cover") coverId = trimmed(*content);
    }
  }

  const uint32_t manifest = xml.findFirst(0, "manifest");
  if (manifest == TXmlNode::kNone)
    throw EEpubError("The book is damaged: its package document " + packagePath +
                     " has no manifest, the list of its files.");
  for (const uint32_t element : xml.children(manifest, "item")) {
    const TXmlNode& node = xml.node(element);
    const auto value = [&](std::string_view name) {
      const std::string* v = node.attribute(name);
      return v ? trimmed(*v) : std::string();
    };
    TEpubItem item{value("id"), {}, value("media-type"), value("properties"), value("fallback")};
    if (const std::string* href = node.attribute("href")) {
      item.path = resolveBookHref(packagePath, *href);
      // A manifest item names a whole file, so its fragment is cut off. A remote or missing href
      // leaves the path "".
      item.path = item.path.substr(0, item.path.find('#'));
    }
    if (hasToken(item.properties, "cover-image") || (!coverId.empty() && item.id == coverId))
      if (book.coverPath.empty() || hasToken(item.properties, "cover-image")) book.coverPath = item.path;
    book.manifest.push_back(std::move(item));
  }

  // Items by id (the first of an id given twice), so a long spine of a long manifest is not looked up item
  // by item.
  std::unordered_map<std::string_view, const TEpubItem*> byId;
  // The map holds views and pointers into book.manifest, so the manifest must not grow or move
  // until the spine is read.
  for (const TEpubItem& item : book.manifest) byId.emplace(item.id, &item);
  const auto itemOf = [&](std::string_view id) -> const TEpubItem* {
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
  };
  const uint32_t spine = xml.findFirst(0, "spine");
  if (spine != TXmlNode::kNone) {
    if (const std::string* direction = xml.node(spine).attribute("page-progression-direction"))
      if (*direction == "ltr" || *direction == "rtl") book.progression = *direction;
    for (const uint32_t element : xml.children(spine, "itemref")) {
      const TXmlNode& node = xml.node(element);
      const std::string* idref = node.attribute("idref");
      const std::string* linear = node.attribute("linear");
      if (!idref) continue;
      // An item the viewer cannot show is replaced by its first fallback that it can (a chain that loops
      // ends after as many steps as there are items).
      const TEpubItem* item = itemOf(trimmed(*idref));
      // Example: a PDF item with fallback B of type application/xhtml+xml passes to B at step 0
      // and stops at step 1. A chain that ends without a shown type keeps the last item it
      // reached.
      for (size_t step = 0; item && step < book.manifest.size(); ++step) {
        if (std::find(std::begin(kShownTypes), std::end(kShownTypes), item->mediaType) != std::end(kShownTypes)) break;
        const TEpubItem* next = item->fallback.empty() ? nullptr : itemOf(item->fallback);
        if (!next) break;
        item = next;
      }
      // Unknown ids and remote items are dropped from the reading order.
      if (!item || item->path.empty()) continue;
      // The idref is kept as written (trimmed), even when the path is a fallback's. Only "no"
      // makes an entry non-linear.
      book.spine.push_back({trimmed(*idref), item->path, !(linear && trimmed(*linear) == "no")});
    }
  }
  // A book needs at least one readable spine file to open, so an empty spine throws.
  if (book.spine.empty())
    throw EEpubError("The book is damaged: the reading order (spine) of its package document " + packagePath +
                     " names no file of the book.");
  return book;
}

std::vector<TEpubContentsEntry> readEpubNav(std::string_view navXml, const std::string& navPath) {
  std::vector<TEpubContentsEntry> entries;
  const TXmlTree xml(navXml);
  if (!xml.ok()) return entries;
  uint32_t toc = TXmlNode::kNone;
  for (const uint32_t nav : xml.findAll(0, "nav")) {
    const std::string* type = xml.node(nav).attribute("type");
    // Only the first nav whose type has the token "toc" is used; landmarks and page lists are
    // ignored.
    if (type && hasToken(*type, "toc")) {
      toc = nav;
      break;
    }
  }
  if (toc == TXmlNode::kNone) return entries;
  // Each li of the lists, its level the number of ol elements between it and the nav.
  for (const uint32_t li : xml.findAll(toc, "li")) {
    // Past the limit, the remaining list items are dropped silently.
    if (entries.size() >= kMaxEpubContentsEntries) break;
    int level = -1;
    // Example: nav>ol>li gives level 0, and nav>ol>li>ol>li gives 1. An li outside any ol starts
    // at -1, which is clamped to 0.
    for (uint32_t at = xml.node(li).parent; at != TXmlNode::kNone && at != toc; at = xml.node(at).parent)
      if (xml.node(at).localName() == "ol") ++level;
    TEpubContentsEntry entry;
    entry.level = std::max(level, 0);
    for (const uint32_t child : xml.node(li).children) {
      const TXmlNode& node = xml.node(child);
      // Only the li's first a or span child names it. The nested ol after it belongs to the child
      // entries.
      if (node.isText || (node.localName() != "a" && node.localName() != "span")) continue;
      entry.name = xml.text(child);
      if (entry.name.empty())
        if (const std::string* title = node.attribute("title")) entry.name = trimmed(*title);
      // A span is a heading without a target. An a without an href also gets no target.
      if (const std::string* href = node.attribute("href"); href && node.localName() == "a")
        entry.target = resolveBookHref(navPath, *href);
      break;
    }
    // An li with neither a name nor a target is left out.
    if (!entry.name.empty() || !entry.target.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<TEpubContentsEntry> readEpubNcx(std::string_view ncxXml, const std::string& ncxPath) {
  std::vector<TEpubContentsEntry> entries;
  const TXmlTree xml(ncxXml);
  if (!xml.ok()) return entries;
  const uint32_t navMap = xml.findFirst(0, "navMap");
  if (navMap == TXmlNode::kNone) return entries;
  // findAll includes nested navPoints, so each one gives its own entry and level.
  for (const uint32_t point : xml.findAll(navMap, "navPoint")) {
    if (entries.size() >= kMaxEpubContentsEntries) break;
    TEpubContentsEntry entry;
    for (uint32_t at = xml.node(point).parent; at != TXmlNode::kNone && at != navMap; at = xml.node(at).parent)
      if (xml.node(at).localName() == "navPoint") ++entry.level;
    const std::vector<uint32_t> labels = xml.children(point, "navLabel");
    if (!labels.empty()) {
      const uint32_t text = xml.findFirst(labels.front(), "text");
      // A label without a text element falls back to all of the label's text.
      entry.name = text == TXmlNode::kNone ? xml.text(labels.front()) : xml.text(text);
    }
    const std::vector<uint32_t> content = xml.children(point, "content");
    if (!content.empty())
      if (const std::string* src = xml.node(content.front()).attribute("src"))
        entry.target = resolveBookHref(ncxPath, *src);
    // As with the nav, a point with neither a name nor a target is left out.
    if (!entry.name.empty() || !entry.target.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

std::string epubContentsSitemap(const std::vector<TEpubContentsEntry>& contents) {
  const auto escaped = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      switch (c) {
        // The ampersand has to be escaped along with the others, so that an existing entity in a
        // name is not read as one.
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
      }
    }
    return out;
  };
  std::string out = "<UL>\n";
  int level = 0;
  for (const TEpubContentsEntry& entry : contents) {
    // A list opens for each level deeper (a level skipped is a list without an entry of its own).
    for (; level < entry.level; ++level) out += "<UL>\n";
    for (; level > entry.level; --level) out += "</UL>\n";
    out += "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + escaped(entry.name) + "\">";
    // The leading "/" makes Local a path from the archive's top, the form the sitemap's other
    // users take.
    if (!entry.target.empty()) out += "<param name=\"Local\" value=\"/" + escaped(entry.target) + "\">";
    out += "</OBJECT>\n";
  }
  // Closes the lists still open after the last entry, before the outer list's own close.
  for (; level > 0; --level) out += "</UL>\n";
  return out + "</UL>\n";
}

bool looksLikeEpub(const TTreeSource& tree) {
  // The container is matched without regard to case; the mimetype file must be stored exactly as
  // "mimetype".
  if (!storedFile(tree, kContainer).empty()) return true;
  const TNameTree::TNode* mimetype = tree.tree().exact("mimetype");
  if (!mimetype || mimetype->isFolder()) return false;
  // read() gives nothing for a file above 256 bytes, so such a mimetype file makes the answer
  // false.
  const std::optional<std::string> text = tree.read("mimetype", 256, nullptr);
  return text && trimmed(*text) == "application/epub+zip";
}

TEpubBook readEpubBook(const TTreeSource& tree) {
  const auto readXml = [&](std::string_view path, std::string_view what) {
    const std::string stored = storedFile(tree, path);
    std::string error;
    std::optional<std::string> bytes;
    if (!stored.empty()) bytes = tree.read(stored, kMaxEpubXmlBytes, &error);
    // Checked after the read attempt, but a missing file never gets that far, so the missing
    // message comes first.
    if (stored.empty())
      throw EEpubError("The book is damaged: " + std::string(what) + " " + std::string(path) + " is missing.");
    if (!bytes)
      throw EEpubError("The book is damaged: " + std::string(what) + " " + std::string(path) + " cannot be read (" +
                       error + ").");
    return std::move(*bytes);
  };
  const std::string container = readXml(kContainer, "its container file");
  if (const std::string encryption = storedFile(tree, kEncryption); !encryption.empty()) {
    const std::optional<std::string> bytes = tree.read(encryption, kMaxEpubXmlBytes, nullptr);
    // An encryption file that exists but cannot be read is treated as protection.
    if (!bytes || isProtectedEpub(*bytes)) throw EEpubError("The book is protected; it cannot be opened here.");
  }
  const std::string packagePath = readEpubContainer(container);
  TEpubBook book = readEpubPackage(readXml(packagePath, "its package document"), packagePath);

  // The contents: the navigation document's, else the NCX's.
  const auto readOptional = [&](const std::string& path) {
    // A missing or unreadable contents file gives empty text rather than an error, since contents
    // are optional.
    const std::string stored = path.empty() ? std::string() : storedFile(tree, path);
    std::optional<std::string> bytes;
    if (!stored.empty()) bytes = tree.read(stored, kMaxEpubXmlBytes, nullptr);
    return bytes.value_or(std::string());
  };
  for (const TEpubItem& item : book.manifest) {
    if (!hasToken(item.properties, "nav")) continue;
    // Only the first nav item is tried. If its contents come out empty, the NCX below gets a
    // chance.
    book.contents = readEpubNav(readOptional(item.path), item.path);
    break;
  }
  if (book.contents.empty()) {
    // The first NCX by media type is used, whether or not the spine names it.
    for (const TEpubItem& item : book.manifest) {
      if (item.mediaType != "application/x-dtbncx+xml") continue;
      book.contents = readEpubNcx(readOptional(item.path), item.path);
      break;
    }
  }
  return book;
}

}  // namespace lumora::publication
