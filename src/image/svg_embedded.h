#pragma once
// The data: addresses an SVG document holds, read with the XML parser librsvg uses, so that entities and
// character references are resolved as librsvg resolves them: in attribute values, in the text of <style>
// elements and in processing instructions (<?xml-stylesheet href=...?>). External entities load nothing,
// here or in librsvg (the parser's loader of outside entities is replaced once for the whole process).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::image {

// Calls `visit` with each data: address found. Returns false, with `error` set, when the XML cannot be
// read; returns false at once when `visit` does.
bool forEachDataUrl(const uint8_t* data, size_t size, const std::function<bool(std::string_view url)>& visit,
                    std::string& error);

}  // namespace lumora::image
