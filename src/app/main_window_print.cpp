// Printing the page shown (or the focused frame): the print dialog, its preview and Save as PDF. The
// drawing is the viewer's (viewer/page_printer.h), the dialogs are the window's print dialog component
// (print_dialog.h); this file holds what is printed and the reader's choices.
//
// LUMORA_PRINT_FILE=OUT.pdf sets the print dialog's output to that PDF file before it opens, so an
// end-to-end script can accept the dialog with Enter and compare the file.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QStandardPaths>
#include <cstdlib>

#include "app/main_window.h"
#include "app/print_dialog.h"
#include "skin/ui/message_box.h"
#include "viewer/frame_viewer.h"
#include "viewer/page_printer.h"
#include "viewer/page_viewer.h"

namespace lumora::app {
namespace {

// Letter where the reader's locale measures in inches the American way, A4 elsewhere.
viewer::TPaper localPaper() {
  return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? viewer::TPaper::Letter : viewer::TPaper::A4;
}

// The printer as the program first offers it: the locale's paper with the program's margins.
void preparePrinter(QPrinter& printer, const QString& title) {
  printer.setPageLayout(viewer::defaultPageLayout(localPaper()));
  printer.setDocName(title);
  printer.setCreator(QStringLiteral("Lumora Viewer"));
  if (const char* file = std::getenv("LUMORA_PRINT_FILE"); file && *file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(file));
  }
}

// The job for Printer: the pages of its range and black text when it prints grey.
viewer::TPrintJob jobFor(viewer::TPageViewer& page, const QPrinter& printer) {
  viewer::TPrintJob job = viewer::printJobOf(page);
  if (printer.printRange() == QPrinter::PageRange) {
    job.FromPage = printer.fromPage();
    job.ToPage = printer.toPage();
  }
  job.Options.MonochromeBlack =
      (page.htOptions() & viewer::htPrintMonochromeBlack) != 0 && printer.colorMode() == QPrinter::GrayScale;
  return job;
}

void reportFailure(QWidget* parent, const viewer::TPrintResult& result) {
  if (result.Pages == 0) skin::showErrorMessage(parent, result.Error);
}

// The window's print dialog component (its texts are in the window's language table).
TPrintDialog& printDialogOf(QWidget& window) {
  return *window.findChild<TPrintDialog*>("PrintDialog", Qt::FindDirectChildrenOnly);
}

}  // namespace

void TForm1::PrintItemClick() {
  viewer::TPageViewer* page = pageForKeys();
  if (!page || FrameViewer1->busy()) return;
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(printer, page->DocumentTitle());
  const std::optional<unsigned> options = printDialogOf(*this).Execute(printer, page->htOptions());
  if (!options) return;
  page->sethtOptions(*options);
  const viewer::TPrintResult result = viewer::printPage(jobFor(*page, printer), printer);
  reportFailure(this, result);
  // "Print to File" writes a PDF file: it gets the links into the page as Save as PDF does.
  if (result.Pages > 0 && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    viewer::addPdfLinks(QFile::encodeName(printer.outputFileName()).toStdString(), result.Links);
}

void TForm1::PreviewItemClick() {
  viewer::TPageViewer* page = pageForKeys();
  if (!page || FrameViewer1->busy()) return;
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(printer, page->DocumentTitle());
  printDialogOf(*this).Preview(printer,
                               [page](QPrinter* target) { viewer::printPage(jobFor(*page, *target), *target); });
}

void TForm1::PdfItemClick() {
  viewer::TPageViewer* page = pageForKeys();
  if (!page || FrameViewer1->busy()) return;
  // Beside the reader's documents: a publication's own folder may be read-only media or an archive.
  const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                .filePath(QFileInfo(page->CurrentFile()).completeBaseName() + ".pdf");
  const std::optional<QString> file = printDialogOf(*this).PdfFileName(suggested);
  if (!file) return;
  reportFailure(this, viewer::writePdf(viewer::printJobOf(*page), *file, viewer::defaultPageLayout(localPaper())));
}

}  // namespace lumora::app
