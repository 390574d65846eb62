/*
 * Draws widgets in a skin's colours, images, borders and radii as a proxy over a platform style.
 * Without a skin, every drawing override and polish passes straight to that platform style.
 * sectionOf maps a widget to a skin section. polish gives the widget that section's palette and
 * font and marks each change with a dynamic property, so unpolish can undo exactly those changes.
 * putSkinOnApplication installs a fresh style for each skin and brings back the platform style's
 * palette when there is no skin. setFormColor records a window's own colour so it survives
 * skinning and unskinning.
 */
#include "skin/ui/skin_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "image/image_types.h"
#include "skin/ui/controls.h"

namespace lumora::skin {

namespace {

// Dynamic properties the style leaves on widgets: the definition's own window colour, and whether this
// style replaced a widget's palette or font (so that taking the skin off puts back exactly that).
constexpr const char* kFormColorProperty = "lumoraFormColor";
// Besides guiding unpolish, this flag stops polish from replacing the palette of a form-coloured
// window a second time.
constexpr const char* kSkinPaletteProperty = "lumoraSkinPalette";
constexpr const char* kSkinFontProperty = "lumoraSkinFont";

// Hints appear after half a second; moving to a neighbour while one shows is quicker.
constexpr int kHintPause = 500;
// Both values are in milliseconds and are returned by styleHint for the tooltip wake-up and
// fall-asleep delays.
constexpr int kHintShortPause = 200;

// The buffer is read as 4 bytes per pixel with no row padding (a 10 x 3 bitmap has 40 bytes per
// row). QImage does not own an external buffer, so copy() makes the pixmap independent of
// bitmap.Pixels. RGB32 ignores the alpha byte.
QPixmap toPixmap(const image::TBitmap& bitmap) {
  QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels.data()), bitmap.Width, bitmap.Height, bitmap.Width * 4,
               bitmap.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  return QPixmap::fromImage(image.copy());
}

// State_On counts as sunken too, so a checked tool button is drawn with its pressed colour.
bool isSunken(const QStyleOption* o) { return (o->state & (QStyle::State_Sunken | QStyle::State_On)) != 0; }
bool isHot(const QStyleOption* o) {
  return (o->state & QStyle::State_MouseOver) != 0 && (o->state & QStyle::State_Enabled) != 0;
}
bool isEnabled(const QStyleOption* o) { return (o->state & QStyle::State_Enabled) != 0; }

// The mark of a checked box (a tick) or radio button (a dot) inside `box`.
void drawCheckMark(QPainter* painter, const QRectF& box, const QColor& mark, bool radio) {
  // The dot is inset by 28% on each side: a 20-pixel box gives an 8.8-pixel dot.
  if (radio) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark);
    painter->drawEllipse(
        box.adjusted(box.width() * 0.28, box.height() * 0.28, -box.width() * 0.28, -box.height() * 0.28));
    return;
  }
  // The stroke is a seventh of the box width but never thinner than 1.5: a 14-pixel box gives 2.0.
  QPen pen(mark, std::max(1.5, box.width() / 7.0));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  // The three points are fractions of the box, so the tick scales with it: down from the left,
  // then up to the top right.
  const QPointF a(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
  const QPointF b(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
  const QPointF c(box.left() + box.width() * 0.78, box.top() + box.height() * 0.28);
  painter->drawPolyline(QPolygonF({a, b, c}));
}

}  // namespace

// QColor::fromRgb(QRgb) ignores the alpha byte, so every skin colour is opaque.
QColor skinColor(SkinColor color) { return QColor::fromRgb(color); }

// The section images are converted to pixmaps once here, not on every paint. QProxyStyle takes
// ownership of the created platform style.
TSkinStyle::TSkinStyle(const QString& platformStyle, std::shared_ptr<const SkinReadResult> skin)
    : QProxyStyle(QStyleFactory::create(platformStyle)), platformStyle_(platformStyle), skin_(std::move(skin)) {
  if (skin_) {
    for (int i = 0; i < kSkinSectionCount; ++i) {
      if (skin_->Images[i]) images_[i] = toPixmap(*skin_->Images[i]);
    }
  }
}

