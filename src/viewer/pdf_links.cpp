/*
 * Adds internal link annotations to a PDF by appending an incremental update instead of rewriting
 * it. addPdfLinks reads the last trailer, follows the catalog to a flat page list, and gathers
 * each page's height and indirect /Annots array through objectBody and reference. It then writes
 * one /Link annotation per usable link, a new copy of each touched annotation array, a
 * cross-reference section for those objects, and a trailer whose /Prev points at the previous
 * table. A layout it cannot follow returns false before the file is written.
 */
#include "viewer/pdf_links.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string_view>

#include "core/file_read.h"

namespace lumora::viewer {
namespace {

// The body of the last definition of object Number ("N 0 obj ... endobj"): an update may define it again.
std::optional<std::string> objectBody(const std::string& pdf, int number) {
  // The match must start a line or the file, so a search for 1 0 obj skips the tail of 11 0 obj;
  // the loop runs on so the latest definition wins.
  const std::string head = std::to_string(number) + " 0 obj";
  size_t at = std::string::npos;
  for (size_t from = 0;;) {
    const size_t found = pdf.find(head, from);
    if (found == std::string::npos) break;
    if (found == 0 || pdf[found - 1] == '\n' || pdf[found - 1] == '\r') at = found;
    from = found + head.size();
  }
  if (at == std::string::npos) return std::nullopt;
  const size_t start = at + head.size();
  // The body runs from after the header to the first endobj following it.
  const size_t end = pdf.find("endobj", start);
  if (end == std::string::npos) return std::nullopt;
  return pdf.substr(start, end - start);
}

std::optional<int> reference(const std::string& body, const std::string& key) {
  std::smatch m;
  // Only the first indirect reference after the key counts; a key holding a direct value gives
  // nullopt.
  if (!std::regex_search(body, m, std::regex(key + R"(\s+(\d+)\s+0\s+R)"))) return std::nullopt;
  return std::stoi(m[1]);
}

std::vector<int> references(std::string_view text) {
  std::vector<int> out;
  static const std::regex ref(R"((\d+)\s+0\s+R)");
  for (std::cregex_iterator it(text.data(), text.data() + text.size(), ref), end; it != end; ++it)
    out.push_back(std::stoi((*it)[1]));
  return out;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

bool addPdfLinks(const std::string& path, const std::vector<TPdfLink>& links) {
  // With nothing to add, it succeeds without reading the file.
  if (links.empty()) return true;
  std::string error;
  const std::optional<std::string> read = core::readRegularFile(path, 1LL << 31, &error);
  if (!read) return false;
  const std::string& pdf = *read;
  // The last trailer: where the cross-reference table is, the catalog, the info and the next free number.
  const size_t startxref = pdf.rfind("startxref");
  const size_t trailer = pdf.rfind("trailer");
  // The trailer must precede the final startxref, so both come from the last section of the file.
  if (startxref == std::string::npos || trailer == std::string::npos || trailer > startxref) return false;
  std::smatch m;
  const std::string tail = pdf.substr(trailer);
  if (!std::regex_search(tail, m, std::regex(R"(startxref\s+(\d+))"))) return false;
  // Kept as text; it becomes /Prev in the new trailer.
  const std::string previous = m[1];
  if (!std::regex_search(tail, m, std::regex(R"(/Size\s+(\d+))"))) return false;
  // /Size is the first unused object number, so new annotations are numbered from here upward.
  int next = std::stoi(m[1]);
  const std::optional<int> root = reference(tail, "/Root");
  const std::optional<int> info = reference(tail, "/Info");
  if (!root) return false;
  const std::optional<std::string> catalog = objectBody(pdf, *root);
  const std::optional<int> pagesNumber = catalog ? reference(*catalog, "/Pages") : std::nullopt;
  const std::optional<std::string> pages = pagesNumber ? objectBody(pdf, *pagesNumber) : std::nullopt;
  if (!pages) return false;
  const size_t kids = pages->find("/Kids");
  const size_t open = pages->find('[', kids), close = pages->find(']', open);
  if (kids == std::string::npos || open == std::string::npos || close == std::string::npos) return false;
  const std::vector<int> pageNumbers = references(std::string_view(*pages).substr(open, close - open));

  struct TPage {
    int Annots = 0;
    double Height = 0;
    std::vector<int> Refs;  // the annotations it has
    bool Changed = false;
  };
  std::vector<TPage> pageInfo;
  for (int n : pageNumbers) {
    const std::optional<std::string> body = objectBody(pdf, n);
    // Only a flat page tree is handled, and a kid that is itself a /Pages node aborts; the second
    // test is needed because /Type /Page also matches inside /Type /Pages.
    if (!body || body->find("/Type /Page") == std::string::npos || body->find("/Type /Pages") != std::string::npos)
      return false;
    const std::optional<int> annots = reference(*body, "/Annots");
    std::smatch box;
    // The fourth MediaBox value serves as the page height that link rectangles are flipped
    // against.
    if (!annots ||
        !std::regex_search(*body, box, std::regex(R"(/MediaBox\s*\[\s*[-\d.]+\s+[-\d.]+\s+[-\d.]+\s+([-\d.]+)\s*\])")))
      return false;
    const std::optional<std::string> array = objectBody(pdf, *annots);
    if (!array || array->find('[') == std::string::npos) return false;
    pageInfo.push_back({*annots, std::stod(box[1]), references(*array), false});
  }

  std::ostringstream update;
  std::map<int, size_t> offsets;  // object number -> offset in the file
  // The update starts with a newline at offset pdf.size(), so an object begun when tellp() is t
  // lies at pdf.size() + t; with a 1000-byte file, the first object lands at 1001.
  const size_t base = pdf.size() + 1;
  update << '\n';
  const auto begin = [&](int objectNumber) {
    offsets[objectNumber] = base + static_cast<size_t>(update.tellp()) - 1;
    update << objectNumber << " 0 obj\n";
  };
  for (const TPdfLink& link : links) {
    // Links naming a page outside the page list are dropped.
    if (link.Page < 0 || link.TargetPage < 0 || static_cast<size_t>(link.Page) >= pageInfo.size() ||
        static_cast<size_t>(link.TargetPage) >= pageInfo.size())
      continue;
    TPage& page = pageInfo[static_cast<size_t>(link.Page)];
    const double height = page.Height, targetHeight = pageInfo[static_cast<size_t>(link.TargetPage)].Height;
    const int annotation = next++;
    begin(annotation);
    // PDF y grows upward from the bottom: with height 792, Top 100 and Bottom 120 give a rectangle
    // from 672 to 692.
    update << "<<\n/Type /Annot\n/Subtype /Link\n/Rect [" << number(link.Left) << ' ' << number(height - link.Bottom)
           << ' ' << number(link.Right) << ' ' << number(height - link.Top) << "]\n/Border [0 0 0]\n/Dest ["
           << pageNumbers[static_cast<size_t>(link.TargetPage)] << " 0 R /XYZ null "
           << number(targetHeight - link.TargetTop) << " null]\n>>\nendobj\n";
    page.Refs.push_back(annotation);
    page.Changed = true;
  }
  for (const TPage& page : pageInfo) {
    if (!page.Changed) continue;
    // The array is written again under its old number; its new xref entry makes this copy replace
    // the earlier one.
    begin(page.Annots);
    update << "[";
    for (int ref : page.Refs) update << ' ' << ref << " 0 R";
    update << " ]\nendobj\n";
  }
  // If every link was dropped, nothing is appended.
  if (offsets.empty()) return true;
  const size_t xref = base + static_cast<size_t>(update.tellp()) - 1;
  update << "xref\n";
  // Subsections of consecutive numbers.
  for (auto it = offsets.begin(); it != offsets.end();) {
    auto end = std::next(it);
    while (end != offsets.end() && end->first == std::prev(end)->first + 1) ++end;
    update << it->first << ' ' << std::distance(it, end) << '\n';
    for (; it != end; ++it) {
      char entry[24];
      // Each entry is exactly 20 bytes: a ten-digit offset, generation 00000, n, and a space
      // before the newline.
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", it->second);
      update << entry;
    }
  }
  update << "trailer\n<<\n/Size " << next << "\n/Root " << *root << " 0 R\n";
  if (info) update << "/Info " << *info << " 0 R\n";
  update << "/Prev " << previous << "\n>>\nstartxref\n" << xref << "\n%%EOF\n";
  // Appending leaves the original bytes in place, so the offsets of earlier objects stay valid.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << update.str();
  return static_cast<bool>(out.flush());
}

}  // namespace lumora::viewer
