#pragma once
// The page viewer: one HTML document (or a plain-text file, or a single picture) laid out and painted by the
// engine in a panel with scroll bars; links under the mouse, following them, selection, anchors, the
// viewer's history and its visited links.

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <string_view>
#include <utility>

#include "html/model/html_document.h"
#include "html/model/html_forms.h"  // Qt's meta types need the controls its signals name complete
#include "url/link_resolver.h"
#include "viewer/qt_platform.h"

namespace lumora::viewer {

enum THtmlFileType { ftHTML, ftText, ftImage };
enum THTMLBorderStyle { htFocused, htNone, htSingle };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TProgressStage { psStarting, psRunning, psEnding };

// htOptions bits.
enum htOptionEnum : unsigned {
  htOverLinksActive = 1 << 0,
  htNoLinkUnderline = 1 << 1,
  htPrintTableBackground = 1 << 2,
  htPrintBackground = 1 << 3,
  htPrintMonochromeBlack = 1 << 4,
  htShowDummyCaret = 1 << 5,
  htShowVScroll = 1 << 6,
  htNoWheelMouse = 1 << 7,
};

class EPageLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the viewer was in a document: a position that survives a re-layout, the kind of document, and what
// the reader had entered in its forms.
struct PositionObj {
  int Position = 0;
  THtmlFileType FileType = ftHTML;
  html::TSectionList::TFormValues FormValues;
};

class QtFormControls;
class TPageAccessibleTree;

class TPageViewer;

// The panel the document is painted on; its mouse goes to the viewer.
class TPaintPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TPaintPanel(TPageViewer* viewer);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TPageViewer* viewer_;
};

class TPageViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TPageViewer(QWidget* parent = nullptr);
  ~TPageViewer() override;

  // --- Loading ---
  // An HTML file (a "#name" part scrolls to that anchor); ignored while Processing or for an empty name.
  // A missing file throws EPageLoadError "Can't locate file: " + its name and leaves the page as it was.
  void LoadFromFile(const QString& FileName);
  // The same for a file its caller has read already (Text is its content).
  void LoadFromFile(const QString& FileName, std::string Text);
  void LoadTextDocument(const QString& FileName);
  void LoadImageDocument(const QString& FileName);
  // HTML text given directly; Reference stands for its file name (its base and its "#" part).
  void LoadFromString(const std::string& Source, const QString& Reference);
  virtual void LoadFile(const QString& FileName, THtmlFileType FileType);
  // A link's name made the file it stands for (and its "?" and "#" parts put back).
  QString ExpandName(const QString& Name) const;
  // The one way a link of this page is resolved (UTF-8 in, see url/link_resolver.h); the help viewer resolves
  // inside its help file instead.
  virtual url::ResolvedLink resolveLink(std::string_view link) const;
  virtual void Clear();

  // --- Position ---
  bool ScrollToAnchor(QString Name);
  // The vertical position as the index of the item at the top of the view and the distance into it, so
  // that it survives a re-layout at another width (the plain offset when no item is above).
  int DocPosition() const;
  void setDocPosition(int position);
  void ScrollTo(int Y);
  int scrollPosition() const { return vScroll_->value(); }
  int horizontalPosition() const { return hScroll_->value(); }
  int scrollHeight() const { return scrollHeight_; }
  int maximumWidth() const { return maxWidth_; }
  // Lays the document out again at the viewer's width, keeping the position.
  void Relayout();
  // --- Zoom ---
  // The page shown Zoom times larger (1: as written), as a browser's page zoom does: laid out at the
  // viewer's width divided by the zoom and painted through a painter scaled by it, so text, rules and
  // pictures are drawn at the screen's own resolution (a picture from its own pixels). Scroll positions,
  // DocPosition and the engine's coordinates stay the page's own pixels. Keeps the document position.
  double zoom() const { return zoom_; }
  void setZoom(double zoom);
  // The reader's theme for the pages shown here (at once; the page is painted again).
  const html::TReadingTheme& readingTheme() const { return document_->Theme; }
  void setReadingTheme(const html::TReadingTheme& theme);
  // The reader's own font over the page's (an empty family: the page's own), from the next load on.
  void setReaderFont(const QString& family, double points);

  // --- What the viewer shows ---
  QString CurrentFile() const { return currentFile_; }
  QString DocumentTitle() const { return documentTitle_; }
  THtmlFileType FileType() const { return fileType_; }
  const std::string& DocumentSource() const { return documentSource_; }
  QString Base() const { return base_; }
  QString BaseTarget() const { return baseTarget_; }
  void setOwnerBase(const QString& base) { ownerBase_ = base; }
  QString URL() const { return url_; }
  QString Target() const { return target_; }
  QString LinkText() const { return linkText_; }
  bool Processing() const { return processing_; }
  html::TSectionList& document() { return *document_; }
  // The fonts, pictures and style sheets the page is shown with.
  const html::THtmlHost& host() const { return host_; }
  TPaintPanel* paintPanel() const { return panel_; }
  // A point on the panel as a point of the page (its own pixels), and a rectangle of the page where it is
  // drawn on the panel: scrolled and zoomed.
  QPoint toDocument(const QPoint& panelPoint) const;
  QRect documentToPanel(const core::TRect& r) const;
  QScrollBar* verticalBar() const { return vScroll_; }
  QScrollBar* horizontalBar() const { return hScroll_; }
  // The selected text with CR LF between paragraphs (images and controls left out).
  QString selectedText();
  void selectAll();

  // --- History and visited links ---
  const QStringList& History() const { return history_; }
  const QStringList& TitleHistory() const { return titleHistory_; }
  const QVector<PositionObj>& PositionHistory() const { return positionHistory_; }
  int HistoryIndex() const { return historyIndex_; }
  void setHistoryIndex(int index);
  int HistoryMaxCount() const { return historyMaxCount_; }
  void setHistoryMaxCount(int count);
  void ClearHistory();
  const QStringList& VisitedLinks() const { return visitedLinks_; }
  int VisitedMaxCount() const { return visitedMaxCount_; }
  void setVisitedMaxCount(int count);

  // --- Settings (used from the next load unless said otherwise) ---
  QColor DefBackground() const { return defBackground_; }
  void setDefBackground(const QColor& color);  // at once
  QString DefFontName() const { return defFontName_; }
  void setDefFontName(const QString& name) { defFontName_ = name; }
  QString DefPreFontName() const { return defPreFontName_; }
  void setDefPreFontName(const QString& name) { defPreFontName_ = name; }
  double DefFontSize() const { return defFontSize_; }
  void setDefFontSize(double size) { defFontSize_ = size; }
  QColor DefFontColor() const { return defFontColor_; }
  void setDefFontColor(const QColor& color) { defFontColor_ = color; }
  QColor DefHotSpotColor() const { return defHotSpotColor_; }
  void setDefHotSpotColor(const QColor& color) { defHotSpotColor_ = color; }
  QColor DefVisitedLinkColor() const { return defVisitedLinkColor_; }
  void setDefVisitedLinkColor(const QColor& color) { defVisitedLinkColor_ = color; }
  QColor DefOverLinkColor() const { return defOverLinkColor_; }
  void setDefOverLinkColor(const QColor& color) { defOverLinkColor_ = color; }
  int MarginWidth() const { return marginWidth_; }
  void setMarginWidth(int width) { marginWidth_ = width; }
  int MarginHeight() const { return marginHeight_; }
  void setMarginHeight(int height) { marginHeight_ = height; }
  bool ViewImages() const { return document_->ShowImages; }
  void setViewImages(bool view);
  bool NoSelect() const { return noSelect_; }
  void setNoSelect(bool noSelect);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void setScrollBars(TScrollStyle style);
  THTMLBorderStyle BorderStyle() const { return borderStyle_; }
  // The frame drawn round the page: 2 pixels, or none without a border style.
  int frameThickness() const { return borderStyle_ == htNone ? 0 : 2; }
  void setBorderStyle(THTMLBorderStyle style);
  unsigned htOptions() const { return options_; }
  void sethtOptions(unsigned options);
  QString ServerRoot() const { return serverRoot_; }
  void setServerRoot(const QString& root);
  // A frame owner takes over link clicks and visited links.
  void setFrameOwned(bool owned) { frameOwned_ = owned; }
  // Pages that do not come from files (a help file's topics, read by an override of LoadFile) bring
  // their pictures and style sheets from the same place; null stands for the files'.
  void setResourceHosts(html::IImageHost* images, html::IResourceReader* resources);

  // --- Mouse, as the paint panel hands it over (panel coordinates) ---
  void panelMouseDown(QMouseEvent* event);
  void panelMouseMove(QMouseEvent* event);
  void panelMouseUp(QMouseEvent* event);
  void panelDoubleClick(QMouseEvent* event);
  void paintPanelArea(QPainter& painter, const QRect& clip);

  // Follows URL (set by a click or by keyboard activation).
  void FollowLink();
  // FollowLink once the current input event is handled; a failure shows the error box.
  void followLinkLater();
  // The find bar (Ctrl+F): the next or previous match of its text is selected and scrolled into view.
  void showFindBar();
  bool findNext(bool backward);
  // Marks every place on the page where one of `words` starts a word (letter case ignored; a word found
  // as the start of a longer one, as a search finds "install" in "installing", is marked too); returns
  // how many. An empty list takes the marks away.
  int markWords(const std::vector<std::u16string>& words);
  int markCount() const { return static_cast<int>(interaction_.Marks.size()); }
  // Selects the next (or previous) mark after the selection and scrolls it into view; false when there
  // is none that way.
  bool nextMark(bool backward);
  void hideFindBar();
  // The link that has the keyboard focus, or null.
  const html::TUrlTarget* focusedLink() const { return focusedLink_; }
  // Opens a closed DETAILS of a page of today or closes an open one (by the source position of its start
  // tag, TSectionList::TDisclosure): the page is read and laid out again with the part above it where it
  // was on the screen, what the reader typed into its forms kept. A click on its summary or Enter on the
  // focused summary does it. The DETAILS flipped go with the page when another is loaded.
  void toggleDetails(int detailsPos);
  // The DETAILS whose summary has the keyboard focus (Tab moves through links, controls and summaries), or -1.
  int focusedSummary() const { return focusedSummary_; }
  // The native controls of the page's forms.
  QtFormControls& formControls() const { return *formControls_; }
  void copySelection();

  // --- What assistive technology reads and moves (page_viewer_accessible.h) ---
  // The selection in document positions (empty when To <= From) and the caret: the end of the selection
  // the reader moved, or where the last click or the last call put it (-1 before any).
  std::pair<int, int> selection() const { return {interaction_.SelStart, interaction_.SelEnd}; }
  int caretPosition() const { return caret_; }
  // Selects [From, To) with the caret at To (an empty range only places the caret) and shows it.
  void setSelection(int From, int To);
  // Follows a link of the page as Enter on it does.
  void activateLink(const html::TUrlTarget& link);
  // Scrolls so that the line of a document position is in view.
  void scrollToPosition(int position);
  // What the page tells assistive technology, made when one first asks.
  TPageAccessibleTree& accessibleTree();

 signals:
  void OnHotSpotCovered(QObject* Sender, const QString& SRC);
  // Handled set by a handler stops the viewer's own action.
  void OnHotSpotClick(QObject* Sender, const QString& SRC, bool* Handled);
  void OnHistoryChange(QObject* Sender);
  void OnProgress(QObject* Sender, lumora::viewer::TProgressStage Stage, int PercentDone);
  void OnProcessing(QObject* Sender, bool ProcessingOn);
  void OnParseBegin(QObject* Sender);
  void OnParseEnd(QObject* Sender);
  void OnMeta(QObject* Sender, const QString& HttpEq, const QString& Name, const QString& Content);
  void OnLink(QObject* Sender, const QString& Rel, const QString& Rev, const QString& Href);
  void OnMetaRefresh(QObject* Sender, int Delay, const QString& URL);
  void OnSoundRequest(QObject* Sender, const QString& SRC, int Loop, bool Terminate);
  // The viewer got the keyboard focus.
  void OnEnter(QObject* Sender);
  void OnMouseDouble(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  // Ctrl+wheel: the reader asks for the zoom Steps steps larger (negative: smaller). Without a receiver
  // the viewer zooms itself.
  void OnZoomWheel(QObject* Sender, int Steps);
  // Form controls: a click (with the element's ONCLICK), focus, blur and change (ONFOCUS, ONBLUR, ONCHANGE).
  void OnObjectClick(QObject* Sender, lumora::html::TFormControlObj* Obj, const QString& OnClick);
  void OnObjectFocus(QObject* Sender, lumora::html::TFormControlObj* Obj, const QString& Attribute);
  void OnObjectBlur(QObject* Sender, lumora::html::TFormControlObj* Obj, const QString& Attribute);
  void OnObjectChange(QObject* Sender, lumora::html::TFormControlObj* Obj, const QString& Attribute);
  // A file field's browse button: S holds the field's text; what a handler leaves there goes into the field.
  void OnFileBrowse(QObject* Sender, lumora::html::TFormControlObj* Obj, QString* S);
  // A form was submitted (after the click or key that did it has been handled). Without a connection a
  // submit does nothing.
  void OnFormSubmit(QObject* Sender, const QString& Action, const QString& Target, const QString& EncType,
                    const QString& Method, const QStringList& Results);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab move the keyboard focus through the page's links before leaving the viewer.
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void connectNotify(const QMetaMethod& signal) override;
  void disconnectNotify(const QMetaMethod& signal) override;

 private:
  void setProcessing(bool on);
  // A load that records the page left in the history when the file or its kind changed.
  void loadWithHistory(const QString& fileName, THtmlFileType fileType, std::optional<std::string> text);
  void loadFile(const QString& fileName, THtmlFileType fileType, std::optional<std::string> text);
  void connectDocumentEvents();
  void prepareLoad();
  // Reads the page again at the viewer's size on the screen when it was read before the viewer was shown and
  // its style asked for the screen's size; true when it did.
  bool rereadForTheScreen();
  void parseDocument(THtmlFileType type, const QString& name);
  void finishParse();
  void LayoutDocument();
  void ArrangeScrollBars();
  int layOutAt(int width);
  void setScrollTop(int y);
  int clampedTop(int y) const;
  void scrollBy(int dy);
  void setHorizontal(int x);
  void AddHistoryEntry(const QString& OldFile, const QString& OldTitle, THtmlFileType OldType,
                       html::TSectionList::TFormValues Forms, int OldPosition);
  void AddVisitedLink(const QString& Link);
  void MarkVisitedLinks();
  bool linkTargetMatches(const html::TUrlTarget& url, const QString& link) const;
  void updateBorder();
  void extendSelection(int x, int y);
  int positionAt(int x, int y);
  // Scroll boxes of the page (document coordinates): a box moved; a press on a bar (whether it was on one),
  // and the thumb dragged.
  void boxScrolled();
  bool pressScrollBar(const QPoint& p);
  void dragThumb(const QPoint& p);
  void hoverTimerTick();
  void panStep();
  // Panel pixels as the page's own pixels at the zoom (rounded down), and a page rectangle on the panel.
  int pagePixels(int panelPixels) const;
  QRect toPanel(const core::TRect& r) const;
  void focusLink(const html::TUrlTarget* link);
  // The selection or the caret moved: assistive technology is told.
  void selectionMoved();
  void showControl(const html::TFormControlObj& control);
  void connectFormSubmit();

  QtTextMetrics metrics_;
  html::TFileImageHost images_;
  html::TFileResourceReader resources_;
  html::THtmlHost host_;
  std::unique_ptr<QtFormControls> formControls_;  // outlives the document, which lets its controls go
  // Hover, button and selection: the viewer's, kept across the documents it shows.
  html::TInteraction interaction_;
  std::unique_ptr<html::TSectionList> document_;

  QWidget* borderPanel_;
  TPaintPanel* panel_;
  QScrollBar* vScroll_;
  QScrollBar* hScroll_;
  QTimer hoverTimer_;
  QTimer panTimer_;
  QTimer animationTimer_;  // runs while the page has animated pictures
  void animationTick();

  std::string documentSource_;
  QString currentFile_, documentTitle_, base_, ownerBase_, baseTarget_;
  THtmlFileType fileType_ = ftHTML;
  QString url_, target_, linkText_;
  bool processing_ = false;
  bool parsedUnshown_ = false;  // the page was read while the viewer was not on the screen
  QStringList history_, titleHistory_;
  QVector<PositionObj> positionHistory_;
  int historyIndex_ = 0;
  int historyMaxCount_ = 0;
  QStringList visitedLinks_;
  int visitedMaxCount_ = 50;
  int scrollHeight_ = 0, maxWidth_ = 0;
  double zoom_ = 1;
  int selectionAnchor_ = 0, mouseDownPosition_ = -1;
  bool selecting_ = false, linkJustFollowed_ = false;
  bool panning_ = false;
  // A scroll box's thumb being dragged: the box, which bar, and where along the thumb it was taken.
  html::TBlock* thumbBox_ = nullptr;  // a block of document_, reset when it is cleared
  bool thumbVertical_ = false;
  int thumbGrab_ = 0;
  int panStartY_ = 0, panY_ = 0;
  int refreshDelay_ = 0;
  QString refreshUrl_;
  bool frameOwned_ = false;

  QColor defBackground_;
  QString defFontName_ = "Times New Roman", defPreFontName_ = "Courier New";
  double defFontSize_ = 12;
  QColor defFontColor_;
  QColor defHotSpotColor_ = QColor(0, 0, 255), defVisitedLinkColor_ = QColor(128, 0, 128),
         defOverLinkColor_ = QColor(0, 0, 255);
  int marginWidth_ = 10, marginHeight_ = 5;
  bool noSelect_ = false;
  TScrollStyle scrollBars_ = ssBoth;
  THTMLBorderStyle borderStyle_ = htFocused;
  unsigned options_ = htPrintTableBackground | htPrintMonochromeBlack;
  QString serverRoot_;
  const html::TUrlTarget* focusedLink_ = nullptr;
  int focusedSummary_ = -1;
  std::set<int> toggledDetails_;  // the DETAILS of the page shown that the reader opened or closed
  int lastPaintedTop_ = 0;        // the scroll position the panel's pixels show
  QSize laidOutSize_;             // the size of the last layout
  QWidget* findBar_ = nullptr;
  QLineEdit* findText_ = nullptr;
  QCheckBox* findCase_ = nullptr;
  QLabel* findStatus_ = nullptr;  // says when the text is not on the page
  int caret_ = -1;
  // Empties the document; what pointed into it (the focused link, the accessible outline) goes with it.
  void clearDocument();
  // Last, so that it goes first: its interfaces point into the document.
  std::unique_ptr<TPageAccessibleTree> accessibleTree_;
};

// The engine's colour for a Qt colour (red in the low byte).
html::TColor toEngineColor(const QColor& color);

}  // namespace lumora::viewer