// Order matters: tooltips and menus are windows themselves, so they are tested before isWindow.
// Any other top-level widget, even a floating toolbar, counts as a Form.
std::optional<SkinSection> TSkinStyle::sectionOf(const QWidget* w) {
  if (w == nullptr) return std::nullopt;
  if (w->inherits("QTipLabel")) return SkinSection::Hint;
  if (qobject_cast<const QMenu*>(w)) return SkinSection::IcoLine;
  if (w->isWindow()) return SkinSection::Form;
  if (qobject_cast<const TsToolBar*>(w) || qobject_cast<const QToolBar*>(w)) return SkinSection::ToolBar;
  if (qobject_cast<const QStatusBar*>(w)) return SkinSection::StatusBar;
  if (qobject_cast<const QProgressBar*>(w)) return SkinSection::Gauge;
  if (qobject_cast<const QSlider*>(w)) return SkinSection::TrackBar;
  if (qobject_cast<const QPushButton*>(w)) return SkinSection::Button;
  if (qobject_cast<const QToolButton*>(w)) return SkinSection::SpeedButton;
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return SkinSection::CheckBox;
  if (qobject_cast<const QComboBox*>(w)) return SkinSection::ComboBox;
  if (qobject_cast<const QLineEdit*>(w)) {
    // The edit of an editable combo box belongs to the combo box.
    if (qobject_cast<const QComboBox*>(w->parentWidget())) return SkinSection::ComboBox;
    return SkinSection::Edit;
  }
  if (qobject_cast<const QTabWidget*>(w) || qobject_cast<const QTabBar*>(w)) return SkinSection::PageControl;
  if (qobject_cast<const TsTabSheet*>(w)) return SkinSection::TabSheet;
  if (qobject_cast<const QGroupBox*>(w)) return SkinSection::GroupBox;
  return std::nullopt;
}

// The palette mixes sections. Window and text come from the section itself, Base and Text come
// from Edit (a combo box uses its own colours), Button comes from Button unless the section is a
// button, tooltips come from Hint, and links and AlternateBase come from Form. The Disabled group
// swaps in the disabled colours.
QPalette TSkinStyle::sectionPalette(SkinSection section) const {
  const SectionLook& s = look(section);
  const SectionLook& form = look(SkinSection::Form);
  const SectionLook& edit = look(section == SkinSection::ComboBox ? SkinSection::ComboBox : SkinSection::Edit);
  const SectionLook& button = look(SkinSection::Button);
  const SectionLook& hint = look(SkinSection::Hint);
  const QColor window = skinColor(s.Color);
  QPalette pal;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    const auto text = [&](const SectionLook& l) { return skinColor(disabled ? l.DisabledFontColor : l.FontColor); };
    pal.setColor(group, QPalette::Window, window);
    pal.setColor(group, QPalette::WindowText, text(s));
    pal.setColor(group, QPalette::Base, skinColor(disabled ? edit.DisabledColor : edit.Color));
    pal.setColor(group, QPalette::AlternateBase, skinColor(form.HotColor));
    pal.setColor(group, QPalette::Text, text(edit));
    pal.setColor(group, QPalette::PlaceholderText, skinColor(edit.DisabledFontColor));
    pal.setColor(
        group, QPalette::Button,
        skinColor(section == SkinSection::Button || section == SkinSection::SpeedButton ? s.Color : button.Color));
    pal.setColor(group, QPalette::ButtonText, text(s));
    pal.setColor(group, QPalette::BrightText, skinColor(form.SelectionFontColor));
    pal.setColor(group, QPalette::Highlight, skinColor(disabled ? form.DisabledColor : s.SelectionColor));
    pal.setColor(group, QPalette::HighlightedText, skinColor(s.SelectionFontColor));
    // Light and Midlight are lightened from the window colour: a grey of 100 becomes about 150 and
    // 115. The darker shades come from the border colour (darker(130) for Dark, darker(200) for
    // Shadow).
    pal.setColor(group, QPalette::Light, window.lighter(150));
    pal.setColor(group, QPalette::Midlight, window.lighter(115));
    pal.setColor(group, QPalette::Mid, skinColor(s.BorderColor));
    pal.setColor(group, QPalette::Dark, skinColor(s.BorderColor).darker(130));
    pal.setColor(group, QPalette::Shadow, skinColor(s.BorderColor).darker(200));
    pal.setColor(group, QPalette::ToolTipBase, skinColor(hint.Color));
    pal.setColor(group, QPalette::ToolTipText, skinColor(hint.FontColor));
    pal.setColor(group, QPalette::Link, skinColor(form.SelectionColor));
    pal.setColor(group, QPalette::LinkVisited, skinColor(form.SelectionColor).darker(130));
  }
  // Only these three sections get their image as a tiled window brush. setBrush without a group
  // sets all groups, so the image also replaces the colour set above.
  if (!images_[static_cast<size_t>(section)].isNull() &&
      (section == SkinSection::Form || section == SkinSection::TabSheet || section == SkinSection::Panel)) {
    pal.setBrush(QPalette::Window, QBrush(images_[static_cast<size_t>(section)]));
  }
  return pal;
}

