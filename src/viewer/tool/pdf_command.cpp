/*
 * Hands the command line's PDF options to the page printer as a print job, warning first when the
 * text is a frameset and turning a run that produced no pages into a failure.
 */
#include "viewer/tool/pdf_command.h"

#include <QString>
#include <cstdio>

#include "html/model/html_frameset.h"
#include "viewer/page_printer.h"

namespace lumora::viewer {

int writePagePdf(const std::string& path, const std::string& document, const TPdfOptions& options) {
  if (html::IsFramesetText(document))
    std::fprintf(stderr, "lumora-html: %s is a frameset document; this prints what it offers readers without frames\n",
                 path.c_str());
  TPrintJob job;
  job.Path = path;
  job.Source = document;
  job.Options.Backgrounds = options.Backgrounds;
  const TPrintResult result = writePdf(job, QString::fromStdString(options.Output),
                                       defaultPageLayout(options.Letter ? TPaper::Letter : TPaper::A4));
  // Zero pages is the only failure this function checks for; it prints the output name to standard
  // error and returns exit status 1.
  if (result.Pages == 0) {
    std::fprintf(stderr, "lumora-html: cannot write %s\n", options.Output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace lumora::viewer
