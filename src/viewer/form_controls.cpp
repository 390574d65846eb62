/*
 * Puts Qt widgets behind a page's form controls and keeps the two in step. QtFormControls works in
 * a fixed order: a layout asks controlSize, which makes or shares a measurement; placeControl then
 * shows the widget at the zoomed panel place; hideControlsOutOfView and releaseControl take
 * widgets away again. Each widget's signals write what the reader does into its model object,
 * while showValue writes model changes back with signals blocked so they do not echo. An event
 * filter turns focus, clicks and keys into calls on the control and its form. TOffscreenControls
 * and TPaintedControls reuse the same widgets for pages drawn away from the screen.
 */
#include "viewer/form_controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "html/model/html_forms.h"
#include "html/paint/html_paint.h"
#include "html/style/html_style_font.h"
#include "viewer/qt_platform.h"

namespace lumora::viewer {

using html::TButtonFormControlObj;
using html::TCheckBoxFormControlObj;
using html::TComboFormControlObj;
using html::TEditFormControlObj;
using html::TFormControlObj;
using html::TImageFormControlObj;
using html::TListBoxFormControlObj;
using html::TRadioButtonFormControlObj;
using html::TTextAreaFormControlObj;

namespace {

// Hidden widgets are parked at this x, so they stay out of sight even if something shows them
// before they are placed.
constexpr int kOffScreen = -4000;
constexpr int kTextAreaMargin = 2;  // between a text area's frame and its text

// The byte count is passed, so the whole string converts even past a null byte.
QString qs(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string utf8(const QString& text) { return text.toStdString(); }

// A text area keeps its lines joined by CR LF; the widget by LF.
QString areaText(const std::string& text) { return qs(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// Turns the widget's LF line ends back into CR LF, the reverse of areaText; for example "a\nb"
// becomes "a\r\nb".
std::string modelText(const QString& text) {
  QString t = text;
  return utf8(t.replace('\n', QStringLiteral("\r\n")));
}

// Shared by every password edit box through passwordStyle_, so the masking character is the same
// whatever the platform style is.
class TPasswordStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnValue) const override {
    // Qt asks the style for this hint when echo mode is Password.
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnValue);
  }
};

// A list's rows are one line of its font high, so SIZE rows show SIZE options; at a zoom they are that many
// times higher, rounded down so that they still fit the list the page made that many times larger.
int listRow(const QFont& font, double zoom) { return static_cast<int>(std::floor(QFontMetrics(font).height() * zoom)); }

// The width in the hint is 0, so only the row height is set; it is called again by scaleFont
// whenever the zoom changes.
void setListRows(QListWidget& list, int row) {
  for (int i = 0; i < list.count(); ++i) list.item(i)->setSizeHint(QSize(0, row));
}

// A check box's or radio button's indicator (Option as the widget gives it) where the style puts it on
// the widget at the page's own size, drawn Zoom times larger but never cut by the widget: a style's
// indicator can be a pixel larger than the box the page keeps for it.
void paintZoomedIndicator(QAbstractButton& button, QStyleOptionButton option, double zoom, QStyle::SubElement place,
                          QStyle::PrimitiveElement element) {
  // The option rect is put back to the page's unzoomed size so the style picks the place it would
  // use at zoom 1; for example, at zoom 2 a 26 by 26 button is measured as 13 by 13.
  const auto unzoomed = [&](int v) { return static_cast<int>(std::lround(v / zoom)); };
  option.rect = QRect(0, 0, unzoomed(button.width()), unzoomed(button.height()));
  const QRect r = button.style()->subElementRect(place, &option, &button);
  const auto zoomed = [&](int v) { return static_cast<int>(std::lround(v * zoom)); };
  // The indicator side is the style's larger side, zoomed, but never more than the widget: a 14 by
  // 14 indicator at zoom 2 gives 28, cut to 26 on a 26 by 26 button.
  const int side = std::min({zoomed(std::max(r.width(), r.height())), button.width(), button.height()});
  // x and y are clamped so that the whole square stays inside the widget; with side 26 on a 26
  // wide button, x is always 0.
  const int x = std::clamp(zoomed(r.x()), 0, button.width() - side);
  const int y = std::clamp(zoomed(r.y()), 0, button.height() - side);
  option.rect = QRect(x, y, side, side);
  QStylePainter painter(&button);
  painter.drawPrimitive(element, option);
}

// Callers check this first, because windowsArrow maps every key that is not left, up or right to
// 40.
bool isArrow(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// The key code the form's handlers know (37 left, 38 up, 39 right, 40 down).
int windowsArrow(int key) {
  switch (key) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    default: return 40;
  }
}

// Background is applied only when the caller asks for it and the page gave a colour; the text
// colour is always set from the control's font colour.
void colour(QWidget* widget, const TFormControlObj& control, bool background) {
  QPalette p = widget->palette();
  if (background && control.BkColor != html::kColorNone) {
    p.setColor(QPalette::Base, toQColor(control.BkColor));
    p.setColor(QPalette::Button, toQColor(control.BkColor));
  }
  p.setColor(QPalette::Text, toQColor(control.Font.Color));
  p.setColor(QPalette::ButtonText, toQColor(control.Font.Color));
  widget->setPalette(p);
}

// The button's clicked signal calls ButtonClick on its model; the widget is the context of the
// connection, so the connection goes away with the widget.
QWidget* createButton(QWidget* parent, TButtonFormControlObj& button, const QFont& font) {
  auto* w = new QPushButton(qs(button.Caption), parent);
  w->setFont(font);
  colour(w, button, false);
  TButtonFormControlObj* model = &button;
  QObject::connect(w, &QPushButton::clicked, w, [model] { model->ButtonClick(); });
  return w;
}

// Only a click by the reader reaches the model; setChecked from code does not emit clicked, so the
// initial state is not reported back.
QWidget* createCheckBox(QWidget* parent, TCheckBoxFormControlObj& box) {
  auto* w = new TFormCheckBox(parent);
  w->setChecked(box.Checked);
  TCheckBoxFormControlObj* model = &box;
  QObject::connect(w, &QCheckBox::clicked, w, [model](bool on) { model->SetChecked(on); });
  return w;
}

QWidget* createRadioButton(QWidget* parent, TRadioButtonFormControlObj& radio) {
  auto* w = new TFormRadioButton(parent);
  // Qt's own exclusivity would group sibling radios whatever their NAME; the form decides which
  // radio of a group is unchecked.
  w->setAutoExclusive(false);
  w->setChecked(radio.Checked);
  TRadioButtonFormControlObj* model = &radio;
  QObject::connect(w, &QRadioButton::clicked, w, [model] {
    // A click on the checked radio is a click all the same.
    if (!model->Checked) {
      model->SetChecked(true);
    } else {
      model->MyForm->UncheckOthersInGroup(*model);
      model->ControlClick();
    }
  });
  return w;
}

// Only a place for the keyboard focus: the image itself is the page's.
QWidget* createImageFocus(QWidget* parent, TImageFormControlObj& image) {
  // Flat, so it draws no visible button over the page's picture of the image.
  auto* w = new QPushButton(parent);
  w->setFlat(true);
  TImageFormControlObj* model = &image;
  // The click first takes the focus, so the page's focus mark follows the image before ImageClick
  // runs.
  QObject::connect(w, &QPushButton::clicked, w, [w, model] {
    w->setFocus(Qt::OtherFocusReason);
    model->ImageClick();
  });
  return w;
}

QWidget* createComboBox(QWidget* parent, TComboFormControlObj& combo, const QFont& font) {
  auto* w = new TFormComboBox(parent);
  w->setFont(font);
  // Options and the current index are set before the signals are connected, so filling the list
  // does not call select on the model.
  for (size_t i = 0; i < combo.TheOptions.count(); ++i) w->addItem(qs(combo.TheOptions.Text(i)));
  w->setCurrentIndex(combo.ItemIndex);
  colour(w, combo, true);
  TComboFormControlObj* model = &combo;
  // Dropping the list down counts as a control click, as picking an item does through activated.
  w->OnDropDown = [model] { model->ControlClick(); };
  // Every index change, whether from the keyboard or from a pick, goes to the model's select.
  QObject::connect(w, &QComboBox::currentIndexChanged, w, [model](int index) { model->select(index); });
  QObject::connect(w, &QComboBox::activated, w, [model] { model->ControlClick(); });
  return w;
}

// A text area, and the widget of any other kind (which then holds no text).
QWidget* createTextArea(QWidget* parent, TFormControlObj& control, const QFont& font) {
  // Null when the control is not a text area; the widget is then made all the same but gets no
  // text and no text link.
  auto* area = dynamic_cast<TTextAreaFormControlObj*>(&control);
  auto* w = new QPlainTextEdit(parent);
  w->setFont(font);
  w->setTabChangesFocus(true);
  w->document()->setDocumentMargin(kTextAreaMargin);
  // When the page draws the border itself, the widget draws no frame of its own.
  if (control.BorderDrawn) w->setFrameShape(QFrame::NoFrame);
  const bool off = area && area->Wrap == TTextAreaFormControlObj::TWrapMode::Off;
  w->setLineWrapMode(off ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  // The vertical bar is always on, matching measure, which always counts one scroll bar's width.
  w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Without wrapping, long lines need the horizontal bar, and measure adds its height to the area
  // in that case.
  w->setHorizontalScrollBarPolicy(off ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  w->setReadOnly(control.ReadOnly);
  colour(w, control, true);
  if (area) {
    w->setPlainText(areaText(area->Text));
    // Each edit writes the whole text back in the model's CR LF form.
    QObject::connect(w, &QPlainTextEdit::textChanged, w, [w, area] { area->Text = modelText(w->toPlainText()); });
  }
  return w;
}

}  // namespace

// An unchanged zoom returns early and does not repaint the widget.
void TFormCheckBox::setZoom(double zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  update();
}

void TFormCheckBox::paintEvent(QPaintEvent* event) {
  // At zoom 1 Qt paints the widget as usual; otherwise only the indicator is drawn, enlarged by
  // paintZoomedIndicator.
  if (zoom_ == 1) {
    QCheckBox::paintEvent(event);
    return;
  }
  QStyleOptionButton option;
  initStyleOption(&option);
  paintZoomedIndicator(*this, option, zoom_, QStyle::SE_CheckBoxIndicator, QStyle::PE_IndicatorCheckBox);
}

// Works the same way as TFormCheckBox::setZoom.
void TFormRadioButton::setZoom(double zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  update();
}

// Works the same way as TFormCheckBox::paintEvent, with the radio indicator in place of the box.
void TFormRadioButton::paintEvent(QPaintEvent* event) {
  if (zoom_ == 1) {
    QRadioButton::paintEvent(event);
    return;
  }
  QStyleOptionButton option;
  initStyleOption(&option);
  paintZoomedIndicator(*this, option, zoom_, QStyle::SE_RadioButtonIndicator, QStyle::PE_IndicatorRadioButton);
}

// Offset is called each time a place is worked out, so scrolling needs no call here.
QtFormControls::QtFormControls(QWidget* Parent, std::function<QPoint()> Offset, int PixelsPerInch)
    : parent_(Parent), offset_(std::move(Offset)), pixelsPerInch_(PixelsPerInch) {}

// Released controls are already out of entries_ and go by deleteLater, so each widget is deleted
// only once.
QtFormControls::~QtFormControls() {
  for (auto& [control, entry] : entries_) delete entry.Widget;
}

QWidget* QtFormControls::widgetOf(const TFormControlObj& control) const {
  const auto it = entries_.find(&control);
  return it == entries_.end() ? nullptr : it->second.Widget;
}

// Walks up the widget's parents, so a click in a list's inner part finds the list's control; the
// walk stops at the panel, so widgets outside it find nothing.
TFormControlObj* QtFormControls::controlOf(const QWidget* widget) const {
  for (const QObject* o = widget; o; o = o->parent()) {
    const auto it = owners_.find(o);
    if (it != owners_.end()) return it->second;
    if (o == parent_) break;
  }
  return nullptr;
}

// Makes the widget on first use; controls that take no place, such as hidden fields, never get
// one.
QWidget* QtFormControls::ensure(TFormControlObj& control) {
  if (!control.takesPlace()) return nullptr;
  Entry& entry = entries_[&control];
  if (!entry.Widget) {
    entry.Widget = create(control);
    // The first font and palette are kept, so zoom and theme changes are always worked out from
    // the page's own values and never pile up.
    entry.BaseFont = entry.Widget->font();
    entry.BasePalette = entry.Widget->palette();
    entry.Widget->setEnabled(!control.Disabled);
    // Tab is the page's: it walks links and controls in the page's order.
    entry.Widget->setFocusPolicy(Qt::ClickFocus);
    // Made hidden and off screen: a widget appears only when placeControl or focusControl puts it
    // somewhere.
    entry.Widget->move(kOffScreen, 0);
    entry.Widget->hide();
    // A screen reader names a control that shows no text of its own by its hint, else by its NAME.
    const auto* button = qobject_cast<QAbstractButton*>(entry.Widget);
    // A button with a caption is already named by its text; other widgets get the title, or the
    // NAME when there is no title.
    if (!button || button->text().isEmpty())
      entry.Widget->setAccessibleName(qs(!control.Title.empty() ? control.Title : control.Name));
    watch(entry.Widget, control);
  }
  return entry.Widget;
}

// A control with no font name uses the panel's font. The order of the checks matters, because a
// combo is also a list box: the combo check must come before the list check.
QWidget* QtFormControls::create(TFormControlObj& control) {
  const QFont font = control.Font.Name.empty() ? parent_->font() : toQFont(html::fontRequestOf(control.Font));
  if (auto* edit = dynamic_cast<TEditFormControlObj*>(&control)) return createEdit(*edit, font);
  if (auto* button = dynamic_cast<TButtonFormControlObj*>(&control)) return createButton(parent_, *button, font);
  if (auto* box = dynamic_cast<TCheckBoxFormControlObj*>(&control)) return createCheckBox(parent_, *box);
  if (auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(&control)) return createRadioButton(parent_, *radio);
  if (auto* image = dynamic_cast<TImageFormControlObj*>(&control)) return createImageFocus(parent_, *image);
  if (auto* combo = dynamic_cast<TComboFormControlObj*>(&control)) return createComboBox(parent_, *combo, font);
  if (auto* list = dynamic_cast<TListBoxFormControlObj*>(&control)) return createListBox(*list, font);
  // Any kind not matched above gets a text area widget.
  return createTextArea(parent_, control, font);
}

QWidget* QtFormControls::createEdit(TEditFormControlObj& edit, const QFont& font) {
  auto* w = new QLineEdit(parent_);
  w->setFont(font);
  // The frame is the reverse of BorderDrawn, as in createTextArea: when the page draws the border,
  // the widget draws none.
  w->setFrame(!edit.BorderDrawn);
  // A MaxLength of 0 or less leaves Qt's own limit in place.
  if (edit.MaxLength > 0) w->setMaxLength(edit.MaxLength);
  if (edit.Password) {
    if (!passwordStyle_) passwordStyle_ = std::make_unique<TPasswordStyle>();
    w->setStyle(passwordStyle_.get());
    w->setEchoMode(QLineEdit::Password);
  }
  w->setReadOnly(edit.ReadOnly);
  w->setText(qs(edit.Text));
  // The start of a long value shows, not its end.
  w->setCursorPosition(0);
  colour(w, edit, true);
  // Every change the reader makes (typing, pasting, undo); the model's own come with signals blocked.
  TEditFormControlObj* model = &edit;
  connect(w, &QLineEdit::textChanged, w, [model](const QString& text) { model->Text = utf8(text); });
  return w;
}

// It needs this object for showValue, which selects the model's items before any signal is
// connected.
QWidget* QtFormControls::createListBox(TListBoxFormControlObj& list, const QFont& font) {
  auto* w = new QListWidget(parent_);
  w->setFont(font);
  w->setSelectionMode(list.Multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  if (list.BorderDrawn) w->setFrameShape(QFrame::NoFrame);
  w->setUniformItemSizes(true);
  for (size_t i = 0; i < list.TheOptions.count(); ++i) new QListWidgetItem(qs(list.TheOptions.Text(i)), w);
  // Row height for zoom 1 on the unzoomed font; scaleFont later resets both together.
  setListRows(*w, listRow(font, 1));  // as the font: scaleFont takes both to the zoom
  colour(w, list, true);
  showValue(list, w);
  TListBoxFormControlObj* model = &list;
  connect(w, &QListWidget::itemSelectionChanged, w, [w, model] {
    // The flags are rebuilt from scratch on each change, one for each option, all false at first,
    // so removed selections clear as well.
    model->SelectedItems.assign(model->TheOptions.count(), false);
    for (int i = 0; i < w->count(); ++i)
      if (static_cast<size_t>(i) < model->SelectedItems.size())
        model->SelectedItems[static_cast<size_t>(i)] = w->item(i)->isSelected();
    if (!model->Multiple) {
      const QList<QListWidgetItem*> picked = w->selectedItems();
      // In single mode ItemIndex is the selected row, or -1 when nothing is selected; in multiple
      // mode it follows the current row instead.
      model->ItemIndex = picked.isEmpty() ? -1 : w->row(picked.front());
    }
  });
  connect(w, &QListWidget::currentRowChanged, w, [model](int row) {
    if (model->Multiple) model->ItemIndex = row;
  });
  return w;
}

void QtFormControls::watch(QWidget* widget, TFormControlObj& control) {
  // Both the widget and, for scroll areas, its viewport map to the control, so the filter and
  // controlOf find it from either one.
  owners_[widget] = &control;
  widget->installEventFilter(this);
  // Lists and text areas take the mouse in their inner part.
  if (auto* scroller = qobject_cast<QAbstractScrollArea*>(widget)) {
    owners_[scroller->viewport()] = &control;
    scroller->viewport()->installEventFilter(this);
  }
}

void QtFormControls::showValue(TFormControlObj& control, QWidget* widget) {
  // Blocking the widget's signals keeps these model-driven changes from running the handlers that
  // write back into the model.
  const QSignalBlocker blocker(widget);
  if (auto* edit = dynamic_cast<TEditFormControlObj*>(&control)) {
    auto* w = static_cast<QLineEdit*>(widget);
    // Text is replaced only when it differs, so a control that is already up to date keeps its
    // caret.
    if (w->text() != qs(edit->Text)) {
      w->setText(qs(edit->Text));
      w->setCursorPosition(0);
    }
  } else if (auto* box = dynamic_cast<TCheckBoxFormControlObj*>(&control)) {
    static_cast<QAbstractButton*>(widget)->setChecked(box->Checked);
  } else if (auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(&control)) {
    static_cast<QAbstractButton*>(widget)->setChecked(radio->Checked);
  } else if (auto* combo = dynamic_cast<TComboFormControlObj*>(&control)) {
    static_cast<QComboBox*>(widget)->setCurrentIndex(combo->ItemIndex);
  } else if (auto* list = dynamic_cast<TListBoxFormControlObj*>(&control)) {
    auto* w = static_cast<QListWidget*>(widget);
    // The old selection is cleared first; then ItemIndex becomes the current row, which also
    // selects it only in single mode, because NoUpdate leaves the selection alone for multiple
    // lists.
    w->clearSelection();
    if (list->ItemIndex >= 0 && list->ItemIndex < w->count())
      w->setCurrentRow(list->ItemIndex,
                       list->Multiple ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
    // Every option whose flag is set is selected; flags past the end of SelectedItems count as
    // off.
    for (int i = 0; i < w->count(); ++i) {
      const bool on =
          static_cast<size_t>(i) < list->SelectedItems.size() && list->SelectedItems[static_cast<size_t>(i)];
      if (on) w->item(i)->setSelected(true);
    }
    // The list is always shown from its first option after a reset.
    if (w->count() > 0) w->scrollToItem(w->item(0));
  } else if (auto* area = dynamic_cast<TTextAreaFormControlObj*>(&control)) {
    auto* w = static_cast<QPlainTextEdit*>(widget);
    const QString text = areaText(area->Text);
    if (w->toPlainText() != text) w->setPlainText(text);  // the caret goes to the start
  }
}

// Does nothing for controls that have no widget yet; their widget gets the value when ensure
// creates it.
void QtFormControls::controlChanged(TFormControlObj& control) {
  if (QWidget* w = widgetOf(control)) showValue(control, w);
}

// Controls whose size follows from a few settings alone (edit boxes, check boxes, radio buttons) share a
// measurement, so a page of thousands of them makes a widget only for those the reader gets to see. The
// others are measured on their own widget; an empty key says so.
std::string QtFormControls::shapeKey(const TFormControlObj& control) {
  // "-" stands for the panel's font, which every control without a font name shares.
  const auto font = [&] {
    if (control.Font.Name.empty()) return std::string("-");
    return control.Font.Name + "/" + std::to_string(control.Font.Height) + "/" + std::to_string(control.Font.Style) +
           "/" + std::to_string(control.Font.CharSet);
  };
  if (auto* edit = dynamic_cast<const TEditFormControlObj*>(&control)) {
    // For example, a 20 wide plain edit box with no font, no style size and a page-drawn border
    // gets the key "edit - 20 0 0b".
    return "edit " + font() + " " + std::to_string(edit->EditSize) + " " + std::to_string(control.StyleWidth) + " " +
           std::to_string(control.StyleHeight) + (control.PercentWidth ? "%" : "") + (control.BorderDrawn ? "b" : "") +
           (edit->Password ? "p" : "");
  }
  if (dynamic_cast<const TCheckBoxFormControlObj*>(&control)) return "check";
  if (dynamic_cast<const TRadioButtonFormControlObj*>(&control)) return "radio";
  return {};
}

// A control is measured once: later calls return the stored size until the entry is released.
html::TControlSize QtFormControls::controlSize(const TFormControlObj& Control) {
  if (!Control.takesPlace()) return {};
  auto& control = const_cast<TFormControlObj&>(Control);
  // This cache hit comes before the shape key, so a control sized once never pays for building a
  // key again.
  if (const auto it = entries_.find(&Control); it != entries_.end() && it->second.Sized) return it->second.Size;
  const std::string key = shapeKey(Control);
  // An empty key never shares, so the control is always measured on its own widget.
  const auto known = key.empty() ? sizesByShape_.end() : sizesByShape_.find(key);
  html::TControlSize size;
  if (known != sizesByShape_.end()) {
    size = known->second;
  } else {
    QWidget* w = ensure(control);
    if (!w) return {};
    Entry& measured = entries_[&Control];
    // Measuring needs the page's own font; a widget shown at a zoom still has a scaled font, so
    // the base font is put back and FontZoom records it.
    if (measured.FontZoom != 1) {
      w->setFont(measured.BaseFont);
      measured.FontZoom = 1;
    }
    size = measure(Control, w);
    if (!key.empty()) sizesByShape_.emplace(key, size);
  }
  // Taken again because ensure may have added to entries_ in the meantime; on a shared size this
  // makes an entry with no widget, which placeControl fills later.
  Entry& entry = entries_[&Control];
  entry.Size = size;
  entry.Sized = true;
  return size;
}

bool QtFormControls::laidOut(const TFormControlObj& control) const {
  const auto it = entries_.find(&control);
  return it != entries_.end() && it->second.Sized;
}

html::TControlSize QtFormControls::measure(const TFormControlObj& control, QWidget* widget) const {
  const QFontMetrics fm(widget->font());
  const int heightA = fm.height();
  const int scrollBar = widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int sw = control.StyleWidth, sh = control.StyleHeight;
  const bool percent = control.PercentWidth;
  if (auto* edit = dynamic_cast<const TEditFormControlObj*>(&control)) {
    const int own = sh > 0 ? sh : widget->sizeHint().height();
    // A percent width gives 10 here; otherwise a style width of at least 10 wins, else the width
    // is average character width times EditSize plus 23, for example 7 times 20 plus 23 gives 163.
    const int width = percent ? 10 : sw >= 10 ? sw : fm.averageCharWidth() * edit->EditSize + 23;
    // The height is at least one line of the font and at least 10.
    return {width, std::max(own, std::max(heightA, 10))};
  }
  if (auto* button = dynamic_cast<const TButtonFormControlObj*>(&control)) {
    const int own = sh > 0 ? sh : widget->sizeHint().height();
    const int width = sw >= 10 && !percent ? sw : fm.horizontalAdvance(qs(button->Caption)) + 20;
    // A widget hint lower than one line of text gives that line plus 8 instead.
    return {width, own < heightA ? heightA + 8 : own};
  }
  if (dynamic_cast<const TCheckBoxFormControlObj*>(&control)) return {13, 13};
  if (dynamic_cast<const TRadioButtonFormControlObj*>(&control))
    return pixelsPerInch_ >= 101 ? html::TControlSize{16, 16} : html::TControlSize{13, 14};
  if (auto* list = dynamic_cast<const TListBoxFormControlObj*>(&control)) {
    // The widest option sets the width, with 3 as the least when there are no options or all of
    // them are empty.
    int widest = 3;
    for (size_t i = 0; i < list->TheOptions.count(); ++i)
      widest = std::max(widest, fm.horizontalAdvance(qs(list->TheOptions.Text(i))));
    const int width = percent ? 10 : sw >= 10 ? sw : scrollBar + widest + 10;
    if (dynamic_cast<const TComboFormControlObj*>(&control)) {
      // Qt's drop-down list needs more room around its text than the rule leaves: the widest option is
      // never cut off.
      const int fits = percent || sw >= 10 ? width : std::max(width, widget->sizeHint().width());
      return {fits, sh > 9 ? sh : widget->sizeHint().height()};
    }
    const int frame = 2 * static_cast<const QFrame*>(widget)->frameWidth();
    // SIZE rows when given, else one row for each option between 1 and 8; for example 12 options
    // and no SIZE give 8 rows, that is 8 lines of the font plus the frame.
    const int rows = list->LBSize > 0 ? list->LBSize : std::clamp(static_cast<int>(list->TheOptions.count()), 1, 8);
    return {width, (sh >= 10 ? sh : heightA * rows) + frame};
  }
  if (auto* area = dynamic_cast<const TTextAreaFormControlObj*>(&control)) {
    const int frame = 2 * static_cast<const QFrame*>(widget)->frameWidth();
    const bool off = area->Wrap == TTextAreaFormControlObj::TWrapMode::Off;
    const int width = percent    ? 50
                      : sw >= 10 ? sw
                                 : fm.horizontalAdvance(QLatin1Char('s')) * area->Cols + 5 + frame + scrollBar;
    const int height = sh >= 10 ? sh : heightA * area->Rows + 5 + frame + (off ? scrollBar : 0);
    return {width, height};
  }
  // Other kinds keep the size already stored on the control.
  return {control.Width, control.Height};
}

QRect QtFormControls::onPanel(int x, int y, int width, int height) const {
  const QPoint offset = offset_();
  // At zoom 1 this is only the scroll offset; each side is at least 1 pixel, so an empty control
  // still gets a geometry.
  if (zoom_ == 1) return {x - offset.x(), y - offset.y(), std::max(1, width), std::max(1, height)};
  const auto at = [&](int v) { return static_cast<int>(std::lround(v * zoom_)); };
  const int left = at(x - offset.x()), top = at(y - offset.y());
  // Both edges are rounded, not the size, so neighbours meet without gaps: at zoom 1.5, x 10 with
  // width 5 gives left 15 and right lround(22.5) = 23, width 8.
  return {left, top, std::max(1, at(x - offset.x() + width) - left), std::max(1, at(y - offset.y() + height) - top)};
}

void QtFormControls::scaleFont(Entry& entry) {
  // Returns early when the font already matches the zoom; controls sharing a measurement may have
  // no widget yet.
  if (!entry.Widget || entry.FontZoom == zoom_) return;
  QFont font = entry.BaseFont;
  if (zoom_ != 1) {
    // Pixel-sized fonts are scaled in whole pixels, never below 1; point-sized fonts are scaled in
    // points.
    if (font.pixelSize() > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * zoom_))));
    else font.setPointSizeF(font.pointSizeF() * zoom_);
  }
  entry.Widget->setFont(font);
  if (auto* list = qobject_cast<QListWidget*>(entry.Widget)) setListRows(*list, listRow(entry.BaseFont, zoom_));
  if (auto* box = qobject_cast<TFormCheckBox*>(entry.Widget)) box->setZoom(zoom_);
  if (auto* radio = qobject_cast<TFormRadioButton*>(entry.Widget)) radio->setZoom(zoom_);
  entry.FontZoom = zoom_;
}

// ThemeSerial is compared with the serial that setReadingTheme raises, so a palette is rebuilt
// only once for each theme change.
void QtFormControls::showTheme(Entry& entry) {
  if (!entry.Widget || entry.ThemeSerial == themeSerial_) return;
  entry.ThemeSerial = themeSerial_;
  // The original theme puts back the palette the widget had when it was made.
  if (theme_.isOriginal()) {
    entry.Widget->setPalette(entry.BasePalette);
    return;
  }
  QPalette p = entry.BasePalette;
  enum class TAs { Text, Background, Line };
  const auto mapped = [&](QPalette::ColorRole role, TAs as) {
    const QColor q = entry.BasePalette.color(role);
    // Packs the colour with red in the low byte, as html::TColor expects: QColor(0x10, 0x20, 0x30)
    // becomes 0x302010, and the result is unpacked the same way.
    const html::TColor c = q.red() | (q.green() << 8) | (q.blue() << 16);
    const html::TColor m = as == TAs::Text ? theme_.text(c) : as == TAs::Line ? theme_.line(c) : theme_.background(c);
    p.setColor(role, QColor(m & 0xFF, (m >> 8) & 0xFF, (m >> 16) & 0xFF));
  };
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase, QPalette::Button})
    mapped(role, TAs::Background);
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) mapped(role, TAs::Text);
  // The style draws fields' frames and boxes' outlines from these: as the theme's rules, they stay in sight.
  for (QPalette::ColorRole role :
       {QPalette::Window, QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
    mapped(role, TAs::Line);
  entry.Widget->setPalette(p);
}

// Only controls a layout has sized get a widget here; for a shared size this is where the widget
// is first made.
void QtFormControls::placeControl(TFormControlObj& control, int X, int Y) {
  QWidget* w = laidOut(control) ? ensure(control) : nullptr;
  if (!w) return;
  scaleFont(entries_[&control]);
  showTheme(entries_[&control]);
  const QRect place = onPanel(X, Y, control.Width, control.Height);
  // Geometry is set only when it changed, so a redraw that does not move anything does not move
  // widgets.
  if (w->geometry() != place) w->setGeometry(place);
  if (w->isHidden()) w->show();
  // shown_ is the set that hideControlsOutOfView and scrollShown work on.
  shown_.insert(w);
}

void QtFormControls::hideControlsOutOfView() {
  for (auto it = shown_.begin(); it != shown_.end();) {
    QWidget* w = *it;
    const auto owner = owners_.find(w);
    // The place is worked out from the model's last layout, not from the widget; a widget without
    // an owner gets an empty rect, which never intersects, so it is hidden.
    const QRect place = owner == owners_.end() ? QRect()
                                               : onPanel(owner->second->XValue, owner->second->TopValue,
                                                         owner->second->Width, owner->second->Height);
    if (!w->isHidden() && place.intersects(parent_->rect())) {
      ++it;
      continue;
    }
    w->hide();
    // The y is kept and only x is moved off screen, so a later placeControl sets the whole
    // geometry again.
    w->move(kOffScreen, w->y());
    it = shown_.erase(it);
  }
}

void QtFormControls::scrollShown(int dy) {
  // Only widgets on show move; hidden ones stay at kOffScreen however many the page holds.
  for (QWidget* w : shown_) w->move(w->x(), w->y() + dy);
}

void QtFormControls::focusControl(TFormControlObj& control) {
  // Disabled widgets and controls that are not laid out are left unfocused.
  QWidget* w = laidOut(control) ? ensure(control) : nullptr;
  if (!w || !w->isEnabled()) return;
  if (dynamic_cast<TImageFormControlObj*>(&control)) {
    // Kept as a 1 by 1 widget off screen so it can hold the focus without covering the image.
    w->setGeometry(kOffScreen, 0, 1, 1);  // the image shows where it is; its button only holds the focus
  } else {
    int top = control.TopValue;
    // Radio buttons are placed 2 pixels lower and check boxes 1 pixel lower than their layout top.
    if (dynamic_cast<TRadioButtonFormControlObj*>(&control)) top += 2;
    else if (dynamic_cast<TCheckBoxFormControlObj*>(&control)) top += 1;
    scaleFont(entries_[&control]);
    w->setGeometry(onPanel(control.XValue, top, control.Width, control.Height));
  }
  w->show();
  shown_.insert(w);
  // TabFocusReason, because this is how the page's own Tab order moves the focus.
  w->setFocus(Qt::TabFocusReason);
}

void QtFormControls::releaseControl(TFormControlObj& control) {
  const auto it = entries_.find(&control);
  if (it == entries_.end()) return;
  QWidget* w = it->second.Widget;
  // The entry is erased first, so the destructor and later lookups no longer see the widget.
  entries_.erase(it);
  if (!w) return;
  shown_.erase(w);
  owners_.erase(w);
  if (auto* scroller = qobject_cast<QAbstractScrollArea*>(w)) owners_.erase(scroller->viewport());
  // The widget may be the one whose signal is being handled (a button that reset a form that reloads).
  QObject::disconnect(w, nullptr, nullptr, nullptr);
  w->removeEventFilter(this);
  // A focused widget that goes would make Qt look for the next one in a page that is being taken down.
  if (QWidget* focused = QApplication::focusWidget(); focused && (focused == w || w->isAncestorOf(focused))) {
    QWidget* keeper = parent_->parentWidget() ? parent_->parentWidget() : parent_;
    keeper->setFocus(Qt::OtherFocusReason);
    if (focused->hasFocus()) focused->clearFocus();
  }
  w->hide();
  // Deferred, so a handler running inside this widget's signal can finish before the widget is
  // deleted.
  w->deleteLater();
}

std::vector<std::string> QtFormControls::displayedLines(const TFormControlObj& control, const std::string& Text) {
  auto* w = qobject_cast<QPlainTextEdit*>(widgetOf(control));
  // Without a text area widget the text is split only at its own line ends.
  if (!w) return textLines(Text);
  // The lines as the page's own size shows them: the widget's font is larger at a zoom, its width too.
  const QFont font = entries_.at(&control).BaseFont;
  // The area's own wrapping: its text width inside the frame, the scroll bar and the margins.
  const int frame = 2 * w->frameWidth();
  const int scrollBar = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // For example, Width 200, a frame of 2, a 16 pixel bar and a margin of 2 leave 200 minus 2 minus
  // 16 minus 4, that is 178, for text.
  const qreal width = std::max(1, control.Width - frame - scrollBar) - 2 * w->document()->documentMargin();
  QTextOption option;
  option.setWrapMode(w->wordWrapMode());
  std::vector<std::string> lines;
  for (const std::string& paragraph : textLines(Text)) {
    const QString text = qs(paragraph);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    bool any = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width is at least 1, so a narrow area still makes progress, one character or word to a
      // line.
      line.setLineWidth(std::max<qreal>(1, width));
      lines.push_back(utf8(text.mid(line.textStart(), line.textLength())));
      any = true;
    }
    layout.endLayout();
    // An empty paragraph still counts as one empty line.
    if (!any) lines.emplace_back();
  }
  return lines;
}