QPalette TSkinStyle::standardPalette() const {
  // This is the application palette while a skin is on, so widgets with no section still get the
  // Form colours.
  return skin_ ? sectionPalette(SkinSection::Form) : QProxyStyle::standardPalette();
}

void TSkinStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (!skin_) return;
  const auto section = sectionOf(widget);
  if (!section) return;
  // Hover events are needed for State_MouseOver to reach the drawing code, which the hot colours
  // depend on.
  if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QTabBar*>(widget) || qobject_cast<QSlider*>(widget) ||
      qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget)) {
    widget->setAttribute(Qt::WA_Hover);
  }
  // A widget with a palette of its own that is not a form colour (a black picture box) keeps it.
  const bool ownPalette = widget->testAttribute(Qt::WA_SetPalette) && !widget->property(kFormColorProperty).isValid();
  // setPalette itself sets WA_SetPalette, so on a repeat polish the skin's own palette counts as
  // the widget's own. A form-coloured window, which still passes the first test, is held back by
  // the flag instead.
  if (!ownPalette && !widget->property(kSkinPaletteProperty).toBool()) {
    widget->setPalette(sectionPalette(*section));
    widget->setProperty(kSkinPaletteProperty, true);
  }
  const SectionLook& s = look(*section);
  // A font is built only when the section names a family, size or bold, and only for a widget
  // whose font was not set elsewhere. Unnamed parts keep the default QFont values.
  if ((!s.FontName.empty() || s.FontSize > 0 || s.FontBold) && !widget->testAttribute(Qt::WA_SetFont)) {
    QFont font;
    if (!s.FontName.empty()) font.setFamily(QString::fromStdString(s.FontName));
    if (s.FontSize > 0) font.setPointSize(s.FontSize);
    if (s.FontBold) font.setBold(true);
    widget->setFont(font);
    widget->setProperty(kSkinFontProperty, true);
  }
}

void TSkinStyle::unpolish(QWidget* widget) {
  // The skin palette is replaced by an empty palette that carries back only the window colour
  // recorded by setFormColor, if there is one.
  if (widget->property(kSkinPaletteProperty).toBool()) {
    widget->setProperty(kSkinPaletteProperty, QVariant());
    QPalette own;
    if (const QVariant color = widget->property(kFormColorProperty); color.isValid()) {
      own.setColor(QPalette::Window, color.value<QColor>());
    }
    widget->setPalette(own);
  }
  if (widget->property(kSkinFontProperty).toBool()) {
    widget->setProperty(kSkinFontProperty, QVariant());
    widget->setFont(QFont());
  }
  // The proxy is called after the properties are cleared, the reverse of polish, which calls it
  // first.
  QProxyStyle::unpolish(widget);
}

int TSkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
  if (hint == SH_ToolTip_WakeUpDelay) return kHintPause;
  if (hint == SH_ToolTip_FallAsleepDelay) return kHintShortPause;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int TSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  // Every metric comes from the platform style; drawMenuItem still goes through this override for
  // its icon size.
  return QProxyStyle::pixelMetric(metric, option, widget);
}

void TSkinStyle::drawFace(QPainter* p, const QRectF& rect, SkinSection section, const QColor& face, bool border) const {
  const SectionLook& s = look(section);
  p->save();
  p->setRenderHint(QPainter::Antialiasing, s.Radius > 0);
  // The pen is centred on the outline, so the inset keeps a border inside rect: a border width of
  // 2 moves each side in by 1.
  const qreal inset = border && s.BorderWidth > 0 ? s.BorderWidth / 2.0 : 0.0;
  const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
  QBrush brush(face);
  // An image wins over a gradient. The gradient runs top to bottom and is used only when the face
  // is the section's normal colour, so hot and pressed faces stay flat.
  if (!images_[static_cast<size_t>(section)].isNull()) {
    brush = QBrush(images_[static_cast<size_t>(section)]);
  } else if (s.GradientColor && face == skinColor(s.Color)) {
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, face);
    gradient.setColorAt(1, skinColor(*s.GradientColor));
    brush = QBrush(gradient);
  }
  p->setBrush(brush);
  if (border && s.BorderWidth > 0) {
    p->setPen(QPen(skinColor(s.BorderColor), s.BorderWidth));
  } else {
    p->setPen(Qt::NoPen);
  }
  if (s.Radius > 0) {
    p->drawRoundedRect(r, s.Radius, s.Radius);
  } else {
    p->drawRect(r);
  }
  p->restore();
}

