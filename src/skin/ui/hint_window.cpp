/*
 * Draws hint balloons and sends every widget's tool tip to them. TsHintManager filters the whole
 * application's events. A ToolTip event builds a new TsHintWindow from the manager's current kind
 * and font. The window lays out the text, places itself beside the mouse and composes its picture
 * once; paintEvent then only copies that picture. Mouse, key, hide and deactivation events, and a
 * single-shot timer, close it. Each window copies the kind, so presets set later reach only
 * balloons shown after them.
 */
#include "skin/ui/hint_window.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "skin/ui/skin_style.h"

#ifdef LUMORA_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace lumora::skin {

namespace {

constexpr int kFadeStepMs = 15;

// Radius is halved because addRoundedRect takes corner radii. An empty body is left out, so the
// outline is then just the pointer. The triangle is united with the body rather than added, giving
// one outline with no inner edge where they meet.
QPainterPath shapePath(const TComicShape& shape, bool pointer) {
  QPainterPath path;
  const QRectF body(shape.Body.Left, shape.Body.Top, shape.Body.Right - shape.Body.Left,
                    shape.Body.Bottom - shape.Body.Top);
  if (body.width() > 0 && body.height() > 0) path.addRoundedRect(body, shape.Radius / 2.0, shape.Radius / 2.0);
  if (pointer) {
    QPainterPath triangle;
    triangle.addPolygon(QPolygonF({QPointF(shape.Tip.X, shape.Tip.Y), QPointF(shape.BaseLeft.X, shape.BaseLeft.Y),
                                   QPointF(shape.BaseRight.X, shape.BaseRight.Y)}));
    triangle.closeSubpath();
    path = path.united(triangle);
  }
  return path;
}

// The pixels of a path as a mask (255 inside), without anti-aliasing: the outline rule works on whole
// pixels.
QImage maskOf(const QPainterPath& path, QSize size, QPoint offset = {}) {
  QImage mask(size, QImage::Format_Grayscale8);
  mask.fill(0);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.translate(offset);
  p.fillPath(path, Qt::white);
  return mask;
}

}  // namespace

