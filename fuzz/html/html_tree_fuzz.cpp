// Any bytes through the XML well-formedness check and the tree builder: the tree it makes is whole (every node
// reachable from the root once, in a parent that lists it) and no deeper than the limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html/dom/xml_well_formed.h"
#include "html/parse/html_tree_builder.h"

using namespace lumora::html;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Well-formed or not, the checker answers; a page it passes is built by XML's rules.
  TTreeOptions options;
  options.Xml = isWellFormedXml(text);
  const TElementTree tree = buildElementTree(text, options);
  check(tree[tree.root()].Parent == kNoNode);
  std::vector<bool> seen(tree.size(), false);
  std::vector<std::pair<TNodeId, size_t>> pending{{tree.root(), 1}};
  while (!pending.empty()) {
    const auto [id, depth] = pending.back();
    pending.pop_back();
    check(!seen[id] && depth <= kMaxTreeDepth + 1);
    seen[id] = true;
    TNodeId previous = kNoNode;
    for (TNodeId child = tree[id].FirstChild; child != kNoNode; child = tree[child].Next) {
      check(tree[child].Parent == id && tree[child].Previous == previous);
      check(tree[id].isElement());
      previous = child;
      pending.emplace_back(child, depth + 1);
    }
    check(tree[id].LastChild == previous);
  }
  return 0;
}