void TSkinStyle::drawButtonPanel(PrimitiveElement element, const QStyleOption* option, QPainter* painter) const {
  // Right and bottom move in by one pixel so the outline on those edges stays inside option->rect.
  const QRectF rect = QRectF(option->rect).adjusted(0, 0, -1, -1);
  if (element == PE_PanelButtonTool) {
    const SectionLook& s = look(SkinSection::SpeedButton);
    // Tool panels have no disabled face. A command button checks disabled first, so a disabled
    // button never shows its pressed or hot colour.
    const QColor face = isSunken(option) ? skinColor(s.PressedColor)
                        : isHot(option)  ? skinColor(s.HotColor)
                                         : skinColor(s.Color);
    drawFace(painter, rect, SkinSection::SpeedButton, face, true);
    return;
  }
  const SectionLook& s = look(SkinSection::Button);
  const QColor face = !isEnabled(option) ? skinColor(s.DisabledColor)
                      : isSunken(option) ? skinColor(s.PressedColor)
                      : isHot(option)    ? skinColor(s.HotColor)
                                         : skinColor(s.Color);
  drawFace(painter, rect, SkinSection::Button, face, true);
}

void TSkinStyle::drawLineEdit(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  const QRectF rect = QRectF(option->rect).adjusted(0, 0, -1, -1);
  // An edit inside a combo box is filled with the combo's colour and left frameless, so the two
  // read as one control.
  const bool inCombo = widget && qobject_cast<const QComboBox*>(widget->parentWidget());
  const SkinSection section = inCombo ? SkinSection::ComboBox : SkinSection::Edit;
  const SectionLook& s = look(section);
  const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  // The frame element always gets a border, and a panel gets one only when its frame option has a
  // line width. The frame element draws no fill (NoBrush), so the panel's face is not painted
  // over.
  const bool border = element == PE_FrameLineEdit || (frame && frame->lineWidth > 0);
  const QColor face = isEnabled(option) ? skinColor(s.Color) : skinColor(s.DisabledColor);
  if (inCombo) {
    painter->fillRect(option->rect, face);  // the combo box draws the frame around it
    return;
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, s.Radius > 0);
  painter->setBrush(element == PE_PanelLineEdit ? QBrush(face) : QBrush(Qt::NoBrush));
  const bool focused = (option->state & State_HasFocus) != 0;
  // While focused, the border takes the selection colour instead of the border colour.
  painter->setPen(border && s.BorderWidth > 0
                      ? QPen(skinColor(focused ? s.SelectionColor : s.BorderColor), s.BorderWidth)
                      : QPen(Qt::NoPen));
  // Half-pixel insets put antialiased one-pixel lines on whole pixels instead of spreading them
  // over two.
  painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), s.Radius, s.Radius);
  painter->restore();
}

void TSkinStyle::drawIndicator(PrimitiveElement element, const QStyleOption* option, QPainter* painter) const {
  const QRectF rect = QRectF(option->rect).adjusted(0, 0, -1, -1);
  const SectionLook& s = look(SkinSection::CheckBox);
  const QColor face = !isEnabled(option) ? skinColor(s.DisabledColor)
                      : isHot(option)    ? skinColor(s.HotColor)
                                         : skinColor(s.Color);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setBrush(face);
  // The outline is at least one pixel wide, even when the skin's border width is 0.
  painter->setPen(QPen(skinColor(s.BorderColor), std::max(1, s.BorderWidth)));
  const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  const bool radio = element == PE_IndicatorRadioButton;
  if (radio) {
    painter->drawEllipse(box);
  } else {
    painter->drawRoundedRect(box, s.Radius, s.Radius);
  }
  const QColor mark = skinColor(isEnabled(option) ? s.SelectionColor : s.DisabledFontColor);
  if (option->state & State_On) {
    drawCheckMark(painter, box, mark, radio);
  } else if (option->state & State_NoChange) {
    // A partly checked box gets a two-pixel bar: for an 11-pixel box the top moves down 4.5 and
    // the bottom up 4.5, with 3 pixels off each side.
    painter->fillRect(box.adjusted(3, box.height() / 2 - 1, -3, -box.height() / 2 + 1), mark);
  }
  painter->restore();
}

