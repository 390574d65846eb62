#pragma once
// attr() in property values: attr(name type, fallback) stands for the element's attribute read as a value of
// that type (string, color, url, integer, number, length, angle, time, frequency, or a unit such as px or %
// that a bare number in the attribute takes). The type is checked against the property when a sheet is
// read; the attribute is read when the element's cascade ends.
//
// Generated text (content, quotes) reads its attr() itself (css_generated_content.h) and is left alone here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::html {

// Whether Value holds an attr() reference (any letter case, outside quotes).
bool mentionsAttr(std::string_view value);

// Whether a declaration of Property (a longhand or a shorthand, lower case) whose Value holds attr() may
// stand: every attr() names a known type that the property takes and has a fallback of that type. One that
// fails is dropped as the sheet is read, as any invalid declaration is.
bool attrFitsProperty(std::string_view property, std::string_view value);

// The value of the element's attribute Name (lower case), or null when it has none.
using TAttrLookup = std::function<const std::string*(std::string_view name)>;

// Value with every attr() replaced: the attribute when it reads as the type, else the fallback, else the
// type's default (an empty string, 0, 0 of the unit, currentcolor). An attribute longer than
// kMaxVarValueBytes is not of any type: a page's attributes may be long, and each reference reads one.
// Nothing when a fallback is not of the type or the result grows past kMaxVarValueBytes.
std::optional<std::string> substituteAttrs(std::string_view value, const TAttrLookup& lookup);

}  // namespace lumora::html
