#pragma once
// The print dialog, its preview and the Save as PDF dialog as a component of the window that prints. Their
// texts are the component's published properties, so the window's language table translates them with
// the window's other texts; the dialogs are made when they are opened, in the language of that moment.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace lumora::app {

class TPrintDialog : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Title MEMBER title_)
  Q_PROPERTY(QString PageTab MEMBER pageTab_)
  Q_PROPERTY(QString BackgroundsCaption MEMBER backgroundsCaption_)
  Q_PROPERTY(QString TableBackgroundsCaption MEMBER tableBackgroundsCaption_)
  Q_PROPERTY(QString PreviewTitle MEMBER previewTitle_)
  Q_PROPERTY(QString PdfTitle MEMBER pdfTitle_)
  // In the "name|patterns|name|patterns" form of the window definitions.
  Q_PROPERTY(QString PdfFilter MEMBER pdfFilter_)
 public:
  // A child of Window named "PrintDialog", as its language table knows it.
  explicit TPrintDialog(QWidget* window);

  // The print dialog for Printer, with its own tab, "Page": the page's backgrounds, as Options
  // (htPrintBackground, htPrintTableBackground) say and as the reader leaves them. Nullopt when cancelled.
  std::optional<unsigned> Execute(QPrinter& printer, unsigned options);
  // The pages on Printer before they are printed; Paint draws them on the printer it is given.
  void Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint);
  // The name of a PDF file to write, starting from Suggested; nullopt when cancelled.
  std::optional<QString> PdfFileName(const QString& suggested);

 private:
  QWidget* window_;
  QString title_ = "Print";
  QString pageTab_ = "Page";
  QString backgroundsCaption_ = "Print background colours and pictures";
  QString tableBackgroundsCaption_ = "Print table backgrounds";
  QString previewTitle_ = "Print preview";
  QString pdfTitle_ = "Save as PDF";
  QString pdfFilter_ = "PDF files|*.pdf";
};

}  // namespace lumora::app