void TSkinStyle::drawBarPanel(PrimitiveElement element, const QStyleOption* option, QPainter* painter) const {
  // The status bar is drawn with no border, apart from one line along its top edge; a toolbar gets
  // a bottom line only when its border width is positive.
  if (element == PE_PanelStatusBar) {
    drawFace(painter, option->rect, SkinSection::StatusBar, skinColor(look(SkinSection::StatusBar).Color), false);
    painter->setPen(skinColor(look(SkinSection::StatusBar).BorderColor));
    painter->drawLine(option->rect.topLeft(), option->rect.topRight());
    return;
  }
  const SectionLook& s = look(SkinSection::ToolBar);
  drawFace(painter, option->rect, SkinSection::ToolBar, skinColor(s.Color), false);
  if (s.BorderWidth > 0) {
    painter->setPen(skinColor(s.BorderColor));
    painter->drawLine(option->rect.bottomLeft(), option->rect.bottomRight());
  }
}

void TSkinStyle::drawFrame(PrimitiveElement element, const QStyleOption* option, QPainter* painter) const {
  const QRectF rect = QRectF(option->rect).adjusted(0, 0, -1, -1);
  switch (element) {
    // Group box frames are outlined only, so the widget's own background shows inside.
    case PE_FrameGroupBox: {
      const SectionLook& s = look(SkinSection::GroupBox);
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing, s.Radius > 0);
      painter->setBrush(Qt::NoBrush);
      painter->setPen(QPen(skinColor(s.BorderColor), std::max(1, s.BorderWidth)));
      painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), s.Radius, s.Radius);
      painter->restore();
      return;
    }
    case PE_FrameTabWidget: {
      drawFace(painter, rect, SkinSection::TabSheet, skinColor(look(SkinSection::TabSheet).Color), true);
      return;
    }
    case PE_PanelMenu:
    case PE_FrameMenu: {
      const SectionLook& form = look(SkinSection::Form);
      // Only the panel element is filled, with Form's hot colour; both elements draw the Form
      // border.
      if (element == PE_PanelMenu) painter->fillRect(option->rect, skinColor(form.HotColor));
      painter->setPen(skinColor(form.BorderColor));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      return;
    }
    case PE_PanelTipLabel: {
      const SectionLook& s = look(SkinSection::Hint);
      painter->fillRect(option->rect, skinColor(s.Color));
      painter->setPen(skinColor(s.BorderColor));
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      return;
    }
    case PE_FrameFocusRect: {
      // A dotted line in Form's selection colour replaces the platform's focus rectangle.
      QPen pen(skinColor(look(SkinSection::Form).SelectionColor), 1, Qt::DotLine);
      painter->save();
      painter->setPen(pen);
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      painter->restore();
      return;
    }
    default: return;
  }
}

void TSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  // Without a skin, everything is left to the platform style; elements not listed below fall
  // through to it as well.
  if (!skin_) return QProxyStyle::drawPrimitive(element, option, painter, widget);
  switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
    case PE_PanelButtonTool: return drawButtonPanel(element, option, painter);
    case PE_FrameLineEdit:
    case PE_PanelLineEdit: return drawLineEdit(element, option, painter, widget);
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton: return drawIndicator(element, option, painter);
    case PE_PanelStatusBar:
    case PE_PanelToolBar: return drawBarPanel(element, option, painter);
    case PE_FrameGroupBox:
    case PE_FrameTabWidget:
    case PE_PanelMenu:
    case PE_FrameMenu:
    case PE_PanelTipLabel:
    case PE_FrameFocusRect: return drawFrame(element, option, painter);
    default: break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TSkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  if (!skin_) return QProxyStyle::drawControl(element, option, painter, widget);
  switch (element) {
    case CE_TabBarTabShape: {
      const SectionLook& s = look(SkinSection::PageControl);
      const bool selected = (option->state & State_Selected) != 0;
      // Unselected tabs start 2 pixels lower, so the selected tab stands taller. The selected tab
      // also reaches one pixel further down, over the frame line below it.
      QRectF r = QRectF(option->rect).adjusted(0.5, selected ? 0.5 : 2.5, -0.5, selected ? 1 : -0.5);
      const QColor face = selected        ? skinColor(look(SkinSection::TabSheet).Color)
                          : isHot(option) ? skinColor(s.HotColor)
                                          : skinColor(s.Color);
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      QPainterPath path;
      const qreal radius = s.Radius;
      // The path is left open at the bottom, so the pen draws the sides and rounded top while the
      // brush still fills the shape. Radius serves as the distance of each quadratic corner.
      path.moveTo(r.bottomLeft());
      path.lineTo(r.left(), r.top() + radius);
      path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
      path.lineTo(r.right() - radius, r.top());
      path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
      path.lineTo(r.bottomRight());
      painter->setBrush(face);
      painter->setPen(QPen(skinColor(s.BorderColor), std::max(1, s.BorderWidth)));
      painter->drawPath(path);
      painter->restore();
      return;
    }
    case CE_TabBarTabLabel: {
      QStyleOptionTab tab;
      if (const auto* t = qstyleoption_cast<const QStyleOptionTab*>(option)) tab = *t;
      // Only the text colour is changed, to the hot or normal PageControl font colour; the
      // platform style draws the label with it.
      tab.palette.setColor(QPalette::WindowText, skinColor(isHot(option) ? look(SkinSection::PageControl).HotFontColor
                                                                         : look(SkinSection::PageControl).FontColor));
      return QProxyStyle::drawControl(element, &tab, painter, widget);
    }
    case CE_ProgressBarGroove: {
      drawFace(painter, QRectF(option->rect).adjusted(0, 0, -1, -1), SkinSection::Gauge,
               skinColor(look(SkinSection::Gauge).Color), true);
      return;
    }
    case CE_ProgressBarContents: {
      const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
      // An empty range (maximum not above minimum) draws nothing, which also prevents a division
      // by zero.
      if (bar == nullptr || bar->maximum <= bar->minimum) return;
      const SectionLook& s = look(SkinSection::Gauge);
      // For example, range 0 to 200 with progress 50 gives 0.25; a 104-pixel bar is 100 pixels
      // wide after the 2-pixel insets, so 25 pixels are filled.
      const double part = double(bar->progress - bar->minimum) / double(bar->maximum - bar->minimum);
      QRectF r = QRectF(option->rect).adjusted(2, 2, -2, -2);
      r.setWidth(r.width() * std::clamp(part, 0.0, 1.0));
      if (r.width() <= 0) return;
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing, s.Radius > 0);
      painter->setPen(Qt::NoPen);
      painter->setBrush(skinColor(s.SelectionColor));
      // The radius is one less than the groove's, so the filling sits inside the groove's rounded
      // border.
      painter->drawRoundedRect(r, std::max(0, s.Radius - 1), std::max(0, s.Radius - 1));
      painter->restore();
      return;
    }
    // This routes the toolbar control through drawPrimitive, so drawBarPanel handles both paths.
    case CE_ToolBar: drawPrimitive(PE_PanelToolBar, option, painter, widget); return;
    case CE_MenuItem: drawMenuItem(option, painter); return;
    case CE_MenuEmptyArea:
    // Empty menu areas use the same colour as the menu items, so no platform colour shows between
    // them.
    case CE_MenuBarEmptyArea: painter->fillRect(option->rect, skinColor(look(SkinSection::Form).HotColor)); return;
    default: break;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void TSkinStyle::drawMenuItem(const QStyleOption* option, QPainter* p) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (item == nullptr) return;
  const SectionLook& form = look(SkinSection::Form);
  const SectionLook& icons = look(SkinSection::IcoLine);
  const QRect r = option->rect;
  // The icon column is the widest icon plus 6, and at least 24 pixels: 32-pixel icons give 38.
  const int column = std::max(24, item->maxIconWidth + 6);
  p->save();
  p->fillRect(r, skinColor(form.HotColor));
  p->fillRect(QRect(r.left(), r.top(), column, r.height()), skinColor(icons.Color));
  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    p->setPen(skinColor(form.BorderColor));
    p->drawLine(r.left() + column + 4, r.center().y(), r.right() - 4, r.center().y());
    p->restore();
    return;
  }
  const bool enabled = isEnabled(option);
  // A disabled item never shows the selection, even while the mouse is over it.
  const bool selected = (option->state & State_Selected) != 0 && enabled;
  if (selected) {
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(skinColor(form.SelectionColor));
    p->drawRoundedRect(QRectF(r).adjusted(2, 1, -2, -1), 3, 3);
  }
  const QRect iconRect(r.left(), r.top(), column, r.height());
  if (!item->icon.isNull()) {
    const int size = pixelMetric(PM_SmallIconSize, option, nullptr);
    const QPixmap pixmap = item->icon.pixmap(size, enabled ? QIcon::Normal : QIcon::Disabled);
    const QRect target =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, pixmap.size() / pixmap.devicePixelRatio(), iconRect);
    // A checked item with an icon shows its check as a framed square behind the icon instead of a
    // tick.
    if (item->checked) {
      p->setPen(skinColor(form.SelectionColor));
      p->setBrush(skinColor(form.PressedColor));
      p->drawRect(target.adjusted(-2, -2, 1, 1));
    }
    p->drawPixmap(target, pixmap);
  } else if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
    QStyleOption check = *option;
    // Without an icon, the check is a 13 x 13 skin check box centred in the column, drawn through
    // this style's own drawPrimitive.
    check.rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(13, 13), iconRect);
    check.state = State_On | (enabled ? State_Enabled : State_None);
    drawPrimitive(PE_IndicatorCheckBox, &check, p, nullptr);
  }
  const QColor text = skinColor(!enabled   ? form.DisabledFontColor
                                : selected ? form.SelectionFontColor
                                           : form.FontColor);
  p->setPen(text);
  p->setFont(item->font);
  QString label = item->text;
  QString shortcut;
  // The shortcut follows a tab in the text: "Open\tCtrl+O" draws "Open" on the left and "Ctrl+O"
  // right-aligned.
  if (const int tab = label.indexOf('\t'); tab >= 0) {
    shortcut = label.mid(tab + 1);
    label = label.left(tab);
  }
  // The 18 pixels kept free on the right hold the submenu arrow, which sits 14 pixels from the
  // right edge and is 10 pixels wide.
  const QRect textRect = r.adjusted(column + 6, 0, -18, 0);
  p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, label);
  if (!shortcut.isEmpty()) p->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, shortcut);
  if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
    QStyleOption arrow = *option;
    arrow.rect = QRect(r.right() - 14, r.top(), 10, r.height());
    arrow.palette.setColor(QPalette::ButtonText, text);
    arrow.palette.setColor(QPalette::WindowText, text);
    // The platform's arrow is used, with both text roles set to the item's text colour so it
    // matches the label.
    QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, p, nullptr);
  }
  p->restore();
}