// The low byte is red. For example, 0x0000FF gives red 255, green 0, blue 0.
QColor fromBgr(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QFont toQFont(const HintFont& f) {
  QFont font(QString::fromStdString(f.Face));
  // Out-of-range sizes are clamped to kMinHintFontSize..kMaxHintFontSize.
  font.setPointSize(std::clamp(f.Size, kMinHintFontSize, kMaxHintFontSize));
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  return font;
}

int TQtHintMetrics::textWidth(const HintFont& font, std::string_view text) const {
  // The view is converted with its explicit length because a string_view need not end in a null
  // byte.
  return QFontMetrics(toQFont(font)).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

int TQtHintMetrics::lineHeight(const HintFont& font) const { return QFontMetrics(toQFont(font)).height(); }

// Tool-tip, frameless, focus-less and input-transparent flags keep the balloon from taking
// keyboard focus or mouse clicks away from the control under it.
TsHintWindow::TsHintWindow(const THintKind& kind, const HintFont& font, bool perPixelAlpha, bool htmlMode)
    : QWidget(nullptr,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      kind_(kind),
      font_(font),
      perPixelAlpha_(perPixelAlpha),
      htmlMode_(htmlMode) {
  setObjectName("THintWindow");
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Closing deletes the window; the manager holds it in a QPointer, which then reads null.
  setAttribute(Qt::WA_DeleteOnClose);
  if (perPixelAlpha_) setAttribute(Qt::WA_TranslucentBackground);
  fade_.setInterval(kFadeStepMs);
  connect(&fade_, &QTimer::timeout, this, &TsHintWindow::fadeStep);
}

void TsHintWindow::activateHint(const QString& text, QPoint anchor) {
  TSize textSize;
  if (htmlMode_) {
    const QByteArray utf8 = text.toUtf8();
    layout_ =
        layoutHintMarkup(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), font_, TQtHintMetrics());
    textSize = {layout_.Width, layout_.Height};
  } else {
    plainText_ = text;
    // A height of 0 with word wrap lets the rectangle grow by as many lines as MaxWidth forces.
    plainSize_ = QFontMetrics(toQFont(font_))
                     .boundingRect(QRect(0, 0, kind_.MaxWidth, 0), Qt::TextWordWrap | Qt::AlignHCenter, text)
                     .size();
    textSize = {plainSize_.width(), plainSize_.height()};
  }
  const TSize size = hintSize(kind_, textSize);
  QScreen* screen = QGuiApplication::screenAt(anchor);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // availableGeometry excludes panels and docks. Without any screen, a 16384-pixel square stands
  // in for the desktop.
  const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
  const THintPlacement place =
      placeHint({anchor.x(), anchor.y()}, size, {desk.left(), desk.top(), desk.right() + 1, desk.bottom() + 1});
  corner_ = place.PointerCorner;
  setGeometry(place.Bounds.Left, place.Bounds.Top, size.Width, size.Height);
  QImage background;
  if (!perPixelAlpha_ && screen != nullptr) {
    // What is under the balloon, to compose the shadow and the transparency onto.
    background = screen
                     ->grabWindow(0, place.Bounds.Left - screen->geometry().left(),
                                  place.Bounds.Top - screen->geometry().top(), size.Width, size.Height)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  compose(background);
  // With per-pixel alpha the window starts invisible and fadeStep raises its opacity every 15 ms.
  // Without it the balloon appears at once, fully opaque, because the transparency is already
  // mixed into the picture.
  fadeIndex_ = 0;
  if (perPixelAlpha_) {
    setWindowOpacity(0.0);
    show();
    fade_.start();
  } else {
    setWindowOpacity(1.0);
    show();
  }
}

void TsHintWindow::compose(const QImage& background) {
  const QSize size = geometry().size();
  const TComicShape shape = comicShape(kind_, {size.width(), size.height()}, corner_);
  const bool pointer = kind_.Style != THintStyle::hsSimply;
  const QPainterPath outline = shapePath(shape, pointer);
  // A 255/0 mask of the shape. The bevel and shadow tests below read it pixel by pixel.
  const QImage inside = maskOf(outline, size);

  // The shadow: the shape moved by the offset, in grey steps that darken toward its middle.
  QImage shadow(size, QImage::Format_Grayscale8);
  // White (255) means no shadow: below, alpha is 255 minus grey, so untouched pixels stay fully
  // transparent.
  shadow.fill(255);
  if (kind_.ShadowEnabled) {
    QPainter p(&shadow);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(kind_.ShadowOffset, kind_.ShadowOffset);
    // Each step repaints a shape from comicShape for that step over the previous one, at the
    // shadow offset.
    for (int step = 0; step <= kind_.ShadowBlur; ++step) {
      const int grey = shadowGrey(kind_, step);
      p.fillPath(shapePath(comicShape(kind_, {size.width(), size.height()}, corner_, step), pointer),
                 QColor(grey, grey, grey));
    }
  }

  const QColor fill = fromBgr(kind_.Color);
  const QColor top = fromBgr(kind_.ColorBorderTop), bottom = fromBgr(kind_.ColorBorderBottom);
  // Where the platform has no transparent windows, the overall transparency is mixed in here.
  const double opacity = perPixelAlpha_ ? 1.0 : hintOpacity(kind_) / 255.0;
  picture_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  picture_.fill(Qt::transparent);
  // Pixels outside the image count as outside the shape, so the image border acts as an edge for
  // the bevel.
  const auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < size.width() && y < size.height() && inside.constScanLine(y)[x] != 0;
  };
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture_.scanLine(y));
    const uchar* grey = shadow.constScanLine(y);
    for (int x = 0; x < size.width(); ++x) {
      if (in(x, y)) {
        QColor c = fill;
        // Any BevelWidth above zero gives a one-pixel rim. An inside pixel with its left or upper
        // neighbour outside takes the top colour; otherwise, one with its right or lower neighbour
        // outside takes the bottom colour.
        if (kind_.BevelWidth > 0) {
          if (!in(x - 1, y) || !in(x, y - 1)) {
            c = top;
          } else if (!in(x + 1, y) || !in(x, y + 1)) {
            c = bottom;
          }
        }
        row[x] = c.rgb();
      } else {
        // Outside the shape, only the black shadow shows, with alpha 255 minus its grey. For
        // example, grey 200 gives alpha 55.
        row[x] = qPremultiply(qRgba(0, 0, 0, 255 - grey[x]));
      }
    }
  }
  QPainter p(&picture_);
  // Text into the body less the margins, transparent background, each run at its place.
  const TRect text = hintTextRect(kind_, shape);
  // In plain mode layout_ is never filled by activateHint, so its runs are drawn only in HTML
  // mode. Run Y is the line top, so the ascent is added to reach the baseline.
  for (const HintRun& run : layout_.Runs) {
    const QFont font = toQFont(run.Font);
    p.setFont(font);
    p.setPen(fromBgr(run.Font.Color));
    const QFontMetrics metrics(font);
    p.drawText(QPoint(text.Left + run.X, text.Top + run.Y + metrics.ascent()), QString::fromStdString(run.Text));
  }
  if (!htmlMode_) {
    p.setFont(toQFont(font_));
    p.setPen(fromBgr(font_.Color));
    p.drawText(QRect(text.Left, text.Top, text.Right - text.Left, text.Bottom - text.Top),
               Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, plainText_);
  }
  p.end();
  if (!background.isNull()) {
    // Scaling guards against a grab whose size differs from the balloon's. The picture is then
    // drawn over the copied screen at the hint's opacity, so the window is fully opaque yet looks
    // translucent.
    QImage composed = background.scaled(size);
    QPainter c(&composed);
    c.setOpacity(opacity);
    c.drawImage(0, 0, picture_);
    c.end();
    picture_ = composed;
  }
}

