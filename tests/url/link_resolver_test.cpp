// Links as pages write them, resolved to the files of a small publication on disk.
#include "url/link_resolver.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace lumora::url {
namespace {

TEST(LinkResolver, SplitsNameQueryAndFragment) {
  struct Case {
    const char* link;
    const char* name;
    const char* query;
    const char* fragment;
  };
  const Case cases[] = {
      {"a.htm?x=1#top", "a.htm", "?x=1", "#top"},
      {"a.htm#t?x", "a.htm", "", "#t?x"},  // a "?" after the "#" belongs to the fragment
      {"a.htm#b#c", "a.htm", "", "#b#c"},
      {"#top", "", "", "#top"},
      {"?q", "", "?q", ""},
      {"a.htm#", "a.htm", "", "#"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const LinkParts parts = splitLink(c.link);
    EXPECT_EQ(parts.name, c.name) << c.link;
    EXPECT_EQ(parts.query, c.query) << c.link;
    EXPECT_EQ(parts.fragment, c.fragment) << c.link;
  }
}

TEST(LinkResolver, FoldsPathsAsTheViewerAlwaysHas) {
  struct Case {
    const char* path;
    const char* clean;
  };
  const Case cases[] = {
      {"/a//b/./c/", "/a/b/c/"}, {"/a/b/..", "/a"}, {"/a/b/../", "/a/"},
      {"/a/../../x", "/../x"},   {"//x", "/x"},     {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(absoluteCleanPath(c.path), c.clean) << c.path;
  EXPECT_EQ(absoluteCleanPath("a/../b"), absoluteCleanPath(std::filesystem::current_path().string() + "/b"));
}

// Paths in the table are written with "{pub}" for the publication's folder and "{dir}" for the folder it is in.
std::string place(std::string text, const std::string& dir) {
  for (const std::string key : {"{pub}", "{dir}"}) {
    for (size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), key == "{pub}" ? dir + "/pub" : dir);
  }
  return text;
}

TEST(LinkResolver, ResolvesLinksOfAPublication) {
  lumora::testing::TempDir dir;
  for (const char* file :
       {"pub/Pages/Index.htm", "pub/Pages/Sub/Two.htm", "pub/Pics/Logo.GIF", "pub/My Dir/a b.htm", "outside.htm"})
    lumora::testing::writeFile(dir / file, "x");
  const std::string root = dir.path().string();
  struct Case {
    const char* link;
    const char* base;  // BASE HREF; empty: none
    const char* path;
    const char* query;
    const char* fragment;
    bool external;
    bool exists;
  };
  const Case cases[] = {
      {"Sub/Two.htm", "", "{pub}/Pages/Sub/Two.htm", "", "", false, true},
      {" sub/two.HTM ", "", "{pub}/Pages/Sub/Two.htm", "", "", false, true},
      {"Sub\\Two.htm", "", "{pub}/Pages/Sub/Two.htm", "", "", false, true},
      {"../pics/logo.gif", "", "{pub}/Pics/Logo.GIF", "", "", false, true},
      {"./Sub/../Index.htm?x=1#top", "", "{pub}/Pages/Index.htm", "?x=1", "#top", false, true},
      {"#top", "", "{pub}/Pages/Index.htm", "", "#top", false, true},
      {"../My%20Dir/a%20b.htm", "", "{pub}/My Dir/a b.htm", "", "", false, true},
      {"/pics/LOGO.gif", "", "{pub}/Pics/Logo.GIF", "", "", false, true},
      {"\\Pics\\Logo.GIF", "", "{pub}/Pics/Logo.GIF", "", "", false, true},
      {"file:///Sub/Two.htm", "", "{pub}/Pages/Sub/Two.htm", "", "", false, true},
      {"file:////Pics/Logo.GIF", "", "{pub}/Pics/Logo.GIF", "", "", false, true},
      {"http://example.com/a.htm?q#f", "", "http://example.com/a.htm", "?q", "#f", true, false},
      {"mailto:someone@example.com", "", "mailto:someone@example.com", "", "", true, false},
      {"../../outside.htm", "", "{dir}/outside.htm", "", "", true, true},
      {"missing.htm#x", "", "{pub}/Pages/missing.htm", "", "#x", false, false},
      {"Sub", "", "{pub}/Pages/Sub", "", "", false, false},  // a folder is no file
      {"logo.gif", "{pub}/PICS/page.htm", "{pub}/Pics/Logo.GIF", "", "", false, true},
      {"Sub/Two.htm", "DosPath", "Sub/Two.htm", "", "", true, false},  // as written, taken from the working folder
  };
  for (const Case& c : cases) {
    const LinkBase base{place(c.base, root), root + "/pub/Pages/Index.htm", root + "/pub", root + "/pub"};
    const ResolvedLink r = resolveLink(c.link, base);
    EXPECT_EQ(r.path, place(c.path, root)) << c.link;
    EXPECT_EQ(r.query, c.query) << c.link;
    EXPECT_EQ(r.fragment, c.fragment) << c.link;
    EXPECT_EQ(r.external, c.external) << c.link;
    EXPECT_EQ(r.exists, c.exists) << c.link;
    EXPECT_EQ(r.sameDocument, c.link[0] == '#') << c.link;
  }
}

}  // namespace
}  // namespace lumora::url
