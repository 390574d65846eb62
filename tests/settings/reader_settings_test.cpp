/*
 * Tests the reader's own settings file: where it lives, how reads fall back to the publication's
 * file, which closing values get written, and the list of recent publications with a zoom for
 * each. Tests build a TIniFile on a temporary file, drive it through readerSettingsFile,
 * setFallback, writeReaderValues, rememberRecent and readRecent, and then check the returned
 * values or the raw text on disk.
 */
#include "settings/reader_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "support/temp_dir.h"

namespace lumora::settings {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(ReaderSettings, FileFollowsTheDesktopsConfigFolder) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;
  };
  // An absolute XDG_CONFIG_HOME wins; otherwise HOME/.config is used; when neither variable is set
  // the result is an empty path.
  const Case cases[] = {
      {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/r"}}, "/cfg/lumora/lumora.ini"},
      {{{"HOME", "/home/r"}}, "/home/r/.config/lumora/lumora.ini"},
      // A relative XDG_CONFIG_HOME is ignored, as the desktop's rules say.
      {{{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/r"}}, "/home/r/.config/lumora/lumora.ini"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // The lookup serves values from the case's map instead of the process environment and returns
    // null for names the case does not set.
    const auto getenv = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(readerSettingsFile(getenv).string(), c.expected);
  }
}

TEST(ReaderSettings, ReadsFallBackToThePublicationsFileWhichIsNeverWritten) {
  TempDir dir;
  writeFile(dir / "publication.ini", "[Form]\nCaption=Guide\nLangID=2\n[Execute]\nPage=start.htm\n");
  writeFile(dir / "reader.ini", "[Form]\nLangID=1\n");
  TIniFile ini(dir / "reader.ini");
  // A lookup that misses in reader.ini then looks in publication.ini.
  ini.setFallback(dir / "publication.ini");
  EXPECT_EQ(ini.readString("Form", "Caption", "x"), "Guide");
  EXPECT_EQ(ini.readInteger("Form", "LangID", 0), 1) << "the reader's choice wins";
  EXPECT_EQ(ini.readString("Form", "Missing", "default"), "default");
  // hasKey looks at this file alone, so a caller can tell the reader's own choice from the
  // publisher's value.
  EXPECT_TRUE(ini.hasKey("Form", "LangID"));
  EXPECT_FALSE(ini.hasKey("Form", "Caption")) << "the fallback's keys are not this file's";
  ini.writeString("Form", "Caption", "Mine");
  // The write goes only to reader.ini, and the publication's bytes stay exactly as they were.
  EXPECT_EQ(readFile(dir / "publication.ini"), "[Form]\nCaption=Guide\nLangID=2\n[Execute]\nPage=start.htm\n");
}

TEST(ReaderSettings, OnlyWhatTheReaderChangedOrAlreadyChoseIsWritten) {
  TempDir dir;
  writeFile(dir / "reader.ini", "[Player]\nVolume=40\n");
  TIniFile ini(dir / "reader.ini");
  ClosingValues start;
  start.caption = "Guide";
  start.langId = 2;
  start.volume = 40;
  // closing starts as a copy of start, so only the fields set below differ.
  ClosingValues closing = start;
  closing.skined = true;        // changed by the reader
  closing.caption = "Renamed";  // the publisher's: never the reader's file
  closing.blockConfig = true;
  closing.readingTheme = "night";
  // Caption and BlockConfig both changed, yet neither appears in the output; Volume keeps its
  // place in [Player], and the new keys form a [Form] section after it.
  writeReaderValues(ini, closing, start);
  // Volume is rewritten because the file held it; LangID (the publisher's 2, untouched) is not written.
  EXPECT_EQ(readFile(dir / "reader.ini"), "[Player]\nVolume=40\n[Form]\nSkined=1\nReadingTheme=night\n");
}

TEST(ReaderSettings, RecentListKeepsTheLastTenNewestFirstWithTheirPlaces) {
  TempDir dir;
  TIniFile ini(dir / "reader.ini");
  // Twelve entries get positions 0 to 11, and the list is capped at kRecentCount.
  for (int i = 0; i < 12; ++i) rememberRecent(ini, {"/books/" + std::to_string(i), "/books/p.htm", i});
  // Remembering /books/5 again moves it to the front with its new page and position instead of
  // adding a second entry, so the list becomes 5, 11, 10, 9, 8, 7, 6, 4, 3, 2.
  rememberRecent(ini, {"/books/5", "/books/5/second.htm", 4242});
  // Paths that cannot be kept on one line are not remembered rather than mangled.
  rememberRecent(ini, {"/books/with\ttab", "", 0});
  const std::vector<RecentEntry> list = readRecent(ini);
  ASSERT_EQ(list.size(), kRecentCount);
  EXPECT_EQ(list[0].publication, "/books/5");
  EXPECT_EQ(list[0].page, "/books/5/second.htm");
  EXPECT_EQ(list[0].position, 4242);
  EXPECT_EQ(list[1].publication, "/books/11");
  EXPECT_EQ(list[9].publication, "/books/2") << "the oldest fall off";
  for (const RecentEntry& e : list) EXPECT_NE(e.publication, "/books/with\ttab");
}

// The zoom is kept per publication beside the list, in lines a reader of the list alone never sees: the
// Recent lines stay "position<TAB>publication<TAB>page", and going back to 100 % takes the line away.
TEST(ReaderSettings, EachPublicationKeepsItsZoomOutsideTheRecentLines) {
  TempDir dir;
  TIniFile ini(dir / "reader.ini");
  // Zoom is the fourth field; 100 is the value that is not stored.
  rememberRecent(ini, {"/books/a", "/books/a/p.htm", 7, 150});
  rememberRecent(ini, {"/books/b", "/books/b/q.htm", 9, 100});
  rememberRecent(ini, {"/books/c", "", 0, 67});
  std::vector<RecentEntry> list = readRecent(ini);
  ASSERT_EQ(list.size(), 3u);
  // The newest comes first, so the order is c, b, a.
  EXPECT_EQ(list[0].zoom, 67);
  EXPECT_EQ(list[1].zoom, 100);
  EXPECT_EQ(list[2].zoom, 150);
  EXPECT_EQ(list[2].page, "/books/a/p.htm");
  const std::string text = readFile(dir / "reader.ini");
  // a was remembered first and is now the third item; its Recent line holds only position,
  // publication and page.
  EXPECT_NE(text.find("Item3=7\t/books/a\t/books/a/p.htm\n"), std::string::npos) << text;
  rememberRecent(ini, {"/books/a", "/books/a/p.htm", 7, 100});
  rememberRecent(ini, {"/books/c", "", 0, 100});
  for (const RecentEntry& e : readRecent(ini)) EXPECT_EQ(e.zoom, 100) << e.publication;
  // The search text matches a's zoom line, so finding nothing shows that the line went away when a
  // returned to 100.
  EXPECT_EQ(readFile(dir / "reader.ini").find("\t/books/a\n"), std::string::npos);
}

TEST(ReaderSettings, DamagedRecentEntriesAreSkipped) {
  TempDir dir;
  // Item1 has no fields, Item2 a negative position and Item3 an empty publication.
  writeFile(dir / "reader.ini", "[Recent]\nItem1=junk\nItem2=-5\t/b\t/b/p.htm\nItem3=7\t\t/x\n");
  const std::vector<RecentEntry> list = readRecent(TIniFile(dir / "reader.ini"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].publication, "/b");
  // Item2 is kept with its negative position read as 0, while Item1 and Item3 are dropped.
  EXPECT_EQ(list[0].position, 0);
}

}  // namespace
}  // namespace lumora::settings
