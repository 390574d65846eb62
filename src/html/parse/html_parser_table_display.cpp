// The builder on pages of today: the table displays. An element whose display makes it a table part is
// read as the tag of that part (a DIV with display: table-cell as a TD), and a table element whose display
// makes it a block or an inline box as a DIV or a SPAN, each pushed under its own name so its rules apply.
#include <algorithm>
#include <iterator>

#include "html/parse/html_parser_internal.h"

namespace lumora::html {

namespace {

// The symbol of the table part a display makes of an element; UnknownSy for a display of no table part.
Symb tablePartSymbol(std::string_view display) {
  static constexpr std::pair<std::string_view, Symb> kParts[] = {{"table", TableSy},
                                                                 {"inline-table", TableSy},
                                                                 {"table-row", TRSy},
                                                                 {"table-cell", TDSy},
                                                                 {"table-caption", CaptionSy},
                                                                 {"table-row-group", TBodySy},
                                                                 {"table-header-group", THeadSy},
                                                                 {"table-footer-group", TFootSy}};
  for (const auto& [name, sy] : kParts)
    if (name == display) return sy;
  return UnknownSy;
}

bool isTablePartSymbol(Symb sy) {
  switch (sy) {
    case TableSy:
    case TRSy:
    case TDSy:
    case THSy:
    case CaptionSy:
    case THeadSy:
    case TBodySy:
    case TFootSy: return true;
    default: return false;
  }
}

}  // namespace

void THtmlParser::takeTableDisplay() {
  if (isEndTag(L.Sy)) {
    if (MappedEnds.empty()) return;
    const auto it = MappedEnds.find(L.TagPos);
    if (it == MappedEnds.end()) return;
    L.Sy = it->second.first;
    MappedName = it->second.second;
    if (L.Sy == SpanEndSy) InlineName = MappedName;
    MappedEnds.erase(it);
    return;
  }
  const TNodeId node = Written.nodeAt(L.TagPos);
  if (node == kNoNode) return;
  const TNode& n = (*Tree)[node];
  // Elements whose own handling the page needs whatever their display (forms, fields, scripts, the root).
  static constexpr std::string_view kKept[] = {"html",   "head",   "body",     "form",   "input",    "select",
                                               "option", "button", "textarea", "script", "style",    "link",
                                               "meta",   "title",  "base",     "col",    "colgroup", "map"};
  if (std::find(std::begin(kKept), std::end(kKept), n.Name) != std::end(kKept) || isVoidElement(n.Name)) return;
  const bool tablePart = isTablePartSymbol(L.Sy);
  const TAttribute* style = L.Attributes.find(StyleSy);
  const bool styleSays = style && lowerAscii(style->Name).find("display") != std::string::npos;
  if (!styleSays && !(tablePart ? Doc.Styles.HasDisplayRules || !Containers.empty() : Doc.Styles.HasTableDisplayRules))
    return;
  const TAttributeList a = attrs();
  const std::unique_ptr<TProperties> ahead = styledSet(n.Name, &a);
  const std::string* display = std::get_if<std::string>(&ahead->prop(Display));
  // A table element no rule gives a display is the part its tag makes it.
  if ((!display || display->empty()) && !tablePart) return;
  MappedDisplay = display ? lowerAscii(trimAscii(*display)) : std::string();
  if (MappedDisplay == "table-column" || MappedDisplay == "table-column-group") {
    // A column shows none of its content: the element is passed over, as a hidden one is.
    const int end = Written.Ends[node];
    do L.NextToken();
    while (L.Sy != EofSy && (L.Sy == TextSy || L.TagPos < end));
    if (L.Sy != EofSy) Next();
    return;
  }
  Symb sy = tablePartSymbol(MappedDisplay);
  if (sy == TDSy && L.Sy == THSy) sy = THSy;
  if (sy == UnknownSy && tablePart) {
    if (MappedDisplay == "block" || MappedDisplay == "list-item" || MappedDisplay == "flow-root") sy = DivSy;
    else if (MappedDisplay == "inline" || MappedDisplay == "inline-block") sy = SpanSy;
  }
  const Symb own = L.Sy;
  if (sy == UnknownSy) sy = own;
  const bool container = sy == TableSy || sy == TRSy || sy == TBodySy || sy == THeadSy || sy == TFootSy;
  if (container != (own == TableSy || own == TRSy || own == TBodySy || own == THeadSy || own == TFootSy))
    Containers[node] = container;
  Symb endSy = endOf(sy);
  if (MappedDisplay == "inline-table") {
    // It stands in its line: read as an inline element until its start, whose end closes a table.
    sy = SpanSy;
    endSy = TableEndSy;
  } else if (isTablePartSymbol(sy) && sy != TableSy && !holdsTableParts(n.Parent)) {
    // A part whose parent holds no table parts starts a table of its own: read as a table's start tag,
    // which no enclosing part takes for its end. The builder reads it as the part it is.
    AnonymousPart = sy;
    AnonymousParent = n.Parent;
    sy = TableSy;
  }
  if (sy == own && endSy == endOf(own)) return;
  L.Sy = sy;
  MappedName = n.Name;
  if (sy == SpanSy) InlineName = MappedName;
  MappedEnds[Written.Ends[node]] = {endSy, MappedName};
}

bool THtmlParser::holdsTableParts(TNodeId node) const {
  if (node == kNoNode) return false;
  if (const auto it = Containers.find(node); it != Containers.end()) return it->second;
  const std::string& name = (*Tree)[node].Name;
  return name == "table" || name == "tbody" || name == "thead" || name == "tfoot" || name == "tr";
}

bool THtmlParser::pushAnonymous(std::string_view tag) {
  if (Stack.count() >= kMaxPropStack) return false;
  std::unique_ptr<TProperties> p = Stack.newEntry();
  p->InheritFrom(tag, Stack.last());
  p->keepInheritedOnly();
  Stack.push(std::move(p));
  return true;
}

}  // namespace lumora::html
