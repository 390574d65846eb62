#pragma once
// The data: addresses an SVG document holds, read with the XML parser librsvg uses, so that entities and
// character references are resolved as librsvg resolves them: in attribute values, in the text of <style>
// elements and in processing instructions (<?xml-stylesheet href=...?>); and, in the same reading, the
// references of its <use> elements. External entities load nothing, here or in librsvg (the parser's loader
// of outside entities is replaced once for the whole process).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumora::image {

// The elements of a document and the references of its <use> elements, as the pass below reads them (after
// entities are replaced), for counting what those references make librsvg draw.
class TSvgUses {
 public:
  // One element, in document order: its depth, its id, and what it names when it is a <use> ("#id").
  void addElement(int depth, std::string_view id, std::string_view useHref);
  // The elements drawn through <use> besides the document's own: each reference draws its target and all
  // inside it, references included, as librsvg follows them (a <use> met again inside what it draws draws
  // nothing). Counting stops just past `limit`: a few levels of references, or a few references in a
  // circle, reach billions from a few hundred bytes.
  uint64_t drawnThroughUses(uint64_t limit) const;

 private:
  std::vector<int> depths_;
  std::vector<std::pair<size_t, std::string>> uses_;  // element index, the id it names
  std::unordered_map<std::string, size_t> ids_;       // the first element of each id
};

// Calls `visit` with each data: address found, and fills `uses` when given. Returns false, with `error`
// set, when the XML cannot be read; returns false at once when `visit` does.
bool forEachDataUrl(const uint8_t* data, size_t size, const std::function<bool(std::string_view url)>& visit,
                    std::string& error, TSvgUses* uses = nullptr);

}  // namespace lumora::image
