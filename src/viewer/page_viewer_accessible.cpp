// The page viewer's accessible interfaces: the viewer as a document, the outline's nodes as its children.
#include "viewer/page_viewer_accessible.h"

#include <QAccessibleWidget>
#include <QWindow>
#include <algorithm>

#include "html/model/html_section.h"
#include "viewer/form_controls.h"
#include "viewer/page_viewer.h"

namespace lumora::viewer {
namespace {

using html::TOutlineNode;
using html::TOutlineRole;

// --- Document pixels and the screen ---

QRect toScreen(const TPageViewer& viewer, const html::TRect& box) {
  // Maps a box in document pixels to screen coordinates: documentToPanel applies the scroll and
  // the zoom, and mapToGlobal adds the panel's place on the screen. A box whose right or bottom
  // lies before its left or top comes out with zero width or height instead of a negative size.
  const QRect onPanel = viewer.documentToPanel(box);
  return {viewer.paintPanel()->mapToGlobal(onPanel.topLeft()),
          QSize(std::max(0, onPanel.width()), std::max(0, onPanel.height()))};
}

// The reverse of toScreen: a screen point goes to panel coordinates, then through the viewer's
// scroll and zoom into document pixels.
QPoint toDocument(const TPageViewer& viewer, const QPoint& global) {
  return viewer.toDocument(viewer.paintPanel()->mapFromGlobal(global));
}

// Right and Bottom are excluded, so two boxes that touch never both claim the same point.
bool contains(const html::TRect& box, const QPoint& p) {
  return p.x() >= box.Left && p.x() < box.Right && p.y() >= box.Top && p.y() < box.Bottom;
}

// Where a character of the page is drawn, in document pixels: its line's top and height, its own width.
html::TRect characterBox(TPageViewer& viewer, int position) {
  // The width is the distance to the next character when that character is on the same line. The
  // height is that of the line holding the position. Example: the character at (40, 100) with the
  // next at (47, 100) gets width 7; if the next character has wrapped to (0, 120), the default
  // width of 8 stays.
  html::TSectionList& document = viewer.document();
  const std::optional<html::TPoint> at = document.PositionToPoint(position);
  // A position the document cannot place gets an empty box.
  if (!at) return {};
  int width = 8, height = 16;
  // Clamped to at least 1, so a next character at or left of this one still gives a box with some
  // width.
  if (const std::optional<html::TPoint> next = document.PositionToPoint(position + 1); next && next->Y == at->Y)
    width = std::max(1, next->X - at->X);
  if (const auto found = document.CharAtPosition(position); found && found->Section) {
    const html::TSection& section = *found->Section;
    // Line Start and Ln count from the section's start, so the document position is made
    // section-local first.
    const int i = position - section.StartCurs;
    // There is no break, so if several lines matched, the last one would set the height.
    for (const html::LineRec& line : section.Lines)
      if (i >= line.Start && i < line.Start + line.Ln) height = line.SpaceBefore + line.LineHt + line.SpaceAfter;
  }
  return {at->X, at->Y, at->X + width, at->Y + height};
}

// --- Text over a range of the page's positions ---

// The text interface of the document and of its nodes: local offsets are positions from the range's start.
class TRangeText : public QAccessibleTextInterface {
 public:
  // Each subclass supplies the absolute range through start() and end(). The viewer is always
  // reached through the tree, so selection and caret are read live and never copied.
  explicit TRangeText(TPageAccessibleTree& tree) : tree_(tree) {}

