// EPUB books as a reader opens them: told from other ZIP files by their bytes, their package read (title,
// reading order, linear="no"), their contents from the navigation document or the NCX given in the form
// the contents panel reads, and the books that cannot be opened refused with why. The books are small
// ZIPs written by the test.
#include <gtest/gtest.h>

#include <map>

#include "core/file_read.h"
#include "help/help_sitemap.h"
#include "publication/epub_book.h"
#include "publication/publication.h"
#include "publication/xml_tree.h"
#include "support/temp_dir.h"
#include "zip_fixture.h"

namespace lumora::publication {
namespace {

using testing::TempDir;
using testing::TFixtureEntry;
using Files = std::map<std::string, std::string>;

// Names OEBPS/content.opf as the package; every book built here except some of the failure cases
// uses it.
const std::string kContainer = R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>)";

// An EPUB 3 package with two identifiers, where unique-identifier picks the second; an href
// escaped with %20; a cover page marked linear="no"; right-to-left progression; and a cover image
// chosen by its properties.
const std::string kPackage3 = R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="uid" xml:lang="en">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:identifier id="isbn">urn:isbn:0000</dc:identifier>
    <dc:identifier id="uid">urn:uuid:1234</dc:identifier>
    <dc:title>Tales &amp; Stories</dc:title>
    <dc:creator>Ann Author</dc:creator><dc:creator>Bob Second</dc:creator>
    <dc:language>en-GB</dc:language>
  </metadata>
  <manifest>
    <item id="cover" href="Text/cover.xhtml" media-type="application/xhtml+xml"/>
    <item id="c1" href="Text/chapter%201.xhtml" media-type="application/xhtml+xml"/>
    <item id="c2" href="Text/ch2.xhtml" media-type="application/xhtml+xml"/>
    <item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>
    <item id="pic" href="Images/cover.jpg" media-type="image/jpeg" properties="cover-image"/>
  </manifest>
  <spine page-progression-direction="rtl">
    <itemref idref="cover" linear="no"/><itemref idref="c1"/><itemref idref="c2" linear="yes"/>
  </spine>
</package>)";

// The landmarks nav comes before the toc nav and links the cover; the toc nesting, the markup
// inside a link, a heading without a link and the character references test how entries are read.
const std::string kNav = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops">
<body>
  <nav epub:type="landmarks"><ol><li><a href="Text/cover.xhtml">Cover</a></li></ol></nav>
  <nav epub:type="toc" id="toc"><h1>Contents</h1>
    <ol>
      <li><a href="Text/chapter%201.xhtml">Chapter <b>One</b></a>
        <ol><li><a href="Text/chapter%201.xhtml#s2">Part&#160;two</a></li></ol>
      </li>
      <li><span>Appendices</span><ol><li><a href="Text/ch2.xhtml">&lt;Two&gt;</a></li></ol></li>
    </ol>
  </nav>
</body></html>)";

// An EPUB 2 package written with an opf: prefix; its cover is named by a meta whose content is a
// manifest id, and its spine's toc attribute points at the NCX item.
const std::string kPackage2 = R"(<?xml version="1.0"?>
<opf:package xmlns:opf="http://www.idpf.org/2007/opf" version="2.0" unique-identifier="id">
  <opf:metadata><dc:title xmlns:dc="http://purl.org/dc/elements/1.1/">Old Book</dc:title>
    <opf:meta name="cover" content="pic"/></opf:metadata>
  <opf:manifest>
    <opf:item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>
    <opf:item id="a" href="a.html" media-type="text/html"/>
    <opf:item id="pic" href="p.png" media-type="image/png"/>
  </opf:manifest>
  <opf:spine toc="ncx"><opf:itemref idref="a"/></opf:spine>
</opf:package>)";