void TSkinStyle::drawSlider(const QStyleOptionComplex* option, QPainter* p, const QWidget* widget) const {
  const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (slider == nullptr) return QProxyStyle::drawComplexControl(CC_Slider, option, p, widget);
  const SectionLook& s = look(SkinSection::TrackBar);
  const QRect groove = subControlRect(CC_Slider, option, SC_SliderGroove, widget);
  const QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
  const bool horizontal = slider->orientation == Qt::Horizontal;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // The track is a 4-pixel bar centred across the groove, whatever thickness the groove has.
  QRectF track = horizontal ? QRectF(groove.left(), groove.center().y() - 2, groove.width(), 4)
                            : QRectF(groove.center().x() - 2, groove.top(), 4, groove.height());
  p->setPen(QPen(skinColor(s.BorderColor), 1));
  p->setBrush(skinColor(s.PressedColor));
  p->drawRoundedRect(track, 2, 2);
  QRectF filled = track;
  if (horizontal) {
    // A horizontal slider fills from the groove's start to the handle centre; a vertical one fills
    // from the handle centre to the bottom.
    filled.setRight(handle.center().x());
  } else {
    filled.setTop(handle.center().y());
  }
  p->setPen(Qt::NoPen);
  p->setBrush(skinColor(isEnabled(option) ? s.SelectionColor : s.DisabledColor));
  p->drawRoundedRect(filled, 2, 2);
  p->restore();
  // Pressed and hot apply only when the handle is the active sub-control, so hovering the track
  // does not light up the handle.
  const bool pressed = (slider->activeSubControls & SC_SliderHandle) && (option->state & State_Sunken);
  const bool hot = (slider->activeSubControls & SC_SliderHandle) && isHot(option);
  const QColor face = !isEnabled(option) ? skinColor(s.DisabledColor)
                      : pressed          ? skinColor(s.PressedColor)
                      : hot              ? skinColor(s.HotColor)
                                         : skinColor(s.Color);
  drawFace(p, QRectF(handle).adjusted(1, 1, -1, -1), SkinSection::TrackBar, face, true);
}

