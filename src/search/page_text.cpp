/*
 * Reads a page's bytes under a size bound, extracts its text, and picks the title that a search
 * result shows. hashBytes gives readPage its content hash.
 */
#include "search/page_text.h"

#include "core/codepage.h"
#include "core/file_read.h"

namespace lumora::search {

uint64_t hashBytes(std::string_view bytes, uint64_t seed) {
  uint64_t hash = seed;
  for (const char c : bytes) {
    // Each byte is XORed in before the multiply by the 64-bit FNV prime, which is the order that
    // makes this FNV-1a.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::optional<TPageContent> readPage(const std::string& path, std::string* error, bool hash) {
  std::optional<std::string> bytes = core::readRegularFile(path, kMaxIndexedPageBytes, error);
  if (!bytes) return std::nullopt;
  TPageContent page;
  // Size and hash are taken before the bytes are moved into the extractor.
  page.Size = bytes->size();
  if (hash) page.Hash = hashBytes(*bytes);
  page.Text = html::readPageText(std::move(*bytes));
  return page;
}

std::optional<html::THtmlPageText> readPageStart(const std::string& path, uint64_t bytes) {
  std::optional<std::string> start = core::readFileStart(path, bytes);
  if (!start) return std::nullopt;
  return html::readPageText(std::move(*start));
}

std::string resultTitle(const html::THtmlPageText& text, const std::string& path) {
  // A title is a line in a list of results, whatever a page puts in its TITLE.
  static constexpr size_t kMaxTitleChars = 200;
  std::string_view title = text.Title;
  // A page whose TITLE is empty falls back to its first block with a heading level above 0.
  if (title.empty()) {
    for (const html::TPageTextBlock& block : text.Blocks) {
      if (block.Heading > 0) {
        title = std::string_view(text.Text).substr(block.Start, block.Length);
        break;
      }
    }
  }
  if (title.empty()) {
    // As a last resort the title is the part of the path after its last '/', or the whole path
    // when it has none.
    const size_t slash = path.find_last_of('/');
    title = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  }
  // The title is cut to the byte length that core::utf8PrefixBytes gives for kMaxTitleChars.
  return std::string(title.substr(0, core::utf8PrefixBytes(title, kMaxTitleChars)));
}

}  // namespace lumora::search