// The nested navPoint gives the second level; the third src climbs out of OEBPS and back in, so it
// must still resolve to a file inside the book.
const std::string kNcx = R"(<?xml version="1.0"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1"><navMap>
  <navPoint id="n1" playOrder="1"><navLabel><text>First</text></navLabel><content src="a.html"/>
    <navPoint id="n2" playOrder="2"><navLabel><text>Inner</text></navLabel><content src="a.html#in"/></navPoint>
  </navPoint>
  <navPoint id="n3" playOrder="3"><navLabel><text>Last</text></navLabel><content src="../OEBPS/a.html#end"/></navPoint>
</navMap></ncx>)";

// Builds META-INF/encryption.xml with one EncryptedData per algorithm, each pointing at the same
// font file; an empty list gives a file with no entries.
std::string encryption(const std::vector<std::string>& algorithms) {
  std::string xml = R"(<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container"
    xmlns:enc="http://www.w3.org/2001/04/xmlenc#">)";
  for (const std::string& algorithm : algorithms)
    xml += "<enc:EncryptedData><enc:EncryptionMethod Algorithm=\"" + algorithm +
           "\"/><enc:CipherData><enc:CipherReference URI=\"OEBPS/f.otf\"/></enc:CipherData></enc:EncryptedData>";
  return xml + "</encryption>";
}

// The mimetype entry, when asked for, is put first and the rest follow in the map's sorted order
// of names. The path of the written book is returned.
std::string writeBook(const TempDir& dir, const std::string& name, const Files& files, bool withMimetype = true) {
  std::vector<TFixtureEntry> entries;
  if (withMimetype) entries.push_back({"mimetype", "application/epub+zip"});
  for (const auto& [file, data] : files) entries.push_back({file, data, true});
  testing::writeFile(dir / name, testing::makeZip(entries));
  return (dir / name).string();
}

// Gives a marker text instead of an empty optional, so a page that cannot be read fails the
// comparison with a readable value.
std::string read(const std::string& path) {
  return core::readRegularFile(path, core::kMaxPageBytes).value_or("(cannot be read)");
}

// What the contents panel makes of the contents: "level|name|local" an entry.
std::vector<std::string> panelEntries(const std::string& sitemap) {
  // Each entry's Local is empty for a heading without a link, which the expected lists show as a
  // trailing "|".
  std::vector<std::string> out;
  for (const help::TSitemapEntry& e : help::parseSitemap(sitemap))
    out.push_back(std::to_string(e.Level) + "|" + e.Name + "|" + e.Local);
  return out;
}

// A book of three pages in its reading order, the first (its cover) not linear, with a navigation document.
std::string writeTales(const TempDir& dir) {
  // The package refers to "chapter%201.xhtml" while the archive stores the name with a real space,
  // so opening the book needs the href decoded.
  return writeBook(dir, "tales.epub",
                   {{"META-INF/container.xml", kContainer},
                    {"OEBPS/content.opf", kPackage3},
                    {"OEBPS/nav.xhtml", kNav},
                    {"OEBPS/Text/cover.xhtml", "cover"},
                    {"OEBPS/Text/chapter 1.xhtml", "<p>one</p>"},
                    {"OEBPS/Text/ch2.xhtml", "two"}});
}

