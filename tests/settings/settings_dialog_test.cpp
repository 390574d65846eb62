/*
 * Drives the settings dialog TfrmConfig against a fake main window, with a real settings file in a
 * temporary folder and the process-wide program values reset before each test. FakeHost records
 * each call the dialog makes to the window, answers its queries from fields a test can set in
 * advance, and owns the skin manager the dialog fills. Each test writes the starting file through
 * create, which builds the dialog on it; the test then clicks controls or calls handlers and
 * checks the host, the program values, the controls and closingValues(). Apply (sButton1) hands
 * the choices over and hides the dialog, and Cancel (sButton2) puts the controls back as they
 * were.
 */
#include "settings/ui/settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontComboBox>
#include <QSpinBox>

#include "core/program_values.h"
#include "settings/ui/config_host.h"
#include "skin/ui/controls.h"
#include "skin/ui/skin_manager.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace lumora::settings {
namespace {

using testing::TempDir;
using testing::writeFile;

// Records what the dialog does to the main window.
class FakeHost : public TConfigHost {
 public:
  // Setters store into the public fields below and getters return them, so a test sets a field to
  // decide what the main window appears to show.
  void setMainCaption(const QString& c) override { caption = c; }
  void setToolbarCaptionsShown(bool shown) override { toolbarCaptions = shown; }
  bool toolbarCaptionsShown() const override { return toolbarCaptions; }
  void setAudioBarShown(bool shown) override { audioBar = shown; }
  bool audioBarShown() const override { return audioBar; }
  void setVolumePosition(int p) override { volume = p; }
  int volumePosition() const override { return volume; }
  void setSettingsButtonEnabled(bool e) override { settingsEnabled = e; }
  skin::TsSkinManager* skinManager() override { return &skins; }
  QSize paintFrameSize() const override { return {161, 44}; }
  // Help requests are logged as "file|topic", so an empty file name shows up as a leading bar.
  void ShowHelpTopic(const QString& file, const QString& topic) override { help << file + "|" + topic; }
  // Theme and font are each folded into one string so that a test compares a single value; an
  // empty family means no reader font.
  void setReadingTheme(const QString& name, bool dim) override { theme = name + (dim ? " dim" : ""); }
  void setReaderFont(const QString& family, int points) override {
    font = family.isEmpty() ? QString() : family + " " + QString::number(points);
  }

