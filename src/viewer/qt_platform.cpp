#include "viewer/qt_platform.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygon>
#include <QRadialGradient>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace lumora::viewer {
namespace {

QRect toQRect(const html::TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

// The outline of a rectangle with elliptic corners (pixel edges as coordinates).
QPainterPath roundedPath(const html::TRoundedRect& shape) {
  const html::TRect& b = shape.Box;
  const auto& r = shape.Radii;  // top-left, top-right, bottom-right, bottom-left
  QPainterPath path;
  path.moveTo(b.Left + r[0].X, b.Top);
  path.lineTo(b.Right - r[1].X, b.Top);
  if (r[1].X > 0) path.arcTo(b.Right - 2.0 * r[1].X, b.Top, 2.0 * r[1].X, 2.0 * r[1].Y, 90, -90);
  path.lineTo(b.Right, b.Bottom - r[2].Y);
  if (r[2].X > 0) path.arcTo(b.Right - 2.0 * r[2].X, b.Bottom - 2.0 * r[2].Y, 2.0 * r[2].X, 2.0 * r[2].Y, 0, -90);
  path.lineTo(b.Left + r[3].X, b.Bottom);
  if (r[3].X > 0) path.arcTo(b.Left, b.Bottom - 2.0 * r[3].Y, 2.0 * r[3].X, 2.0 * r[3].Y, 270, -90);
  path.lineTo(b.Left, b.Top + r[0].Y);
  if (r[0].X > 0) path.arcTo(b.Left, b.Top, 2.0 * r[0].X, 2.0 * r[0].Y, 180, -90);
  path.closeSubpath();
  return path;
}

Qt::PenStyle toQtPenStyle(html::TPenStyle style) {
  switch (style) {
    case html::TPenStyle::Dash: return Qt::DashLine;
    case html::TPenStyle::Dot: return Qt::DotLine;
    case html::TPenStyle::Clear: return Qt::NoPen;
    case html::TPenStyle::Solid: break;
  }
  return Qt::SolidLine;
}

// The palette colour standing for a system colour index of the pages' colour names.
QColor systemColor(int index, const QPalette& palette) {
  using R = QPalette::ColorRole;
  static constexpr R kRoles[] = {
      R::Button,           // 0 scrollbar
      R::Dark,             // 1 background (desktop)
      R::Highlight,        // 2 activecaption
      R::Mid,              // 3 inactivecaption
      R::Window,           // 4 menu
      R::Base,             // 5 window
      R::Shadow,           // 6 windowframe
      R::WindowText,       // 7 menutext
      R::Text,             // 8 windowtext
      R::HighlightedText,  // 9 captiontext
      R::Button,           // 10 activeborder
      R::Button,           // 11 inactiveborder
      R::Dark,             // 12 appworkspace
      R::Highlight,        // 13 highlight
      R::HighlightedText,  // 14 highlighttext
      R::Button,           // 15 buttonface, threedface
      R::Dark,             // 16 buttonshadow, threedshadow
      R::PlaceholderText,  // 17 graytext
      R::ButtonText,       // 18 buttontext
      R::Text,             // 19 inactivecaptiontext
      R::Light,            // 20 buttonhighlight, threedlightshadow
      R::Shadow,           // 21 threeddarkshadow
      R::Midlight,         // 22 threedhighlight
      R::ToolTipText,      // 23 infotext
      R::ToolTipBase,      // 24 infobackground
  };
  if (index < 0 || index >= static_cast<int>(std::size(kRoles))) return palette.color(R::WindowText);
  return palette.color(kRoles[index]);
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// An advance in 64ths of a pixel.
int sixtyFourths(qreal advance) { return static_cast<int>(std::lround(advance * 64)); }

int runWidth(std::u16string_view text, const int* advances) {
  int width = 0;
  for (size_t i = 0; i < text.size(); ++i) width += advances[i];
  return width;
}

// What a bitmap looks like to the painter, made on its first draw and kept with it.
struct QtImageEntry : image::THostImageCache::TEntry {
  QImage image;  // premultiplied when the bitmap has alpha
  // The same with a mask applied, for the mask it was last drawn with.
  QImage masked;
  const image::TMask* mask = nullptr;
  int maskWidth = 0, maskHeight = 0;
};

QtImageEntry& imageEntryOf(const image::TBitmap& Image) {
  if (auto* entry = dynamic_cast<QtImageEntry*>(Image.HostCache.get())) return *entry;
  auto entry = std::make_unique<QtImageEntry>();
  // The pixels are 0xAARRGGBB words, the layout of Qt's ARGB32 format.
  const QImage view(reinterpret_cast<const uchar*>(Image.Pixels.data()), Image.Width, Image.Height, Image.Width * 4,
                    Image.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  entry->image = Image.HasAlpha ? view.convertToFormat(QImage::Format_ARGB32_Premultiplied) : view.copy();
  QtImageEntry& result = *entry;
  Image.HostCache.set(std::move(entry));
  return result;
}

const QImage& maskedImageOf(QtImageEntry& entry, const image::TMask& Mask) {
  if (entry.mask == &Mask && entry.maskWidth == Mask.Width && entry.maskHeight == Mask.Height) return entry.masked;
  QImage masked = entry.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x)
      if (Mask.transparentAt(x, y)) line[x] = 0;
  }
  entry.masked = std::move(masked);
  entry.mask = &Mask;
  entry.maskWidth = Mask.Width;
  entry.maskHeight = Mask.Height;
  return entry.masked;
}

}  // namespace

QColor toQColor(html::TColor color, const QPalette& palette) {
  if (color == html::kColorNone) return QColor(Qt::transparent);
  const auto bits = static_cast<uint32_t>(color);
  if ((bits & 0xFF000000u) == 0xFF000000u) return systemColor(static_cast<int>(bits & 0xFF), palette);
  return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                static_cast<int>((bits >> 16) & 0xFF), html::colorAlpha(color));
}

