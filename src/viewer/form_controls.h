#pragma once
// The native controls behind a page's form elements: Qt widgets that are children of the viewer's drawing
// area (edit boxes, push buttons, check boxes, radio buttons, list boxes, drop-down lists, text areas). The
// form model (html/html_forms.h) holds the values; a widget shows its control's value and tells the model
// what the reader does with it (typing, clicks, focus, keys).

#include <QCheckBox>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QComboBox>
#include <QObject>
#include <QPoint>
#include <QProxyStyle>
#include <QRadioButton>
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "html/html_host.h"
#include "html/style/html_reading_theme.h"

class QKeyEvent;
class QPainter;

namespace lumora::html {
class TEditFormControlObj;
class TFormControlObj;
class TListBoxFormControlObj;
}  // namespace lumora::html

namespace lumora::viewer {

// A form's check box. Arrow keys go to the form (and from there to the page), not to Qt's focus moves.
// At a zoom its indicator is drawn that much larger (a style draws it at one size whatever the widget's),
// and a click anywhere on the widget is a click on it.
class TFormCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;
  void setZoom(double zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& point) const override { return rect().contains(point); }

 private:
  double zoom_ = 1;
};

// A form's radio button: the form keeps its group (NAME), so a click never unchecks it. It zooms as a
// check box does.
class TFormRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  using QRadioButton::QRadioButton;
  void setZoom(double zoom);

 protected:
  void nextCheckState() override {
    if (!isChecked()) setChecked(true);
  }
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& point) const override { return rect().contains(point); }

 private:
  double zoom_ = 1;
};

// A drop-down list that tells when it drops down (a control click, as when an item is picked).
class TFormComboBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override {
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
  }
};

class QtFormControls : public QObject, public html::IFormControlHost {
  Q_OBJECT
 public:
  // Controls are children of Parent. Offset gives the document point shown at Parent's top-left corner.
  QtFormControls(QWidget* Parent, std::function<QPoint()> Offset, int PixelsPerInch);
  ~QtFormControls() override;

  html::TControlSize controlSize(const html::TFormControlObj& control) override;
  void placeControl(html::TFormControlObj& control, int x, int y) override;
  void releaseControl(html::TFormControlObj& control) override;
  void hideControlsOutOfView() override;
  // The page's pixels moved by DY (a short scroll): the controls on show move along; hidden ones stay put,
  // however many the page holds.
  void scrollShown(int dy);
  // The page is shown at Zoom (1 = as laid out): controls are placed and their fonts drawn that much
  // larger; their sizes for layout stay the page's.
  void setZoom(double zoom) { zoom_ = zoom; }
  // The reader's theme: the controls' colours (their palettes) mapped as the page's are.
  void setReadingTheme(const html::TReadingTheme& theme) {
    theme_ = theme;
    ++themeSerial_;
  }
  void controlChanged(html::TFormControlObj& control) override;
  std::vector<std::string> displayedLines(const html::TFormControlObj& control, const std::string& text) override;