TEST(Epub, AnEpub3BookOpensAtItsFirstLinearPageWithItsNavigationAsContents) {
  const TempDir dir;
  const std::string path = writeTales(dir);
  const auto book = TPublication::open(path);
  EXPECT_EQ(book->kind(), TPublicationKind::Epub);
  // The book's root is the archive path plus "/", and its pages are addressed as that root plus
  // the entry name.
  EXPECT_EQ(book->root(), path + "/");
  EXPECT_EQ(book->displayName(), "tales.epub");
  EXPECT_EQ(book->title(), "Tales & Stories");
  // The cover is skipped because it is not linear; the start page is the first linear itemref,
  // with %20 decoded.
  EXPECT_EQ(book->startPage(), path + "/OEBPS/Text/chapter 1.xhtml");
  EXPECT_EQ(read(book->startPage()), "<p>one</p>");
  // Levels follow the nesting of the ol elements and only the toc nav is read. Markup inside a
  // link is flattened to its text, a span heading gets an empty link, and &lt; and &gt; become the
  // characters they name.
  EXPECT_EQ(panelEntries(book->contentsText()),
            (std::vector<std::string>{"0|Chapter One|/OEBPS/Text/chapter 1.xhtml",
                                      "1|Part\xC2\xA0two|/OEBPS/Text/chapter 1.xhtml#s2", "0|Appendices|",
                                      "1|<Two>|/OEBPS/Text/ch2.xhtml"}));

  ASSERT_NE(book->book(), nullptr);
  const TEpubBook& package = *book->book();
  EXPECT_EQ(package.version, "3.0");
  // The identifier is the one named by unique-identifier, not the first dc:identifier.
  EXPECT_EQ(package.identifier, "urn:uuid:1234");
  EXPECT_EQ(package.creators, (std::vector<std::string>{"Ann Author", "Bob Second"}));
  EXPECT_EQ(package.language, "en-GB");
  // The cover path is resolved against the package's folder, so it gains the OEBPS/ prefix.
  EXPECT_EQ(package.coverPath, "OEBPS/Images/cover.jpg");
  EXPECT_EQ(package.progression, "rtl");
  ASSERT_EQ(package.spine.size(), 3u);
  // The spine keeps every itemref, the non-linear cover included; an itemref with no linear
  // attribute counts as linear, like one marked yes.
  EXPECT_FALSE(package.spine[0].linear);
  EXPECT_TRUE(package.spine[1].linear);
  EXPECT_TRUE(package.spine[2].linear);
  EXPECT_EQ(package.spine[1].path, "OEBPS/Text/chapter 1.xhtml");

  // A page of the book named by path, as history keeps it, opens the book there.
  const auto again = TPublication::open(path + "/OEBPS/Text/ch2.xhtml");
  EXPECT_EQ(again->kind(), TPublicationKind::Epub);
  EXPECT_EQ(again->startPage(), path + "/OEBPS/Text/ch2.xhtml");
}

TEST(Epub, ChaptersFollowTheLinearReadingOrder) {
  const TempDir dir;
  const std::string path = writeTales(dir);
  const auto book = TPublication::open(path);
  const std::string cover = path + "/OEBPS/Text/cover.xhtml", one = path + "/OEBPS/Text/chapter 1.xhtml",
                    two = path + "/OEBPS/Text/ch2.xhtml";
  // spine() lists only the linear pages, so the cover is left out and chapter numbers count from
  // the first linear page.
  EXPECT_EQ(book->spine(), (std::vector<std::string>{one, two}));
  const struct {
    std::string page;
    int chapter;
    std::string previous, next;
  } cases[] = {
      {cover, -1, "", one},  // a page that is not linear goes on to the first linear one after it
      {one, 0, "", two},
      {path + "/oebps/text/CH2.xhtml#part", 1, one, ""},
      {path + "/OEBPS/nav.xhtml", -1, "", ""},  // in the book but not in its reading order
      {dir.path().string() + "/elsewhere.xhtml", -1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(book->chapterOf(c.page), c.chapter) << c.page;
    EXPECT_EQ(book->previousChapter(c.page), c.previous) << c.page;
    EXPECT_EQ(book->nextChapter(c.page), c.next) << c.page;
  }
  // Other kinds of publication have no reading order.
  EXPECT_TRUE(TPublication::open(dir.path().string())->spine().empty());
}

TEST(Epub, AnEpub2BookWithoutMimetypeTakesItsContentsFromTheNcx) {
  const TempDir dir;
  // No mimetype entry and a .zip name: the book is still recognised from its container and
  // package.
  const std::string path = writeBook(dir, "old.zip",
                                     {{"META-INF/container.xml", kContainer},
                                      {"OEBPS/content.opf", kPackage2},
                                      {"OEBPS/toc.ncx", kNcx},
                                      {"OEBPS/A.HTML", "first page"}},
                                     false);
  const auto book = TPublication::open(path);
  EXPECT_EQ(book->kind(), TPublicationKind::Epub);
  EXPECT_EQ(book->title(), "Old Book");
  // The name in the package and the stored one differ in case: the stored one is shown.
  EXPECT_EQ(book->startPage(), path + "/OEBPS/A.HTML");
  EXPECT_EQ(read(book->startPage()), "first page");
  // The cover comes from the meta name="cover" entry, whose content is the manifest id of p.png.
  EXPECT_EQ(book->book()->coverPath, "OEBPS/p.png");
  EXPECT_EQ(
      panelEntries(book->contentsText()),
      (std::vector<std::string>{"0|First|/OEBPS/a.html", "1|Inner|/OEBPS/a.html#in", "0|Last|/OEBPS/a.html#end"}));
}

TEST(Epub, OnlyTheFontObfuscationsAreAllowedToEncrypt) {
  const struct {
    std::vector<std::string> algorithms;
    bool opens;
  } cases[] = {
      {{"http://www.idpf.org/2008/embedding"}, true},
      {{"http://ns.adobe.com/pdf/enc#RC", "http://www.idpf.org/2008/embedding"}, true},
      {{"http://www.w3.org/2001/04/xmlenc#aes128-cbc"}, false},
      {{"http://www.idpf.org/2008/embedding", "http://www.w3.org/2001/04/xmlenc#aes256-cbc"}, false},
      {{""}, false},
  };
  const TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.algorithms));
    // Each case writes its own numbered file, so no case opens a book written by another.
    const std::string path = writeBook(dir, "b" + std::to_string(n++) + ".epub",
                                       {{"META-INF/container.xml", kContainer},
                                        {"META-INF/encryption.xml", encryption(c.algorithms)},
                                        {"OEBPS/content.opf", kPackage2},
                                        {"OEBPS/a.html", "a"}});
    if (c.opens) {
      EXPECT_EQ(TPublication::open(path)->kind(), TPublicationKind::Epub);
    } else {
      try {
        TPublication::open(path);
        // Reached only when open returns instead of throwing; a refusal must arrive as
        // EPublicationError whose text says the book is protected.
        ADD_FAILURE() << "opened";
      } catch (const EPublicationError& e) {
        EXPECT_NE(std::string(e.what()).find("protected; it cannot be opened here"), std::string::npos) << e.what();
      }
    }
  }
}

