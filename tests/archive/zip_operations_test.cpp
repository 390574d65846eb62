// The archive component: adding folders, extracting, its errors, its questions, undoing failed updates and
// keeping extraction inside the target folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <thread>

#include "archive/zip_archiver.h"
#include "archive/zip_codec.h"
#include "archive/zip_compress_folder.h"
#include "zip_test_util.h"

namespace lumora::archive {
namespace {

using testing::readFile;
using testing::snapshot;
using testing::TempDir;
using testing::writeFile;
namespace fs = std::filesystem;

// Answers the component's questions from a script and records what was asked.
class ScriptedDialogs : public TZipDialogs {
 public:
  // Failure answers are taken from the front of the script. Once the script is empty, every
  // further failure is answered with abort.
  std::deque<TZipAction> failures;
  // An empty optional stands for the user cancelling the password question.
  std::deque<std::optional<std::string>> passwords;
  // Every question, in the order it was asked: failure and overwrite messages as given, password
  // questions as "title|prompt".
  std::vector<std::string> asked;
  TZipAction failureDialog(const std::string& message) override {
    asked.push_back(message);
    // A test that queues no answers therefore sees the operation stop at its first failure; the
    // Zip64 test relies on this.
    if (failures.empty()) return TZipAction::fxaAbort;
    const TZipAction a = failures.front();
    failures.pop_front();
    return a;
  }
  std::optional<std::string> passwordDialog(const std::string& title, const std::string& prompt) override {
    asked.push_back(title + "|" + prompt);
    // With no answers left, the password question is treated as cancelled.
    if (passwords.empty()) return std::nullopt;
    auto p = passwords.front();
    passwords.pop_front();
    return p;
  }
  // Overwrite questions are recorded like failures and are always answered No.
  TZipOverwriteAnswer overwriteDialog(const std::string& message) override {
    asked.push_back(message);
    return TZipOverwriteAnswer::No;
  }
};

// Opens the archive read-only and lists the entry names in stored order. Tests compare whole
// lists, so the order is checked as well as the names.
std::vector<std::string> entryNames(const std::string& archive) {
  TZipArchiver a;
  a.FileName = archive;
  a.Open(kZipOpenRead);
  std::vector<std::string> names;
  for (const auto& e : a.Entries()) names.push_back(e.name);
  return names;
}

// Returns the native code of the EZipException thrown by f, or -1 when f returns normally.
// Exceptions of any other type reach the test.
int nativeErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZipException& e) {
    return e.NativeError();
  }
  return -1;
}

// A stored-entry archive written record by record, for names and attributes no well-behaved tool makes.
struct RawEntry {
  // Used as both the decoded and the raw name, byte for byte, so backslashes, "..", drive letters
  // and embedded NULs reach the archive unchanged.
  std::string name;
  std::string data;
  // Copied unchanged into the entry's version-made-by field.
  uint16_t madeBy = 20;
  uint32_t attributes = 0;
  // When set, the stored CRC differs from the real one in its lowest bit, so only this entry fails
  // the extractor's check.
  bool badCrc = false;
};
// Every entry is stored uncompressed: each local header is followed by its bytes, the central
// directory follows all the data, and the end records point at that directory.
std::string rawArchive(const std::vector<RawEntry>& entries) {
  std::string out, central;
  for (const auto& r : entries) {
    TZipEntry e;
    e.name = e.rawName = r.name;
    e.versionMadeBy = r.madeBy;
    e.crc = crc32Update(0, r.data.data(), r.data.size()) ^ (r.badCrc ? 1u : 0u);
    e.compressedSize = e.uncompressedSize = r.data.size();
    e.externalAttributes = r.attributes;
    // The offset of this local header, recorded in the central entry so that a reader can find the
    // data.
    e.localOffset = out.size();
    out += localHeader(e, false) + r.data;
    central += centralHeader(e);
  }
  // The central directory begins right after the last entry's data.
  const uint64_t start = out.size();
  return out + central + endRecords(entries.size(), start, central.size(), false);
}

