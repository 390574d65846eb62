// lumora-audio on the command line: info, play on device 0, devices, and its usage errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "audio_fixtures.h"

namespace lumora::audio {
namespace {

using Result = lumora::testing::CommandResult;

// Standard output, and standard error too with `withErrors`. A run that takes more than 20 s is stopped.
Result runTool(const std::string& arguments, bool withErrors = false) {
  // LUMORA_BINARY_DIR locates the built tool; `timeout 20` enforces the 20 s stop.
  return lumora::testing::runCommand("timeout 20 " + std::string(LUMORA_BINARY_DIR) + "/bin/lumora-audio " + arguments,
                                     withErrors);
}

TEST(AudioTool, InfoShowsFormatLengthAndBothHints) {
  lumora::testing::TempDir dir;
  // A 128-byte ID3v1 tag: "TAG", then zero bytes, with the title written at offset 3 and the genre
  // in the last byte.
  std::string tag = "TAG" + std::string(125, '\0');
  tag.replace(3, 4, "Tune");
  tag[127] = 8;  // Jazz
  // The tag is appended after 10 silent Layer II frames.
  lumora::testing::writeFile(dir / "a.mp3", testing::silentMpegFrames(2, 10) + tag);
  const Result r = runTool("info " + testing::quoted(dir / "a.mp3"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Format: MPEG-1/2 Audio, MPEG Layer II, 44100 Hz, 2 channel(s)"), std::string::npos)
      << r.output;
  // 10 frames × 1152 samples × 4 bytes = 46080 bytes, and 46080 / 176400 = 0.2612 s, printed as
  // 0.261.
  EXPECT_NE(r.output.find("Length: 46080 bytes, 0.261 seconds"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ID3v1 hint: <b>About file:</b><br><br>Title: Tune<br>"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("<br>Genre: Jazz\n"), std::string::npos) << r.output;
  // The file has no ID3v2 tag, so that hint's title is empty.
  EXPECT_NE(r.output.find("ID3v2 hint: <b>About file:</b><br><br>Title: <br>"), std::string::npos) << r.output;
}

TEST(AudioTool, PlayPrintsTheStatusTextEverySecond) {
  lumora::testing::TempDir dir;
  const Result r = runTool("play " + testing::quoted(testing::writeWav(dir / "a.wav", 2.5, 8000, 1)) + " --device 0");
  EXPECT_EQ(r.status, 0);
  // A 2.5 s file prints exactly two status lines.
  EXPECT_EQ(r.output, "Playing  0:02 (0:01).\nPlaying  0:02 (0:00).\n");
}

TEST(AudioTool, DevicesAndUsageErrors) {
  const Result devices = runTool("devices");
  EXPECT_EQ(devices.status, 0);
  EXPECT_EQ(devices.output.rfind("0: No sound\n1: Default\n", 0), 0u) << devices.output;
  for (const char* bad : {"", "info", "play a.wav --device", "play a.wav --device x", "frobnicate"}) {
    // Usage errors exit with status 2, while files that cannot be read exit with 1.
    EXPECT_EQ(runTool(bad).status, 2) << bad;
  }
  EXPECT_EQ(runTool("info /nonexistent.mp3").status, 1);
  EXPECT_EQ(runTool("play /nonexistent.mp3 --device 0").status, 1);
}

TEST(AudioTool, AFileThatIsNotARegularFileIsRefusedAtOnce) {
  lumora::testing::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.mp3").c_str(), 0600), 0);
  for (const std::string command : {"info", "play"}) {
    const Result r =
        runTool(command + " " + testing::quoted(dir / "fifo.mp3") + (command == "play" ? " --device 0" : ""), true);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.output, "lumora-audio: " + (dir / "fifo.mp3").string() + ": not a regular file\n") << command;
  }
}

}  // namespace
}  // namespace lumora::audio
