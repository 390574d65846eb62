// The CONTENT of a refresh META as Texinfo, DocBook and hand-written pages write it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "html/parse/html_meta_refresh.h"

namespace lumora::html {
namespace {

TEST(MetaRefresh, DelayAndTarget) {
  struct Case {
    const char* httpEquiv;
    const char* content;
    std::optional<int> seconds;  // nothing: no refresh
    std::string target;
  };
  const Case cases[] = {
      {"Refresh", "0; url=Other.html", 0, "Other.html"},
      {"refresh", "0;URL=Other.html", 0, "Other.html"},
      {"REFRESH", "0; URL='Other.html'", 0, "Other.html"},
      {" Refresh ", "  5 ;  url = \"a b.html#x\"  ", 5, "a b.html#x"},
      {"refresh", "3,url=next.htm", 3, "next.htm"},
      {"refresh", "2; next.htm?x=1", 2, "next.htm?x=1"},
      {"refresh", "1; urls.htm", 1, "urls.htm"},
      {"refresh", "1; url='unclosed.htm", 1, "unclosed.htm"},
      {"refresh", "7", 7, ""},
      {"refresh", "7.9; url=a.htm", 7, "a.htm"},
      {"refresh", "86400; url=a.htm", 86400, "a.htm"},
      // Ignored: no delay, a negative or garbage one, one past a day, another http-equiv.
      {"refresh", "", std::nullopt, ""},
      {"refresh", "url=a.htm", std::nullopt, ""},
      {"refresh", "-1; url=a.htm", std::nullopt, ""},
      {"refresh", "soon; url=a.htm", std::nullopt, ""},
      {"refresh", "5x; url=a.htm", std::nullopt, ""},
      {"refresh", "86401; url=a.htm", std::nullopt, ""},
      {"refresh", "99999999999999999999; url=a.htm", std::nullopt, ""},
      {"content-type", "0; url=a.htm", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const std::optional<TMetaRefresh> r = parseMetaRefresh(c.httpEquiv, c.content);
    ASSERT_EQ(r.has_value(), c.seconds.has_value()) << c.content;
    // When no refresh is expected, there are no fields to check.
    if (!r) continue;
    EXPECT_EQ(r->Seconds, *c.seconds) << c.content;
    EXPECT_EQ(r->Target, c.target) << c.content;
  }
}

}  // namespace
}  // namespace lumora::html
