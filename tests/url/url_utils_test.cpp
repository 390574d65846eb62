// Names and URLs as documents write them, turned into paths and combined.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "url/url_utils.h"

namespace lumora::url {
namespace {

TEST(UrlUtils, UrlToDosPath) {
  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"file:///c|/my%20dir/a.htm", "c:\\my dir\\a.htm"},
      {"FILE://c|/a.htm", "c:\\a.htm"},
      {"file:/c|/a.htm", "c:\\a.htm"},
      {"%41b", "%41b"},                            // "%" in first place stops decoding
      {"a%4", "a%4"},                              // too short
      {"a%zzb%20", "a%zzb%20"},                    // an invalid escape stops decoding
      {"a%2541", "aA"},                            // a decoded "%" is decoded again
      {"c:\\dir\\x%20y.htm", "c:\\dir\\x y.htm"},  // no "/": escapes only
      {"../pics/a.gif#top", "..\\pics\\a.gif#top"},
      {"docs/file:///x", "docs\\x"},  // the first occurrence anywhere goes
  };
  for (const Case& c : cases) EXPECT_EQ(UrlToDosPath(c.name), c.path) << c.name;
}

TEST(UrlUtils, ServerUrlToDosPath) {
  EXPECT_EQ(ServerUrlToDosPath("/pics/a.gif", "c:\\site"), "c:\\site\\pics\\a.gif");
  EXPECT_EQ(ServerUrlToDosPath("/pics/a.gif", ""), "\\pics\\a.gif");
  EXPECT_EQ(ServerUrlToDosPath(" pics/a.gif ", "c:\\site"), "pics\\a.gif");
  EXPECT_EQ(ServerUrlToDosPath("//server/x", "c:\\site"), "\\\\server\\x");
  EXPECT_EQ(ServerUrlToDosPath("file:///d|/x", "c:\\site"), "d:\\x");
}

TEST(UrlUtils, SplitAtHash) {
  const NameAndDestination a = SplitAtHash("page.htm#top#2");
  EXPECT_EQ(a.Name, "page.htm");
  EXPECT_EQ(a.Destination, "#top#2");
  const NameAndDestination b = SplitAtHash("page.htm");
  EXPECT_EQ(b.Name, "page.htm");
  EXPECT_EQ(b.Destination, "");
}

TEST(UrlUtils, PosX) {
  EXPECT_EQ(PosX("a", "banana", 1), 2u);
  EXPECT_EQ(PosX("a", "banana", 3), 6u);
  EXPECT_GE(PosX("a", "banana", 4), 7u);
  EXPECT_EQ(PosX("ana", "banana", 2), 4u);  // overlapping matches count
  EXPECT_EQ(PosX("a", "banana", -1), 6u);
  EXPECT_EQ(PosX("ana", "banana", -2), 2u);
  EXPECT_EQ(PosX("a", "banana", -4), 0u);
  EXPECT_EQ(PosX("a", "banana", 0), 0u);
  EXPECT_EQ(PosX("x", "", -1), 0u);
}

TEST(UrlUtils, ParseURL) {
  struct Case {
    const char* url;
    UrlParts parts;
  };
  const Case cases[] = {
      {"http://joe:secret@example.com:8080/a/b.htm", {"http", "joe", "secret", "example.com", "8080", "/a/b.htm"}},
      {"ftp://a@b@host/x", {"ftp", "a@b", "", "host", "", "/x"}},
      {"http://host:81", {"http", "", "", "host", "81", ""}},
      {"http://u@host", {"http", "u", "", "host", "", ""}},
      {"mailto:joe@example.com", {"mailto", "joe", "", "example.com", "", ""}},
      {"/docs/a.htm", {"http", "", "", "", "", "/docs/a.htm"}},
      {"HTTP:page.htm", {"http", "", "", "", "", "page.htm"}},
      {"host/path", {"", "", "", "host", "", "/path"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const UrlParts p = ParseURL(c.url);
    EXPECT_EQ(p.Protocol, c.parts.Protocol) << c.url;
    EXPECT_EQ(p.User, c.parts.User) << c.url;
    EXPECT_EQ(p.Password, c.parts.Password) << c.url;
    EXPECT_EQ(p.Host, c.parts.Host) << c.url;
    EXPECT_EQ(p.Port, c.parts.Port) << c.url;
    EXPECT_EQ(p.Path, c.parts.Path) << c.url;
  }
  EXPECT_EQ(GetProtocol("HTTP://h/x?a=b://c"), "http");
  EXPECT_EQ(GetProtocol("page.htm"), "");
}

TEST(UrlUtils, CombineURL) {
  struct Case {
    const char* base;
    const char* relative;
    const char* url;
  };
  const Case cases[] = {
      {"http://h/a/b/", "../c.css", "http://h/a/c.css"},
      {"http://h/", "../../c.css", "http://h/c.css"},
      {"http://h/a/", "/x.css", "http://h/x.css"},
      {"http://h/a/", "//cdn/x.css", "http://cdn/x.css"},
      {"http://h/a/", "./b/./c.css", "http://h/a/b/c.css"},
      {"http://h", "x.css", "http://h/x.css"},
      {" http://h/a ", " x.css ", "http://h/a/x.css"},
      {"file:///c:/pub/css/", "../img/a.gif", "file:///c:/pub/img/a.gif"},
      {"file:///c:/pub/", "//x", "file://///x"},
      {"pub/css/", "../a.gif", "pub/a.gif"},
      {"pub", "a.gif", "pub/a.gif"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineURL(c.base, c.relative), c.url) << c.base << " + " << c.relative;
  }
}

TEST(UrlUtils, IsFullURLAndGetURLBase) {
  EXPECT_TRUE(IsFullURL("http://h/x"));
  EXPECT_FALSE(IsFullURL("a/b://c"));
  EXPECT_TRUE(IsFullURL("MAILTO:x"));
  EXPECT_FALSE(IsFullURL("page.htm?next=http://h"));
  EXPECT_FALSE(IsFullURL("page.htm"));

  EXPECT_EQ(GetURLBase("http://h/a/b.css?v=1"), "http://h/a/");
  EXPECT_EQ(GetURLBase("http://h"), "http://h/");
  EXPECT_EQ(GetURLBase(" css/site.css "), "css/");
  EXPECT_EQ(GetURLBase("/site.css"), "/site.css/");  // only a "/" from the second character on counts
  EXPECT_EQ(GetURLBase("site.css"), "site.css/");
}

TEST(UrlUtils, LocalFileNameFindsWindowsNamesWhateverTheirCase) {
  lumora::testing::TempDir dir;
  lumora::testing::writeFile(dir / "Pics/Logo.GIF", "x");
  const std::string root = dir.path().string();
  EXPECT_EQ(localFileName(root + "\\pics\\logo.gif"), dir / "Pics/Logo.GIF");
  EXPECT_EQ(localFileName(root + "/PICS/LOGO.gif"), dir / "Pics/Logo.GIF");
  EXPECT_EQ(localFileName(UrlToDosPath(root + "/Pics/Logo.GIF")).string().find('\\'), std::string::npos);
  // A missing file keeps its name as written, with local separators.
  EXPECT_EQ(localFileName(root + "\\pics\\missing.gif"), std::filesystem::path(root + "/pics/missing.gif"));
}

}  // namespace
}  // namespace lumora::url