bool QtFormControls::eventFilter(QObject* watched, QEvent* event) {
  const auto it = owners_.find(watched);
  if (it == owners_.end()) return false;
  TFormControlObj& control = *it->second;
  switch (event->type()) {
    case QEvent::FocusIn:
      // Focus-in and focus-out are reported only when Active changes, so repeated focus events do
      // not call the form twice.
      if (!control.Active) {
        control.GotFocus();
        if (OnFocusChange) OnFocusChange();
      }
      break;
    case QEvent::FocusOut:
      // The drop-down list of a combo box takes the focus only while it is open.
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) break;
      if (control.Active) {
        control.LostFocus();
        if (OnFocusChange) OnFocusChange();
      }
      break;
    case QEvent::MouseButtonRelease:
      // Only edit boxes, text areas and plain lists count a mouse release; combos, buttons, check
      // boxes and radios report their clicks through their own signals.
      if (dynamic_cast<TEditFormControlObj*>(&control) || dynamic_cast<TTextAreaFormControlObj*>(&control) ||
          (dynamic_cast<TListBoxFormControlObj*>(&control) && !dynamic_cast<TComboFormControlObj*>(&control)))
        control.ControlClick();
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      if (enter && (dynamic_cast<TEditFormControlObj*>(&control) || dynamic_cast<TTextAreaFormControlObj*>(&control))) {
        // The form's handler gets the Enter key as code 13 and may set it to 0, which keeps the
        // widget from seeing the key.
        char16_t code = 13;
        control.MyForm->HandleEditKeyPress(control, code);
        return code == 0;
      }
      if (enter && dynamic_cast<TButtonFormControlObj*>(&control)) {
        static_cast<QPushButton*>(watched)->click();
        return true;
      }
      const bool box = dynamic_cast<TCheckBoxFormControlObj*>(&control) != nullptr;
      // Other keys are left to the widget unless they are arrows on a check box or radio button.
      if (!isArrow(key->key()) || (!box && !dynamic_cast<TRadioButtonFormControlObj*>(&control))) break;
      TRadioButtonFormControlObj* target = nullptr;
      if (control.MyForm->HandleRadioArrowKey(control, windowsArrow(key->key()), target)) {
        // Moving to a radio of the group checks it, as with Qt's own radio groups.
        if (target && !target->Disabled) {
          // The target is focused and checked only when it is enabled.
          focusControl(*target);
          target->SetChecked(true);
        }
      } else if (OnViewerKey) {
        OnViewerKey(key);
      }
      // Arrows on check boxes and radios are always taken, so Qt's own focus moves and its
      // toggling never happen.
      return true;
    }
    default: break;
  }
  return false;
}

