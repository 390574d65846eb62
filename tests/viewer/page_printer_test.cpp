// Printing on the offscreen platform: a range of pages from the dialog, the links kept for the pages
// printed, and the job a viewer hands over (its page, its kind and its print options).

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfWriter>
#include <string>

#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "viewer/page_printer.h"
#include "viewer/page_viewer.h"

namespace lumora::viewer {
namespace {

using lumora::testing::TempDir;

// Four pages: the first with links to the headings of the fourth and the second, then each heading asking
// for a page of its own.
std::string fourPages() {
  std::string html = "<body style='margin: 0'><p style='margin: 0'><a href='#h3'>to three</a> <a href='#h1'>to one</a>";
  for (int i = 1; i <= 3; ++i) html += "<h2 id=h" + std::to_string(i) + " style='page-break-before: always'>Part</h2>";
  return html;
}

int pdfPages(const QByteArray& pdf) { return static_cast<int>(pdf.count("/Type /Page\n")); }

TEST(PagePrinter, ARangeOfPagesPrintsThosePagesWithTheLinksBetweenThem) {
  testing::ensureQApplication();
  struct TCase {
    int From, To;
    int Pages;
    size_t Links;     // those whose page and target page are both printed
    int FirstTarget;  // the first one's target, counted in the pages printed
  };
  for (const TCase c :
       {TCase{0, 0, 4, 2, 3}, TCase{1, 3, 3, 1, 1}, TCase{1, 2, 2, 1, 1}, TCase{2, 4, 3, 0, 0}, TCase{3, 9, 2, 0, 0}}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(defaultPageLayout(TPaper::A4));
    writer.setResolution(1200);
    TPrintJob job;
    job.Source = fourPages();
    job.FromPage = c.From;
    job.ToPage = c.To;
    const TPrintResult result = printPage(job, writer);
    buffer.close();
    SCOPED_TRACE(std::to_string(c.From) + "-" + std::to_string(c.To));
    EXPECT_EQ(result.Pages, c.Pages);
    EXPECT_EQ(pdfPages(buffer.data()), c.Pages);
    ASSERT_EQ(result.Links.size(), c.Links);
    if (c.Links > 0) {
      EXPECT_EQ(result.Links[0].Page, 0);
      EXPECT_EQ(result.Links[0].TargetPage, c.FirstTarget);
      // The links sit on the first line, at the 15 mm margin below the paper's edge (which Qt places at
      // whole points: 43), and the heading at the top of its page.
      EXPECT_NEAR(result.Links[0].Top, 43, 0.05);
      EXPECT_NEAR(result.Links[0].TargetTop, 43, 0.05);
      EXPECT_GT(result.Links[0].Right, result.Links[0].Left);
    }
  }
  // A range past the last page prints nothing and says so.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  TPrintJob job;
  job.Source = fourPages();
  job.FromPage = 5;
  const TPrintResult none = printPage(job, writer);
  EXPECT_EQ(none.Pages, 0);
  EXPECT_FALSE(none.Error.isEmpty());
}

TEST(PagePrinter, TheViewersJobIsItsPageWithItsPrintOptions) {
  testing::ensureQApplication();
  TempDir dir;
  testing::writeFile(dir / "notes.txt", "plain <b>text</b>");
  TPageViewer viewer;
  viewer.LoadTextDocument(QString::fromStdString((dir / "notes.txt").string()));
  viewer.sethtOptions(htPrintBackground);
  const TPrintJob job = printJobOf(viewer);
  EXPECT_EQ(job.Source, "plain <b>text</b>");
  EXPECT_EQ(job.Kind, TPrintedKind::Text);
  EXPECT_EQ(job.Path, (dir / "notes.txt").string());
  EXPECT_TRUE(job.Options.Backgrounds);
  EXPECT_FALSE(job.Options.TableBackgrounds);
  // The viewer's pictures come from where it has them.
  EXPECT_EQ(job.Images, viewer.host().Images);
}

}  // namespace
}  // namespace lumora::viewer