QFont toQFont(const html::TFontRequest& request) {
  QFont font(QString::fromStdString(request.Name));
  font.setPixelSize(std::max(1, request.Height));
  font.setBold((request.Style & html::kFontBold) != 0);
  font.setItalic((request.Style & html::kFontItalic) != 0);
  font.setUnderline((request.Style & html::kFontUnderline) != 0);
  font.setStrikeOut((request.Style & html::kFontStrikeOut) != 0);
  // Advances are taken character by character, as the engine measures them.
  font.setKerning(false);
  return font;
}

void installFontSubstitutes() {
  QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "DejaVu Serif"});
  QFont::insertSubstitutions("Arial", {"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono"});
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Tahoma", {"DejaVu Sans", "Liberation Sans"});
  QFont::insertSubstitutions("Verdana", {"DejaVu Sans", "Liberation Sans"});
}

// --- QtTextMetrics ---

QtTextMetrics::QtTextMetrics() {
  static std::once_flag installed;
  std::call_once(installed, installFontSubstitutes);
}

size_t QtTextMetrics::RequestHash::operator()(const html::TFontRequest& r) const {
  size_t h = std::hash<std::string>()(r.Name);
  h = h * 31 + std::hash<int>()(r.Height);
  h = h * 31 + std::hash<int>()(r.Style);
  return h * 31 + r.CharSet;
}

bool QtTextMetrics::isFontInstalled(std::string_view family) const {
  auto [known, added] = installed_.try_emplace(std::string(family), false);
  if (!added) return known->second;
  const QString name = QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())).trimmed();
  if (name.isEmpty()) return false;
  const QStringList substitutes = QFont::substitutes(name);
  known->second =
      QFontDatabase::hasFamily(name) ||
      std::any_of(substitutes.begin(), substitutes.end(), [](const QString& s) { return QFontDatabase::hasFamily(s); });
  return known->second;
}

bool QtTextMetrics::hasFamily(std::string_view family) const {
  if (!families_) {
    // QFontDatabase::hasFamily would follow fontconfig's aliases ("Verdana" to a look-alike): the list of
    // families is what is really there.
    families_.emplace();
    for (const QString& name : QFontDatabase::families()) families_->insert(name.toLower().toStdString());
  }
  const QString name = QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())).trimmed().toLower();
  return !name.isEmpty() && families_->contains(name.toStdString());
}