TEST(ZipCompressFolder, NamesRelativeToTheFolderFilesThenSubFolders) {
  TempDir tmp;
  const auto pub = tmp / "data/pub";
  writeFile(pub / "index.htm", "<p>x</p>");
  writeFile(pub / "z.txt", "z");
  writeFile(pub / "img/a.gif", "GIF89a");
  writeFile(pub / "img/deeper/b.gif", "GIF89a");
  // The archive lies inside the folder it compresses: it must not contain itself.
  const std::string archive = (pub / "pub.zip").string();
  TZipArchiver a;
  // The test stops here on failure, because the name list below would mean nothing.
  ASSERT_TRUE(compressFolderInto(a, pub.string(), archive));
  // A folder's own files come before its subfolders. Each subfolder appears as a name ending in
  // '/' followed by its contents, and "pub.zip" is not listed.
  const std::vector<std::string> expected{"index.htm", "z.txt", "img/", "img/a.gif", "img/deeper/", "img/deeper/b.gif"};
  EXPECT_EQ(entryNames(archive), expected);
  // A relative folder name, with a trailing separator, gives the same names (no entry for the folder itself).
  fs::remove(archive);
  const std::string again = (tmp / "again.zip").string();
  // The working directory is shared by the whole process. It is restored before the ASSERT, so a
  // failure cannot leave later tests running inside the temporary folder.
  const fs::path saved = fs::current_path();
  fs::current_path(tmp.path());
  TZipArchiver b;
  const bool ok = compressFolderInto(b, "data/pub/", again);
  fs::current_path(saved);
  ASSERT_TRUE(ok);
  EXPECT_EQ(entryNames(again), expected);
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
  // Only the top level is listed, which is enough to spot leftover temporary files.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Sorted because directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ZipCompressFolder, AFailedCompressionLeavesTheArchiveThereAsItWasOrNone) {
  TempDir tmp;
  const fs::path big = tmp / "src/big.bin";  // larger than a block, so it is read while it is written
  const fs::path archive = tmp / "out/a.zip";
  struct Case {
    const char* name;
    fs::path folder;
    std::function<void(TZipArchiver&)> setUp;
    int nativeError;  // 0: the user aborted
  };
  // Each case fails in its own way: the missing folder and the shrinking file throw, while the
  // abort returns false without throwing.
  const std::vector<Case> cases = {
      {"missing folder", tmp / "nonexistent", {}, ZipErr::kFolderNotFound},
      {"a file shrinks while it is packed", tmp / "src",
       [&](TZipArchiver& a) {
         a.OnFileProgress = [&](TZipBaseArchiver&, const std::string& name, double, TZipProcessOperation,
                                TZipProgressPhase phase, bool&) {
           // OnFileProgress names files by their full path, hence big.string(). Truncating the
           // file to 1000 bytes after packing has started means the source no longer matches the
           // size that was found.
           if (phase == TZipProgressPhase::ppStart && name == big.string()) fs::resize_file(big, 1000);
         };
       },
       ZipErr::kSourceSizeChanged},
      {"abort after a failed entry", tmp / "src",
       [&](TZipArchiver& a) {
         a.OnStoreFile = [&](TZipBaseArchiver&, std::string& name, uint32_t&) {
           // OnStoreFile gives the name relative to the folder. Removing the file here makes the
           // following open fail, and that failure goes to OnProcessFileFailure.
           if (name == "small.txt") fs::remove(tmp / "src/small.txt");
         };
         // The failure handler answers abort, so compressFolderInto returns false instead of
         // throwing.
         a.OnProcessFileFailure = [](TZipBaseArchiver&, const std::string&, TZipProcessOperation, int, int,
                                     const std::string&, TZipAction& action) { action = TZipAction::fxaAbort; };
       },
       0},
  };
  for (const Case& c : cases) {
    // Each case runs once over an existing archive and once with none. A failed run must neither
    // damage an earlier archive nor leave a new one behind.
    for (bool existing : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (existing ? ", archive there" : ", no archive"));
      // The sources are rewritten every round, because the cases shrink big.bin and delete
      // small.txt.
      writeFile(tmp / "src/small.txt", "small");
      writeFile(big, std::string(3 << 20, 'b'));
      // out is emptied every round, so a leftover temporary file from one round is not mistaken
      // for another round's.
      fs::remove_all(tmp / "out");
      fs::create_directories(tmp / "out");
      std::string before;
      if (existing) {
        writeFile(tmp / "old/kept.txt", "the archive made before");
        TZipArchiver maker;
        // The earlier archive comes from a different folder, so its bytes differ from anything the
        // failing run could write.
        compressFolderInto(maker, (tmp / "old").string(), archive.string());
        before = readFile(archive);
      }
      TZipArchiver a;
      if (c.setUp) c.setUp(a);
      int outcome = -1;
      try {
        // outcome encodes three results: -1 for success, 0 for a false return, otherwise the
        // thrown native code. A success therefore never matches any case.
        outcome = compressFolderInto(a, c.folder.string(), archive.string()) ? -1 : 0;
      } catch (const EZipException& e) {
        outcome = e.NativeError();
      }
      EXPECT_EQ(outcome, c.nativeError);
      if (existing) {
        EXPECT_EQ(readFile(archive), before);
        EXPECT_EQ(namesIn(tmp / "out"), std::vector<std::string>{"a.zip"});  // no temporary file left
      } else {
        // Without an earlier archive, a failed run leaves out empty: no partial archive and no
        // temporary file.
        EXPECT_TRUE(namesIn(tmp / "out").empty());
      }
    }
  }
}