  // Both offsets are zeroed first, so a caller gets defined values for a missing selection too.
  // Only index 0 exists. Example: a range starting at 100 with the selection 120..130 reports
  // 20..30.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    const auto [from, to] = selected();
    if (selectionIndex != 0 || from >= to) return;
    *startOffset = from - start();
    *endOffset = to - start();
  }
  // Counts 0 or 1, and only the part of the viewer's selection that falls inside this range.
  int selectionCount() const override {
    const auto [from, to] = selected();
    return from < to ? 1 : 0;
  }
  // There is a single selection, so adding one replaces it.
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int selectionIndex) override {
    // Collapses the selection onto the caret, so the caret stays where it was.
    if (selectionIndex == 0) viewer().setSelection(viewer().caretPosition(), viewer().caretPosition());
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) return;
    // Both offsets are clamped into the range by position(). The viewer then puts the caret at the
    // end offset.
    viewer().setSelection(position(startOffset), position(endOffset));
  }
  int cursorPosition() const override {
    // The end is inclusive here, so a caret just past the last character still counts. A caret of
    // -1 (no click yet) or one outside the range gives -1.
    const int caret = viewer().caretPosition();
    return caret >= start() && caret <= end() ? caret - start() : -1;
  }
  void setCursorPosition(int offset) override {
    // An empty range only places the caret, as setSelection on the viewer does.
    const int at = position(offset);
    viewer().setSelection(at, at);
  }
  QString text(int startOffset, int endOffset) const override {
    // The text comes from the outline between the two absolute positions, not from the painted
    // page.
    return QString::fromStdU16String(outline().text(position(startOffset), position(endOffset)));
  }
  int characterCount() const override { return end() - start(); }
  // The offset is clamped, so offset == characterCount gives the box of the position just past the
  // range.
  QRect characterRect(int offset) const override {
    return toScreen(viewer(), characterBox(viewer(), position(offset)));
  }
  // Half-open, unlike cursorPosition: a point on the range's end position, or outside the range,
  // gives -1.
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint p = toDocument(viewer(), point);
    const int at = viewer().document().PositionAtPoint(p.x(), p.y()).Position;
    return at >= start() && at < end() ? at - start() : -1;
  }
  // Only the start is brought into view; the viewer scrolls by line.
  void scrollToSubstring(int startIndex, int endIndex) override {
    (void)endIndex;
    viewer().scrollToPosition(position(startIndex));
  }
  // No formatting is exposed: a single run spanning the whole range with no attributes.
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 protected:
  // Absolute document positions; the local offset 0 is start().
  virtual int start() const = 0;
  virtual int end() const = 0;
  virtual const html::TOutline& outline() const = 0;
  TPageViewer& viewer() const { return tree_.viewer(); }
  TPageAccessibleTree& tree_;

 private:
  // Clamps a local offset into [0, length] and makes it absolute. Example: with start 100 and end
  // 150, offset 70 gives 150 and offset -5 gives 100.
  int position(int offset) const { return start() + std::clamp(offset, 0, end() - start()); }
  // The viewer's selection inside the range.
  std::pair<int, int> selected() const {
    // The intersection of the viewer's selection with the range. Example: selection 10..40 in
    // range 30..60 gives 30..40. A selection outside the range gives from >= to, which callers
    // treat as no selection.
    const auto [from, to] = viewer().selection();
    return {std::max(from, start()), std::min(to, end())};
  }
};

// --- The children of a node ---

int childCountOf(const TOutlineNode& node) { return static_cast<int>(node.Children.size()); }

// Out-of-range indexes give null rather than reaching into Children.
QAccessibleInterface* childOf(TPageAccessibleTree& tree, const TOutlineNode& node, int index) {
  if (index < 0 || index >= childCountOf(node)) return nullptr;
  return tree.interfaceFor(node.Children[static_cast<size_t>(index)]);
}

// A linear scan that compares interfaces. It works because interfaceFor returns the same cached
// interface for a node each time. While scanning, it creates interfaces for children not asked for
// before.
int indexOfChildOf(TPageAccessibleTree& tree, const TOutlineNode& node, const QAccessibleInterface* child) {
  for (int i = 0; i < childCountOf(node); ++i)
    if (tree.interfaceFor(node.Children[static_cast<size_t>(i)]) == child) return i;
  return -1;
}

// Only direct children are tested, and the first one whose box holds the point wins; deeper levels
// are found by asking that child in turn.
QAccessibleInterface* childAtOf(TPageAccessibleTree& tree, const TOutlineNode& node, int x, int y) {
  const QPoint p = toDocument(tree.viewer(), QPoint(x, y));
  for (const TOutlineNode& child : node.Children)
    if (contains(child.Box, p)) return tree.interfaceFor(child);
  return nullptr;
}

// None, and any kind not listed, falls back to Client.
QAccessible::Role controlRole(html::TOutlineControl kind) {
  switch (kind) {
    case html::TOutlineControl::Edit:
    case html::TOutlineControl::Password:
    case html::TOutlineControl::TextArea: return QAccessible::EditableText;
    case html::TOutlineControl::Button:
    case html::TOutlineControl::ImageButton: return QAccessible::Button;
    case html::TOutlineControl::CheckBox: return QAccessible::CheckBox;
    case html::TOutlineControl::RadioButton: return QAccessible::RadioButton;
    case html::TOutlineControl::List: return QAccessible::List;
    case html::TOutlineControl::ComboBox: return QAccessible::ComboBox;
    case html::TOutlineControl::None: break;
  }
  return QAccessible::Client;
}

// --- A node of the outline ---