// Nothing is scrolled off screen, so the offset is always the origin.
TOffscreenControls::TOffscreenControls(int pixelsPerInch)
    : area_(std::make_unique<QWidget>()),
      widgets_(std::make_unique<QtFormControls>(
          area_.get(), [] { return QPoint(); }, pixelsPerInch)) {}

TOffscreenControls::~TOffscreenControls() {
  // Runs the deferred deletes first, so widgets released with deleteLater are deleted while the
  // controls object still exists; only then do the controls and the window go, in that order.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  widgets_.reset();
  area_.reset();
}

void TPaintedControls::placeControl(html::TFormControlObj& control, int x, int y) {
  // With no canvas set nothing is drawn.
  if (!canvas_) return;
  if (QWidget* widget = painter_ && widgets_ ? widgets_->widgetOf(control) : nullptr) {
    // Drawn into a picture of its own at the painter's resolution: a widget drawn straight onto a scaled
    // painter of another device places its inner parts wrongly and leaves the painter's state changed.
    widget->resize(control.Width, control.Height);
    // For example, a painter scaled by 2 on a device with pixel ratio 1 gives ratio 2; the ratio
    // is always kept between 1 and 4.
    const qreal ratio = std::clamp(painter_->transform().m11() * painter_->device()->devicePixelRatioF(), 1.0, 4.0);
    QImage picture(QSize(control.Width, control.Height) * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    // Transparent first, so the widget's unpainted parts show the page underneath.
    picture.fill(Qt::transparent);
    widget->render(&picture);
    painter_->drawImage(QRect(x, y - yOffset_, control.Width, control.Height), picture);
    return;
  }
  html::paintControlStandIn(*control.Document, *canvas_,
                            {x, y - yOffset_, x + control.Width, y - yOffset_ + control.Height}, control.BkColor);
}

}  // namespace lumora::viewer
