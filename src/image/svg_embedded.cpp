#include "image/svg_embedded.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/ascii.h"
#include "url/data_url.h"

namespace lumora::image {

namespace {

// A letter, digit or joining mark before "data:" makes it part of a longer word ("metadata:").
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '+';
}

// Every data: address in a value. Inside a CSS url( ) the address ends at its bracket or quote; anywhere
// else it runs to the end of the value (too long an address only fails to decode, and is refused).
bool scanValue(std::string_view value, const std::function<bool(std::string_view)>& visit) {
  for (size_t at = 0; at + 5 <= value.size(); ++at) {
    if (!url::isDataUrl(value.substr(at)) || (at > 0 && isWordChar(value[at - 1]))) continue;
    size_t before = at;
    while (before > 0 &&
           (core::isAsciiBlank(value[before - 1]) || value[before - 1] == '"' || value[before - 1] == '\''))
      --before;
    const bool inUrl = before >= 4 && core::startsWithNoCase(value.substr(before - 4, 4), "url(");
    size_t end = inUrl ? value.find_first_of(")\"'", at) : value.size();
    if (end == std::string_view::npos) end = value.size();
    if (!visit(value.substr(at, end - at))) return false;
    at = end - 1;
  }
  return true;
}

// External entities are never loaded: neither while we look for addresses nor while librsvg reads the
// document with the same parser. The loader is one for the whole process.
void refuseOutsideEntities() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlSetExternalEntityLoader([](const char*, const char*, xmlParserCtxtPtr) -> xmlParserInputPtr { return nullptr; });
  });
}

std::string_view text(const xmlChar* value) {
  return value ? std::string_view(reinterpret_cast<const char*>(value)) : std::string_view();
}

}  // namespace

void TSvgUses::addElement(int depth, std::string_view id, std::string_view useHref) {
  const size_t index = depths_.size();
  depths_.push_back(depth);
  if (!id.empty()) ids_.try_emplace(std::string(id), index);
  if (useHref.starts_with('#') && useHref.size() > 1) uses_.emplace_back(index, useHref.substr(1));
}

uint64_t TSvgUses::drawnThroughUses(uint64_t limit) const {
  // The <use> elements in document order with their targets, and where each element's subtree ends.
  std::vector<size_t> target(uses_.size(), SIZE_MAX);
  for (size_t u = 0; u < uses_.size(); ++u)
    if (const auto found = ids_.find(uses_[u].second); found != ids_.end()) target[u] = found->second;
  std::vector<size_t> end(depths_.size(), depths_.size());
  std::vector<size_t> open;
  for (size_t i = 0; i < depths_.size(); ++i) {
    while (!open.empty() && depths_[open.back()] >= depths_[i]) {
      end[open.back()] = i;
      open.pop_back();
    }
    open.push_back(i);
  }
  // Drawing a subtree draws the targets of the uses inside it: a walk with a stack of its own (the chain of
  // references can be as long as the document has uses). librsvg stops at a <use> it is already drawing
  // (not at its target: another use of the same target draws it again), and so does the walk.
  struct TFrame {
    size_t nextUse, end, use;  // the uses still to follow inside [.., end), and the use that drew them
  };
  std::vector<bool> drawing(uses_.size(), false);
  std::vector<TFrame> frames{{0, depths_.size(), SIZE_MAX}};
  uint64_t drawn = 0;
  while (!frames.empty() && drawn <= limit) {
    TFrame& frame = frames.back();
    if (frame.nextUse >= uses_.size() || uses_[frame.nextUse].first >= frame.end) {
      if (frame.use != SIZE_MAX) drawing[frame.use] = false;
      frames.pop_back();
      continue;
    }
    const size_t use = frame.nextUse++;
    const size_t t = target[use];
    if (t == SIZE_MAX || drawing[use]) continue;
    drawn += end[t] - t;
    drawing[use] = true;
    // The uses inside the target start at the first one after it.
    const auto first = std::lower_bound(uses_.begin(), uses_.end(), t,
                                        [](const auto& u, size_t element) { return u.first < element; });
    frames.push_back({size_t(first - uses_.begin()), end[t], use});
  }
  return drawn;
}

bool forEachDataUrl(const uint8_t* data, size_t size, const std::function<bool(std::string_view url)>& visit,
                    std::string& error, TSvgUses* uses) {
  refuseOutsideEntities();
  if (size > size_t(INT_MAX)) {
    error = "document too large";
    return false;
  }
  // Entities are replaced by their text, as librsvg sees them; the network and outside DTDs stay closed.
  const int options = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
      xmlReaderForMemory(reinterpret_cast<const char*>(data), int(size), nullptr, nullptr, options), xmlFreeTextReader);
  if (!reader) {
    error = "out of memory";
    return false;
  }
  std::string firstError;
  xmlTextReaderSetStructuredErrorHandler(
      reader.get(),
      [](void* target, xmlErrorPtr e) {
        auto& message = *static_cast<std::string*>(target);
        if (message.empty() && e && e->level >= XML_ERR_ERROR && e->message)
          message = core::trimAsciiBlanks(e->message);
      },
      &firstError);
  int styleDepth = -1;
  std::string style;  // the text of the open <style> element, pieces joined as the style sheet reader gets it
  int status = 0;
  while ((status = xmlTextReaderRead(reader.get())) == 1) {
    switch (xmlTextReaderNodeType(reader.get())) {
      case XML_READER_TYPE_ELEMENT: {
        const std::string_view name = text(xmlTextReaderConstLocalName(reader.get()));
        if (styleDepth < 0 && name == "style" && !xmlTextReaderIsEmptyElement(reader.get()))
          styleDepth = xmlTextReaderDepth(reader.get());
        std::string id, href;
        while (xmlTextReaderMoveToNextAttribute(reader.get()) == 1) {
          const std::string_view value = text(xmlTextReaderConstValue(reader.get()));
          if (!scanValue(value, visit)) return false;
          if (!uses) continue;
          const std::string_view attribute = text(xmlTextReaderConstLocalName(reader.get()));
          if (attribute == "id") id = value;
          else if (attribute == "href" && name == "use") href = core::trimAsciiBlanks(value);
        }
        xmlTextReaderMoveToElement(reader.get());
        if (uses) uses->addElement(xmlTextReaderDepth(reader.get()), id, href);
        break;
      }
      case XML_READER_TYPE_END_ELEMENT:
        if (xmlTextReaderDepth(reader.get()) == styleDepth) {
          styleDepth = -1;
          if (!scanValue(style, visit)) return false;
          style.clear();
        }
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        if (styleDepth >= 0) style += text(xmlTextReaderConstValue(reader.get()));
        break;
      case XML_READER_TYPE_PROCESSING_INSTRUCTION:
        if (!scanValue(text(xmlTextReaderConstValue(reader.get())), visit)) return false;
        break;
      default: break;
    }
  }
  if (status != 0 || !firstError.empty()) {
    error = firstError.empty() ? "the XML cannot be read" : firstError;
    return false;
  }
  return scanValue(style, visit);
}

}  // namespace lumora::image