TEST(ZipCompressFolder, AReplacedArchiveKeepsItsPermissionsAndItsLink) {
  TempDir tmp;
  writeFile(tmp / "src/a.txt", "first");
  const fs::path real = tmp / "real/a.zip";
  fs::create_directories(real.parent_path());
  TZipArchiver first;
  compressFolderInto(first, (tmp / "src").string(), real.string());
  // The mode becomes 0640. The replaced archive must keep it rather than take the defaults of a
  // newly created file.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The second run writes through link.zip. The link must still be a link afterwards, and the new
  // bytes must land in real/a.zip.
  fs::create_symlink(real, tmp / "link.zip");
  writeFile(tmp / "src/a.txt", "second");
  TZipArchiver second;
  ASSERT_TRUE(compressFolderInto(second, (tmp / "src").string(), (tmp / "link.zip").string()));
  EXPECT_TRUE(fs::is_symlink(tmp / "link.zip"));
  // Masking with perms::all compares only the permission bits.
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TZipArchiver x;
  x.FileName = (tmp / "link.zip").string();
  x.BaseDir = (tmp / "x").string();
  x.Open(kZipOpenRead);
  // Extracting through the link shows that the link's target holds the new content.
  EXPECT_TRUE(x.ExtractMatching());
  EXPECT_EQ(readFile(tmp / "x/a.txt"), "second");
  // No temporary file is left beside the real archive.
  EXPECT_EQ(namesIn(tmp / "real"), std::vector<std::string>{"a.zip"});
}

TEST(ZipExtract, EverythingIncludingDotlessNamesAndEmptyFoldersAndReplacesEarlierCopies) {
  TempDir tmp;
  const auto src = tmp / "src";
  testing::makeSampleTree(src);
  TZipArchiver a;
  a.FileName = (tmp / "s.zip").string();
  // BaseDir is set after Open, and AddMatching takes names relative to it.
  a.Open(kZipOpenCreate);
  a.BaseDir = src.string();
  // "*.*" also takes names without a dot, such as README, and the empty folder, as the snapshot
  // equality below shows.
  a.AddMatching("*.*");
  a.Close();

  const auto out = tmp / "out";
  auto extract = [&] {
    TZipArchiver x;
    x.FileName = (tmp / "s.zip").string();
    x.BaseDir = out.string();
    x.Open(kZipOpenRead);
    EXPECT_TRUE(x.ExtractMatching("*.*", ZipAttr::kAllFiles, ""));
    x.Close();
  };
  extract();
  // The snapshot compares bytes, folders and the non-ASCII names of the sample tree.
  EXPECT_EQ(snapshot(out), snapshot(src));
  // A second extraction replaces changed copies without asking, read-only ones included.
  writeFile(out / "README", "changed");
  ::chmod((out / "index.htm").c_str(), 0444);
  // No Dialogs are set, so the replacements happen without any overwrite question.
  extract();
  EXPECT_EQ(snapshot(out), snapshot(src));
}