  // The widget of Control: null for hidden fields, and before the control was first measured or, for the
  // kinds that share a measurement, first shown or focused.
  QWidget* widgetOf(const html::TFormControlObj& control) const;
  // A layout has sized Control (it takes the keyboard focus from now on; its widget may wait until shown).
  bool laidOut(const html::TFormControlObj& control) const;
  // The control whose widget is Widget or holds it (a list's or text area's inner part), or null.
  html::TFormControlObj* controlOf(const QWidget* widget) const;
  // Gives Control's widget the keyboard focus, shown where the last layout put it.
  void focusControl(html::TFormControlObj& control);
  // Keys the controls leave to the page (arrow keys on check boxes scroll it).
  std::function<void(QKeyEvent* Event)> OnViewerKey;
  // A control got or lost the focus: the page shows or removes its focus mark.
  std::function<void()> OnFocusChange;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* Widget = nullptr;
    bool Sized = false;
    html::TControlSize Size;
    double FontZoom = 1;  // the zoom the widget's font is scaled for (measuring wants it at 1)
    QFont BaseFont;       // the font the page gave the control
    int ThemeSerial = 0;  // the theme its palette shows
    QPalette BasePalette;
  };
  // The widget's place on the panel for a document rectangle, and its font at the viewer's zoom.
  QRect onPanel(int x, int y, int width, int height) const;
  void scaleFont(Entry& entry);
  void showTheme(Entry& entry);
  static std::string shapeKey(const html::TFormControlObj& control);
  QWidget* ensure(html::TFormControlObj& control);
  QWidget* create(html::TFormControlObj& control);
  // The kinds that need this object: edit boxes share the password style, lists show their value at once.
  QWidget* createEdit(html::TEditFormControlObj& edit, const QFont& font);
  QWidget* createListBox(html::TListBoxFormControlObj& list, const QFont& font);
  html::TControlSize measure(const html::TFormControlObj& control, QWidget* widget) const;
  void watch(QWidget* widget, html::TFormControlObj& control);
  void showValue(html::TFormControlObj& control, QWidget* widget);

  QWidget* parent_;
  std::function<QPoint()> offset_;
  int pixelsPerInch_;
  double zoom_ = 1;
  html::TReadingTheme theme_;
  int themeSerial_ = 0;
  std::unique_ptr<QProxyStyle> passwordStyle_;  // password boxes show every character as "*"
  std::unordered_map<const html::TFormControlObj*, Entry> entries_;
  std::unordered_map<std::string, html::TControlSize> sizesByShape_;
  std::unordered_map<const QObject*, html::TFormControlObj*> owners_;  // widgets and their inner parts
  std::unordered_set<QWidget*> shown_;                                 // the widgets on show
};

// The reader's form widgets for a page drawn away from the screen (a picture of it, paper), made in a window
// that is never shown. Made before the document: the controls it gives back leave with deleteLater, and are
// deleted here one by one, each with its event, before the window would take them with their events queued.
class TOffscreenControls {
 public:
  explicit TOffscreenControls(int pixelsPerInch);
  ~TOffscreenControls();
  TOffscreenControls(const TOffscreenControls&) = delete;
  TOffscreenControls& operator=(const TOffscreenControls&) = delete;
  QtFormControls& widgets() { return *widgets_; }
  // The window the widgets are children of.
  QWidget& area() { return *area_; }

 private:
  std::unique_ptr<QWidget> area_;
  std::unique_ptr<QtFormControls> widgets_;
};

// Form controls drawn with the page instead of shown on it (a picture of the page, a printed page): sized by
// Sizes, each drawn where the page puts it. Through a painter, a control is the reader's widget for it from
// Widgets, drawn as it looks with the value the page gives it; otherwise it is the sunken box that stands for
// a control (the same on every machine).
class TPaintedControls : public html::IFormControlHost {
 public:
  // Made before the documents whose controls it draws: they give their controls back as they go.
  explicit TPaintedControls(html::IFormControlHost& sizes, QtFormControls* widgets = nullptr)
      : sizes_(sizes), widgets_(widgets) {}
  // Where the controls are drawn from now on (null: nowhere); YOffset is the document row at the canvas's top.
  // Painter, when given, is the one Canvas draws with.
  void setCanvas(html::ICanvas* canvas, int yOffset, QPainter* painter = nullptr) {
    canvas_ = canvas;
    yOffset_ = yOffset;
    painter_ = painter;
  }
  html::TControlSize controlSize(const html::TFormControlObj& control) override { return sizes_.controlSize(control); }
  void placeControl(html::TFormControlObj& control, int x, int y) override;
  void releaseControl(html::TFormControlObj&) override {}

 private:
  html::IFormControlHost& sizes_;
  QtFormControls* widgets_;
  html::ICanvas* canvas_ = nullptr;
  QPainter* painter_ = nullptr;
  int yOffset_ = 0;
};

}  // namespace lumora::viewer
