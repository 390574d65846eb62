/*
 * Checks three skinned Qt controls by how they look and behave. A menu item whose caption is "-"
 * must draw exactly like a plain QMenu separator, and setting its Caption property later switches
 * it between separator and item. A tool button's accessible name comes from its caption, or else
 * from its hint with tags dropped and entities turned back into characters. A tool bar widens
 * buttons whose captions need room, pushes later buttons and a placed widget to the right, and
 * puts the widths back when captions are hidden. Each test first makes sure a QApplication exists,
 * because widgets need one.
 */
#include "skin/ui/controls.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QMenu>

#include "support/qt_app.h"

namespace lumora::skin {
namespace {

// Sizes the menu to its actions before grabbing it, so two menus with the same entries give images
// of equal size that can be compared pixel for pixel.
QImage picture(QMenu& menu) {
  menu.adjustSize();
  return menu.grab().toImage();
}

TEST(MenuItem, ADashCaptionIsAPlainSeparator) {
  testing::ensureQApplication();
  QMenu reference, menu;
  reference.addAction("Audio player");
  reference.addSeparator();
  reference.addAction("Plugins");
  // The outer two items match the reference's actions, so only the "-" item in the middle can make
  // the two pictures differ.
  TMenuItem first("Audio player", "N1", &menu), separator("-", "N2", &menu), last("Plugins", "N3", &menu);
  menu.addActions({&first, &separator, &last});
  EXPECT_EQ(separator.property("Caption").toString(), "-");
  EXPECT_EQ(picture(menu), picture(reference)) << "the separator shows something a plain one does not";

  // A language sets the caption again: "-" stays a separator, any other text makes an item of it.
  separator.setProperty("Caption", "-");
  EXPECT_EQ(picture(menu), picture(reference));
  separator.setProperty("Caption", "Extras");
  EXPECT_FALSE(separator.isSeparator());
  EXPECT_EQ(separator.text(), "Extras");
}

TEST(ToolButton, AScreenReaderNamesItByItsCaptionElseByItsHintsTitle) {
  testing::ensureQApplication();
  TToolButton button;
  // Queries the accessibility interface on each call, so the name follows the button's current
  // caption and hint.
  const auto spoken = [&button] { return QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name); };
  button.setHint("<b>Back &amp; forth</b><br>Go to the page before.");
  // The name is the hint's first line with the tags removed; the description joins both lines with
  // a single space.
  EXPECT_EQ(spoken(), "Back & forth");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Description),
            "Back & forth Go to the page before.");
  button.setCaption("Back");
  EXPECT_EQ(spoken(), "Back");
  // A language that empties the caption leaves the hint to say it.
  button.setProperty("Caption", "");
  EXPECT_EQ(spoken(), "Back & forth");
  button.setProperty("Hint", "Plain words\nand more");
  // In hint text without markup, the name stops at the newline.
  EXPECT_EQ(spoken(), "Plain words");
}

TEST(ToolBar, ButtonsMakeRoomForLongCaptionsAndThePlacedBoxFollows) {
  testing::ensureQApplication();
  QWidget window;
  auto* bar = new TsToolBar(&window);
  bar->resize(800, 48);
  TToolButton* buttons[3];
  const char* captions[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    buttons[i] = new TToolButton;
    buttons[i]->setCaption(captions[i]);
    bar->addButton(buttons[i]);
  }
  bar->addSeparator("gap", 8);
  auto* box = new QWidget;
  box->resize(161, 44);
  bar->placeWidget(box, 200);
  const auto rightOf = [](const QWidget* w) { return w->x() + w->width(); };
  // Short captions keep the definition's width and the box its place.
  for (TToolButton* b : buttons) EXPECT_EQ(b->width(), 57);
  EXPECT_EQ(box->x(), 200);

  buttons[2]->setCaption("Aktualisieren und noch mehr");
  EXPECT_GE(buttons[2]->width(), buttons[2]->sizeHint().width());
  EXPECT_GT(buttons[2]->width(), 57);
  // The widened button starts where its neighbour ends, so buttons after it move along instead of
  // overlapping.
  EXPECT_EQ(buttons[2]->x(), rightOf(buttons[1]));
  // The placed x of 200 gives way once the buttons plus the 8-pixel separator reach past it.
  EXPECT_GT(box->x(), rightOf(buttons[2]) + 8) << "the box must not cover the buttons";

  // Without captions the buttons are images only, at the definition's width.
  bar->setShowCaptions(false);
  EXPECT_EQ(buttons[2]->width(), 57);
  EXPECT_EQ(box->x(), 200);
}

}  // namespace
}  // namespace lumora::skin
