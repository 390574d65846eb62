// The pages of a publication and the page of our own that lists them when it has no start page.
#include <algorithm>
#include <filesystem>

#include "core/codepage.h"
#include "core/file_read.h"
#include "core/html_escape.h"
#include "core/paths.h"
#include "publication/name_tree.h"
#include "publication/publication.h"

namespace lumora::publication {

namespace {

// A title is looked for in the start of a page only: listing thousands of pages must not read them whole.
constexpr uint64_t kTitleSearchBytes = 64 << 10;
constexpr size_t kMaxTitleChars = 200;

bool isPageName(std::string_view name) {
  for (const std::string_view extension : {".htm", ".html"})
    if (name.size() > extension.size() &&
        core::equalsIgnoreAsciiCase(name.substr(name.size() - extension.size()), extension))
      return true;
  return false;
}

bool nameLess(std::string_view a, std::string_view b) {
  const int folded = core::compareIgnoreAsciiCase(a, b);
  return folded != 0 ? folded < 0 : a < b;
}

size_t findIgnoreCase(std::string_view text, std::string_view part, size_t from) {
  for (size_t i = from; i + part.size() <= text.size(); ++i)
    if (core::equalsIgnoreAsciiCase(text.substr(i, part.size()), part)) return i;
  return std::string_view::npos;
}

// The code page a page's META names ("charset=windows-1252", "charset=utf-8"), or the program's legacy one.
int declaredCodePage(std::string_view page) {
  const size_t at = findIgnoreCase(page, "charset=", 0);
  if (at == std::string_view::npos) return core::kDefaultLegacyCodePage;
  std::string_view value = page.substr(at + 8, 20);
  while (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
  if (core::equalsIgnoreAsciiCase(value.substr(0, 5), "utf-8")) return 65001;
  for (const std::string_view prefix : {"windows-", "cp"}) {
    if (!core::equalsIgnoreAsciiCase(value.substr(0, prefix.size()), prefix)) continue;
    int number = 0;
    for (const char c : value.substr(prefix.size())) {
      if (c < '0' || c > '9' || number > 100000) break;
      number = number * 10 + (c - '0');
    }
    if (!core::codePageName(number).empty()) return number;
  }
  if (core::equalsIgnoreAsciiCase(value.substr(0, 10), "iso-8859-1")) return 1252;
  if (core::equalsIgnoreAsciiCase(value.substr(0, 6), "koi8-r")) return 20866;
  return core::kDefaultLegacyCodePage;
}

// The character references a title may hold: the few named ones titles use, and numbers.
std::string decodeReferences(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t end = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (end == std::string_view::npos || end - i > 10) {
      out += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    char32_t c = 0;
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      for (const char d : name.substr(hex ? 2 : 1)) {
        const int v = d >= '0' && d <= '9'          ? d - '0'
                      : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                      : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                    : -1;
        if (v < 0 || c > 0x10FFFF) {
          c = 0;
          break;
        }
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
      }
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0;
    } else {
      // clang-format off
      static constexpr std::pair<std::string_view, char32_t> kNames[] = {
          {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
      // clang-format on
      for (const auto& [entity, value] : kNames)
        if (name == entity) c = value;
    }
    if (c == 0) {
      out += text[i];
      continue;
    }
    core::appendUtf8(out, c);
    i = end;
  }
  return out;
}

// The TITLE of a page, from its start, in UTF-8 with its white space joined; "" without one.
std::string pageTitle(const std::string& path) {
  const std::optional<std::string> page = core::readFileStart(path, kTitleSearchBytes);
  if (!page) return {};
  size_t open = findIgnoreCase(*page, "<title", 0);
  while (open != std::string::npos && open + 6 < page->size() && (*page)[open + 6] != '>' &&
         static_cast<unsigned char>((*page)[open + 6]) > ' ')
    open = findIgnoreCase(*page, "<title", open + 6);
  if (open == std::string::npos) return {};
  const size_t start = page->find('>', open);
  const size_t end = start == std::string::npos ? start : findIgnoreCase(*page, "</title", start);
  if (end == std::string::npos) return {};
  std::string raw = page->substr(start + 1, end - start - 1);
  if (!core::isValidUtf8(raw)) raw = core::toUtf8(raw, declaredCodePage(*page));
  std::string title;
  for (const char c : decodeReferences(raw)) {
    const bool space = static_cast<unsigned char>(c) <= ' ';
    if (!space) title += c;
    else if (!title.empty() && title.back() != ' ') title += ' ';
  }
  while (!title.empty() && title.back() == ' ') title.pop_back();
  title.resize(core::utf8PrefixBytes(title, kMaxTitleChars));
  return title;
}

// A relative name as a link: the characters a link reader takes for something else ("#", "?", "%", ":" of a
// scheme, "\"), spaces, controls and every byte beyond ASCII (names on the disk need not be UTF-8) as %XX.
std::string linkTo(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7F || std::string_view("\"#%:<>?\\|").find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// A name shown as text: UTF-8 as it is, another encoding read in the program's legacy code page.
std::string shownName(std::string_view name) {
  return core::isValidUtf8(name) ? std::string(name) : core::toUtf8(name, core::kDefaultLegacyCodePage);
}

}  // namespace

std::vector<std::string> TPublication::pages(size_t limit) const {
  std::vector<std::string> found;
  if (tree_) {
    // The archive's names are in order already; only those below the root count.
    const std::string inside = root_.substr(source_.size() + 1);
    for (const TNameTree::TNode& node : tree_->tree().nodes()) {
      if (found.size() >= limit) break;
      const std::string_view name = tree_->tree().name(node);
      if (!node.isFolder() && name.substr(0, inside.size()) == inside && isPageName(name))
        found.push_back(source_ + "/" + std::string(name));
    }
    return found;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  size_t visited = 0;
  for (fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end && visited < kMaxVisitedEntries; it.increment(ec), ++visited) {
    std::error_code fileError;  // a name that cannot be looked at is left out, and the walk goes on
    if (!isPageName(it->path().filename().native()) || !it->is_regular_file(fileError)) continue;
    names.push_back(it->path().native().substr(root_.size()));
  }
  std::sort(names.begin(), names.end(), nameLess);
  if (names.size() > limit) names.resize(limit);
  for (const std::string& name : names) found.push_back(root_ + name);
  return found;
}

std::string TPublication::listingPage() const {
  std::vector<std::string> list = pages(kMaxListedPages + 1);
  const bool more = list.size() > kMaxListedPages;
  if (more) list.pop_back();
  const std::string name = core::escapeHtml(shownName(displayName()));
  std::string html =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<HTML><HEAD>\n"
      "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<TITLE>" +
      name + "</TITLE>\n</HEAD><BODY>\n<H1>" + name + "</H1>\n";
  if (list.empty()) {
    html += "<P>This publication has no pages (no .htm or .html files).</P>\n";
  } else {
    html += "<UL>\n";
    for (const std::string& page : list) {
      const std::string relative = page.substr(root_.size());
      const std::string title = pageTitle(page);
      html += "<LI><A HREF=\"" + core::escapeHtml(linkTo(relative)) + "\">" +
              core::escapeHtml(title.empty() ? shownName(relative) : title) + "</A>";
      if (!title.empty()) html += " <SMALL>" + core::escapeHtml(shownName(relative)) + "</SMALL>";
      html += "</LI>\n";
    }
    html += "</UL>\n";
  }
  if (more) {
    html +=
        "<P>Only the first " + std::to_string(kMaxListedPages) + " pages are listed: the publication has more.</P>\n";
  }
  return html + "</BODY></HTML>\n";
}

}  // namespace lumora::publication
