// Publications as a reader opens them: folders, pages, ZIP and CHM files, their start pages, the listing of
// a publication without one, and the files inside an archive read through the program's ordinary reads.
#include "publication/publication.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <regex>
#include <thread>

#include "core/file_read.h"
#include "core/paths.h"
#include "help/help_sitemap.h"
#include "support/temp_dir.h"
#include "url/link_resolver.h"
#include "zip_fixture.h"

namespace lumora::publication {
namespace {

using testing::makeZip;
using testing::TempDir;
using testing::TFixtureEntry;
using Files = std::map<std::string, std::string>;

std::string writeZip(const TempDir& dir, const std::string& name, const std::vector<TFixtureEntry>& entries) {
  testing::writeFile(dir / name, makeZip(entries));
  return (dir / name).string();
}

std::vector<TFixtureEntry> entriesOf(const Files& files) {
  std::vector<TFixtureEntry> entries;
  for (const auto& [name, data] : files) entries.push_back({name, data, true});
  return entries;
}

// UTF-16 with its byte-order mark, as Windows editors save "Unicode".
std::string utf16(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (const char c : ascii) (out += c) += '\0';
  return out;
}

std::string read(const std::string& path) {
  std::string error;
  return core::readRegularFile(path, core::kMaxPageBytes, &error).value_or("(failed: " + error + ")");
}

// The same files as a folder and as a ZIP give the same start page.
TEST(Publication, StartPageFollowsTheIniAndThenTheUsualNames) {
  const struct {
    Files files;
    const char* start;  // relative to the root; "" for none
  } cases[] = {
      {{{"index.htm", "i"}, {"default.htm", "d"}}, "index.htm"},
      {{{"INDEX.HTML", "i"}, {"Default.htm", "d"}}, "INDEX.HTML"},
      {{{"toc.htm", "t"}, {"default.html", "d"}, {"contents.htm", "c"}}, "default.html"},
      {{{"toc.html", "t"}, {"Contents.HTML", "c"}}, "Contents.HTML"},
      {{{"TOC.HTML", "t"}, {"other.htm", "o"}}, "TOC.HTML"},
      {{{"Index.htm", "i"}, {"Sub/Start.htm", "s"}, {"lumora.ini", "[Execute]\r\nPage=sub\\START.htm\r\n"}},
       "Sub/Start.htm"},
      {{{"index.htm", "i"}, {"first.htm", "f"}, {"Lumora.INI", utf16("[Execute]\nPage=first.htm")}}, "first.htm"},
      {{{"index.htm", "i"}, {"lumora.ini", "[Execute]\nPage=missing.htm\n"}}, "index.htm"},
      {{{"index.htm", "i"}, {"lumora.ini", "[Execute]\nPage=..\\outside.htm\n"}}, "index.htm"},
      {{{"index.htm", "i"}, {"lumora.ini", "[Execute]\nPage=sub\n"}, {"sub/x.htm", "x"}}, "index.htm"},
      {{{"other.htm", "o"}, {"sub/index.htm", "i"}}, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const auto& [name, data] : c.files) testing::writeFile(dir / "folder" / name, data);
    testing::writeFile(dir / "outside.htm", "outside");
    const std::string zip = writeZip(dir, "book.zip", entriesOf(c.files));
    for (const std::string& path : {(dir / "folder").string(), zip}) {
      const auto publication = TPublication::open(path);
      const std::string root = path + "/";
      EXPECT_EQ(publication->root(), root);
      EXPECT_EQ(publication->startPage(), *c.start ? root + c.start : "") << path;
    }
  }
}

TEST(Publication, APageGivenByPathIsShownFirstAndItsFolderIsThePublication) {
  TempDir dir;
  testing::writeFile(dir / "book/index.htm", "index");
  testing::writeFile(dir / "book/ch1/page.htm", "page");
  testing::writeFile(dir / "book/ch1/Picture.PNG", "\x89PNG");
  testing::writeFile(dir / "book/ch1/notes.txt", "notes");
  for (const char* name : {"page.htm", "Picture.PNG", "notes.txt"}) {
    const std::string page = (dir / "book/ch1" / name).string();
    const auto publication = TPublication::open(page);
    EXPECT_EQ(publication->kind(), TPublicationKind::Folder);
    EXPECT_EQ(publication->source(), (dir / "book/ch1").string());
    EXPECT_EQ(publication->root(), (dir / "book/ch1/").string());
    EXPECT_EQ(publication->displayName(), "ch1");
    EXPECT_EQ(publication->startPage(), page);
  }
}

// An archive whose entries all sit in one folder has that folder as its root; names that climb, start at
// the top or use "\" stay inside the tree.
TEST(Publication, AZipIsServedAtItsOwnPathFromItsOneTopFolder) {
  TempDir dir;
  const std::string zip = writeZip(dir, "guide.zip",
                                   {{"Guide/", ""},
                                    {"Guide/Index.htm", "<TITLE>Start</TITLE>", true},
                                    {"Guide\\Pages\\A.htm", "page A"},
                                    {"Guide/../../../Guide/evil.htm", "evil"},
                                    {"/Guide/abs.htm", "absolute"}});
  auto publication = TPublication::open(zip);
  EXPECT_EQ(publication->kind(), TPublicationKind::Zip);
  EXPECT_EQ(publication->source(), zip);
  EXPECT_EQ(publication->root(), zip + "/Guide/");
  EXPECT_EQ(publication->displayName(), "guide.zip");
  EXPECT_EQ(publication->startPage(), zip + "/Guide/Index.htm");
  EXPECT_EQ(read(publication->startPage()), "<TITLE>Start</TITLE>");
  EXPECT_EQ(read(zip + "/guide/pages/a.htm"), "page A");
  EXPECT_EQ(read(zip + "/Guide/evil.htm"), "evil");
  EXPECT_EQ(read(zip + "/Guide/abs.htm"), "absolute");
  EXPECT_FALSE(std::filesystem::exists(dir / "Guide"));
  EXPECT_EQ(publication->pages(), (std::vector<std::string>{zip + "/Guide/abs.htm", zip + "/Guide/evil.htm",
                                                            zip + "/Guide/Index.htm", zip + "/Guide/Pages/A.htm"}));

  // Reopening the archive while it is open works (its own path is still the disk's file); a page named
  // inside it, as history keeps it, opens the archive at that page.
  auto again = TPublication::open(zip + "/GUIDE/pages/A.HTM");
  EXPECT_EQ(again->startPage(), zip + "/Guide/Pages/A.htm");

  // Served while one of them lives, and not at all once both are gone.
  publication.reset();
  EXPECT_EQ(read(zip + "/Guide/Index.htm"), "<TITLE>Start</TITLE>");
  again.reset();
  std::string error;
  EXPECT_FALSE(core::readRegularFile(zip + "/Guide/Index.htm", 100, &error));
  EXPECT_EQ(error, zip + "/Guide/Index.htm: not found");
  EXPECT_FALSE(core::findCaseInsensitive(zip + "/Guide/Index.htm").regularFile);
}

// A page inside an archive links the way pages on a disk do: "\", other letter cases, ".." - and what it
// finds reads as a disk file would.
TEST(Publication, LinksInsideAZipResolveAndReadThroughTheOrdinaryReads) {
  TempDir dir;
  const std::string zip =
      writeZip(dir, "site.zip",
               {{"pages/chapter.htm", "<A HREF=\"..\\IMG\\Photo.PNG\">"},
                {"img/photo.png", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(5000, 'p'), true},
                {"style/Main.css", "P { color: red }"}});
  const auto publication = TPublication::open(zip);
  url::LinkBase base;
  base.currentFile = zip + "/pages/chapter.htm";
  base.publicationRoot = publication->root();
  const struct {
    std::string link;
    std::string path;
    bool exists;
  } cases[] = {
      {"..\\IMG\\Photo.PNG", zip + "/img/photo.png", true},
      {"../Style/MAIN.CSS#x", zip + "/style/Main.css", true},
      {zip + "/PAGES/Chapter.htm", zip + "/pages/chapter.htm", true},
      {"missing.htm", zip + "/pages/missing.htm", false},
      {"..\\img", zip + "/img", false},
  };
  for (const auto& c : cases) {
    const url::ResolvedLink link = url::resolveLink(c.link, base);
    EXPECT_EQ(link.path, c.path) << c.link;
    EXPECT_EQ(link.exists, c.exists) << c.link;
    EXPECT_FALSE(link.external) << c.link;
  }
  const std::string picture = url::resolveLink("..\\IMG\\Photo.PNG", base).path;
  EXPECT_EQ(core::readRegularFile(picture, core::kMaxImageFileBytes).value_or("").size(), 5008u);
  std::string error;
  EXPECT_FALSE(core::readRegularFile(picture, 4096, &error));
  EXPECT_EQ(error, picture + ": larger than 4 KB");
  EXPECT_EQ(core::readFileStart(picture, 4).value_or(""), "\x89PNG");
}

// An entry that inflates far beyond what it claims, or that claims more than the limit, costs no more than
// the limit: the read stops there at once.
TEST(Publication, AZipBombEntryStopsAtTheLimit) {
  TempDir dir;
  const uint64_t huge = 256ull << 20;
  TFixtureEntry liar{"liar.htm", std::string(1024, '\0')};
  liar.compressed = testing::deflatedZeros(huge);
  liar.claimedSize = 1024;
  TFixtureEntry honest{"honest.htm", ""};
  honest.compressed = liar.compressed;
  honest.claimedSize = huge;
  const std::string zip = writeZip(dir, "bomb.zip", {liar, honest, {"small.htm", "small"}});
  const auto publication = TPublication::open(zip);
  const auto start = std::chrono::steady_clock::now();
  for (const char* name : {"liar.htm", "honest.htm"}) {
    const std::string path = zip + "/" + name;
    std::string error;
    EXPECT_FALSE(core::readRegularFile(path, 1 << 20, &error)) << name;
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_FALSE(core::readFileStart(path, 64 << 10).value_or("").size() > (64 << 10)) << name;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  std::string error;
  core::readRegularFile(zip + "/honest.htm", 1 << 20, &error);
  EXPECT_EQ(error, zip + "/honest.htm: larger than 1 MB");
  // The start of the honest one is there, unpacked no further than asked.
  EXPECT_EQ(core::readFileStart(zip + "/honest.htm", 100).value_or("?"), std::string(100, '\0'));
  EXPECT_EQ(read(zip + "/small.htm"), "small");
}

// A little-endian number written over the bytes at `at`.
void patch(std::string& bytes, size_t at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(Publication, WhatCannotBeOpenedSaysWhyAndNeverWaits) {
  TempDir dir;
  std::string whole = makeZip({{"index.htm", std::string(3000, 'i'), true}, {"b.htm", "b"}});
  testing::writeFile(dir / "cut.zip", whole.substr(0, whole.size() - 30));
  // The end record is there, but the list it points at does not begin with a directory record.
  std::string garbled = whole;
  garbled[garbled.find("PK\x01\x02") + 2] = 'X';
  testing::writeFile(dir / "garbled.zip", garbled);
  // The entries claim more data than the whole file holds.
  std::string claims = whole;
  patch(claims, claims.find("PK\x01\x02") + 20, 0x7FFFFFFF, 4);
  testing::writeFile(dir / "claims.zip", claims);
  testing::writeFile(dir / "text.zip", "This is a note, not an archive.");
  testing::writeFile(dir / "empty.zip", "");
  testing::writeFile(dir / "data.bin", std::string(100, '\x01'));
  testing::writeFile(dir / "fake.chm", "ITSF but nothing after it");
  ASSERT_EQ(::mkfifo((dir / "pipe.htm").c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {(dir / "missing").string(), "not found"},
      {(dir / "missing/page.htm").string(), "not found"},
      {(dir / "data.bin/page.htm").string(), "not found"},
      {(dir / "pipe.htm").string(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {(dir / "text.zip").string(), ". The file is not a ZIP archive, though its name ends in .zip."},
      {(dir / "empty.zip").string(), ". The file is not a ZIP archive: it is empty."},
      {(dir / "data.bin").string(), "it is not a folder, a page, a ZIP or a CHM file"},
      // A reader's words for each kind of damage, not the archiver's message and number.
      {(dir / "cut.zip").string(), ". The archive is damaged: the file is cut short before the list of its files."},
      {(dir / "garbled.zip").string(), ". The archive is damaged: its list of files is cut short or garbled."},
      {(dir / "claims.zip").string(), ". The archive is damaged: the file is shorter than the files it lists"},
      {(dir / "fake.chm").string(), "not a compiled help file"},
      {LUMORA_SOURCE_DIR "/tests/help/damaged/directory.chm", "it is damaged"},
  };
  for (const auto& c : cases) {
    try {
      TPublication::open(c.path);
      ADD_FAILURE() << c.path << " was opened";
    } catch (const EPublicationError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(message.find("Native error"), std::string::npos) << message;
    }
  }
}

// A page the archive engine cannot unpack says why in a reader's words, through the ordinary reads and as
// the message the window shows for a start page.
TEST(Publication, AnEntryThatCannotBeUnpackedSaysWhy) {
  TempDir dir;
  const std::string page = "<HTML><BODY>" + std::string(200, 'p') + "</BODY></HTML>";
  // Stored entries, so each fault is a byte or a field of its own; the last one is the one cut short.
  const std::string whole = makeZip({{"sum.htm", page},
                                     {"bzip.htm", page},
                                     {"d64.htm", page},
                                     {"locked.htm", page},
                                     {"fine.htm", page},
                                     {"cut.htm", page}});
  std::string zip = whole;
  std::vector<size_t> local, central;
  for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4))
    local.push_back(at);
  for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4))
    central.push_back(at);
  ASSERT_EQ(local.size(), 6u);
  ASSERT_EQ(central.size(), 6u);
  zip[local[0] + 30 + 7 + 20] ^= 1;  // a byte of sum.htm's data
  for (const auto& [entry, method] : {std::pair{1, 12}, {2, 9}}) {
    patch(zip, local[entry] + 8, method, 2);
    patch(zip, central[entry] + 10, method, 2);
  }
  patch(zip, local[3] + 6, 1, 2);  // encrypted
  patch(zip, central[3] + 8, 1, 2);
  // cut.htm claims more data than there is before the directory.
  patch(zip, central[5] + 20, page.size() + 40, 4);
  patch(zip, central[5] + 24, page.size() + 40, 4);
  testing::writeFile(dir / "faults.zip", zip);
  const std::string root = (dir / "faults.zip").string() + "/";
  const auto publication = TPublication::open(root.substr(0, root.size() - 1));
  const struct {
    const char* name;
    const char* reason;  // after the path
  } cases[] = {
      {"sum.htm", "the archive is damaged: this file's data does not match its check sum"},
      {"bzip.htm", "it is packed with a method this reader cannot unpack (method 12)"},
      {"d64.htm", "it is packed with Deflate64, a method this reader cannot unpack"},
      {"locked.htm", "it is encrypted (protected by a password), which this reader cannot open"},
      {"cut.htm", "the archive is damaged: this file's data is cut short"},
  };
  for (const auto& c : cases) {
    const std::string path = root + c.name;
    std::string error;
    EXPECT_FALSE(core::readRegularFile(path, core::kMaxPageBytes, &error)) << c.name;
    EXPECT_EQ(error, path + ": " + c.reason);
    std::string sentence = c.reason;
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    EXPECT_EQ(publication->pageProblem(path), "Cannot show " + path + ". " + sentence + ".");
  }
  EXPECT_EQ(read(root + "fine.htm"), page);
  EXPECT_EQ(publication->pageProblem(root + "fine.htm"), "");
  EXPECT_EQ(publication->pageProblem(root + "missing.htm"), "") << "the viewer says a page is missing";
}

std::vector<std::string> linksOf(const std::string& html) {
  std::vector<std::string> links;
  const std::regex href("HREF=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it)
    links.push_back((*it)[1]);
  return links;
}

// The listing names every page by its title (or its name) and links to it so the viewer finds it.
TEST(Publication, APublicationWithoutAStartPageListsItsPages) {
  TempDir dir;
  const Files files = {
      {"b.htm", "<html><head><title>\n  Beta &amp; <Gamma>\n</title>"},
      {"A.HTM", "<TITLE lang=en>Alpha&#x20AC;</TITLE>"},
      {"sub/c d#1%.htm", "no title"},
      {"sub/cyr.html", "<meta charset=windows-1251><title>\xCF\xF0\xE8\xE2\xE5\xF2</title>"},
      {"mailto:x.htm", "<title>Colon</title>"},
      {"notes.txt", "<title>not a page</title>"},
  };
  for (const auto& [name, data] : files) testing::writeFile(dir / "folder" / name, data);
  const std::string zip = writeZip(dir, "book.zip", entriesOf(files));
  for (const std::string& path : {(dir / "folder").string(), zip}) {
    const auto publication = TPublication::open(path);
    ASSERT_EQ(publication->startPage(), "");
    const std::string html = publication->listingPage();
    EXPECT_NE(html.find("charset=utf-8"), std::string::npos);
    for (const char* text : {">Alpha\xE2\x82\xAC</A> <SMALL>A.HTM</SMALL>", ">Beta &amp; &lt;Gamma&gt;</A>",
                             ">sub/c d#1%.htm</A>", ">\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</A>"})
      EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
    url::LinkBase base;
    base.currentFile = publication->root() + "listing.htm";
    std::vector<std::string> targets;
    for (const std::string& link : linksOf(html)) {
      const url::ResolvedLink resolved = url::resolveLink(link, base);
      EXPECT_TRUE(resolved.exists && !resolved.external) << link;
      targets.push_back(resolved.path);
    }
    EXPECT_EQ(targets, publication->pages());
    EXPECT_EQ(targets.size(), 5u);
  }

  // A folder without pages says so; a listing stops at its limit and says that too.
  const auto empty = TPublication::open(writeZip(dir, "empty.zip", {{"readme.txt", "text"}}));
  EXPECT_NE(empty->listingPage().find("no pages"), std::string::npos);
  std::vector<TFixtureEntry> many;
  for (size_t i = 0; i <= TPublication::kMaxListedPages; ++i) many.push_back({"p" + std::to_string(i) + ".htm", "x"});
  const auto big = TPublication::open(writeZip(dir, "many.zip", many));
  const std::string html = big->listingPage();
  EXPECT_EQ(linksOf(html).size(), TPublication::kMaxListedPages);
  EXPECT_NE(html.find("Only the first 5000 pages are listed"), std::string::npos);
}

TEST(Publication, AZipOfAHundredThousandEntriesOpensQuickly) {
  TempDir dir;
  std::vector<TFixtureEntry> entries;
  for (int i = 0; i < 100000; ++i)
    entries.push_back({"book/part" + std::to_string(i % 100) + "/page" + std::to_string(i) + ".htm", "p"});
  entries.push_back({"book/index.htm", "start"});
  const std::string zip = writeZip(dir, "big.zip", entries);
  const auto start = std::chrono::steady_clock::now();
  const auto publication = TPublication::open(zip);
  EXPECT_EQ(read(publication->startPage()), "start");
  EXPECT_EQ(read(zip + "/BOOK/Part7/PAGE99907.HTM"), "p");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(publication->root(), zip + "/book/");
  EXPECT_EQ(publication->pages(10).size(), 10u);
}

// Pictures load on several threads at once, each through the same archive.
TEST(Publication, EntriesReadOnSeveralThreadsAtOnce) {
  TempDir dir;
  std::vector<TFixtureEntry> entries;
  for (int i = 0; i < 16; ++i)
    entries.push_back({"img" + std::to_string(i) + ".png", std::string(70000 + i, 'a' + i), true});
  const std::string zip = writeZip(dir, "pictures.zip", entries);
  const auto publication = TPublication::open(zip);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        const int i = (round * 7 + t) % 16;
        if (read(zip + "/img" + std::to_string(i) + ".png") != std::string(70000 + i, 'a' + i)) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST(Publication, ACompiledHelpFileOpensAtItsDefaultTopic) {
  const std::string chm = LUMORA_DEMO_HELP;
  const auto publication = TPublication::open(chm);
  EXPECT_EQ(publication->kind(), TPublicationKind::Chm);
  EXPECT_EQ(publication->root(), chm + "/");
  EXPECT_EQ(publication->startPage(), chm + "/welcome.htm");
  const std::string page = read(publication->startPage());
  EXPECT_NE(page.find("<IMG SRC=\"lumora.png\""), std::string::npos) << page;
  url::LinkBase base;
  base.currentFile = publication->startPage();
  const url::ResolvedLink picture = url::resolveLink("LUMORA.PNG", base);
  EXPECT_TRUE(picture.exists);
  EXPECT_EQ(read(picture.path).substr(1, 3), "PNG");
  const auto contents = help::parseSitemap(publication->contentsText());
  ASSERT_EQ(contents.size(), 4u);
  EXPECT_EQ(contents[0].Name, "Welcome");
  EXPECT_EQ(help::parseSitemap(publication->indexText()).size(), 5u);
  EXPECT_EQ(TPublication::open(chm + "/ImportSkin.htm")->startPage(), chm + "/importskin.htm");
  // A folder publication has neither.
  TempDir dir;
  EXPECT_EQ(TPublication::open(dir.path().string())->contentsText(), "");
}

}  // namespace
}  // namespace lumora::publication
