#pragma once
// Printing a page and saving it as PDF: the page is built anew from its source, laid out at the printable
// width of the paper (the engine's pixels at its 96 per inch, scaled to the device), cut into pages by the
// engine (html/paint/html_pages.h) and each page drawn through the same QtCanvas the screen uses, clipped
// to its slice. On a PDF device text stays text (glyph runs), so a PDF reader can select and search it.

#include <QPageLayout>
#include <QString>
#include <string>
#include <vector>

#include "html/html_host.h"
#include "viewer/pdf_links.h"

class QPagedPaintDevice;
class QPdfWriter;

namespace lumora::viewer {

enum class TPrintedKind { Html, Text };

struct TPrintOptions {
  bool Backgrounds = false;      // the page's and its blocks' background colours and pictures
  bool TableBackgrounds = true;  // tables', rows' and cells' backgrounds
  bool MonochromeBlack = false;  // coloured text printed black (for a printer set to grey scale)
};

struct TPrintJob {
  std::string Path;    // the page's file: the base of its relative names
  std::string Source;  // its bytes
  TPrintedKind Kind = TPrintedKind::Html;
  TPrintOptions Options;
  // The pages wanted, counted from 1 (0, 0: all of them), as a print dialog's range gives them.
  int FromPage = 0, ToPage = 0;
  // Where pictures and style sheets come from (null: files, as for any page on disk).
  html::IImageHost* Images = nullptr;
  html::IResourceReader* Resources = nullptr;
};

struct TPrintResult {
  int Pages = 0;  // printed; 0: nothing was printed, Error says why (or the range held no page)
  QString Error;
  // The page's links to its own names, from a printed page to a printed page: a PDF file gets them with
  // addPdfLinks (viewer/pdf_links.h) once it is written.
  std::vector<TPdfLink> Links;
};

class TPageViewer;

// What the viewer shows, as a job: its page's source (a picture shown as a page prints as one), its
// pictures and style sheets from where the viewer has them, and its print options (htPrint*;
// MonochromeBlack applies when the caller knows the printer prints grey).
TPrintJob printJobOf(TPageViewer& viewer);

// Lays out and draws the job on Device, one page after the other. Needs a QApplication.
TPrintResult printPage(const TPrintJob& job, QPagedPaintDevice& device);

// The paper the program offers: A4 or Letter, portrait, 15 mm margins all round.
enum class TPaper { A4, Letter };
QPageLayout defaultPageLayout(TPaper paper);

// The job written as a PDF file at FileName on Paper, with its links into the page (a PDF of the printer
// dialog's settings goes through printPage with the dialog's QPrinter instead).
TPrintResult writePdf(const TPrintJob& job, const QString& fileName, const QPageLayout& layout);

}  // namespace lumora::viewer