class TNodeAccessible : public QAccessibleInterface,
                        public TRangeText,
                        public QAccessibleActionInterface,
                        public QAccessibleTableInterface,
                        public QAccessibleTableCellInterface {
 public:
  // Holds references into the tree's outline, so the interface is usable only until
  // TPageAccessibleTree::invalidate deletes it, which it does before dropping the outline. This is
  // why isValid can return true.
  TNodeAccessible(TPageAccessibleTree& tree, const html::TOutline& outline, const TOutlineNode& node)
      : TRangeText(tree), outline_(outline), node_(node) {}

  bool isValid() const override { return true; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return viewer().window()->windowHandle(); }
  // The outline's root is not exposed itself. Nodes directly under it report the viewer's own
  // interface as their parent, matching the children that TPageViewerAccessible lists.
  QAccessibleInterface* parent() const override {
    const TOutlineNode* up = node_.Parent;
    if (!up || !up->Parent) return QAccessible::queryAccessibleInterface(&viewer());
    return tree_.interfaceFor(*up);
  }
  QAccessibleInterface* child(int index) const override { return childOf(tree_, node_, index); }
  int childCount() const override { return childCountOf(node_); }
  int indexOfChild(const QAccessibleInterface* child) const override { return indexOfChildOf(tree_, node_, child); }
  QAccessibleInterface* childAt(int x, int y) const override { return childAtOf(tree_, node_, x, y); }

  // The description carries a link's URL or a heading's level. Help carries a link's target frame.
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return QString::fromStdU16String(node_.Name);
      case QAccessible::Description:
        if (node_.Role == TOutlineRole::Link) return QString::fromStdString(node_.Url);
        if (node_.Role == TOutlineRole::Heading) return QStringLiteral("level %1").arg(node_.Level);
        return {};
      case QAccessible::Help:
        // The frame a link opens in.
        return node_.Role == TOutlineRole::Link ? QString::fromStdString(node_.Target) : QString();
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return toScreen(viewer(), node_.Box); }
  // A cell marked Header is reported as a column header.
  QAccessible::Role role() const override {
    switch (node_.Role) {
      case TOutlineRole::Document: return QAccessible::Document;
      case TOutlineRole::Paragraph: return QAccessible::Paragraph;
      case TOutlineRole::Heading: return QAccessible::Heading;
      case TOutlineRole::List: return QAccessible::List;
      case TOutlineRole::ListItem: return QAccessible::ListItem;
      case TOutlineRole::Table: return QAccessible::Table;
      case TOutlineRole::Row: return QAccessible::Row;
      case TOutlineRole::Cell: return node_.Header ? QAccessible::ColumnHeader : QAccessible::Cell;
      case TOutlineRole::Caption: return QAccessible::StaticText;
      case TOutlineRole::Link: return QAccessible::Link;
      case TOutlineRole::Image: return QAccessible::Graphic;
      case TOutlineRole::FormControl: return controlRole(node_.ControlKind);
    }
    return QAccessible::Client;
  }
  // Offscreen when the node's box on the panel ends at or above the panel's top, or starts at or
  // below its bottom. Example with a panel 500 high: y -30 with height 30 is offscreen, and so is
  // y 500. A link is focused only while it is the viewer's focused link and the viewer has Qt
  // focus.
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    s.selectableText = hasText();
    const QRect onPanel = viewer().documentToPanel(node_.Box);
    s.offscreen = onPanel.y() + onPanel.height() <= 0 || onPanel.y() >= viewer().paintPanel()->height();
    if (node_.Role == TOutlineRole::Link) {
      s.focusable = true;
      s.linked = true;
      s.focused = viewer().focusedLink() == node_.Link && viewer().hasFocus();
    }
    return s;
  }
  // Each extra interface is offered only for the roles it fits; text only for the roles hasText
  // accepts.
  void* interface_cast(QAccessible::InterfaceType type) override {
    switch (type) {
      case QAccessible::TextInterface: return hasText() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
      case QAccessible::ActionInterface:
        return node_.Role == TOutlineRole::Link ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
      case QAccessible::TableInterface:
        return node_.Role == TOutlineRole::Table ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
      case QAccessible::TableCellInterface:
        return node_.Role == TOutlineRole::Cell ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
      default: return nullptr;
    }
  }

  // --- Text: the node's own range ---
  QString text(int startOffset, int endOffset) const override { return TRangeText::text(startOffset, endOffset); }

  // --- Links ---
  QStringList actionNames() const override { return {pressAction()}; }
  // Only the press action exists. A node with no Link pointer does nothing; otherwise the link is
  // followed as Enter on it would do.
  void doAction(const QString& actionName) override {
    if (actionName == pressAction() && node_.Link) viewer().activateLink(*node_.Link);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // --- Tables ---
  QAccessibleInterface* cellAt(int row, int column) const override {
    // Walks rows and then cells, matching spans. Example: a cell with Row 1 and RowSpan 2 answers
    // for rows 1 and 2.
    for (const TOutlineNode& line : node_.Children)
      for (const TOutlineNode& cell : line.Children)
        if (row >= cell.Row && row < cell.Row + cell.RowSpan && column >= cell.Column &&
            column < cell.Column + cell.ColumnSpan)
          return tree_.interfaceFor(cell);
    return nullptr;
  }
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  int columnCount() const override { return node_.ColumnCount; }
  int rowCount() const override { return node_.RowCount; }
  int selectedCellCount() const override { return 0; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // --- Cells ---
  bool isSelected() const override { return false; }
  // Expects cell, row, table nesting, so the table is the grandparent. Collects header cells from
  // earlier rows that start in this cell's column; a header that starts in another column but
  // spans over this one is not listed.
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    QList<QAccessibleInterface*> headers;
    const TOutlineNode* table = node_.Parent ? node_.Parent->Parent : nullptr;
    if (!table) return headers;
    for (const TOutlineNode& line : table->Children)
      for (const TOutlineNode& cell : line.Children)
        if (cell.Header && &cell != &node_ && cell.Row < node_.Row && cell.Column == node_.Column)
          headers.push_back(tree_.interfaceFor(cell));
    return headers;
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return node_.Column; }
  int rowIndex() const override { return node_.Row; }
  int columnExtent() const override { return node_.ColumnSpan; }
  int rowExtent() const override { return node_.RowSpan; }
  // The same grandparent lookup as columnHeaderCells; null when the cell is not nested two levels
  // deep.
  QAccessibleInterface* table() const override {
    const TOutlineNode* table = node_.Parent ? node_.Parent->Parent : nullptr;
    return table ? tree_.interfaceFor(*table) : nullptr;
  }

 protected:
  // The node's text range in absolute document positions, from the outline.
  int start() const override { return node_.Start; }
  int end() const override { return node_.End; }
  const html::TOutline& outline() const override { return outline_; }

 private:
  const html::TOutline& outline_;
  const TOutlineNode& node_;

  // Only these roles carry their own text range; tables, rows, lists, images, controls and the
  // document do not.
  bool hasText() const {
    switch (node_.Role) {
      case TOutlineRole::Paragraph:
      case TOutlineRole::Heading:
      case TOutlineRole::ListItem:
      case TOutlineRole::Cell:
      case TOutlineRole::Caption:
      case TOutlineRole::Link: return true;
      default: return false;
    }
  }
};