  QString caption;
  bool toolbarCaptions = false;
  bool audioBar = false;
  int volume = 0;
  bool settingsEnabled = true;
  // The manager is owned here and returned by skinManager, so the dialog changes this object and
  // tests read its state.
  skin::TsSkinManager skins;
  QStringList help;
  QString theme;
  QString font;
};

class SettingsDialogTest : public ::testing::Test {
 protected:
  // Widgets need a QApplication, which is made once for the whole suite.
  static void SetUpTestSuite() { testing::ensureQApplication(); }
  // Program values are global, so each test starts from a default ProgramValues and one test's
  // changes cannot leak into the next.
  void SetUp() override { core::programValues() = core::ProgramValues{}; }
  // Writes the text over lumora.ini in the test's folder and builds a new dialog, which reads the
  // file as it is constructed.
  std::unique_ptr<TfrmConfig> create(const std::string& ini) {
    writeFile(dir / "lumora.ini", ini);
    return std::make_unique<TfrmConfig>(host, QString::fromStdString((dir / "lumora.ini").string()));
  }
  TempDir dir;
  FakeHost host;
};

TEST_F(SettingsDialogTest, DefaultsWithoutASettingsFile) {
  auto d = create("");
  EXPECT_EQ(d->windowTitle(), "Settings");
  EXPECT_EQ(d->size(), QSize(376, 331));
  EXPECT_EQ(d->sEdit1->text().toStdString(), "Lumora версия 2.1");  // no main window gave its caption
  EXPECT_FALSE(d->sCheckBox3->isChecked());                         // as the toolbar shows it
  EXPECT_FALSE(d->sCheckBox4->isChecked());
  EXPECT_EQ(d->sComboBox1->currentText().toStdString(), "");  // no skin chosen
  EXPECT_EQ(host.skins.SkinName().toStdString(), "");
  EXPECT_TRUE(core::programValues().LoopEnabled);
  EXPECT_TRUE(d->sCheckBox7->isChecked());
  EXPECT_EQ(d->sRadioGroup1->ItemIndex(), 0);
  // Each item is followed by CRLF, the last one included.
  EXPECT_EQ(d->sRadioGroup1->Items().toStdString(), "ID3v1\r\nID3v2\r\n");
  EXPECT_EQ(host.volume, 100);
  EXPECT_FALSE(core::programValues().CdModeActive);
  EXPECT_EQ(d->sPageControl1->count(), 4);
  EXPECT_EQ(d->sPageControl1->currentIndex(), 0);
}

TEST_F(SettingsDialogTest, ApplySetsCaptionTagVersionToolbarAndSkinThenCloses) {
  // ShowCaptions=0 makes the captions box start unchecked, so checking it is a real change.
  auto d = create("[Form]\nShowCaptions=0\n");
  d->show();
  d->sEdit1->setText("Atlas");
  d->sRadioGroup1->setItemIndex(1);
  d->sCheckBox3->setChecked(true);
  d->sCheckBox4->setChecked(true);
  // One click applies caption, tag version, toolbar captions and skin together, then hides the
  // dialog.
  d->sButton1->click();
  EXPECT_EQ(host.caption, "Atlas");
  EXPECT_EQ(core::programValues().TagVersion, 1);
  EXPECT_TRUE(host.toolbarCaptions);
  EXPECT_TRUE(host.skins.Active());
  EXPECT_FALSE(d->isVisible());
}

TEST_F(SettingsDialogTest, TagVersionChangesOnlyOnApply) {
  auto d = create("");
  d->show();
  d->sRadioGroup1->setItemIndex(1);
  d->sButton2->click();
  // Cancel leaves the global tag version alone and puts the radio group back, which closingValues
  // also reports.
  EXPECT_EQ(core::programValues().TagVersion, 0);
  EXPECT_EQ(d->closingValues().readId3v, 0);
}

// The reader's theme: read at creation, handed to the main window on Apply (and when the menu sets it),
// gone back to on Cancel; the close writes what the controls hold.
TEST_F(SettingsDialogTest, TheReadingThemeIsAppliedOnApplyAndCancelGoesBack) {
  auto d = create("[Form]\nReadingTheme=sepia\n");
  // The stored theme reaches the host as soon as the dialog is built.
  EXPECT_EQ(host.theme, "sepia");
  d->show();
  // Index 2 is the night theme, as the Apply half below shows.
  d->ThemeBox->setCurrentIndex(2);
  d->DimPicturesBox->setChecked(true);
  d->sButton2->click();
  EXPECT_EQ(host.theme, "sepia");
  EXPECT_EQ(d->readingTheme(), "sepia");
  EXPECT_FALSE(d->DimPicturesBox->isChecked());
  d->show();
  d->ThemeBox->setCurrentIndex(2);
  d->DimPicturesBox->setChecked(true);
  d->sButton1->click();
  EXPECT_EQ(host.theme, "night dim");
  EXPECT_EQ(d->closingValues().readingTheme, "night");
  EXPECT_TRUE(d->closingValues().dimPictures);
  // A theme set from the menu takes effect at once and keeps the dim choice applied earlier.
  d->setReadingTheme("contrast");  // the main window's menu
  EXPECT_EQ(host.theme, "contrast dim");
  d->show();
  d->sButton2->click();
  // Cancel now goes back to the theme the menu set, not the one from the file.
  EXPECT_EQ(d->readingTheme(), "contrast");
  // An unknown stored name gives "original".
  EXPECT_EQ(create("[Form]\nReadingTheme=dark\n")->readingTheme(), "original");
}

// The reader's own font: off without a family; Apply hands it over, Cancel leaves it as it was.
TEST_F(SettingsDialogTest, TheReadersFontIsAppliedOnApplyAndCancelGoesBack) {
  auto d = create("[Form]\nReaderFontSize=14\n");
  // A stored size without a family leaves the reader font off.
  EXPECT_EQ(host.font, "");
  EXPECT_EQ(d->closingValues().readerFont, "");
  d->show();
  d->ReaderFontBox->setChecked(true);
  d->ReaderFontSize->setValue(20);
  d->sButton2->click();
  EXPECT_EQ(host.font, "");
  EXPECT_FALSE(d->ReaderFontBox->isChecked());
  // Cancel brings back the stored size of 14 as well as the unchecked box.
  EXPECT_EQ(d->ReaderFontSize->value(), 14);
  d->show();
  d->ReaderFontBox->setChecked(true);
  d->sButton1->click();
  // The family is whatever the font box selects by default, so the test reads it back instead of
  // naming a font.
  const QString family = d->ReaderFontName->currentFont().family();
  ASSERT_FALSE(family.isEmpty());
  EXPECT_EQ(host.font, family + " 14");
  EXPECT_EQ(d->closingValues().readerFont, family.toStdString());
  EXPECT_EQ(d->closingValues().readerFontSize, 14);
}

TEST_F(SettingsDialogTest, LoopBoxActsAtOnceAndMusicGroupFollowsItsBox) {
  auto d = create("");
  // The loop box takes effect on click, without Apply, and hides the music group.
  d->sCheckBox7->click();
  EXPECT_FALSE(core::programValues().LoopEnabled);
  EXPECT_TRUE(d->sGroupBox1->isHidden());
  d->sCheckBox6->click();
  EXPECT_FALSE(d->sGroupBox1->isHidden());
}

TEST_F(SettingsDialogTest, SkinListHoldsTheFolderEntryTheBuiltInSkinAndTheSkinFolders) {
  // AppFolder ends in a slash, and skins are looked for in its Skins folder.
  core::programValues().AppFolder = dir.path().string() + "/";
  writeFile(dir / "Skins/Night/Options.dat", "[FORM]\n");
  writeFile(dir / "Skins/Aurora/Options.dat", "[FORM]\n");
  // Notes has no Options.dat, so it is not offered as a skin.
  writeFile(dir / "Skins/Notes/readme.txt", "");
  auto d = create("[Form]\nSkinFile=Night\n");
  // Without /edit the manager keeps the relative path with a backslash.
  EXPECT_EQ(host.skins.SkinDirectory(), ".\\Skins");
  QStringList items;
  for (int i = 0; i < d->sComboBox1->count(); ++i) items << d->sComboBox1->itemText(i);
  // The folder entry comes first, and the named skins and the built-in one follow in name order.
  EXPECT_EQ(items, (QStringList{"Folder with skins...", "Aurora", "DID (uvuravor) (internal)", "Night"}));
  // The stored name is the box's text and the skin's; the note of the built-in entry is not part of a name.
  EXPECT_EQ(d->sComboBox1->currentText(), "Night");
  EXPECT_EQ(host.skins.SkinName(), "Night");
  // Index 2 is the built-in entry, whose name is stored without the " (internal)" note.
  d->sComboBox1Change(2);
  EXPECT_EQ(host.skins.SkinName().toStdString(), "DID (uvuravor)");
  EXPECT_EQ(d->closingValues().skinFile, "DID (uvuravor)");
}

TEST_F(SettingsDialogTest, EditSwitchUsesThePublicationsSkinFolder) {
  core::programValues().AppFolder = dir.path().string() + "/";
  // Only a first argument of exactly "/edit" switches to the absolute Skins folder beside the
  // program.
  core::programValues().Arguments = {"/edit"};
  auto d = create("[Form]\nSkinFile=Night\n");
  EXPECT_EQ(host.skins.SkinDirectory().toStdString(), dir.path().string() + "/Skins\\");
  EXPECT_EQ(host.skins.resolvedSkinDirectory().toStdString(), dir.path().string() + "/Skins\\");
  // Other first arguments, or "/edit" in another case, keep the relative folder.
  core::programValues().Arguments = {"/Edit"};
  auto other = create("");
  EXPECT_EQ(host.skins.SkinDirectory(), ".\\Skins");
}

TEST_F(SettingsDialogTest, SkinListFolderEntry) {
  auto d = create("");
  // Cancelling the folder chooser leaves skin and list unchanged.
  const int count = d->sComboBox1->count();
  const QString name = host.skins.SkinName();
  // chooseFolder is called instead of a folder picker and returns the chosen path; an empty string
  // means nothing was chosen.
  d->chooseFolder = [](const QString&) { return QString(); };
  d->sComboBox1Change(0);
  EXPECT_EQ(d->sComboBox1->count(), count);
  EXPECT_EQ(host.skins.SkinName(), name);
  // Picking a folder lists its skins after an entry of its own, with the prompt from the messages.
  writeFile(dir / "Picked/Blue/Options.dat", "[FORM]\n");
  QString prompt;
  d->chooseFolder = [&](const QString& p) {
    prompt = p;
    return QString::fromStdString((dir / "Picked").string());
  };
  d->sComboBox1Change(0);
  EXPECT_EQ(prompt, "Select folder there your skins are situated:");
  EXPECT_EQ(host.skins.SkinDirectory().toStdString(), (dir / "Picked").string());
  // After a pick the built-in skin is selected and no entry in the list is current.
  EXPECT_EQ(host.skins.SkinName().toStdString(), "DID (uvuravor)");
  // Once a folder has been picked, the folder entry's text changes.
  EXPECT_EQ(d->sComboBox1->itemText(0), "Skins directory...");
  EXPECT_EQ(d->sComboBox1->itemText(2), "DID (uvuravor) (internal)");
  EXPECT_EQ(d->sComboBox1->itemText(1), "Blue");
  EXPECT_EQ(d->sComboBox1->currentIndex(), -1);
  // Picking a name selects that skin at once.
  d->sComboBox1Change(1);
  EXPECT_EQ(host.skins.SkinName(), "Blue");
}

TEST_F(SettingsDialogTest, UnsetCaptionAndToolbarCaptionsTakeWhatTheMainWindowShows) {
  // With no Caption key the edit shows the program's base caption; with no readable ShowCaptions
  // the box follows what the toolbar shows; a key that is present, even with an empty value, is
  // taken as the user's choice.
  struct Case {
    std::string ini;
    bool toolbarShowsCaptions;
    std::string caption;
    bool captionsBox;
  } cases[] = {
      {"", false, "Безимянный", false},
      {"", true, "Безимянный", true},
      {"[Form]\nShowCaptions=abc\n", true, "Безимянный", true},  // unreadable: as the window used it
      {"[Form]\nCaption=My book\nShowCaptions=1\n", false, "My book", true},
      {"[Form]\nCaption=\nShowCaptions=0\n", true, "", false},  // set by the user, even to nothing
  };
  for (const Case& c : cases) {
    // SetUp runs once per test, not once per case, so the base caption is set again on each pass.
    core::programValues().BaseCaption = "Безимянный";
    host.toolbarCaptions = c.toolbarShowsCaptions;
    auto d = create(c.ini);
    EXPECT_EQ(d->sEdit1->text().toStdString(), c.caption) << c.ini;
    EXPECT_EQ(d->sCheckBox3->isChecked(), c.captionsBox) << c.ini;
    EXPECT_EQ(d->closingValues().caption, c.caption) << c.ini;
  }
}

TEST_F(SettingsDialogTest, HelpAsksForTheSkinTopic) {
  auto d = create("");
  d->sButton3->click();
  // The request carries no file name, only the importskin topic.
  EXPECT_EQ(host.help, QStringList{"|importskin"});
}

TEST_F(SettingsDialogTest, ClosingValuesComeFromTheControlsAndTheMainWindow) {
  // LangID and SkinFile come from the file, but player state and volume are asked of the host when
  // closingValues is called, so values set after construction count.
  auto d = create("[Form]\nLangID=0\nSkinFile=Blue\n[Execute]\nBGPlay=theme.ogg\nPlayBackground=1\n");
  host.audioBar = true;
  host.volume = 35;
  const settings::ClosingValues v = d->closingValues();
  EXPECT_EQ(v.caption, "Lumora версия 2.1");
  EXPECT_EQ(v.skinFile, "Blue");
  EXPECT_TRUE(v.playBackground);
  EXPECT_EQ(v.bgPlay, "theme.ogg");
  EXPECT_TRUE(v.playerActive);
  EXPECT_EQ(v.volume, 35);
  EXPECT_EQ(v.langId, 0);
}

TEST_F(SettingsDialogTest, SoundCardPositionOutsideTheListSelectsTheDefaultOutput) {
  // Position = device number: 0 "No sound", 1 the default output, then the named outputs.
  for (const char* ini : {"", "[Execute]\nDevice=-1\n", "[Execute]\nDevice=70\n", "[Execute]\nDevice=junk\n"}) {
    auto d = create(ini);
    ASSERT_GE(d->sComboBox2->count(), 2);
    EXPECT_EQ(d->sComboBox2->currentIndex(), 1) << ini;
    // The closing value reports the corrected device 1, not what the file held.
    EXPECT_EQ(d->closingValues().device, 1);
  }
  auto d = create("[Execute]\nDevice=0\n");
  // Device 0 is valid and selects "No sound".
  EXPECT_EQ(d->sComboBox2->currentIndex(), 0);
  EXPECT_EQ(d->sComboBox2->itemText(0), "No sound");
}

}  // namespace
}  // namespace lumora::settings