TEST(ZipArchiver, OperationsFailWithTheirNativeErrors) {
  TempDir tmp;
  TZipArchiver a;
  // Name prefixes every error message, as the message checked below shows.
  a.Name = "Archiver";
  a.FileName = "";
  // An empty FileName fails with 10, and so does a folder path ending in a separator.
  EXPECT_EQ(nativeErrorOf([&] { a.Open(kZipOpenCreate); }), 10);
  a.FileName = (tmp / "folder/").string();
  EXPECT_EQ(nativeErrorOf([&] { a.Open(kZipOpenRead); }), 10);
  a.FileName = (tmp / "missing.zip").string();
  try {
    a.Open(kZipOpenRead);
    // Reached only when Open did not throw.
    ADD_FAILURE();
  } catch (const EZipException& e) {
    // The native code is written zero-padded to five digits, so 12 becomes "00012".
    EXPECT_EQ(std::string(e.what()), "Archiver: File \"" + a.FileName + "\" not found - Native error: 00012");
  }
  writeFile(tmp / "text.zip", "this is no archive");
  a.FileName = (tmp / "text.zip").string();
  // A file that exists but is no archive gives 35 on Open. The archive then stays closed, so
  // adding and extracting both report 13.
  EXPECT_EQ(nativeErrorOf([&] { a.Open(kZipOpenRead); }), 35);
  EXPECT_EQ(nativeErrorOf([&] { a.AddMatching("*.*"); }), 13);
  EXPECT_EQ(nativeErrorOf([&] { a.ExtractMatching(); }), 13);
  // Mode 10 is refused with 5; modes 5 and 9 are accepted further down.
  EXPECT_EQ(nativeErrorOf([&] { a.setCompressionMode(10); }), 5);
  a.FileName = (tmp / "new.zip").string();
  a.Open(kZipOpenCreate);
  a.Close();
  a.Open(kZipOpenRead);
  // Adding to an archive opened for reading fails with 32, and the file stays as it was created.
  EXPECT_EQ(nativeErrorOf([&] { a.AddMatching("*.*"); }), 32);
  a.Close();
  EXPECT_EQ(readFile(tmp / "new.zip").size(), 22u);  // a bare end record

  a.Open(kZipOpenReadWrite);
  // Inside BeginUpdate, extraction is refused with 26.
  a.BeginUpdate();
  EXPECT_EQ(nativeErrorOf([&] { a.ExtractMatching(); }), 26);
  a.EndUpdate();
  // A second EndUpdate without a matching BeginUpdate gives 22.
  EXPECT_EQ(nativeErrorOf([&] { a.EndUpdate(); }), 22);

  // Level and mode follow each other.
  a.setCompressionMode(5);
  // Mode 5 maps to clNormal, and clMax maps back to mode 9.
  EXPECT_EQ(a.CompressionLevel(), TZipCompressionLevel::clNormal);
  a.setCompressionLevel(TZipCompressionLevel::clMax);
  EXPECT_EQ(a.CompressionMode(), 9);
}

TEST(ZipExtract, FailedEntryGoesToTheDialogAndLeavesNoFileBehind) {
  TempDir tmp;
  writeFile(tmp / "bad.zip",
            rawArchive({{"good1.txt", "one"}, {"bad.txt", "corrupt", 20, 0, true}, {"good2.txt", "two"}}));
  // The earlier copy of the failing name must survive every answer.
  writeFile(tmp / "out/bad.txt", "the earlier copy");
  // Each case lists the answer script, ExtractMatching's result, whether good2.txt gets written,
  // and how many questions are asked. Retry reads the entry again, which fails again, so a second
  // question comes before the Ignore.
  struct Case {
    std::vector<TZipAction> answers;
    bool completed;
    bool secondGood;
    size_t asked;
  } cases[] = {
      {{TZipAction::fxaIgnore}, true, true, 1},
      {{TZipAction::fxaRetry, TZipAction::fxaIgnore}, true, true, 2},
      {{TZipAction::fxaAbort}, false, false, 1},
  };
  for (const auto& c : cases) {
    // Both are removed every round, so the checks below show only this round's work. good1.txt
    // comes before the bad entry and is always written.
    fs::remove(tmp / "out/good1.txt");
    fs::remove(tmp / "out/good2.txt");
    ScriptedDialogs dialogs;
    dialogs.failures.assign(c.answers.begin(), c.answers.end());
    TZipArchiver a;
    a.Dialogs = &dialogs;
    a.FileName = (tmp / "bad.zip").string();
    a.BaseDir = (tmp / "out").string();
    a.Open(kZipOpenRead);
    EXPECT_EQ(a.ExtractMatching(), c.completed);
    // Checked with ASSERT before asked[0] is indexed.
    ASSERT_EQ(dialogs.asked.size(), c.asked);
    EXPECT_EQ(dialogs.asked[0],
              "Invalid size or check sum of file or unsupported compression format - Native error: 00008. File "
              "processing error, possibly disk is full");
    EXPECT_EQ(readFile(tmp / "out/good1.txt"), "one");
    EXPECT_EQ(fs::exists(tmp / "out/good2.txt"), c.secondGood);
    // The failed entry neither left a half-written file nor destroyed the earlier copy.
    EXPECT_EQ(readFile(tmp / "out/bad.txt"), "the earlier copy");
    // Ignore and Retry leave good1.txt, the untouched bad.txt and good2.txt (3 files). Abort stops
    // before good2.txt (2 files).
    EXPECT_EQ(snapshot(tmp / "out").size(), c.secondGood ? 3u : 2u);
  }
  // Without a dialog the failure reaches the caller.
  TZipArchiver a;
  a.FileName = (tmp / "bad.zip").string();
  a.BaseDir = (tmp / "out2").string();
  a.Open(kZipOpenRead);
  // With neither Dialogs nor a failure handler, the error is thrown with native code 8.
  EXPECT_EQ(nativeErrorOf([&] { a.ExtractMatching(); }), 8);
}