// --- The viewer: the document ---

class TPageViewerAccessible : public QAccessibleWidget, public TRangeText {
 public:
  // Asking for accessibleTree() here builds the viewer's tree if it does not exist yet. The widget
  // part reports the Document role.
  explicit TPageViewerAccessible(TPageViewer* viewer)
      : QAccessibleWidget(viewer, QAccessible::Document), TRangeText(viewer->accessibleTree()) {}

  // A name set on the widget wins; otherwise the document's title is used.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString own = QAccessibleWidget::text(t);
      return own.isEmpty() ? viewer().DocumentTitle() : own;
    }
    return QAccessibleWidget::text(t);
  }
  // The page's parts, then the find bar while it is open.
  int childCount() const override { return childCountOf(tree_.outline().root()) + (findBar() ? 1 : 0); }
  // The index just past the page's parts is the find bar, which is null while the bar is closed.
  QAccessibleInterface* child(int index) const override {
    const int parts = childCountOf(tree_.outline().root());
    if (index == parts) return findBar();
    return childOf(tree_, tree_.outline().root(), index);
  }
  // The find bar is checked first, and a null child never matches it.
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child && child == findBar()) return childCountOf(tree_.outline().root());
    return indexOfChildOf(tree_, tree_.outline().root(), child);
  }
  // Only the page's parts are searched by point, never the find bar.
  QAccessibleInterface* childAt(int x, int y) const override { return childAtOf(tree_, tree_.outline().root(), x, y); }
  // The viewer reports no focus while a link has it, so screen readers follow the link node
  // instead.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.selectableText = true;
    // With a link focused, the link is what has the focus.
    if (viewer().focusedLink()) s.focused = false;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(int startOffset, int endOffset) const override { return TRangeText::text(startOffset, endOffset); }

 protected:
  // Looked up by object name among the viewer's direct children, and only while it is visible.
  QAccessibleInterface* findBar() const {
    auto* bar = viewer().findChild<QWidget*>(QStringLiteral("FindBar"), Qt::FindDirectChildrenOnly);
    return bar && bar->isVisible() ? QAccessible::queryAccessibleInterface(bar) : nullptr;
  }
  int start() const override { return 0; }
  // The whole document, from 0 to its length.
  int end() const override { return viewer().document().documentLength(); }
  const html::TOutline& outline() const override { return tree_.outline(); }
};

