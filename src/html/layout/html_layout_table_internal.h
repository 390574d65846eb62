#pragma once
// Pieces shared by the table layout's source files (html_layout_table*.cpp): the working memory of one
// step over a table, the clamping of pixel values, and the real cells in the order of their spans.
// Not for use outside the table layout.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "html/layout/html_layout_table.h"

namespace lumora::html::tableGrid {

// The working lists of one step over one table (row heights, column edges, the cells in measuring order)
// are made for every table of a page at every layout, so a small table's lists live on the stack and only
// a large table's go to the heap. Tables nest at most a few levels, so the stack stays small.
class TScratch {
 public:
  std::pmr::memory_resource* get() { return &resource_; }

 private:
  alignas(std::max_align_t) std::array<std::byte, 1536> buffer_;
  std::pmr::monotonic_buffer_resource resource_{buffer_.data(), buffer_.size()};
};

inline int64_t extent(int64_t v) { return std::clamp<int64_t>(v, 0, kMaxTableExtent); }
// A result for an int field: sums over a whole grid are kept within the layout's range.
inline int stored(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -kMaxTableExtent, 4LL * kMaxTableExtent));
}

// A real cell with its grid position and the span that matters for the pass at hand.
struct TPlaced {
  TCellObj* Cell;
  size_t Row;
  size_t Col;
  size_t Span;
};

// Stably by span; lists of single spans, the usual case, are in order already.
inline void orderBySpan(std::pmr::vector<TPlaced>& cells) {
  const auto bySpan = [](const TPlaced& a, const TPlaced& b) { return a.Span < b.Span; };
  if (!std::is_sorted(cells.begin(), cells.end(), bySpan)) std::stable_sort(cells.begin(), cells.end(), bySpan);
}

}  // namespace lumora::html::tableGrid
