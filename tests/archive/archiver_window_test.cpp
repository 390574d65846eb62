// The archiver window, its dialogs and the "/Compress" switch, driven without a display or a user.
#include <gtest/gtest.h>

#include <QApplication>
#include <deque>

#include "archive/ui/archiver_window.h"
#include "archive/zip_compress_folder.h"
#include "i18n/language_constants.h"
#include "zip_test_util.h"

namespace lumora::archive {
namespace {

using testing::readFile;
using testing::snapshot;
using testing::TempDir;
using testing::writeFile;
namespace fs = std::filesystem;

// Every test calls this first so that all of them share one QApplication, built on the first call.
// The argc and argv are static because Qt keeps referring to them for as long as the application
// object exists.
QApplication& app() {
  static int argc = 1;
  static char name[] = "archive_window_test";
  static char* argv[] = {name, nullptr};
  static QApplication instance(argc, argv);
  return instance;
}

// A window whose dialogs answer from a script and whose message boxes are recorded.
struct ScriptedWindow {
  TForm2 form;
  // Each dialog the window runs takes the front answer. An empty optional, or an empty queue,
  // plays a cancelled dialog.
  std::deque<std::optional<QString>> answers;
  // Entries look like "OpenDialog1:", with nothing after the colon when the dialog has no title.
  std::vector<QString> dialogsRun;  // object name and title of each dialog run
  // These record the texts the window would have shown, in the order it showed them, instead of
  // opening message boxes.
  std::vector<QString> information, errors;
  ScriptedWindow() {
    // This replaces running the real dialog. The dialog is logged before the queue is checked, so
    // even a cancelled dialog appears in dialogsRun.
    form.DialogAnswer = [this](TFileDialogComponent& d) {
      dialogsRun.push_back(d.objectName() + ":" + d.Title());
      if (answers.empty()) return std::optional<QString>();
      auto a = answers.front();
      answers.pop_front();
      return a;
    };
    form.InformationAnswer = [this](const QString& t) { information.push_back(t); };
    form.ErrorAnswer = [this](const QString& t) { errors.push_back(t); };
  }
};

// Turns a path into a QString by way of its narrow std::string form.
QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Checks the window against its designed layout by looking up each child by object name and
// reading one named property from it.
TEST(ArchiverWindow, HasTheControlsDialogsAndComponentSettings) {
  app();
  TForm2 form;
  EXPECT_EQ(form.size(), QSize(327, 179));
  EXPECT_EQ(form.windowTitle(), "ZIP archiver");
  struct Text {
    const char* object;
    const char* property;
    QString value;
  } texts[] = {
      {"sLabel1", "Caption", "Archive:"},
      {"sLabel2", "Caption", "Extract to:"},
      {"sLabel3", "Caption", "Progress:"},
      {"sBitBtn1", "Caption", "Extract"},
      {"sBitBtn2", "Caption", "Close"},
      {"sSpeedButton1", "Hint", "Browse..."},
      {"sSpeedButton2", "Hint", "Browse..."},
      {"sSpeedButton3", "Hint",
       "<b>Compress to Zip file</b><br>Select directory you want to compress and archive name."},
      {"sGauge1", "Suffix", "%"},
      {"OpenDialog1", "Filter", QString::fromUtf8("Zip Архивы|*.zip|SFX-EXE|*.exe|Все файлы|*.*")},
      {"OpenDialog1", "DefaultExt", "zip"},
      {"sSaveDialog1", "Filter", QString::fromUtf8("Zip архив|*.zip|Все файлы|*.*")},
      {"sSaveDialog1", "DefaultExt", ".zip"},
      {"sSaveDialog1", "Title", QString::fromUtf8("Создание нового архива...")},
  };
  // ASSERT_NE ends the test at the first missing object, so a later property is never read from a
  // null pointer.
  for (const auto& t : texts) {
    QObject* o = form.findChild<QObject*>(t.object);
    ASSERT_NE(o, nullptr) << t.object;
    EXPECT_EQ(o->property(t.property).toString(), t.value) << t.object << "." << t.property;
  }
  for (const char* name : {"sEdit1", "sEdit2", "sPathDialog1"}) EXPECT_NE(form.findChild<QObject*>(name), nullptr);
  // The archiver component is owned by the form. These are the settings it starts with before any
  // command changes them.
  TZipArchiver& a = form.Archiver();
  EXPECT_EQ(a.Name, "Archiver");
  EXPECT_EQ(a.CompressionLevel(), TZipCompressionLevel::clMax);
  EXPECT_EQ(a.CompressionMode(), 9);
  EXPECT_EQ(a.Zip64Mode, TZip64Mode::zmDisabled);
  EXPECT_EQ(a.FileMasks, std::vector<std::string>{"*.*"});
  EXPECT_TRUE(a.Options.OEMFileNames && a.Options.FlushBuffers);
  EXPECT_FALSE(a.ExtractCorruptedFiles);

  // The gauge takes the progress rounded half to even.
  bool cancel = false;
  // The pairs tie each value to its rounding rule: 2.5 gives 2 and 3.5 gives 4 (halves go to the
  // even neighbour), 49.4 gives 49 and 99.6 gives 100. The cancel flag is passed by reference but
  // not checked.
  for (auto [progress, shown] : {std::pair{2.5, 2}, {3.5, 4}, {49.4, 49}, {99.6, 100}}) {
    a.OnOverallProgress(a, progress, TZipProcessOperation::poExtract, TZipProgressPhase::ppProcess, cancel);
    EXPECT_EQ(form.sGauge1->value(), shown) << progress;
  }
}

TEST(ArchiverWindow, BrowseButtonsFillTheEditsAndExtractReplacesWithoutAsking) {
  app();
  TempDir tmp;
  testing::makeSampleTree(tmp / "pub");
  // Builds p.zip from the sample tree. BaseDir is set before AddMatching so the entries get names
  // relative to pub.
  TZipArchiver maker;
  maker.FileName = (tmp / "p.zip").string();
  maker.Open(kZipOpenCreate);
  maker.BaseDir = (tmp / "pub").string();
  maker.AddMatching("*.*");
  maker.Close();

  ScriptedWindow w;
  // The first answer goes to sSpeedButton1Click's open dialog, the second to sSpeedButton2Click's
  // folder dialog.
  w.answers = {q(tmp / "p.zip"), q(tmp / "out")};
  w.form.sSpeedButton1Click();
  w.form.sSpeedButton2Click();
  EXPECT_EQ(w.form.sEdit1->text(), q(tmp / "p.zip"));
  EXPECT_EQ(w.form.sEdit2->text(), q(tmp / "out"));
  EXPECT_EQ(w.dialogsRun, (std::vector<QString>{"OpenDialog1:", "sPathDialog1:Select folder for files:"}));
  // In the second round, out already holds extracted files and a README the reader changed. The
  // snapshot can only match pub again if extraction overwrote that README, and no error was
  // recorded along the way.
  for (int round = 0; round < 2; ++round) {
    w.form.sGauge1->setValue(0);
    w.form.sBitBtn1->click();
    EXPECT_EQ(snapshot(tmp / "out"), snapshot(tmp / "pub"));
    EXPECT_EQ(w.form.sGauge1->value(), 100);
    EXPECT_TRUE(w.form.sBitBtn2->isEnabled());
    writeFile(tmp / "out/README", "changed by the reader");
  }
  EXPECT_TRUE(w.errors.empty());
  EXPECT_TRUE(w.information.empty());  // nothing is reported on success
}

// A missing archive yields a single error that names the file and carries native code 00012. Close
// must stay enabled afterwards, and clicking it hides the window.
TEST(ArchiverWindow, FailedExtractionShowsTheNamedErrorAndCloseStaysUsable) {
  app();
  TempDir tmp;
  ScriptedWindow w;
  w.form.sEdit1->setText(q(tmp / "missing.zip"));
  w.form.sEdit2->setText(q(tmp / "out"));
  w.form.sBitBtn1->click();
  ASSERT_EQ(w.errors.size(), 1u);
  EXPECT_EQ(w.errors[0], "Archiver: File \"" + q(tmp / "missing.zip") + "\" not found - Native error: 00012");
  EXPECT_TRUE(w.form.sBitBtn2->isEnabled());
  w.form.show();
  w.form.sBitBtn2->click();
  EXPECT_FALSE(w.form.isVisible());
}

TEST(ArchiverWindow, EmptyTargetFolderIsRefusedWithItsMessageAndNothingIsWritten) {
  app();
  TempDir tmp;
  writeFile(tmp / "pub/a.txt", "a");
  TZipArchiver maker;
  compressFolderInto(maker, (tmp / "pub").string(), (tmp / "p.zip").string());
  // The folder the program was started from is where an unchecked extraction would land.
  const fs::path started = fs::current_path();
  fs::create_directories(tmp / "cwd");
  fs::current_path(tmp / "cwd");
  ScriptedWindow w;
  w.form.sEdit1->setText(q(tmp / "p.zip"));
  // An empty target and a target of only spaces are both refused with the same message.
  for (const QString& target : {QString(), QString("   ")}) {
    w.form.sEdit2->setText(target);
    w.form.sBitBtn1->click();
  }
  // The message is the language's: a translation reaches it.
  ASSERT_TRUE(i18n::setConstantText("MessageNoDir", "Zielordner fehlt"));
  w.form.sBitBtn1->click();
  i18n::resetConstantTexts();
  fs::current_path(started);
  EXPECT_EQ(w.errors, (std::vector<QString>{"Choose the folder to extract the files to.",
                                            "Choose the folder to extract the files to.", "Zielordner fehlt"}));
  // The empty snapshot of cwd shows that none of the three refused clicks wrote anything there.
  EXPECT_TRUE(snapshot(tmp / "cwd").empty());
  EXPECT_TRUE(w.form.sBitBtn2->isEnabled());
}

TEST(ArchiverWindow, AbortedCompressionReportsNoCompletionAndKeepsTheArchive) {
  app();
  TempDir tmp;
  writeFile(tmp / "pub/a.txt", "a");
  TZipArchiver maker;
  compressFolderInto(maker, (tmp / "pub").string(), (tmp / "p.zip").string());
  const std::string before = readFile(tmp / "p.zip");
  // A file that says it is empty but is not, so it fails as it is packed.
  fs::create_symlink("/proc/self/status", tmp / "pub/b.txt");
  ScriptedWindow w;
  std::vector<QString> asked;
  // Answering Abort to the one failure question ends compression. The test then checks that there
  // is no completion message and that p.zip is byte for byte what it was before.
  w.form.zipDialogs().AnswerProvider = [&](QMessageBox& box) {
    asked.push_back(box.text());
    return QMessageBox::Abort;
  };
  w.form.CompressFolder(q(tmp / "pub"), q(tmp / "p.zip"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].indexOf("Native error: 00034"), -1) << asked[0].toStdString();
  EXPECT_TRUE(w.information.empty());
  EXPECT_EQ(readFile(tmp / "p.zip"), before);
}

TEST(ArchiverWindow, BadEntryAsksAbortRetryIgnoreThroughTheFailureDialog) {
  app();
  TempDir tmp;
  writeFile(tmp / "pub/a.txt", std::string(4000, 'a'));
  TZipArchiver maker;
  compressFolderInto(maker, (tmp / "pub").string(), (tmp / "p.zip").string());
  std::string bytes = readFile(tmp / "p.zip");
  // Flips one bit four bytes after the first copy of the name, which sits in the entry's local
  // header. This damages what follows, and extraction then reports error 00008.
  bytes[bytes.find("a.txt") + 5 + 3] ^= 0x10;
  writeFile(tmp / "p.zip", bytes);

  ScriptedWindow w;
  std::vector<QString> asked;
  w.form.zipDialogs().AnswerProvider = [&](QMessageBox& box) {
    asked.push_back(box.text());
    EXPECT_EQ(box.standardButtons(), QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    // Ignore skips the damaged entry. Its file is never written, and no separate error box follows
    // the question.
    return QMessageBox::Ignore;
  };
  w.form.sEdit1->setText(q(tmp / "p.zip"));
  w.form.sEdit2->setText(q(tmp / "out"));
  w.form.sBitBtn1->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0],
            "Archiver: Invalid size or check sum of file or unsupported compression format - Native error: 00008. File "
            "processing error, possibly disk is full");
  EXPECT_FALSE(fs::exists(tmp / "out/a.txt"));
  EXPECT_TRUE(w.errors.empty());
}

TEST(ArchiverWindow, CompressButtonAsksFolderThenArchiveAndReportsCompletion) {
  app();
  TempDir tmp;
  writeFile(tmp / "pub/index.htm", "<p>hi</p>");
  ScriptedWindow w;
  // Cancelling the folder dialog ends the command.
  w.form.sSpeedButton3Click();
  EXPECT_EQ(w.dialogsRun, (std::vector<QString>{"sPathDialog1:Select folder to compress:"}));
  // Compressing into the folder itself: the archive does not contain itself.
  w.dialogsRun.clear();
  // The archive is placed inside the folder being compressed, which is why there is a check that
  // it holds no entry for itself.
  w.answers = {q(tmp / "pub"), q(tmp / "pub/pub.zip")};
  w.form.sSpeedButton3Click();
  EXPECT_EQ(w.dialogsRun.size(), 2u);
  EXPECT_EQ(w.information, std::vector<QString>{"Compression complited"});
  TZipArchiver r;
  r.FileName = (tmp / "pub/pub.zip").string();
  r.Open(kZipOpenRead);
  // The folder's own names only: no entry for the folder itself.
  ASSERT_EQ(r.Entries().size(), 1u);
  EXPECT_EQ(r.Entries()[0].name, "index.htm");
  EXPECT_EQ(w.form.sGauge1->value(), 0);  // compression shows no progress
}

TEST(CompressSwitch, RunsOnlyForTheExactSwitchAndReportsMissingArchive) {
  app();
  TempDir tmp;
  writeFile(tmp / "pub/a.txt", "a");
  ScriptedWindow w;
  // The switch is matched case-sensitively: "/compress" is not taken. Empty arguments are not
  // taken either, and neither call makes an archive or shows a message.
  EXPECT_FALSE(runCompressSwitch(w.form, {"/compress", q(tmp / "pub"), q(tmp / "x.zip")}));
  EXPECT_FALSE(runCompressSwitch(w.form, {}));
  EXPECT_FALSE(fs::exists(tmp / "x.zip"));
  EXPECT_TRUE(w.information.empty());

  EXPECT_TRUE(runCompressSwitch(w.form, {"/Compress", q(tmp / "pub"), q(tmp / "x.zip")}));
  EXPECT_EQ(w.information, std::vector<QString>{"Compression complited"});
  EXPECT_TRUE(fs::exists(tmp / "x.zip"));

  // A missing archive name throws EZipException with native code 00010, and no completion message
  // is added.
  try {
    runCompressSwitch(w.form, {"/Compress", q(tmp / "pub")});
    ADD_FAILURE() << "no archive name accepted";
  } catch (const EZipException& e) {
    EXPECT_EQ(std::string(e.what()), "File name is blank. Specify appropriate file name - Native error: 00010");
  }
  EXPECT_EQ(w.information.size(), 1u);

  // Without a window (the main window runs the switch before the archiver window exists).
  std::vector<QString> shown;
  auto inform = [&](const QString& t) { shown.push_back(t); };
  // This overload gets the arguments, a null window and a callback for the completion text, and it
  // keeps the same case-sensitive match.
  EXPECT_FALSE(runCompressSwitch({"/compress", q(tmp / "pub"), q(tmp / "y.zip")}, nullptr, inform));
  EXPECT_TRUE(runCompressSwitch({"/Compress", q(tmp / "pub"), q(tmp / "y.zip")}, nullptr, inform));
  EXPECT_EQ(shown, std::vector<QString>{"Compression complited"});
  TZipArchiver r;
  r.FileName = (tmp / "y.zip").string();
  r.Open(kZipOpenRead);
  ASSERT_EQ(r.Entries().size(), 1u);
  EXPECT_EQ(r.Entries()[0].name, "a.txt");
  EXPECT_THROW(runCompressSwitch({"/Compress", q(tmp / "pub")}, nullptr, inform), EZipException);
  EXPECT_EQ(shown.size(), 1u);

  // A folder that does not exist is named in the error, and the archive made before stays.
  const std::string before = readFile(tmp / "y.zip");
  try {
    runCompressSwitch({"/Compress", q(tmp / "missing"), q(tmp / "y.zip")}, nullptr, inform);
    ADD_FAILURE() << "a missing folder accepted";
  } catch (const EZipException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Folder \"" + (tmp / "missing").string() + "\" to compress not found - Native error: 00059");
  }
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(readFile(tmp / "y.zip"), before);
}