std::optional<html::TAddedFont> QtTextMetrics::addFont(std::string_view sfnt) {
  const int id =
      QFontDatabase::addApplicationFontFromData(QByteArray(sfnt.data(), static_cast<qsizetype>(sfnt.size())));
  if (id < 0) return std::nullopt;
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    QFontDatabase::removeApplicationFont(id);
    return std::nullopt;
  }
  forgetFamilies(families);
  return html::TAddedFont{families.front().toStdString(), id};
}

void QtTextMetrics::removeFont(int id) {
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  QFontDatabase::removeApplicationFont(id);
  forgetFamilies(families);
}

void QtTextMetrics::forgetFamilies(const QStringList& families) {
  // Requests of these families are realised anew (their handles stay valid), and the answers about which
  // families are there asked again.
  families_.reset();
  installed_.clear();
  std::erase_if(handles_, [&](const auto& entry) {
    return families.contains(QString::fromStdString(entry.first.Name), Qt::CaseInsensitive);
  });
}

html::TFontHandle QtTextMetrics::realizeFont(const html::TFontRequest& request) {
  if (const auto it = handles_.find(request); it != handles_.end()) return it->second;
  const QFont font = toQFont(request);
  const QFontMetrics fm(font);
  html::TRealizedFont r;
  r.CellHeight = fm.ascent() + fm.descent();
  r.InternalLeading = std::max(0, r.CellHeight - font.pixelSize());
  r.Descent = fm.descent();
  r.ExternalLeading = std::max(0, fm.leading());
  r.AveCharWidth = fm.averageCharWidth();
  r.MaxCharWidth = fm.maxWidth();
  r.XHeight = fm.xHeight();
  const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(QFontInfo(font).family());
  if (systems.contains(QFontDatabase::Symbol)) {
    r.CharSet = html::kSymbolCharSet;
  } else {
    r.CharSet = request.CharSet == html::kDefaultCharSet ? static_cast<uint8_t>(html::kAnsiCharSet) : request.CharSet;
  }
  Entry& e = fonts_.emplace_back(Entry{request, font, QFontMetricsF(font), QRawFont::fromFont(font), r, {}, {}});
  e.latin.fill(-1);
  const html::TFontHandle handle = static_cast<html::TFontHandle>(fonts_.size());
  handles_.emplace(request, handle);
  return handle;
}

const QtTextMetrics::Entry& QtTextMetrics::entry(html::TFontHandle font) const {
  if (font < 1 || static_cast<size_t>(font) > fonts_.size()) throw std::out_of_range("unknown font handle");
  return fonts_[static_cast<size_t>(font - 1)];
}

const html::TRealizedFont& QtTextMetrics::fontMetrics(html::TFontHandle font) const { return entry(font).metrics; }

int QtTextMetrics::measureAdvance(Entry& e, std::u16string_view text, size_t& i) {
  const char16_t c = text[i];
  if (c < e.latin.size()) return e.latin[c] = sixtyFourths(e.qtMetrics.horizontalAdvance(QChar(c)));
  if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
    ++i;
    return sixtyFourths(e.qtMetrics.horizontalAdvance(QString(reinterpret_cast<const QChar*>(text.data() + i - 1), 2)));
  }
  auto [it, added] = e.others.try_emplace(c, 0);
  if (added) it->second = sixtyFourths(e.qtMetrics.horizontalAdvance(QChar(c)));
  return it->second;
}

int QtTextMetrics::textAdvances(html::TFontHandle font, std::u16string_view text, int* advances) {
  Entry& e = const_cast<Entry&>(entry(font));
  // Fonts advance by fractions of a pixel: whole-pixel advances per character made every line about 1.5%
  // narrower than the same text in other programs. The exact sum (in 64ths of a pixel) is kept and each
  // character gets the whole pixels it moves the rounded pen by, so a run is as wide as its exact width.
  const auto advanceAt = [&](size_t& i) {
    const char16_t c = text[i];
    const int cached = c < e.latin.size() ? e.latin[c] : -1;
    return cached >= 0 ? cached : measureAdvance(e, text, i);
  };
  int exact = 0;
  if (!advances) {
    // Only the run's width is asked for: rounded once at the end.
    for (size_t i = 0; i < text.size(); ++i) exact += advanceAt(i);
    return (exact + 32) >> 6;
  }
  int total = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t first = i;
    exact += advanceAt(i);
    const int pen = (exact + 32) >> 6;
    advances[first] = pen - total;
    total = pen;
    if (i != first) advances[i] = 0;  // a pair's advance goes to its first half
  }
  return total;
}

