#pragma once
// The accessible outline of a laid-out document: what a screen reader is told about the page. A walk of the
// items in reading order gives a tree of nodes (paragraphs, headings with their levels, lists and their
// items, tables with rows and cells, links with their targets, pictures with their ALT text, form controls),
// each with the document positions of its text and its rectangle in document pixels.
//
// The outline points into the document it was made from: it lives until the document is laid out again or
// cleared, and a viewer makes it only when an assistive technology asks (a long page is not walked for a
// reader who does not need it).

#include <cstdint>
#include <string>
#include <vector>

#include "html/html_host.h"

namespace lumora::html {

class TSectionList;
class TSection;
class TImageObj;
class TFormControlObj;
struct TUrlTarget;

enum class TOutlineRole : uint8_t {
  Document,
  Paragraph,  // a P, a PRE, or text that stands in a division of its own
  Heading,    // Level 1 to 6
  List,       // Level: 1 for a list outside lists
  ListItem,
  Table,
  Row,
  Cell,
  Caption,
  Link,
  Image,
  FormControl,
};

// The kind of a form control, as the reader meets it.
enum class TOutlineControl : uint8_t {
  None,
  Edit,
  Password,
  Button,
  CheckBox,
  RadioButton,
  ImageButton,
  List,
  ComboBox,
  TextArea
};

struct TOutlineNode {
  TOutlineRole Role = TOutlineRole::Document;
  // What the node is called: a heading's or a link's text, a picture's ALT text, a control's hint, value or
  // NAME, a table's caption, the document's title. Empty for the rest, whose text says it.
  std::u16string Name;
  // Its text: document positions [Start, End). A node without text has Start == End where it stands.
  int Start = 0, End = 0;
  TRect Box;      // document pixels, from the last layout
  int Level = 0;  // headings 1 to 6; lists and their items: how deep in lists
  // Cells: where in the grid; rows: Row. Tables: the size of the grid.
  int Row = -1, Column = -1, RowSpan = 1, ColumnSpan = 1;
  int RowCount = 0, ColumnCount = 0;
  bool Header = false;      // a TH cell
  std::string Url, Target;  // links: the address as the page wrote it and the frame it names
  const TUrlTarget* Link = nullptr;
  const TImageObj* Image = nullptr;
  TFormControlObj* Control = nullptr;
  TOutlineControl ControlKind = TOutlineControl::None;
  std::vector<TOutlineNode> Children;
  TOutlineNode* Parent = nullptr;
  int IndexInParent = 0;
};

class TOutline {
 public:
  // Walks Document as its last layout left it.
  explicit TOutline(TSectionList& Document);
  TOutline(const TOutline&) = delete;
  TOutline& operator=(const TOutline&) = delete;

  const TOutlineNode& root() const { return root_; }
  TOutlineNode& root() { return root_; }
  // The characters the positions number.
  int length() const { return length_; }
  // The text of positions [From, To) as a reader is given it: a picture's or a control's place is U+FFFC
  // (the object replacement character), a line break and the space that ends a run of text are line
  // feeds, so one position stays one character.
  std::u16string text(int From, int To) const;
  // The first node of a link (a link split by a block has a node for each part), or null.
  const TOutlineNode* findLink(const TUrlTarget* Link) const;
  // The innermost node whose text holds Position (the root for none).
  const TOutlineNode& nodeAt(int Position) const;
  // The layout pass the outline was made after: a later layout makes it stale.
  int cycle() const { return cycle_; }

 private:
  TOutlineNode root_;
  std::vector<const TSection*> sections_;  // every section with text, by position
  int length_ = 0;
  int cycle_ = 0;
};

}  // namespace lumora::html