TEST(ZipExtract, NothingIsWrittenOutsideTheTargetFolder) {
  TempDir tmp;
  const auto outside = tmp / "outside";
  fs::create_directories(outside);
  const auto target = tmp / "target";
  fs::create_directories(target);
  // A link inside the target that points outside it. Writing through it would leave the folder.
  fs::create_symlink(outside, target / "planted");
  // The POSIX symbolic-link file type with mode 0777, shifted into the upper half of the external
  // attributes.
  const uint32_t linkMode = 0120777u << 16;
  // The names try to leave the folder in different ways: a leading "..", an absolute path that
  // climbs back into outside, a drive letter, backslash separators, ".." after a real folder, a
  // NUL inside the name, the planted link, and a path through a link stored earlier in the same
  // archive.
  writeFile(tmp / "evil.zip", rawArchive({
                                  {"../evil1.txt", "x"},
                                  {"/tmp/../" + (outside / "evil2.txt").string().substr(1), "x"},
                                  {"C:\\evil3.txt", "x"},
                                  {"a\\..\\..\\evil4.txt", "x"},
                                  {"ok/../../evil5.txt", "x"},
                                  {std::string("..\0/evil8.txt", 13), "x"},
                                  {"planted/evil6.txt", "x"},
                                  {"sym", outside.string(), 0x031E, linkMode},
                                  {"sym/evil7.txt", "x"},
                                  {"fine/kept.txt", "kept"},
                              }));
  // Each refused entry's name and native code, in archive order.
  std::vector<std::pair<std::string, int>> refused;
  TZipArchiver a;
  a.OnProcessFileFailure = [&](TZipBaseArchiver&, const std::string& name, TZipProcessOperation, int native, int,
                               const std::string& message, TZipAction& action) {
    refused.emplace_back(name, native);
    // The message must show the name up to its first '/', with NUL written as '?'. For example,
    // "ok/../../evil5.txt" is checked as "ok" and "..\0/evil8.txt" as "..?".
    std::string shown = name.substr(0, name.find('/'));
    std::replace(shown.begin(), shown.end(), '\0', '?');
    EXPECT_NE(message.find(shown), std::string::npos) << message;
    // Ignore lets the rest run, so fine/kept.txt is still extracted and ExtractMatching returns
    // true.
    action = TZipAction::fxaIgnore;
  };
  a.FileName = (tmp / "evil.zip").string();
  a.BaseDir = target.string();
  a.Open(kZipOpenRead);
  EXPECT_TRUE(a.ExtractMatching());
  // Nothing reached the folder that the planted link points to.
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(readFile(target / "fine/kept.txt"), "kept");
  // A stored link becomes a plain file holding its text; nothing follows it.
  EXPECT_FALSE(fs::is_symlink(target / "sym"));
  // Every name that leaves the folder, including the one through the planted link, is refused with
  // 58. sym/evil7.txt is refused with 20 instead, since "sym" was extracted as a plain file.
  const std::vector<std::pair<std::string, int>> expected = {
      {"../evil1.txt", 58},       {"/tmp/../" + (outside / "evil2.txt").string().substr(1), 58},
      {"C:\\evil3.txt", 58},      {"a\\..\\..\\evil4.txt", 58},
      {"ok/../../evil5.txt", 58}, {std::string("..\0/evil8.txt", 13), 58},
      {"planted/evil6.txt", 58},  {"sym/evil7.txt", 20}};
  EXPECT_EQ(refused, expected);
}

