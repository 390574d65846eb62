/*
 * Turns a viewer's page into a print job, draws that job on any paged device, or writes it into a
 * PDF file. printJobOf copies the viewer's source, file type, picture and style-sheet hosts, and
 * background options. printPage builds a fresh document from the job alone and lays it out at the
 * paper's printable width in engine pixels. It then cuts the document into page slices and paints
 * each wanted slice through a TPrintCanvas, scaled from engine pixels to device dots. Links to the
 * page's own names are gathered before painting, and writePdf adds them to the file after closing
 * it.
 */
#include "viewer/page_printer.h"

#include <QCoreApplication>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "html/model/html_document.h"
#include "html/model/html_forms.h"
#include "html/paint/html_pages.h"
#include "html/paint/html_paint.h"
#include "html/parse/html_parser.h"
#include "viewer/form_controls.h"
#include "viewer/page_viewer.h"
#include "viewer/qt_platform.h"

namespace lumora::viewer {
namespace {

// The screen's canvas for one page: coloured text in black for a grey-scale printer (pale text would fade
// away), and no text or picture that lies wholly outside the page. The engine draws what comes near its
// clip and the painter's clip hides it, but a PDF keeps hidden text: a reader would find those lines twice.
class TPrintCanvas : public QtCanvas {
 public:
  // The metrics are kept to measure each run's cell height. pageHeight is the slice's height in
  // engine pixels, with the slice's top at y 0.
  TPrintCanvas(QPainter& painter, QtTextMetrics& metrics, int pageHeight, bool blackText)
      : QtCanvas(painter, metrics), metrics_(metrics), pageHeight_(pageHeight), blackText_(blackText) {}
  void drawText(int x, int y, html::TFontHandle font, html::TColor color, std::u16string_view text, const int* advances,
                html::TColor background) override {
    // A run is drawn only when some part of its cell, from y down by the font's cell height, lies
    // within the page. A run wholly above or below the page is dropped, not just clipped.
    if (!onPage(y, y + metrics_.fontMetrics(font).CellHeight)) return;
    // With blackText, any real colour becomes 0, which is black in the engine's packing.
    // kColorNone is passed on as it is.
    QtCanvas::drawText(x, y, font, blackText_ && color != html::kColorNone ? 0 : color, text, advances, background);
  }
  void drawImage(const image::TBitmap& picture, const image::TMask* mask, const html::TRect& source,
                 const html::TRect& dest) override {
    // Pictures get the same test, on their destination rectangle.
    if (onPage(dest.Top, dest.Bottom)) QtCanvas::drawImage(picture, mask, source, dest);
  }

