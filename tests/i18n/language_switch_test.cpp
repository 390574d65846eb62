/*
 * Switches the language of a whole program instance and checks the texts that every window and
 * dialog shows. The fixture starts the real program windows in a temporary folder that holds a
 * start page and the demo Russian language file. It also replaces the message box with a recorder
 * that answers yes. Each test switches by calling the settings dialog's cbLanguageChange with a
 * position in its language box. It then reads captions, hints and titles from Form1, frmConfig,
 * frmAbout and Form2. Modal print dialogs are inspected through answerNextModalDialog, which has
 * to be armed before the action that opens the dialog.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTabWidget>

#include <optional>
#include <ostream>
#include <vector>

#include "app/main_window.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "archive/ui/archiver_window.h"
#include "i18n/language_manager.h"
#include "settings/ui/settings_dialog.h"
#include "skin/ui/controls.h"
#include "skin/ui/message_box.h"
#include "support/modal_probe.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace lumora::i18n {
namespace {

using testing::TempDir;
using testing::writeFile;

class LanguageSwitchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureQApplication(); }
  void SetUp() override {
    writeFile(dir / "index.htm", "<TITLE>Demo</TITLE>");
    std::filesystem::create_directories(dir / "Lang");
    // Only the copied Russian file is in Lang, so the language box lists exactly the built-in
    // language and Russian.
    std::filesystem::copy_file(std::filesystem::path(LUMORA_DEMO_LANG) / "russian.lng", dir / "Lang" / "russian.lng");
    // Message boxes are answered at once and their texts kept, so an error shows up in `messages`
    // instead of a modal box stopping the test.
    skin::setMessageAnswerer([this](const skin::MessageRequest& r) {
      messages.push_back(r.text.toStdString());
      return true;
    });
  }
  // The answerer captures this fixture; clearing it keeps later code from writing into a destroyed
  // vector.
  void TearDown() override { skin::setMessageAnswerer(nullptr); }
  app::ProgramWindows start() {
    return app::createProgramWindows(QString::fromStdString((dir / "lumora").string()), {"/NoSplash"});
  }
  // Looks a language up by its display name and gives -1 when the box does not list it.
  static int position(const settings::TfrmConfig& d, const char* name) { return d.cbLanguage->findText(name); }

  TempDir dir;
  std::vector<std::string> messages;
};

TEST_F(LanguageSwitchTest, SwitchingToRussianAndBackChangesEveryWindowAtOnce) {
  app::ProgramWindows w = start();
  settings::TfrmConfig& d = *w.frmConfig;
  ASSERT_EQ(d.cbLanguage->count(), 2);
  EXPECT_EQ(d.cbLanguage->itemText(0), "English (United States)");
  const int russian = position(d, "Russian");
  ASSERT_EQ(russian, 1);

  // The test sets the box and then calls the change handler itself, so the switch happens at a
  // known moment.
  d.cbLanguage->setCurrentIndex(russian);
  d.cbLanguageChange(russian);
  EXPECT_EQ(w.Form1->ToolButton2->Caption(), "Назад");
  EXPECT_EQ(w.Form1->ToolButton2->Hint(), "Вернуться на предыдущую страницу");
  EXPECT_EQ(w.Form1->RestoreItem->text(), "Восстановить");
  EXPECT_EQ(d.sButton1->text(), "Применить");
  // The radio items are not expected to change with the language.
  EXPECT_EQ(d.sRadioGroup1->Items(), "ID3v1\r\nID3v2\r\n");
  EXPECT_EQ(d.sTabSheet2->Caption(), "Интерфейс");
  // The tab sheet's caption and the page control's tab text are checked separately, so both have
  // to be updated.
  EXPECT_EQ(d.sPageControl1->tabText(1), "Интерфейс");
  EXPECT_EQ(w.frmAbout->windowTitle(), "О программе");
  EXPECT_EQ(w.Form2->sBitBtn1->text(), "Распаковать");
  EXPECT_EQ(w.Form2->sSpeedButton1->Hint(), "Обзор...");
  EXPECT_EQ(ConstantText("NoSkins"), "Нет доступных обложек");

  d.cbLanguageChange(0);
  EXPECT_EQ(w.Form1->ToolButton2->Caption(), "Back");
  EXPECT_EQ(w.Form1->RestoreItem->text(), "Restore");
  EXPECT_EQ(d.sButton1->text(), "Apply");
  EXPECT_EQ(d.sTabSheet2->Caption(), "Interface");
  EXPECT_EQ(w.frmAbout->windowTitle(), "About");
  EXPECT_EQ(w.frmAbout->sLabelFX1->text(), "Lumora Studio");
  EXPECT_EQ(w.Form2->sBitBtn1->text(), "Extract");
  EXPECT_EQ(w.Form2->sSpeedButton1->Hint(), "Browse...");
  EXPECT_EQ(ConstantText("NoSkins"), "No avalible skins");
  // An empty list means neither switch raised an error message.
  EXPECT_TRUE(messages.empty());
}

// What the printing dialogs show of the program's own, as they open in the language chosen last: the print
// dialog's title, its Page tab and the tab's two boxes, the preview's title, and Save as PDF's title and
// file type.
TEST_F(LanguageSwitchTest, ThePrintingDialogsSpeakTheCurrentLanguage) {
  app::ProgramWindows w = start();
  struct Texts {
    QString print, pageTab, backgrounds, tables, preview, pdf, pdfFilter;
  };
  // Each answer is armed just before the action that opens its modal dialog, because the trigger
  // does not return until the dialog is answered.
  const auto shown = [&] {
    Texts t;
    testing::answerNextModalDialog([&](QDialog& dialog) {
      t.print = dialog.windowTitle();
      auto* page = dialog.findChild<QWidget*>("PrintOptions");
      // A fatal assertion inside this lambda only leaves the lambda, so the print dialog still
      // closes.
      ASSERT_NE(page, nullptr);
      // The Page tab is whichever tab widget holds the PrintOptions page; its title comes from
      // that widget's tab list.
      for (auto* tabs : dialog.findChildren<QTabWidget*>())
        if (tabs->indexOf(page) >= 0) t.pageTab = tabs->tabText(tabs->indexOf(page));
      t.backgrounds = page->findChild<QAbstractButton*>("PrintBackgrounds")->text();
      t.tables = page->findChild<QAbstractButton*>("PrintTableBackgrounds")->text();
    });
    w.Form1->PrintItem->trigger();
    testing::answerNextModalDialog([&](QDialog& dialog) { t.preview = dialog.windowTitle(); });
    w.Form1->PreviewItem->trigger();
    testing::answerNextModalDialog([&](QDialog& dialog) {
      t.pdf = dialog.windowTitle();
      if (auto* files = qobject_cast<QFileDialog*>(&dialog)) t.pdfFilter = files->nameFilters().join(";;");
    });
    w.Form1->PdfItem->trigger();
    return t;
  };
  settings::TfrmConfig& d = *w.frmConfig;
  d.cbLanguageChange(position(d, "Russian"));
  const Texts russian = shown();
  EXPECT_EQ(russian.print, "Печать");
  EXPECT_EQ(russian.pageTab, "Страница");
  EXPECT_EQ(russian.backgrounds, "Печатать цвета и рисунки фона");
  EXPECT_EQ(russian.tables, "Печатать фон таблиц");
  EXPECT_EQ(russian.preview, "Предварительный просмотр");
  EXPECT_EQ(russian.pdf, "Сохранить как PDF");
  EXPECT_EQ(russian.pdfFilter, "Файлы PDF (*.pdf)");
  d.cbLanguageChange(0);
  const Texts english = shown();
  EXPECT_EQ(english.print, "Print");
  EXPECT_EQ(english.pageTab, "Page");
  EXPECT_EQ(english.backgrounds, "Print background colours and pictures");
  EXPECT_EQ(english.tables, "Print table backgrounds");
  EXPECT_EQ(english.preview, "Print preview");
  EXPECT_EQ(english.pdf, "Save as PDF");
  EXPECT_EQ(english.pdfFilter, "PDF files (*.pdf)");
  EXPECT_TRUE(messages.empty());
}

// Qt's own texts in the dialogs it makes for the program (the print dialog's tabs, a Cancel button) come
// from Qt's catalog of the language chosen, and go back to English with the built-in language and with a new
// start of the windows.
TEST_F(LanguageSwitchTest, QtsOwnTextsInTheDialogsFollowTheLanguage) {
  const QString catalogs = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Without Qt's Russian catalog, Qt's own texts cannot change, so the test is skipped instead of
  // failing.
  if (!QFileInfo::exists(catalogs + "/qtbase_ru.qm"))
    GTEST_SKIP() << "no Qt catalog for Russian in " << catalogs.toStdString();
  // Kept in an optional so that the windows can be destroyed and started again inside the test.
  std::optional<app::ProgramWindows> w(start());
  const auto shown = [&] {
    QStringList texts;
    testing::answerNextModalDialog([&](QDialog& dialog) {
      for (auto* tabs : dialog.findChildren<QTabWidget*>()) {
        if (tabs->indexOf(dialog.findChild<QWidget*>("PrintOptions")) < 0) continue;
        for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
      }
    });
    w->Form1->PrintItem->trigger();
    // A fresh button box shows the Cancel text that Qt's installed translator gives at this
    // moment.
    texts << QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text();
    return texts;
  };
  const QStringList english = shown();
  ASSERT_EQ(english, QStringList({"Copies", "Options", "Page", "Cancel"}));
  w->frmConfig->cbLanguageChange(position(*w->frmConfig, "Russian"));
  EXPECT_EQ(shown(), QStringList({"Копии", "Параметры", "Страница", "Отмена"}));
  w->frmConfig->cbLanguageChange(0);
  EXPECT_EQ(shown(), english);
  w->frmConfig->cbLanguageChange(position(*w->frmConfig, "Russian"));
  // The windows are destroyed while Russian is active; the new start has to show English again.
  w.reset();
  w.emplace(start());
  EXPECT_EQ(shown(), english);
  EXPECT_TRUE(messages.empty());
}

TEST_F(LanguageSwitchTest, AStoredLanguageIsAppliedAtStart) {
  // With this stored setting, the start comes up with Russian captions, as ToolButton1's text
  // below shows.
  writeFile(dir / "lumora.ini", "[Form]\nLangID=1\nCaption=My book\n");
  app::ProgramWindows w = start();
  EXPECT_EQ(w.Form1->ToolButton1->Caption(), "Главная");
  // The language comes after the start page and the settings: the controls get the language's texts, but
  // the publication's caption stays in the caption box and on the page shown.
  EXPECT_EQ(w.Form1->windowTitle(), "My book :: Demo");
  EXPECT_EQ(w.frmConfig->sEdit1->text(), "My book");
  w.Form1->ToolButton1->click();
  // After the click the title is built again, and it still uses the stored caption, not a
  // translated one.
  EXPECT_EQ(w.Form1->windowTitle(), "My book :: Demo");
}

TEST_F(LanguageSwitchTest, ABrokenLanguageFileIsReportedAndChangesNothing) {
  // The scan reads only LANGID, so the broken file is still listed as German. The fault is found
  // only when the switch loads the file.
  writeFile(dir / "Lang" / "broken.lng", "LANGID=1031\n[$CONSTANTS]\n\n2Bad=x\n");
  app::ProgramWindows w = start();
  settings::TfrmConfig& d = *w.frmConfig;
  const int german = position(d, "German (Germany)");
  ASSERT_GT(german, 0);
  d.cbLanguageChange(german);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Loading translations failed.\r\nLine 3: Invalid constant name (\"2Bad\")");
  EXPECT_EQ(w.Form1->ToolButton2->Caption(), "Back");
  // The failed switch leaves the built-in language current and the captions in English.
  EXPECT_EQ(LangManager().currentLanguageId(), 1033);
}

}  // namespace
}  // namespace lumora::i18n
