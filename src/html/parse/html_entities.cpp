/*
 * Builds the table of named character references once, on first use, by joining the Latin-1 names
 * with the list of other names and sorting the result by name. lookupEntity runs a binary search
 * over it with an exact, case-sensitive comparison, and entityTable exposes the same sorted
 * entries.
 */
#include "html/parse/html_entities.h"

#include <algorithm>
#include <vector>

namespace lumora::html {

namespace {

// Latin-1 names for 160 to 255, in code order.
constexpr std::string_view kLatin1[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// A name's index gives its value as 160 plus the index, from nbsp at 160 to yuml at 255. Adding or
// removing a name would shift the value of every later name.
static_assert(std::size(kLatin1) == 96);

// clang-format off
constexpr EntityEntry kOthers[] = {
    // Symbols and Greek letters.
    {"fnof", 402}, {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917},
    {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923},
    {"Mu", 924}, {"Nu", 925}, {"Xi", 926}, {"Omicron", 927}, {"Pi", 928}, {"Rho", 929}, {"Sigma", 931},
    {"Tau", 932}, {"Upsilon", 933}, {"Phi", 934}, {"Chi", 935}, {"Psi", 936}, {"Omega", 937},
    {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949}, {"zeta", 950},
    {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954}, {"lambda", 955}, {"mu", 956},
    {"nu", 957}, {"xi", 958}, {"omicron", 959}, {"pi", 960}, {"rho", 961}, {"sigmaf", 962},
    {"sigma", 963}, {"tau", 964}, {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968},
    {"omega", 969}, {"thetasym", 977}, {"upsih", 978}, {"piv", 982}, {"bull", 8226}, {"hellip", 8230},
    {"prime", 8242}, {"Prime", 8243}, {"oline", 8254}, {"frasl", 8260}, {"weierp", 8472},
    {"image", 8465}, {"real", 8476}, {"trade", 8482}, {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593},
    {"rarr", 8594}, {"darr", 8595}, {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657},
    {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660}, {"forall", 8704}, {"part", 8706}, {"exist", 8707},
    {"empty", 8709}, {"nabla", 8711}, {"isin", 8712}, {"notin", 8713}, {"ni", 8715}, {"prod", 8719},
    {"sum", 8721}, {"minus", 8722}, {"lowast", 8727}, {"radic", 8730}, {"prop", 8733}, {"infin", 8734},
    {"ang", 8736}, {"and", 8743}, {"or", 8744}, {"cap", 8745}, {"cup", 8746}, {"int", 8747},
    {"there4", 8756}, {"sim", 8764}, {"cong", 8773}, {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801},
    {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835}, {"nsub", 8836}, {"sube", 8838},
    {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901}, {"lceil", 8968},
    {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002}, {"loz", 9674},
    {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830},
    // Markup-significant and internationalisation characters.
    {"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62}, {"OElig", 338}, {"oelig", 339}, {"Scaron", 352},
    {"scaron", 353}, {"Yuml", 376}, {"circ", 710}, {"tilde", 732}, {"ensp", 8194}, {"emsp", 8195},
    {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211},
    {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220},
    {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"permil", 8240},
    {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364},
    // Publications use it for the typographic apostrophe.
    {"apos", 8217},
};
// clang-format on

std::vector<EntityEntry> buildTable() {
  std::vector<EntityEntry> table;
  for (size_t i = 0; i < std::size(kLatin1); ++i) {
    // For example, "copy" sits at index 9 and therefore gets 169.
    table.push_back({kLatin1[i], static_cast<char16_t>(160 + i)});
  }
  table.insert(table.end(), std::begin(kOthers), std::end(kOthers));
  // string_view ordering compares bytes, so upper-case names sort before lower-case ones ("Alpha"
  // before "alpha"). lower_bound in lookupEntity relies on this exact ordering, and the source
  // arrays need not be sorted themselves.
  std::sort(table.begin(), table.end(), [](const EntityEntry& a, const EntityEntry& b) { return a.Name < b.Name; });
  return table;
}

// The function-local static is built once on the first call, and C++ makes that initialisation
// thread-safe. Its string_views point into constexpr literals, so they stay valid for the whole
// run.
const std::vector<EntityEntry>& table() {
  static const std::vector<EntityEntry> instance = buildTable();
  return instance;
}

}  // namespace

// The span views the static vector, so it stays valid for the life of the program.
std::span<const EntityEntry> entityTable() { return table(); }

std::optional<char16_t> lookupEntity(std::string_view name) {
  const auto& t = table();
  // lower_bound uses the same byte ordering as the sort and finds the first entry whose name is
  // not less than the one searched for.
  const auto it =
      std::lower_bound(t.begin(), t.end(), name, [](const EntityEntry& e, std::string_view n) { return e.Name < n; });
  // Because matching is exact, "Amp" finds nothing even though "amp" exists. A name that is only a
  // prefix of an entry, such as "cop" before "copy", also fails the equality test.
  if (it == t.end() || it->Name != name) return std::nullopt;
  return it->Value;
}

}  // namespace lumora::html