// --- QtCanvas ---

QtCanvas::~QtCanvas() {
  while (saved_ > 0) popClip();
}

void QtCanvas::setPenAndBrush(html::TColor fill, html::TColor outline) {
  painter_.setPen(outline == html::kColorNone ? QPen(Qt::NoPen) : QPen(toQColor(outline)));
  painter_.setBrush(fill == html::kColorNone ? QBrush(Qt::NoBrush) : QBrush(toQColor(fill)));
}

void QtCanvas::fillRect(const html::TRect& rect, html::TColor color) {
  if (color != html::kColorNone) painter_.fillRect(toQRect(rect), toQColor(color));
}

void QtCanvas::frameRect(const html::TRect& rect, html::TColor Color, int Width, html::TPenStyle style) {
  if (Width <= 0 || Color == html::kColorNone || style == html::TPenStyle::Clear) return;
  const QRect r = toQRect(rect);
  if (style == html::TPenStyle::Solid) {
    // Four strips inside the rectangle, so a frame never paints outside what it frames.
    const QColor color = toQColor(Color);
    painter_.fillRect(QRect(r.left(), r.top(), r.width(), Width), color);
    painter_.fillRect(QRect(r.left(), r.bottom() + 1 - Width, r.width(), Width), color);
    painter_.fillRect(QRect(r.left(), r.top(), Width, r.height()), color);
    painter_.fillRect(QRect(r.right() + 1 - Width, r.top(), Width, r.height()), color);
    return;
  }
  // Each edge as a line along the inside of the rectangle.
  const int half = Width / 2;
  drawLine({rect.Left, rect.Top + half}, {rect.Right, rect.Top + half}, Color, Width, style);
  drawLine({rect.Left, rect.Bottom - Width + half}, {rect.Right, rect.Bottom - Width + half}, Color, Width, style);
  drawLine({rect.Left + half, rect.Top}, {rect.Left + half, rect.Bottom}, Color, Width, style);
  drawLine({rect.Right - Width + half, rect.Top}, {rect.Right - Width + half, rect.Bottom}, Color, Width, style);
}

void QtCanvas::drawLine(html::TPoint from, html::TPoint to, html::TColor color, int width, html::TPenStyle style) {
  if (color == html::kColorNone || style == html::TPenStyle::Clear || from == to) return;
  width = std::max(1, width);
  const int lead = width / 2;  // pixels on the left or top side of the centre line
  if (from.Y == to.Y || from.X == to.X) {
    const bool horizontal = from.Y == to.Y;
    // With pixel edges as coordinates and flat caps the line covers exactly [From, To) along its length.
    const double centre = (horizontal ? from.Y : from.X) - lead + width / 2.0;
    QPen pen(toQColor(color), width, toQtPenStyle(style), Qt::FlatCap);
    painter_.setPen(pen);
    const QLineF line = horizontal ? QLineF(from.X, centre, to.X, centre) : QLineF(centre, from.Y, centre, to.Y);
    painter_.drawLine(line);
    return;
  }
  QPen pen(toQColor(color), width, toQtPenStyle(style), Qt::FlatCap);
  painter_.setPen(pen);
  painter_.drawLine(QLineF(from.X + 0.5, from.Y + 0.5, to.X + 0.5, to.Y + 0.5));
}

void QtCanvas::drawPolygon(const std::vector<html::TPoint>& points, html::TColor fill, html::TColor outline) {
  if (points.empty()) return;
  QPolygon polygon;
  for (const html::TPoint& p : points) polygon << QPoint(p.X, p.Y);
  setPenAndBrush(fill, outline);
  painter_.drawPolygon(polygon, Qt::WindingFill);
  painter_.setBrush(Qt::NoBrush);
}