// Builds an interface only for the viewer's class name and a successful cast.
QAccessibleInterface* pageViewerFactory(const QString& key, QObject* object) {
  if (key != QLatin1String(TPageViewer::staticMetaObject.className())) return nullptr;
  auto* viewer = qobject_cast<TPageViewer*>(object);
  return viewer ? new TPageViewerAccessible(viewer) : nullptr;
}

}  // namespace

// The static's initializer runs once, so repeated calls never install the factory a second time.
void installPageViewerAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(pageViewerFactory);
    return true;
  }();
  (void)installed;
}

// --- The tree ---

TPageAccessibleTree::~TPageAccessibleTree() { invalidate(); }

// Built lazily, and rebuilt when the document's CycleNumber no longer matches the one the outline
// was made for. Old interfaces are deleted first because they reference nodes of the old outline.
const html::TOutline& TPageAccessibleTree::outline() {
  if (outline_ && outline_->cycle() != viewer_.document().CycleNumber) invalidate();
  if (!outline_) outline_ = std::make_unique<html::TOutline>(viewer_.document());
  return *outline_;
}

// Interfaces go before the outline they point into. deleteAccessibleInterface also unregisters
// each id, so a later interfaceFor creates new ones.
void TPageAccessibleTree::invalidate() {
  for (const auto& [node, id] : ids_) QAccessible::deleteAccessibleInterface(id);
  ids_.clear();
  outline_.reset();
}

// Form controls with a native widget use that widget's own interface and are not cached. Other
// nodes are cached by address, and a new node's interface is registered so that its id finds it
// again and invalidate can delete it. The function relies on outline_ already being built by
// outline().
QAccessibleInterface* TPageAccessibleTree::interfaceFor(const html::TOutlineNode& node) {
  if (node.Role == TOutlineRole::FormControl && node.Control)
    if (QWidget* widget = viewer_.formControls().widgetOf(*node.Control))
      return QAccessible::queryAccessibleInterface(widget);
  if (const auto found = ids_.find(&node); found != ids_.end()) return QAccessible::accessibleInterface(found->second);
  auto* created = new TNodeAccessible(*this, *outline_, node);
  ids_[&node] = QAccessible::registerAccessibleInterface(created);
  return created;
}

// The old outline and interfaces are dropped even when no accessibility client is active. The name
// changes because the title may differ from the last page's.
void TPageAccessibleTree::pageLoaded() {
  invalidate();
  if (!QAccessible::isActive()) return;
  QAccessibleEvent named(&viewer_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  QAccessibleEvent loaded(&viewer_, QAccessible::DocumentLoadComplete);
  QAccessible::updateAccessibility(&loaded);
}

// A null link, or one the outline has no node for, sends focus to the viewer itself, but only
// while it holds Qt focus.
void TPageAccessibleTree::linkFocused(const html::TUrlTarget* link) {
  if (!QAccessible::isActive()) return;
  const html::TOutlineNode* node = link ? outline().findLink(link) : nullptr;
  if (!node) {
    if (viewer_.hasFocus()) {
      QAccessibleEvent focus(&viewer_, QAccessible::Focus);
      QAccessible::updateAccessibility(&focus);
    }
    return;
  }
  QAccessibleEvent focus(interfaceFor(*node), QAccessible::Focus);
  QAccessible::updateAccessibility(&focus);
}

// A caret of -1 (none yet) is reported as 0. A selection event is sent only for a non-empty
// selection; the cursor event always is.
void TPageAccessibleTree::selectionMoved() {
  if (!QAccessible::isActive()) return;
  const auto [from, to] = viewer_.selection();
  const int caret = std::max(0, viewer_.caretPosition());
  if (from < to) {
    QAccessibleTextSelectionEvent selected(&viewer_, from, to);
    selected.setCursorPosition(caret);
    QAccessible::updateAccessibility(&selected);
  }
  QAccessibleTextCursorEvent moved(&viewer_, caret);
  QAccessible::updateAccessibility(&moved);
}

}  // namespace lumora::viewer