 private:
  // The test is half-open. With pageHeight 1000, a run spanning 990..1010 is drawn, but one at
  // 1000..1020 is not, and neither is one ending exactly at 0.
  bool onPage(int top, int bottom) const { return bottom > 0 && top < pageHeight_; }
  QtTextMetrics& metrics_;
  int pageHeight_;
  bool blackText_;
};

}  // namespace

TPrintJob printJobOf(TPageViewer& viewer) {
  TPrintJob job;
  job.Path = viewer.CurrentFile().toStdString();
  if (viewer.FileType() == ftImage) {
    std::string name = job.Path;
    // Double quotes in the path become single quotes, so the name cannot end the SRC attribute
    // early.
    std::replace(name.begin(), name.end(), '"', '\'');
    job.Source = "<IMG SRC=\"" + name + "\">";
  } else {
    job.Source = viewer.DocumentSource();
  }
  // Anything that is not text, a picture included, is parsed as HTML.
  job.Kind = viewer.FileType() == ftText ? TPrintedKind::Text : TPrintedKind::Html;
  job.Images = viewer.host().Images;
  job.Resources = viewer.host().Resources;
  const unsigned options = viewer.htOptions();
  job.Options.Backgrounds = (options & htPrintBackground) != 0;
  job.Options.TableBackgrounds = (options & htPrintTableBackground) != 0;
  // The viewer's options carry no grey-scale choice, so the caller sets MonochromeBlack when it
  // knows the printer prints grey.
  job.Options.MonochromeBlack = false;
  return job;
}

QPageLayout defaultPageLayout(TPaper paper) {
  return QPageLayout(QPageSize(paper == TPaper::Letter ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

TPrintResult printPage(const TPrintJob& job, QPagedPaintDevice& device) {
  QtTextMetrics metrics;
  html::TFileImageHost fileImages;
  html::TFileResourceReader fileResources;
  // File-based hosts are used when the job brings none. Form controls are painted from offscreen
  // widgets, not from the screen's.
  html::THtmlHost host{&metrics, job.Images ? job.Images : &fileImages, job.Resources ? job.Resources : &fileResources,
                       nullptr};
  TOffscreenControls offscreen(host.PixelsPerInch);
  TPaintedControls controls(offscreen.widgets(), &offscreen.widgets());
  html::TSectionList document(&host);
  host.Controls = &controls;

  const int dpi = device.logicalDpiX();
  const QRect paper = device.pageLayout().paintRectPixels(dpi);
  // This is device dots per engine pixel. At 1200 dpi and 96 pixels per inch it is 12.5. A4 less
  // 15 mm margins is 180 mm, about 8504 dots, which gives a layout width of 680 pixels.
  const double scale = static_cast<double>(dpi) / host.PixelsPerInch;
  const int width = static_cast<int>(std::floor(paper.width() / scale));
  const int pageHeight = static_cast<int>(std::floor(paper.height() / scale));
  // Margins that leave no room mean nothing is drawn, and Pages is 0 with the reason.
  if (width < 1 || pageHeight < 1)
    return {0, QCoreApplication::translate("Print", "The paper has no room inside its margins.")};
  host.ViewportWidth = width;
  host.Medium = html::TMedium::Print;

  // The path is made absolute, so relative names in the page resolve the same whatever the current
  // directory is.
  document.DocumentPath = job.Path.empty() ? std::string() : std::filesystem::absolute(job.Path).generic_string();
  document.SetDefaults();
  document.PaintBackgrounds = job.Options.Backgrounds;
  document.PaintTableBackgrounds = job.Options.TableBackgrounds;
  if (job.Kind == TPrintedKind::Text) html::ParsePlainText(job.Source, document);
  else html::ParseHtmlText(job.Source, document);
  int scrollWidth = 0;
  document.LayOut(metrics, pageHeight, width, scrollWidth);
  // Anything the layout posted to the event queue is handled before the document is cut into
  // pages.
  QCoreApplication::sendPostedEvents();
  const std::vector<html::TPageSlice> pages = html::cutPages(document, pageHeight);

  // FromPage and ToPage count from 1, and 0 means no bound. FromPage 2 and ToPage 9 on 5 pages
  // give first 1 and last 5, so pages 2 to 5 print. first >= last only when FromPage is past the
  // end or after ToPage.
  const size_t first = job.FromPage > 0 ? static_cast<size_t>(job.FromPage) - 1 : 0;
  const size_t last = job.ToPage > 0 ? std::min(pages.size(), static_cast<size_t>(job.ToPage)) : pages.size();
  if (first >= last) return {0, QCoreApplication::translate("Print", "The page has no pages in the range asked for.")};
  TPrintResult result{static_cast<int>(last - first), QString(), {}};
  // Where the painter's origin is, in points: the paper's printable area in the device's dots, as painting
  // places it (the layout's own rectangle in points is rounded to whole points).
  const QRectF paperPoints(paper.left() * 72.0 / dpi, paper.top() * 72.0 / dpi, paper.width() * 72.0 / dpi,
                           paper.height() * 72.0 / dpi);
  const double toPoints = 72.0 / host.PixelsPerInch;
  for (const html::TInternalLink& link : html::collectInternalLinks(document)) {
    // A link is kept only when both its box's top row and its target row lie on printed pages. Its
    // page numbers are then counted from the first printed page.
    const size_t on = html::pageOfRow(pages, link.Box.Top), to = html::pageOfRow(pages, link.TargetY);
    if (on < first || on >= last || to < first || to >= last) continue;
    // This is where this slice's row 0 sits on the paper, in points. Rows are shifted up by the
    // slice's top, then scaled by 72/96 = 0.75 points per pixel, then offset by the printable
    // area's top.
    const double top = paperPoints.top() - pages[on].Top * toPoints;
    result.Links.push_back({static_cast<int>(on - first), paperPoints.left() + link.Box.Left * toPoints,
                            top + link.Box.Top * toPoints, paperPoints.left() + link.Box.Right * toPoints,
                            top + link.Box.Bottom * toPoints, static_cast<int>(to - first),
                            paperPoints.top() + (link.TargetY - pages[to].Top) * toPoints});
  }

  QPainter painter;
  // If the device cannot be started, nothing is printed and Pages is 0.
  if (!painter.begin(&device)) return {0, QCoreApplication::translate("Print", "The printer could not be started.")};
  for (size_t i = first; i < last; ++i) {
    // Only the pages after the first need newPage, because the device starts on a page of its own.
    // A failure ends the painter and reports 0 pages.
    if (i > first && !device.newPage()) {
      painter.end();
      return {0, QCoreApplication::translate("Print", "The printer could not start a new page.")};
    }
    const html::TPageSlice& page = pages[i];
    // Each slice is drawn with its own top at y 0. The clip covers that slice's height, which
    // differs from page to page as the engine chooses where to cut.
    const html::TRect clip{0, 0, width, page.Bottom - page.Top};
    painter.save();
    painter.scale(scale, scale);
    // What crosses the cut is drawn on both pages, each showing its own part.
    painter.setClipRect(QRect(0, 0, clip.Right, clip.Bottom));
    {
      // The canvas lives only while this page is painted. The controls are given it and are
      // cleared again before it is destroyed.
      TPrintCanvas canvas(painter, metrics, clip.Bottom, job.Options.MonochromeBlack);
      controls.setCanvas(&canvas, page.Top, &painter);
      if (job.Options.Backgrounds) document.paintBackground(canvas, clip, 0, page.Top);
      document.Paint(canvas, metrics, clip, 0, page.Top);
      controls.setCanvas(nullptr, 0);
    }
    // restore drops this page's scale and clip, so the next page starts unscaled again.
    painter.restore();
  }
  painter.end();
  return result;
}

TPrintResult writePdf(const TPrintJob& job, const QString& fileName, const QPageLayout& layout) {
  QFile file(fileName);
  // A file that cannot be opened gives its error with Pages 0, and nothing is written.
  if (!file.open(QIODevice::WriteOnly)) return {0, file.errorString()};
  QPdfWriter writer(&file);
  writer.setCreator(QStringLiteral("Lumora Viewer"));
  writer.setPageLayout(layout);
  // 1,200 dots an inch: 12.5 of them to the engine's pixel, so lines and boxes land on whole dots.
  writer.setResolution(1200);
  TPrintResult result = printPage(job, writer);
  // The writer is finished and the file closed first, so the links are added to the complete file.
  // No links are added when nothing was printed.
  file.close();
  if (result.Pages > 0) addPdfLinks(QFile::encodeName(fileName).toStdString(), result.Links);
  return result;
}

}  // namespace lumora::viewer
