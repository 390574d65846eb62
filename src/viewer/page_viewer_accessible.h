#pragma once
// The page viewer as assistive technology sees it (AT-SPI through Qt's accessibility): the viewer is a
// document whose text is the page's in reading order, and whose children are the nodes of the engine's
// outline (html/hit/html_outline.h): paragraphs, headings (their level in the description), lists and items,
// tables with rows and cells, links (their target in the description, "press" follows them), pictures named
// by their ALT text, and the form controls' own widgets where the page has them. The caret and the selection
// are the viewer's. Nothing is walked until an assistive technology asks for a child or the text.

#include <QAccessible>
#include <QAccessibleInterface>
#include <memory>
#include <unordered_map>

#include "html/hit/html_outline.h"

namespace lumora::viewer {

class TPageViewer;

// Makes Qt ask us for the page viewer's accessible interface (once for the program; a second call does
// nothing).
void installPageViewerAccessibility();

class TPageAccessibleTree {
 public:
  explicit TPageAccessibleTree(TPageViewer& viewer) : viewer_(viewer) {}
  ~TPageAccessibleTree();
  TPageAccessibleTree(const TPageAccessibleTree&) = delete;
  TPageAccessibleTree& operator=(const TPageAccessibleTree&) = delete;

  TPageViewer& viewer() const { return viewer_; }
  // The outline of the page as it is laid out now: made at the first question after a layout, and the
  // interfaces of the outline before it let go.
  const html::TOutline& outline();
  // The document is about to change: the outline and its interfaces go.
  void invalidate();
  // The interface of a node of the current outline (made once; a form control's is its widget's when it
  // has one).
  QAccessibleInterface* interfaceFor(const html::TOutlineNode& node);

  // --- What the viewer tells, when an assistive technology listens ---
  // A page was loaded: the document's name and content changed.
  void pageLoaded();
  // The keyboard focus is on this link (null: on the page itself).
  void linkFocused(const html::TUrlTarget* link);
  void selectionMoved();

 private:
  TPageViewer& viewer_;
  std::unique_ptr<html::TOutline> outline_;
  std::unordered_map<const html::TOutlineNode*, QAccessible::Id> ids_;
};

}  // namespace lumora::viewer