TEST(ZipExtract, PasswordIsAskedUntilRightOrCancelled) {
  TempDir tmp;
  // One encrypted stored entry, check byte from the CRC.
  const std::string data = "secret data";
  TZipEntry e;
  e.name = e.rawName = "s.txt";
  e.flags = ZipFlag::kEncrypted;
  e.crc = crc32Update(0, data.data(), data.size());
  e.uncompressedSize = data.size();
  // The compressed size counts the 12-byte encryption header stored in front of the data.
  e.compressedSize = data.size() + 12;
  // The header is eleven filler bytes followed by the CRC's top byte. A CRC of 0xAABBCCDD, for
  // example, would end the header with 0xAA.
  std::string payload = std::string(11, '\x5A') + static_cast<char>(e.crc >> 24) + data;
  // The header and the data are encrypted together with "right".
  ZipEncrypter("right").encrypt(payload.data(), payload.size());
  const std::string local = localHeader(e, false) + payload;
  const std::string central = centralHeader(e);
  // With one local record, the central directory starts at local.size().
  writeFile(tmp / "p.zip", local + central + endRecords(1, local.size(), central.size(), false));

  ScriptedDialogs dialogs;
  // The first answer is wrong, the header check fails, and the question is asked again.
  dialogs.passwords = {std::string("wrong"), std::string("right")};
  TZipArchiver a;
  a.Dialogs = &dialogs;
  a.FileName = (tmp / "p.zip").string();
  a.BaseDir = (tmp / "out").string();
  a.Open(kZipOpenRead);
  EXPECT_TRUE(a.ExtractMatching());
  EXPECT_EQ(readFile(tmp / "out/s.txt"), data);
  EXPECT_EQ(dialogs.asked.size(), 2u);
  EXPECT_EQ(dialogs.asked[0], "Password for \"s.txt\"|Enter password: ");
  // The accepted password is kept on the archiver.
  EXPECT_EQ(a.Password, "right");

  // Cancelling skips the entry.
  fs::remove(tmp / "out/s.txt");
  // Cleared so that the kept "right" is not used again without asking.
  a.Password.clear();
  dialogs.passwords = {std::nullopt};
  // Cancelling skips the entry, but the extraction still counts as completed.
  EXPECT_TRUE(a.ExtractMatching());
  EXPECT_FALSE(fs::exists(tmp / "out/s.txt"));
}

TEST(ZipUpdate, FailedSourcesAreIgnoredOrUndoTheWholeUpdate) {
  TempDir tmp;
  writeFile(tmp / "src/a.txt", "aaa");
  writeFile(tmp / "src/b.txt", "bbb");
  writeFile(tmp / "src/c.txt", "ccc");
  for (TZipAction answer : {TZipAction::fxaIgnore, TZipAction::fxaAbort}) {
    // Restores b.txt, which the previous round removed.
    writeFile(tmp / "src/b.txt", "bbb");
    // Empty in the first round. In the abort round it holds the archive that the ignore round
    // made.
    const std::string before = fs::exists(tmp / "u.zip") ? readFile(tmp / "u.zip") : "";
    ScriptedDialogs dialogs;
    // A single answer, for the single failure this round raises.
    dialogs.failures = {answer};
    TZipArchiver a;
    a.Dialogs = &dialogs;
    // The file vanishes between being found and being read.
    a.OnStoreFile = [&](TZipBaseArchiver&, std::string& name, uint32_t&) {
      if (name == "b.txt") fs::remove(tmp / "src/b.txt");
    };
    a.FileName = (tmp / "u.zip").string();
    // Create mode over an existing u.zip. On abort, the old file must still be there.
    a.Open(kZipOpenCreate);
    a.BaseDir = (tmp / "src").string();
    EXPECT_EQ(a.AddMatching("*.*"), answer == TZipAction::fxaIgnore);
    a.Close();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // The message names the full source path, although OnStoreFile saw only "b.txt".
    EXPECT_NE(dialogs.asked[0].find("Cannot open file \"" + (tmp / "src/b.txt").string() + "\""), std::string::npos);
    if (answer == TZipAction::fxaIgnore) {
      // With Ignore, the vanished file is simply left out.
      EXPECT_EQ(entryNames((tmp / "u.zip").string()), (std::vector<std::string>{"a.txt", "c.txt"}));
    } else {
      // The aborted archive never replaces the one made in the round before.
      EXPECT_EQ(readFile(tmp / "u.zip"), before);
    }
  }
}