TEST(ZipQtDialogs, PasswordAndOverwriteAnswersMapToTheComponent) {
  app();
  TZipQtDialogs dialogs;
  dialogs.PasswordProvider = [](const QString& title, const QString& prompt) -> std::optional<QString> {
    EXPECT_EQ(title, "Password for \"x\"");
    EXPECT_EQ(prompt, "Enter password: ");
    // The Cyrillic text must come back as the same UTF-8 bytes in the std::string optional the
    // component receives.
    return QString::fromUtf8("пароль");
  };
  const std::optional<std::string> password = dialogs.passwordDialog("Password for \"x\"", "Enter password: ");
  EXPECT_EQ(password, std::optional<std::string>("пароль"));
  // An empty answer from the provider reaches the component as nullopt, which is how a cancelled
  // password prompt is reported.
  dialogs.PasswordProvider = [](const QString&, const QString&) { return std::optional<QString>(); };
  EXPECT_EQ(dialogs.passwordDialog("t", "p"), std::nullopt);
  for (auto [button, answer] : {std::pair{QMessageBox::Yes, TZipOverwriteAnswer::Yes},
                                {QMessageBox::No, TZipOverwriteAnswer::No},
                                {QMessageBox::NoToAll, TZipOverwriteAnswer::NoToAll},
                                {QMessageBox::YesToAll, TZipOverwriteAnswer::YesToAll}}) {
    // The binding is copied into an init-capture because C++17 lambdas cannot capture structured
    // bindings. Each round checks that the overwrite question offers exactly four buttons, then
    // maps the pressed button to the component's answer.
    dialogs.AnswerProvider = [button = button](QMessageBox& box) {
      EXPECT_EQ(box.standardButtons(),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll);
      return button;
    };
    EXPECT_EQ(dialogs.overwriteDialog("Overwrite file \"a\" with \"b\""), answer);
  }
}

}  // namespace
}  // namespace lumora::archive
