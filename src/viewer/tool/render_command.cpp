#include "viewer/tool/render_command.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "html/model/html_document.h"
#include "html/html_fixed_metrics.h"
#include "html/model/html_forms.h"
#include "html/model/html_frameset.h"
#include "html/paint/html_paint.h"
#include "html/parse/html_parser.h"
#include "viewer/form_controls.h"
#include "viewer/qt_platform.h"

namespace lumora::viewer {

int renderPage(const std::string& path, const std::string& document, const TRenderOptions& options) {
  if (html::IsFramesetText(document))
    std::fprintf(stderr, "lumora-html: %s is a frameset document; this shows what it offers readers without frames\n",
                 path.c_str());
  html::FixedMetricsPlatform fixedMetrics;
  std::unique_ptr<QtTextMetrics> system;
  if (!options.Fixed) system = std::make_unique<QtTextMetrics>();
  html::ITextMetrics& metrics = options.Fixed ? static_cast<html::ITextMetrics&>(fixedMetrics) : *system;
  html::TFileImageHost images;
  html::TFileResourceReader resources;
  html::THtmlHost host{&metrics, &images, &resources, nullptr};
  // With the installed fonts the page's controls are the reader's widgets, drawn where they sit; with the
  // fixed metrics each is a sunken box of the fixed size.
  TOffscreenControls offscreen(host.PixelsPerInch);
  TPaintedControls controls(fixedMetrics);
  html::TSectionList doc(&host);
  host.Controls = options.Fixed ? static_cast<html::IFormControlHost*>(&controls) : &offscreen.widgets();
  doc.DocumentPath = std::filesystem::absolute(path).generic_string();
  host.ViewportWidth = options.Width;
  host.ViewportHeight = options.Height;
  doc.SetDefaults();
  doc.Theme = html::TReadingTheme(options.Theme);
  html::ParseHtmlText(document, doc);
  int scrollWidth = 0;
  const int documentHeight = doc.LayOut(metrics, options.Height, options.Width, scrollWidth);
  // New widgets queue events and no event loop runs here to take them; a widget deleted while an event of
  // its own waits searches the whole queue for it, which made a page of many fields quadratic to render.
  QCoreApplication::sendPostedEvents();
  int height = options.Height;
  if (options.Full) {
    height = std::max(1, documentHeight);
    if (height > kMaxRenderHeight) {
      std::fprintf(stderr, "lumora-html: the page is %d pixels high; rendering its first %d\n", height,
                   kMaxRenderHeight);
      height = kMaxRenderHeight;
    }
  }
  const QSize logical(std::max(1, options.Width), std::max(1, height));
  QImage picture(logical * options.Scale, QImage::Format_RGB32);
  if (picture.isNull()) {
    std::fprintf(stderr, "lumora-html: no memory for a %d x %d picture\n", options.Width, height);
    return 1;
  }
  // A picture of ratio Scale: the painter works in the page's pixels and draws at the picture's own.
  picture.setDevicePixelRatio(options.Scale);
  {
    QPainter painter(&picture);
    std::unique_ptr<QtCanvas> canvas =
        options.Fixed ? std::make_unique<QtCanvas>(painter, metrics) : std::make_unique<QtCanvas>(painter, *system);
    controls.setCanvas(canvas.get(), 0);
    const html::TRect clip{0, 0, logical.width(), logical.height()};
    doc.paintBackground(*canvas, clip, 0, 0);
    doc.Paint(*canvas, metrics, clip, 0, 0);
    controls.setCanvas(nullptr, 0);
    if (!options.Fixed) {
      offscreen.area().resize(logical);
      for (QWidget* w : offscreen.area().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden()) w->render(&painter, w->pos(), QRegion(), QWidget::DrawChildren);
    }
  }
  if (!picture.save(QString::fromStdString(options.Output), "PNG")) {
    std::fprintf(stderr, "lumora-html: cannot write %s\n", options.Output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace lumora::viewer