void QtCanvas::drawEllipse(const html::TRect& box, html::TColor fill, html::TColor outline) {
  setPenAndBrush(fill, outline);
  painter_.drawEllipse(toQRect(box).adjusted(0, 0, -1, -1));
  painter_.setBrush(Qt::NoBrush);
}

void QtCanvas::drawTextBoxes(int X, int y, int cellHeight, html::TColor Color, std::u16string_view text,
                             const int* advances) {
  if (Color == html::kColorNone) return;
  const QColor color = toQColor(Color);
  int x = X;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u' ' && text[i] != u'\u00A0' && advances[i] > 0)
      painter_.fillRect(QRect(x, y, advances[i], cellHeight), color);
    x += advances[i];
  }
}

void QtCanvas::drawGlyphs(int X, int baseline, html::TFontHandle font, const QFont& fallback, std::u16string_view text,
                          const int* advances) {
  // Every character the font has goes into one glyph run at its own position; characters the font lacks
  // are left to Qt's font fallback one by one.
  const QRawFont& raw = fonts_->rawFont(font);
  const int count = static_cast<int>(text.size());
  std::vector<quint32> found(text.size(), 0);
  int foundCount = count;
  if (!raw.isValid() ||
      !raw.glyphIndexesForChars(reinterpret_cast<const QChar*>(text.data()), count, found.data(), &foundCount)) {
    foundCount = 0;
  }
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(count);
  positions.reserve(count);
  int x = X;
  int g = 0;  // glyph of the character at i: a surrogate pair has one
  for (size_t i = 0; i < text.size(); ++i, ++g) {
    const bool pair = isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]);
    const quint32 glyph = g < foundCount ? found[static_cast<size_t>(g)] : 0;
    if (glyph != 0) {
      glyphs.push_back(glyph);
      positions.push_back(QPointF(x - X, 0));
    } else if (text[i] != u' ') {
      painter_.setFont(fallback);
      painter_.drawText(QPoint(x, baseline), QString(reinterpret_cast<const QChar*>(text.data() + i), pair ? 2 : 1));
    }
    x += advances[i];
    if (pair) x += advances[++i];
  }
  if (glyphs.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  // Positions are taken from the run's origin: Qt draws underline and strike-out from there.
  painter_.drawGlyphRun(QPointF(X, baseline), run);
}

void QtCanvas::drawText(int x, int y, html::TFontHandle Font, html::TColor Color, std::u16string_view text,
                        const int* advances, html::TColor background) {
  if (text.empty()) return;
  std::vector<int> measured;
  if (!advances) {
    measured.resize(text.size());
    metrics_.textAdvances(Font, text, measured.data());
    advances = measured.data();
  }
  const html::TRealizedFont& m = metrics_.fontMetrics(Font);
  if (background != html::kColorNone)
    painter_.fillRect(QRect(x, y, runWidth(text, advances), m.CellHeight), toQColor(background));
  if (!fonts_) return drawTextBoxes(x, y, m.CellHeight, Color, text, advances);
  // Underline and strike-out are drawn here as lines over the whole run: Qt's own decoration of glyph runs
  // lands in the wrong place once the painter is translated (a child widget, a grab).
  QFont font = fonts_->qtFont(Font);
  const bool underline = font.underline(), strikeOut = font.strikeOut();
  font.setUnderline(false);
  font.setStrikeOut(false);
  const int baseline = y + m.CellHeight - m.Descent;
  const QColor color = toQColor(Color);
  painter_.setPen(color);
  if (underline || strikeOut) {
    const int width = runWidth(text, advances);
    const QFontMetrics fm(fonts_->qtFont(Font));
    const int thickness = std::max(1, fm.lineWidth());
    if (underline) painter_.fillRect(QRect(x, baseline + std::max(1, fm.underlinePos()), width, thickness), color);
    if (strikeOut) painter_.fillRect(QRect(x, baseline - fm.strikeOutPos(), width, thickness), color);
  }
  drawGlyphs(x, baseline, Font, font, text, advances);
}

void QtCanvas::drawImage(const image::TBitmap& Image, const image::TMask* mask, const html::TRect& source,
                         const html::TRect& dest) {
  if (Image.Width <= 0 || Image.Height <= 0) return;
  QtImageEntry& entry = imageEntryOf(Image);
  const bool masked = mask && mask->Width == Image.Width && mask->Height == Image.Height;
  const QImage& picture = masked ? maskedImageOf(entry, *mask) : entry.image;
  painter_.drawImage(toQRect(dest), picture, toQRect(source));
}

