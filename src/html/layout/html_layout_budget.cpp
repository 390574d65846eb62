/*
 * Counts repeated layouts, per thread, for the document and layout cycle in hand, starting over
 * when either changes, and refuses once a bound that grows with the document's section count is
 * spent.
 */
#include "html/layout/html_layout_budget.h"

#include <algorithm>

#include "html/model/html_document.h"

namespace lumora::html {
namespace {

constexpr long kLayoutsBase = 10000;
constexpr long kLayoutsPerSection = 8;

struct TWork {
  const TSectionList* Document = nullptr;
  int Cycle = -1;
  long Layouts = 0;
};
thread_local TWork work;

}  // namespace

bool mayLayOutAgain(const TSectionList* document) {
  if (work.Document != document || work.Cycle != document->CycleNumber) work = {document, document->CycleNumber, 0};
  // With 100 sections the bound is 10000 + 8 × 100 = 10800, so the 10801st call in a cycle returns
  // false.
  return ++work.Layouts <= kLayoutsBase + kLayoutsPerSection * std::max(0, document->SectionCount);
}

}  // namespace lumora::html