TEST(Epub, ABookThatCannotBeOpenedSaysWhy) {
  const std::string broken = kPackage3.substr(0, kPackage3.find("</manifest>"));
  // The spine names id b, which the manifest lacks, so no file of the book is left to read.
  const std::string noSpine = R"(<package version="3.0"><metadata/><manifest>
    <item id="a" href="a.xhtml" media-type="application/xhtml+xml"/></manifest><spine><itemref idref="b"/></spine></package>)";
  const struct {
    Files files;
    const char* message;
  } cases[] = {
      {{{"OEBPS/a.xhtml", "a"}}, "its container file META-INF/container.xml is missing"},
      {{{"META-INF/container.xml", "<container><rootfiles>"}}, "META-INF/container.xml is not well-formed XML (line 1"},
      {{{"META-INF/container.xml", "<container><rootfiles/></container>"}}, "names no package document"},
      {{{"META-INF/container.xml", kContainer}}, "its package document OEBPS/content.opf is missing"},
      {{{"META-INF/container.xml", kContainer}, {"OEBPS/content.opf", broken}},
       "the package document OEBPS/content.opf is not well-formed XML (line 16: the text ends before </manifest>)"},
      {{{"META-INF/container.xml", kContainer}, {"OEBPS/content.opf", "<html><body/></html>"}}, "is not a package"},
      {{{"META-INF/container.xml", kContainer}, {"OEBPS/content.opf", noSpine}}, "names no file of the book"},
  };
  const TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string path = writeBook(dir, "b" + std::to_string(n++) + ".epub", c.files);
    try {
      TPublication::open(path);
      ADD_FAILURE() << "opened";
    } catch (const EPublicationError& e) {
      const std::string message = e.what();
      // Every refusal begins with the same sentence naming the path and calling the book damaged;
      // each case then checks its own cause within the message.
      EXPECT_EQ(message.rfind("Cannot open the publication " + path + ". The book is damaged: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
  }
}

TEST(Epub, AZipThatIsNotABookStaysAZip) {
  const TempDir dir;
  const std::string path = (dir / "odt.zip").string();
  testing::writeFile(path,
                     testing::makeZip({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"index.htm", "i"}}));
  // A ZIP whose mimetype is not the EPUB one opens as an ordinary ZIP publication, not as a failed
  // book.
  EXPECT_EQ(TPublication::open(path)->kind(), TPublicationKind::Zip);
}