void QtCanvas::pushClip(const std::vector<html::TRect>& rects) {
  QRegion region;
  for (const html::TRect& r : rects) region += toQRect(r);
  painter_.save();
  ++saved_;
  painter_.setClipRegion(region, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void QtCanvas::pushRoundedClip(const html::TRoundedRect& shape, bool outside) {
  QPainterPath path = roundedPath(shape);
  if (outside) {
    QPainterPath everything;
    everything.addRect(-32000, -32000, 64000, 64000);
    path = everything.subtracted(path);
  }
  painter_.save();
  ++saved_;
  painter_.setClipPath(path, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void QtCanvas::fillRoundedRect(const html::TRoundedRect& shape, html::TColor color) {
  if (color == html::kColorNone) return;
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.fillPath(roundedPath(shape), toQColor(color));
  painter_.restore();
}

void QtCanvas::fillGradient(const html::TRect& rect, const html::TGradient& gradient) {
  if (gradient.Stops.size() < 2) return;
  QGradientStops stops;
  const auto& given = gradient.Stops;
  for (size_t i = 0; i < given.size(); ++i) {
    QColor c;
    if (given[i].Color != html::kColorNone) {
      c = toQColor(given[i].Color);
    } else {
      // A transparent stop fades the colour beside it rather than towards black.
      const html::TColor beside = i > 0 && given[i - 1].Color != html::kColorNone ? given[i - 1].Color
                                  : i + 1 < given.size()                          ? given[i + 1].Color
                                                                                  : html::kColorNone;
      c = beside == html::kColorNone ? QColor(0, 0, 0, 0) : toQColor(beside);
      c.setAlpha(0);
    }
    // Qt keeps one stop per offset: a hard edge (two stops at one offset) keeps both a hair apart.
    double offset = std::clamp(given[i].Offset, 0.0, 1.0);
    if (!stops.isEmpty() && offset <= stops.back().first) offset = stops.back().first + 1e-6;
    stops.append({offset, c});
  }
  if (stops.back().first > 1) {
    // Stops squeezed past the end by the step above: keep the last one at the end.
    for (qsizetype i = stops.size() - 1; i >= 0 && stops[i].first > 1 - 1e-6 * double(stops.size() - 1 - i); --i)
      stops[i].first = std::max(0.0, 1 - 1e-6 * double(stops.size() - 1 - i));
  }
  const QGradient::Spread spread = gradient.Repeating ? QGradient::RepeatSpread : QGradient::PadSpread;
  if (!gradient.Radial) {
    QLinearGradient linear(gradient.X0, gradient.Y0, gradient.X1, gradient.Y1);
    linear.setStops(stops);
    linear.setSpread(spread);
    painter_.fillRect(toQRect(rect), QBrush(linear));
    return;
  }
  // An ellipse is a circle stretched vertically.
  const double rx = std::max(gradient.X1, 0.01), ry = std::max(gradient.Y1, 0.01);
  QRadialGradient radial(QPointF(0, 0), rx);
  radial.setStops(stops);
  radial.setSpread(spread);
  QBrush brush(radial);
  QTransform transform;
  transform.translate(gradient.X0, gradient.Y0);
  transform.scale(1, ry / rx);
  brush.setTransform(transform);
  painter_.fillRect(toQRect(rect), brush);
}

void QtCanvas::pushOpacity(int alpha) {
  painter_.save();
  ++saved_;
  painter_.setOpacity(painter_.opacity() * std::clamp(alpha, 0, 255) / 255.0);
}

void QtCanvas::popOpacity() { popClip(); }

html::TColor QtCanvas::resolveColor(html::TColor color) const {
  if (color == html::kColorNone) return color;
  const QColor c = toQColor(color);
  return html::colorWithAlpha(c.red() | (c.green() << 8) | (c.blue() << 16), c.alpha());
}

void QtCanvas::popClip() {
  if (saved_ == 0) return;
  --saved_;
  painter_.restore();
}

}  // namespace lumora::viewer
