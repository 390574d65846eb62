// The symbol tables: what the tables hold, in which order, and which names share a symbol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "html/parse/html_entities.h"
#include "html/parse/html_symbols.h"

namespace lumora::html {
namespace {

// Every tag's start symbol must round-trip through lookupTag and tagName, and only the first 57
// rows carry an end symbol; the final set size of 80 + 57 + 1 then proves that all start and end
// symbols are distinct, with UnknownSy counted once for the 23 rows that have no end form.
TEST(HtmlTables, TagTableHasEightyTagsAndTheFirst57HaveEndForms) {
  const auto tags = tagTable();
  ASSERT_EQ(tags.size(), 80u);
  EXPECT_EQ(tags.front().Name, "HTML");
  EXPECT_EQ(tags[56].Name, "OBJECT");
  EXPECT_EQ(tags[57].Name, "LI");
  EXPECT_EQ(tags.back().Name, "READONLY");
  std::set<Symb> symbols;
  for (size_t i = 0; i < tags.size(); ++i) {
    SCOPED_TRACE(std::string(tags[i].Name));
    EXPECT_EQ(tags[i].EndSy != UnknownSy, i < 57);
    EXPECT_EQ(lookupTag(tags[i].Name, false), tags[i].StartSy);
    // The second argument selects the end form, so for rows from index 57 on this lookup must give
    // UnknownSy, just as their EndSy does.
    EXPECT_EQ(lookupTag(tags[i].Name, true), tags[i].EndSy);
    EXPECT_EQ(tagName(tags[i].StartSy), tags[i].Name);
    if (i < 57) {
      EXPECT_TRUE(isEndTag(tags[i].EndSy));
    }
    symbols.insert(tags[i].StartSy);
    symbols.insert(tags[i].EndSy);
  }
  EXPECT_EQ(symbols.size(), 80u + 57u + 1u);  // plus UnknownSy for the tags without end form
}

// VALUE fills rows 17 and 29 with one symbol, so the 84 rows hold only 83 distinct names.
TEST(HtmlTables, AttributeTableHas84RowsWithValueTwice) {
  const auto attributes = attributeTable();
  ASSERT_EQ(attributes.size(), 84u);
  EXPECT_EQ(attributes.front().Name, "HREF");
  EXPECT_EQ(attributes[17].Name, "VALUE");
  EXPECT_EQ(attributes[29].Name, "VALUE");
  EXPECT_EQ(attributes[17].Sy, attributes[29].Sy);
  EXPECT_EQ(attributes.back().Name, "READONLY");
  std::set<std::string_view> names;
  for (const AttributeEntry& a : attributes) {
    names.insert(a.Name);
    // Because VALUE is listed twice, this check only passes for both rows if they share one
    // symbol.
    EXPECT_EQ(lookupAttribute(a.Name), a.Sy) << a.Name;
  }
  EXPECT_EQ(names.size(), 83u);
  // Names not in the table fall to OtherAttribute, and so do lower-case spellings of names that
  // are in it: the lookup is case-sensitive.
  EXPECT_EQ(lookupAttribute("DATA-X"), OtherAttribute);
  EXPECT_EQ(lookupAttribute("href"), OtherAttribute);  // callers upper-case first
}

TEST(HtmlTables, SharedAndSeparateSymbols) {
  // Tags and attributes that are the same symbol.
  for (const char* name : {"SELECTED", "WRAP", "READONLY", "TITLE", "STYLE", "SPAN", "LABEL"}) {
    // Each of these names is one symbol whether it appears as a tag or as an attribute.
    EXPECT_EQ(lookupTag(name, false), lookupAttribute(name)) << name;
  }
  // LINK the tag and LINK the attribute are different things.
  EXPECT_NE(lookupTag("LINK", false), lookupAttribute("LINK"));
  // "H1" has no row of its own, BR has no end form, and P does.
  EXPECT_EQ(lookupTag("H1", false), UnknownSy);
  EXPECT_EQ(lookupTag("BR", true), UnknownSy);
  EXPECT_EQ(lookupTag("P", true), PEndSy);
}

TEST(HtmlTables, EntityTableIsSortedAndComplete) {
  const auto entities = entityTable();
  ASSERT_EQ(entities.size(), 253u);
  // The comparison is byte-wise, so upper-case names sort before lower-case ones ("Alpha" before
  // "alpha").
  EXPECT_TRUE(std::is_sorted(entities.begin(), entities.end(),
                             [](const EntityEntry& a, const EntityEntry& b) { return a.Name < b.Name; }));
  struct Case {
    const char* name;
    int value;
  };
  for (const Case& c : {Case{"nbsp", 160}, Case{"yuml", 255}, Case{"Alpha", 913}, Case{"alpha", 945}, Case{"fnof", 402},
                        Case{"diams", 9830}, Case{"quot", 34}, Case{"amp", 38}, Case{"euro", 8364}, Case{"apos", 8217},
                        Case{"hellip", 8230}, Case{"thetasym", 977}}) {
    const auto v = lookupEntity(c.name);
    ASSERT_TRUE(v.has_value()) << c.name;
    EXPECT_EQ(*v, c.value) << c.name;
  }
  // Entity names are case-sensitive: "ALPHA" and "Amp" miss although "Alpha" and "amp" hit, and an
  // empty name finds nothing.
  EXPECT_FALSE(lookupEntity("ALPHA").has_value());
  EXPECT_FALSE(lookupEntity("Amp").has_value());
  EXPECT_FALSE(lookupEntity("").has_value());
}

// The HTML 4 names with their standard values, as an independent source (Python's table) lists them.
TEST(HtmlTables, EntityValuesMatchAnIndependentTable) {
  // The shell prints each name and code point as one "name value" line, sorted by name, with error
  // output discarded.
  FILE* pipe = ::popen(
      "python3 -c \"import html.entities as e\nfor k,v in sorted(e.name2codepoint.items()): print(k, v)\" "
      "2>/dev/null",
      "r");
  ASSERT_NE(pipe, nullptr);
  char name[32];
  int value = 0;
  int compared = 0;
  // The %31s width keeps each name within the 32-byte buffer, leaving room for its terminator.
  while (std::fscanf(pipe, "%31s %d", name, &value) == 2) {
    const auto ours = lookupEntity(name);
    ASSERT_TRUE(ours.has_value()) << name;
    EXPECT_EQ(*ours, value) << name;
    ++compared;
  }
  ::pclose(pipe);
  // When python3 is missing, the shell still starts, so popen succeeds but nothing is read and
  // compared stays 0.
  if (compared == 0) GTEST_SKIP() << "python3 not available";
  // Python's table has no "apos", so 252 compared names plus that one make up the table's 253
  // entries.
  EXPECT_EQ(compared + 1, 253);  // all of HTML 4 plus "apos"
}

}  // namespace
}  // namespace lumora::html
