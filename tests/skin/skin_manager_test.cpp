/*
 * Checks TsSkinManager, which keeps a skin name and folder, lists the skins, and applies one to
 * the application palette. Before Loaded() a name is only stored. After it, a new name loads that
 * folder's skin, applies it and emits skinApplied. A skin with problems is reported through the
 * message answerer instead, and the built-in skin, named "DID (uvuravor)", is used. The fixture
 * points the publication folder at a temporary directory and records messages instead of showing
 * them.
 */
#include "skin/ui/skin_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "core/program_values.h"
#include "skin/ui/message_box.h"
#include "skin/ui/skin_style.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace lumora::skin {
namespace {

using testing::TempDir;
using testing::writeFile;

class SkinManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureQApplication();
    // Resets the shared program values so each test sees only its own publication folder.
    core::programValues() = core::ProgramValues{};
    core::programValues().AppFolder = dir.path().string() + "/";
    // Records each message and answers true, so no dialog waits for input.
    setMessageAnswerer([this](const MessageRequest& r) {
      messages.push_back(r.text.toStdString());
      return true;
    });
  }
  void TearDown() override {
    setMessageAnswerer(nullptr);
    // Takes the skin off the application so one test's palette does not carry into the next.
    putSkinOnApplication(nullptr);
  }
  TempDir dir;
  std::vector<std::string> messages;
};

TEST_F(SkinManagerTest, AnUnknownNameFallsBackToTheBuiltInSkin) {
  TsSkinManager skins;
  EXPECT_EQ(skins.SkinName().toStdString(), "DID (uvuravor)");
  EXPECT_TRUE(skins.Active());
  skins.setSkinName(QString::fromUtf8("Ошибка"));
  // Before the window definition is read, names are only stored.
  EXPECT_EQ(skins.SkinName().toStdString(), "Ошибка");
  EXPECT_EQ(skins.currentSkin(), nullptr);
  // Loaded applies the stored name; an unknown one becomes the built-in skin without a message.
  skins.Loaded();
  EXPECT_EQ(skins.SkinName().toStdString(), "DID (uvuravor)");
  ASSERT_NE(skins.currentSkin(), nullptr);
  EXPECT_EQ(skins.currentSkin()->Data, builtInSkin());
  EXPECT_TRUE(messages.empty());
}

TEST_F(SkinManagerTest, TheSkinFolderResolvesInsideThePublication) {
  TsSkinManager skins;
  skins.setSkinDirectory(".\\Skins");
  // The resolved path joins the publication folder, while SkinDirectory keeps the value as it was
  // given.
  EXPECT_EQ(skins.resolvedSkinDirectory().toStdString(), dir.path().string() + "/Skins\\");
  EXPECT_EQ(skins.SkinDirectory(), ".\\Skins");
}

TEST_F(SkinManagerTest, ListsTheBuiltInSkinAndMarkedFoldersSorted) {
  writeFile(dir / "Skins/midnight/Options.dat", "[FORM]\n");
  writeFile(dir / "Skins/Aurora/Options.dat", "[FORM]\n");
  writeFile(dir / "Skins/Notes/readme.txt", "not a skin");
  TsSkinManager skins;
  skins.setSkinDirectory(".\\Skins");
  QStringList names{"stale"};
  // The list's old contents are replaced, and the built-in name is returned as well as listed.
  EXPECT_EQ(skins.ListSkinNames(names).toStdString(), "DID (uvuravor)");
  EXPECT_EQ(names, (QStringList{"Aurora", "DID (uvuravor)", "midnight"}));
  // A folder that does not exist still lists the built-in skin.
  skins.setSkinDirectory("Nowhere");
  EXPECT_EQ(skins.ListSkinNames(names).toStdString(), "DID (uvuravor)");
  EXPECT_EQ(names, QStringList{"DID (uvuravor)"});
}

TEST_F(SkinManagerTest, LoadsAFolderSkinAndSwitchesBackToThePlatformLook) {
  writeFile(dir / "Skins/Night/Options.dat", "[FORM]\nColor=#102030\nFontColor=#F0E0D0\n");
  const QColor platformWindow = QApplication::palette().color(QPalette::Window);
  TsSkinManager skins;
  skins.Loaded();
  skins.setSkinDirectory(".\\Skins");
  QWidget window;
  auto* button = new QPushButton("OK", &window);
  window.show();
  int applied = 0;
  QObject::connect(&skins, &TsSkinManager::skinApplied, [&] { ++applied; });
  skins.setSkinName("Night");
  // The signal fires once per skin actually applied.
  EXPECT_EQ(applied, 1);
  ASSERT_NE(skins.currentSkin(), nullptr);
  EXPECT_EQ(skins.currentSkin()->Data.Name, "Night");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
  // Widgets that already exist get the new palette too.
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
  EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0xF0, 0xE0, 0xD0));
  // The same skin again changes nothing.
  skins.setSkinName("Night");
  EXPECT_EQ(applied, 1);
  // Turning the manager off drops the skin and restores the platform palette but keeps the name,
  // so turning it on again reloads "Night".
  skins.setActive(false);
  EXPECT_EQ(skins.currentSkin(), nullptr);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), platformWindow);
  EXPECT_EQ(window.palette().color(QPalette::Window), platformWindow);
  EXPECT_EQ(skins.SkinName(), "Night");
  skins.setActive(true);
  EXPECT_EQ(skins.currentSkin()->Data.Name, "Night");
}

TEST_F(SkinManagerTest, ADamagedSkinIsReportedAndTheBuiltInLookIsUsed) {
  writeFile(dir / "Skins/Broken/Options.dat", "[FORM]\nColor=#10203\n");
  TsSkinManager skins;
  skins.setSkinDirectory(".\\Skins");
  skins.Loaded();
  skins.setSkinName("Broken");
  ASSERT_EQ(messages.size(), 1u);
  // The one message names the skin and gives the problem with its file and line.
  EXPECT_NE(messages[0].find("The skin \"Broken\" cannot be used"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("Options.dat:2: Color"), std::string::npos) << messages[0];
  // The stored name itself switches to the built-in skin.
  EXPECT_EQ(skins.SkinName().toStdString(), "DID (uvuravor)");
  ASSERT_NE(skins.currentSkin(), nullptr);
  EXPECT_EQ(skins.currentSkin()->Data, builtInSkin());
}

TEST_F(SkinManagerTest, TheListMarksTheBuiltInSkin) {
  // Only the built-in name gets the " (internal)" suffix, and only that exact entry is turned
  // back; any other name ending in the suffix is kept whole.
  EXPECT_EQ(TsSkinManager::listEntry("DID (uvuravor)"), "DID (uvuravor) (internal)");
  EXPECT_EQ(TsSkinManager::listEntry("Aurora"), "Aurora");
  EXPECT_EQ(TsSkinManager::nameOfListEntry("DID (uvuravor) (internal)"), "DID (uvuravor)");
  EXPECT_EQ(TsSkinManager::nameOfListEntry("Mine (internal)"), "Mine (internal)");
}

}  // namespace
}  // namespace lumora::skin