TEST(Epub, HrefsResolveInsideTheBook) {
  const struct {
    const char* base;
    const char* href;
    const char* path;
  } cases[] = {
      {"OEBPS/content.opf", "Text/ch%201.xhtml", "OEBPS/Text/ch 1.xhtml"},
      {"OEBPS/Text/nav.xhtml", "../Text/./a.xhtml#p%201", "OEBPS/Text/a.xhtml#p%201"},
      {"OEBPS/nav.xhtml", "#top", "OEBPS/nav.xhtml#top"},
      {"content.opf", "/OEBPS/a.xhtml", "OEBPS/a.xhtml"},
      {"OEBPS/content.opf", "../../etc/passwd", ""},
      {"OEBPS/content.opf", "http://example.com/a.xhtml", ""},
      {"OEBPS/content.opf", "a%2Fb.xhtml", ""},
      {"OEBPS/content.opf", "", ""},
  };
  // An href is resolved against the folder of the file that holds it: %-escapes in the path are
  // decoded while the fragment stays as written, and a leading slash starts at the book's root. A
  // path climbing out of the book, a URL with a scheme, an escaped slash and an empty href all
  // give "".
  for (const auto& c : cases) EXPECT_EQ(resolveBookHref(c.base, c.href), c.path) << c.base << " + " << c.href;
}

TEST(Epub, TheXmlReaderRefusesWhatIsNotWellFormed) {
  const struct {
    const char* text;
    const char* error;  // "" when it reads
  } cases[] = {
      {"\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE x [<!ENTITY e '>'>]><!-- c --><a x='1' "
       "y=\"&lt;\"><![CDATA[<b>]]></a>",
       ""},
      {"<a><b></a></b>", "line 1: </a> does not close <b>"},
      {"<a>\n<b>", "line 2: the text ends before </b>"},
      {"<a x=1/>", "an attribute value of <a> is not quoted"},
      {"<a x='1'y='2'/>", "not separated by space"},
      {"<a/><b/>", "a second root element <b>"},
      {"text<a/>", "text outside the root element"},
      {"", "no root element"},
      {"<a><!-- open</a>", "a comment is not closed"},
      {"<a x='<'/>", "a \"<\" inside an attribute value"},
  };
  for (const auto& c : cases) {
    const TXmlTree tree(c.text);
    // An empty expected error means the text must read; otherwise the reader's error must contain
    // the expected words.
    if (*c.error == '\0') {
      EXPECT_TRUE(tree.ok()) << c.text << ": " << tree.error();
    } else {
      EXPECT_NE(tree.error().find(c.error), std::string::npos) << c.text << ": " << tree.error();
    }
  }
  const TXmlTree read("<a x='1' y=\"&lt;\"><![CDATA[<b>]]> &amp;&#x263A;&#0;&nbsp; <c/>z</a>");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read.node(0).attribute("y"), "<");
  // text(0) joins the root's text, CDATA included and the text after the child <c/>. Predefined
  // and numeric references are turned into characters, &#0; included, while &nbsp;, which nothing
  // declares, stays as written.
  EXPECT_EQ(read.text(0), "<b> &\xE2\x98\xBA\xEF\xBF\xBD&nbsp; z");

  // Nesting beyond the limit is refused, not followed.
  std::string deep;
  // The loop runs kMaxDepth + 1 times, so the nesting is one level past the limit.
  for (size_t i = 0; i <= TXmlTree::kMaxDepth; ++i) deep += "<a>";
  EXPECT_NE(TXmlTree(deep).error().find("nested deeper"), std::string::npos);
}

}  // namespace
}  // namespace lumora::publication
