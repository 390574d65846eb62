// Printing the page shown (or the focused frame): the print dialog, its preview and Save as PDF. The
// drawing is the viewer's (viewer/page_printer.h); this file holds the dialogs and the reader's choices.
//
// LUMORA_PRINT_FILE=OUT.pdf sets the print dialog's output to that PDF file before it opens, so an
// end-to-end script can accept the dialog with Enter and compare the file.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

#include "app/main_window.h"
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

// The print dialog's own tab: the page's backgrounds, kept in the viewer's options.
class TBackgroundOptions : public QWidget {
 public:
  explicit TBackgroundOptions(unsigned options) {
    setObjectName("PrintOptions");
    setWindowTitle(tr("Page"));
    auto* layout = new QVBoxLayout(this);
    backgrounds_ = new QCheckBox(tr("Print background colours and pictures"), this);
    backgrounds_->setObjectName("PrintBackgrounds");
    backgrounds_->setChecked((options & viewer::htPrintBackground) != 0);
    tables_ = new QCheckBox(tr("Print table backgrounds"), this);
    tables_->setObjectName("PrintTableBackgrounds");
    tables_->setChecked((options & viewer::htPrintTableBackground) != 0);
    layout->addWidget(backgrounds_);
    layout->addWidget(tables_);
    layout->addStretch();
  }
  unsigned apply(unsigned options) const {
    options &= ~(viewer::htPrintBackground | viewer::htPrintTableBackground);
    if (backgrounds_->isChecked()) options |= viewer::htPrintBackground;
    if (tables_->isChecked()) options |= viewer::htPrintTableBackground;
    return options;
  }

 private:
  QCheckBox* backgrounds_;
  QCheckBox* tables_;
};

void reportFailure(QWidget* parent, const viewer::TPrintResult& result) {
  if (result.Pages == 0) skin::showErrorMessage(parent, result.Error);
}

}  // namespace

void TForm1::PrintItemClick() {
  viewer::TPageViewer* page = pageForKeys();
  if (!page || FrameViewer1->busy()) return;
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(printer, page->DocumentTitle());
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(tr("Print"));
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  auto* options = new TBackgroundOptions(page->htOptions());
  dialog.setOptionTabs({options});
  if (dialog.exec() != QDialog::Accepted) return;
  page->sethtOptions(options->apply(page->htOptions()));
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
  QPrintPreviewDialog dialog(&printer, this);
  dialog.setWindowTitle(tr("Print preview"));
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [page](QPrinter* target) { viewer::printPage(jobFor(*page, *target), *target); });
  dialog.exec();
}

void TForm1::PdfItemClick() {
  viewer::TPageViewer* page = pageForKeys();
  if (!page || FrameViewer1->busy()) return;
  // Beside the reader's documents: a publication's own folder may be read-only media or an archive.
  const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                .filePath(QFileInfo(page->CurrentFile()).completeBaseName() + ".pdf");
  QString file = QFileDialog::getSaveFileName(this, tr("Save as PDF"), suggested, tr("PDF files (*.pdf)"));
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += ".pdf";
  reportFailure(this, viewer::writePdf(viewer::printJobOf(*page), file, viewer::defaultPageLayout(localPaper())));
}

}  // namespace lumora::app