void TsHintWindow::fadeStep() {
  // The steps are recomputed on every tick, and one value is applied per tick. For example, four
  // steps stop the timer on the fifth tick, about 75 ms after showing.
  const std::vector<int> steps = fadeInSteps(kind_);
  if (fadeIndex_ >= static_cast<int>(steps.size())) {
    fade_.stop();
    return;
  }
  setWindowOpacity(steps[static_cast<size_t>(fadeIndex_++)] / 255.0);
}

void TsHintWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Source mode replaces the window's pixels, alpha included, instead of blending onto them, so
  // the shadow's partial transparency reaches the screen as composed.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, picture_);
}

TsHintManager::TsHintManager(QObject* parent) : QObject(parent) {
  font_.Face = "MS Sans Serif";
  font_.Size = 8;
  setPredefinitions(THintPredefinition::shComicsTransparent);
  hideTimer_.setSingleShot(true);
  connect(&hideTimer_, &QTimer::timeout, this, &TsHintManager::hideHint);
  // The hint delays live in the application's style; a style without a skin draws as the platform does.
  if (qobject_cast<const TSkinStyle*>(QApplication::style()) == nullptr) putSkinOnApplication(nullptr);
  qApp->installEventFilter(this);
}

TsHintManager::~TsHintManager() {
  // The balloon is closed before the filter is removed.
  hideHint();
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

void TsHintManager::setPredefinitions(THintPredefinition preset) {
  struct Row {
    int bevel, exOffset, marginH, marginV, maxWidth, radius;
    unsigned color;
    int transparency;
    unsigned borderTop, borderBottom;
    int shadowBlur, shadowOffset, shadowTransparency;
    THintStyle style;
  };
  // A kept value leaves ExOffset or Radius as they were before the preset.
  constexpr int kept = -1;
  static constexpr Row rows[] = {
      {1, kept, 4, 2, 240, kept, 0xE1FFFF, 0, 0, 0, 3, 6, 40, THintStyle::hsSimply},
      {1, kept, 6, 3, 240, kept, 11992314, 10, 0xFFFFFF, 32896, 5, 6, 50, THintStyle::hsSimply},
      {0, kept, 13, 5, 240, kept, 11992314, 20, 0xFFFFFF, 32896, 3, 10, 70, THintStyle::hsSimply},
      {1, 16, 6, 12, 240, kept, 12778748, 5, 32896, 0, 4, 16, 75, THintStyle::hsEllipse},
      {1, 18, 6, 6, 240, kept, 12778748, 10, 0x408080, 0x408080, 6, 8, 70, THintStyle::hsBalloon},
      {1, 24, 15, 7, 180, 21, 16757839, 8, 0x400000, 0x400000, 10, 7, 28, THintStyle::hsComics},
      {1, 19, 15, 8, 180, 13, 12778748, 10, 0, 0, 4, 7, 45, THintStyle::hsComics},
  };
  // The preset's enum value indexes rows, so the rows must stay in the enum's order, shSimply
  // through shComicsTransparent. shCustom lies past the table and changes nothing.
  const auto index = static_cast<size_t>(preset);
  if (preset == THintPredefinition::shStandard) {
    kind_.Style = THintStyle::hsStandard;
    return;
  }
  if (preset == THintPredefinition::shNone) {
    kind_.Style = THintStyle::hsNone;
    return;
  }
  if (index >= std::size(rows)) return;
  const Row& r = rows[index];
  kind_.BevelWidth = r.bevel;
  if (r.exOffset != kept) kind_.ExOffset = r.exOffset;
  kind_.MarginH = r.marginH;
  kind_.MarginV = r.marginV;
  kind_.MaxWidth = r.maxWidth;
  if (r.radius != kept) kind_.Radius = r.radius;
  kind_.Color = r.color;
  kind_.Transparency = r.transparency;
  kind_.ColorBorderTop = r.borderTop;
  kind_.ColorBorderBottom = r.borderBottom;
  kind_.ShadowBlur = r.shadowBlur;
  kind_.ShadowOffset = r.shadowOffset;
  kind_.ShadowTransparency = r.shadowTransparency;
  kind_.ShadowEnabled = true;
  // Every table preset also resets the font's bold, italic and colour, but not its face or size.
  font_.Bold = font_.Italic = false;
  font_.Color = 0;
  kind_.Style = r.style;
}

void TsHintManager::showHint(QWidget* owner, const QString& text, QPoint anchor) {
  // Any earlier balloon is closed first, so at most one exists. Empty text or style hsNone then
  // shows nothing.
  hideHint();
  if (text.isEmpty() || kind_.Style == THintStyle::hsNone) return;
  owner_ = owner;
  window_ = new TsHintWindow(kind_, font_, perPixelAlphaAvailable(), htmlMode_);
  window_->activateHint(text, anchor);
  // The single-shot timer hides the balloon after PauseHide milliseconds even if the mouse stays
  // still.
  hideTimer_.start(pauseHide_);
}

void TsHintManager::hideHint() {
  hideTimer_.stop();
  owner_ = nullptr;
  if (window_ != nullptr) {
    window_->close();  // deletes itself
    window_ = nullptr;
  }
}

bool TsHintManager::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip: {
      auto* widget = qobject_cast<QWidget*>(watched);
      // With hsStandard, or a widget without a tool tip, the event passes on and Qt shows its own
      // tip.
      if (widget == nullptr || kind_.Style == THintStyle::hsStandard) break;
      const QString text = widget->toolTip();
      if (text.isEmpty()) break;  // a widget that shows its own tool tips (tabs, menus) keeps doing so
      auto* help = static_cast<QHelpEvent*>(event);
      // Returning true swallows the event so Qt's own tool tip never appears. A repeat for the
      // control already showing a balloon does not rebuild it.
      if (window_ != nullptr && owner_ == widget) return true;  // already shown for this control
      showHint(widget, text, help->globalPos());
      return true;
    }
    case QEvent::Leave:
    case QEvent::Enter:
    case QEvent::MouseMove:
      // Where the system cannot let the mouse pass through the balloon, the balloon (at the mouse) takes it
      // from the control: the hint ends when the mouse is really off the control.
      if (owner_ != nullptr && (watched == owner_ || watched == window_) && !mouseOnOwner()) hideHint();
      break;
    case QEvent::Hide:
      if (owner_ != nullptr && watched == owner_) hideHint();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
      // Any click, key, wheel or switch to another application ends the hint.
      if (window_ != nullptr) hideHint();
      break;
    default: break;
  }
  // All other events, and those handled above, still reach their targets.
  return false;
}

bool TsHintManager::mouseOnOwner() const {
  // A hidden owner counts as not under the mouse. The cursor is mapped into the owner's own
  // coordinates before the rectangle test.
  return owner_ != nullptr && owner_->isVisible() && owner_->rect().contains(owner_->mapFromGlobal(QCursor::pos()));
}

bool TsHintManager::perPixelAlphaAvailable() {
  const QString platform = QGuiApplication::platformName();
  if (platform == "xcb") {
#ifdef LUMORA_HAVE_XCB
    // X11 shows transparent pixels only while a compositing manager runs; it owns _NET_WM_CM_S<screen>.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return false;
    xcb_connection_t* c = x11->connection();
    static constexpr char name[] = "_NET_WM_CM_S0";
    // The atom and owner replies are freed with free, as xcb requires. A missing reply or an owner
    // of XCB_NONE means no compositor, so the balloon falls back to the screen copy.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (atom == nullptr) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool composited = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return composited;
#else
    return false;
#endif
  }
  return true;  // Wayland composes every window; the offscreen platform has no screen to copy
}

}  // namespace lumora::skin
