/*
 * Builds each dialog only when it is opened, from the texts held in the object's properties, with
 * the window given at construction as parent.
 */
#include "app/print_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStringList>
#include <QVBoxLayout>

#include "viewer/page_viewer.h"

namespace lumora::app {

namespace {

// Qt's name filters ("PDF files (*.pdf)") of a "name|patterns" filter.
QString nameFilters(const QString& filter) {
  // Parts pair up as name and patterns. "PDF files|*.pdf;*.PDF" becomes "PDF files (*.pdf *.PDF)",
  // and several pairs are joined with ";;". A trailing unpaired part is dropped.
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    result << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                  QLatin1Char(')');
  return result.join(QStringLiteral(";;"));
}

}  // namespace

TPrintDialog::TPrintDialog(QWidget* window) : QObject(window), window_(window) { setObjectName("PrintDialog"); }

// The checkboxes start from the two background bits of options and are read back after exec, while
// the dialog and its tab still exist.
std::optional<unsigned> TPrintDialog::Execute(QPrinter& printer, unsigned options) {
  QPrintDialog dialog(&printer, window_);
  dialog.setWindowTitle(title_);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  auto* page = new QWidget;
  page->setObjectName("PrintOptions");
  page->setWindowTitle(pageTab_);  // the tab's text
  auto* layout = new QVBoxLayout(page);
  auto* backgrounds = new QCheckBox(backgroundsCaption_, page);
  backgrounds->setObjectName("PrintBackgrounds");
  backgrounds->setChecked((options & viewer::htPrintBackground) != 0);
  auto* tables = new QCheckBox(tableBackgroundsCaption_, page);
  tables->setObjectName("PrintTableBackgrounds");
  tables->setChecked((options & viewer::htPrintTableBackground) != 0);
  layout->addWidget(backgrounds);
  layout->addWidget(tables);
  layout->addStretch();
  dialog.setOptionTabs({page});
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Only the two background bits are replaced; every other bit of options passes through
  // unchanged.
  options &= ~(viewer::htPrintBackground | viewer::htPrintTableBackground);
  if (backgrounds->isChecked()) options |= viewer::htPrintBackground;
  if (tables->isChecked()) options |= viewer::htPrintTableBackground;
  return options;
}

void TPrintDialog::Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
  QPrintPreviewDialog dialog(&printer, window_);
  dialog.setWindowTitle(previewTitle_);
  // The dialog is the connection's context, so paint is disconnected when the dialog goes away.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
  dialog.exec();
}

std::optional<QString> TPrintDialog::PdfFileName(const QString& suggested) {
  QString file = QFileDialog::getSaveFileName(window_, pdfTitle_, suggested, nameFilters(pdfFilter_));
  if (file.isEmpty()) return std::nullopt;
  // A suffix is added only when there is none: "report" becomes "report.pdf", while "report.txt"
  // is kept as it is.
  if (QFileInfo(file).suffix().isEmpty()) file += ".pdf";
  return file;
}

}  // namespace lumora::app