void TSkinStyle::drawComboBox(const QStyleOptionComplex* option, QPainter* p, const QWidget* widget) const {
  const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
  if (combo == nullptr) return QProxyStyle::drawComplexControl(CC_ComboBox, option, p, widget);
  const SectionLook& s = look(SkinSection::ComboBox);
  const QColor face = !isEnabled(option) ? skinColor(s.DisabledColor)
                      : isHot(option)    ? skinColor(s.HotColor)
                                         : skinColor(s.Color);
  p->save();
  p->setRenderHint(QPainter::Antialiasing, s.Radius > 0);
  const bool focused = (option->state & State_HasFocus) != 0;
  p->setPen(s.BorderWidth > 0 ? QPen(skinColor(focused ? s.SelectionColor : s.BorderColor), s.BorderWidth)
                              : QPen(Qt::NoPen));
  p->setBrush(face);
  // The whole control is one rounded face. The current text is painted afterwards by a separate
  // CE_ComboBoxLabel call, which falls through to the platform style.
  p->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), s.Radius, s.Radius);
  const QRect arrowRect = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
  const QPointF c = QRectF(arrowRect).center();
  p->setPen(Qt::NoPen);
  p->setBrush(skinColor(isEnabled(option) ? s.FontColor : s.DisabledFontColor));
  // The arrow is a filled triangle 8 pixels wide and 5 pixels tall, centred in the platform's
  // arrow rectangle.
  p->drawPolygon(QPolygonF({QPointF(c.x() - 4, c.y() - 2), QPointF(c.x() + 4, c.y() - 2), QPointF(c.x(), c.y() + 3)}));
  p->restore();
}

void TSkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
  if (!skin_) return QProxyStyle::drawComplexControl(control, option, painter, widget);
  switch (control) {
    case CC_Slider: drawSlider(option, painter, widget); return;
    case CC_ComboBox: drawComboBox(option, painter, widget); return;
    case CC_ToolButton: {
      const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
      if (tool == nullptr) break;
      const bool autoRaise = (option->state & State_AutoRaise) != 0;
      const bool down = isSunken(option);
      // An auto-raise button shows a panel only when pressed or hot, while any other button always
      // shows one; a disabled button never gets a panel.
      if (isEnabled(option) && (down || isHot(option) || !autoRaise)) {
        QStyleOption panel = *option;
        panel.rect = subControlRect(control, option, SC_ToolButton, widget);
        // With a menu sub-control, the panel covers the whole button, including the menu arrow
        // part.
        if (tool->subControls & SC_ToolButtonMenu) panel.rect = option->rect;
        drawPrimitive(PE_PanelButtonTool, &panel, painter, widget);
      }
      // The platform style draws the icon, the caption and the menu arrow; the panel is ours.
      QStyleOptionToolButton label = *tool;
      // With the state cleared and AutoRaise set, the platform style has no reason to draw a panel
      // of its own under the label.
      label.state &= ~(State_Raised | State_Sunken | State_On | State_MouseOver);
      label.state |= State_AutoRaise;
      label.activeSubControls = SC_None;
      return QProxyStyle::drawComplexControl(control, &label, painter, widget);
    }
    default: break;
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

namespace {

std::shared_ptr<const SkinReadResult>& appliedSkin() {
  // This shared pointer keeps the applied result alive apart from any manager or style, and
  // applicationSkin reads it.
  static std::shared_ptr<const SkinReadResult> skin;
  return skin;
}

}  // namespace

void putSkinOnApplication(std::shared_ptr<const SkinReadResult> skin) {
  // The platform's style and palette, as they were before the first skin, come back without one.
  static QString platform;
  static QPalette platformPalette;
  // The platform style and palette are recorded only while the current style is not a TSkinStyle.
  // Every later call installs a new TSkinStyle, even without a skin, so the first recording is
  // kept.
  if (qobject_cast<const TSkinStyle*>(QApplication::style()) == nullptr) {
    platform = QApplication::style()->name();
    platformPalette = QApplication::palette();
  }
  appliedSkin() = skin;
  auto* style = new TSkinStyle(platform, skin);
  // QApplication takes ownership of the new style and deletes the previous one, so each switch
  // replaces the style object.
  QApplication::setStyle(style);
  // Without a skin, the palette recorded from before the first skin comes back, not whatever the
  // proxy style would suggest.
  QApplication::setPalette(skin ? style->standardPalette() : platformPalette);
  // Widgets learn of the new palette from posted events; they have it when the switch returns.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

const SkinReadResult* applicationSkin() { return appliedSkin().get(); }

void setFormColor(QWidget* window, const QColor& color) {
  // The property is set first, so both polish and unpolish see this window as form-coloured.
  window->setProperty(kFormColorProperty, color);
  QPalette pal;
  pal.setColor(QPalette::Window, color);
  // While a skin is on, the skin's palette stays; the colour comes back through unpolish when the
  // skin is taken off. Auto-fill is turned on in both cases so the Window colour is actually
  // painted.
  if (!window->property(kSkinPaletteProperty).toBool()) window->setPalette(pal);
  window->setAutoFillBackground(true);
}

}  // namespace lumora::skin