TEST(ZipUpdate, AppendingAndReplacingKeepOldEntriesAndAbortRestoresTheFile) {
  TempDir tmp;
  writeFile(tmp / "src/a.txt", "aaa");
  writeFile(tmp / "src/b.txt", "bbb");
  writeFile(tmp / "src/c.txt", "ccc");
  const std::string archive = (tmp / "r.zip").string();
  {
    TZipArchiver a;
    a.FileName = archive;
    a.Open(kZipOpenCreate);
    a.BaseDir = (tmp / "src").string();
    // The archive holds a.txt, b.txt and c.txt, in that order.
    a.AddMatching("*.txt");
  }
  writeFile(tmp / "src/b.txt", "a new b that is longer");
  writeFile(tmp / "src/d.txt", "ddd");
  {
    TZipArchiver a;
    a.FileName = archive;
    a.Open(kZipOpenReadWrite);
    a.BaseDir = (tmp / "src").string();
    EXPECT_TRUE(a.AddMatching("b.txt"));  // replaces the middle entry, c.txt is copied after it
    EXPECT_TRUE(a.AddMatching("d.txt"));
  }
  // Replacing keeps b.txt in its place, and d.txt is appended at the end.
  EXPECT_EQ(entryNames(archive), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
  {
    TZipArchiver x;
    x.FileName = archive;
    x.BaseDir = (tmp / "out").string();
    x.Open(kZipOpenRead);
    EXPECT_TRUE(x.ExtractMatching());
  }
  // Both the longer b.txt and the c.txt copied after it read back intact.
  EXPECT_EQ(readFile(tmp / "out/b.txt"), "a new b that is longer");
  EXPECT_EQ(readFile(tmp / "out/c.txt"), "ccc");

  // An aborted update leaves the archive byte for byte as it was.
  const std::string before = readFile(archive);
  writeFile(tmp / "src/e.txt", "eee");
  TZipArchiver a;
  // cancel is written on every call, so only the start of e.txt cancels.
  a.OnFileProgress = [](TZipBaseArchiver&, const std::string& name, double, TZipProcessOperation,
                        TZipProgressPhase phase,
                        bool& cancel) { cancel = phase == TZipProgressPhase::ppStart && name.ends_with("e.txt"); };
  a.FileName = archive;
  a.Open(kZipOpenReadWrite);
  a.BaseDir = (tmp / "src").string();
  EXPECT_FALSE(a.AddMatching("*.txt"));  // replaces a-d (unchanged bytes), then e is cancelled
  a.Close();
  // Even the entries rewritten before the cancel leave no trace.
  EXPECT_EQ(readFile(archive), before);
}

TEST(ZipUpdate, SizesBeyondZip32NeedZip64Mode) {
  TempDir tmp;
  const auto big = tmp / "src/huge.bin";
  writeFile(big, "");
  // 0x100000000 bytes is 4 GiB, one byte past the largest 32-bit size, 0xFFFFFFFF.
  fs::resize_file(big, 0x100000000ull);  // sparse; never read, the check comes first
  TZipArchiver a;
  ScriptedDialogs dialogs;
  a.Dialogs = &dialogs;
  a.FileName = (tmp / "z.zip").string();
  a.Open(kZipOpenCreate);
  a.BaseDir = (tmp / "src").string();
  // No answers are scripted, so the failure question is answered abort and AddMatching returns
  // false.
  EXPECT_FALSE(a.AddMatching("*.*"));
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_NE(dialogs.asked[0].find("Cannot compress file '" + big.string() +
                                  "'. Zip64 mode is not enabled - Native error: 00041"),
            std::string::npos);
}

TEST(ZipArchiver, ProgressRunsFromStartToEndWithoutGoingBack) {
  TempDir tmp;
  testing::makeSampleTree(tmp / "src");
  // op 0 builds p.zip from the sample tree; op 1 extracts that same archive.
  for (int op = 0; op < 2; ++op) {
    std::vector<std::pair<double, TZipProgressPhase>> seen;
    int fileStarts = 0, fileEnds = 0;
    TZipArchiver a;
    a.OnOverallProgress = [&](TZipBaseArchiver&, double p, TZipProcessOperation, TZipProgressPhase phase, bool&) {
      seen.emplace_back(p, phase);
    };
    a.OnFileProgress = [&](TZipBaseArchiver&, const std::string&, double, TZipProcessOperation, TZipProgressPhase phase,
                           bool&) {
      fileStarts += phase == TZipProgressPhase::ppStart;
      fileEnds += phase == TZipProgressPhase::ppEnd;
    };
    a.FileName = (tmp / "p.zip").string();
    if (op == 0) {
      a.Open(kZipOpenCreate);
      a.BaseDir = (tmp / "src").string();
      a.AddMatching("*.*");
    } else {
      a.Open(kZipOpenRead);
      a.BaseDir = (tmp / "out").string();
      a.ExtractMatching();
    }
    // At least a start report, one report in between, and an end report.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), std::make_pair(0.0, TZipProgressPhase::ppStart));
    EXPECT_EQ(seen.back(), std::make_pair(100.0, TZipProgressPhase::ppEnd));
    // Each overall report must be at least as large as the one before it.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].first, seen[i - 1].first);
    EXPECT_EQ(fileStarts, fileEnds);
    // File progress starts and ends once per entry of the archive.
    EXPECT_EQ(static_cast<size_t>(fileStarts), a.Entries().size());
  }
}

TEST(ZipUpdate, ALargeThreadRequestStartsNoMoreThanTwiceTheCores) {
  TempDir tmp;
  for (int i = 0; i < 64; ++i) writeFile(tmp / ("src/f" + std::to_string(i) + ".txt"), std::string(100 + i, 'a'));
  // On Linux, each thread of the process is a subfolder of /proc/self/task, so counting them
  // counts the live threads.
  auto threadCount = [] {
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
  };
  const size_t before = threadCount();
  size_t most = before;
  TZipArchiver a;
  a.Threads = 1000;
  a.OnFileProgress = [&](TZipBaseArchiver&, const std::string&, double, TZipProcessOperation, TZipProgressPhase,
                         bool&) { most = std::max(most, threadCount()); };
  a.FileName = (tmp / "t.zip").string();
  a.Open(kZipOpenCreate);
  a.BaseDir = (tmp / "src").string();
  // Folders are excluded, so the 64 files are the only entries.
  EXPECT_TRUE(a.AddMatching("*.*", ZipAttr::kAllFiles & ~ZipAttr::kDirectory));
  a.Close();
  // hardware_concurrency may return 0; taking the max with 1 keeps the bound positive. With 8
  // cores, for example, at most 16 extra threads are allowed.
  EXPECT_LE(most - before, 2 * std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(entryNames((tmp / "t.zip").string()).size(), 64u);
}

TEST(ZipUpdate, ParallelCompressionWritesTheSameBytes) {
  TempDir tmp;
  for (int i = 0; i < 40; ++i)
    writeFile(tmp / ("src/f" + std::to_string(i) + ".txt"), std::string(1000 + i * 997, 'a' + i % 26));
  writeFile(tmp / "src/large.bin", std::string(4 << 20, 'L'));  // several blocks, written on the caller's thread
  std::string first;
  // One, two and five threads must give identical archives; the first run is the reference.
  for (int threads : {1, 2, 5}) {
    TZipArchiver a;
    a.Threads = threads;
    // Mode 9 in every run, so only the thread count differs between runs.
    a.setCompressionMode(9);
    a.FileName = (tmp / "t.zip").string();
    a.Open(kZipOpenCreate);
    a.BaseDir = (tmp / "src").string();
    a.AddMatching("*.*", ZipAttr::kAllFiles & ~ZipAttr::kDirectory);
    a.Close();
    if (first.empty()) first = readFile(tmp / "t.zip");
    else EXPECT_EQ(readFile(tmp / "t.zip"), first) << threads << " threads";
  }
}

}  // namespace
}  // namespace lumora::archive
