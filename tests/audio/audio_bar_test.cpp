// The audio bar and the sound tab's helpers, driven on the offscreen platform with device 0.
#include "audio/ui/audio_bar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <tuple>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include "audio/playback_state.h"
#include "audio/sound_library.h"
#include "audio/sound_setup.h"
#include "audio/ui/sound_settings_ui.h"
#include "audio_fixtures.h"
#include "core/program_values.h"
#include "i18n/language_constants.h"
#include "skin/ui/message_box.h"

namespace lumora::audio {
namespace {

using lumora::testing::TempDir;
using lumora::testing::writeFile;

// One QApplication for the whole test program, created on the first call.
QApplication& app() {
  // Static because QApplication keeps references to argc and argv, which must outlive it.
  static int argc = 1;
  static char name[] = "audio_ui_tests";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: destroying it during static destruction races Qt's own globals.
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// Runs a nested event loop for ms milliseconds, so the bar's timers and queued signals fire in the
// meantime.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

class AudioBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(startSoundSystem(kNoSoundDevice));
    // Global state is reset so that every test starts with no stream and with the same settings.
    playback() = PlaybackState();
    core::programValues().LoopEnabled = true;
    core::programValues().TagVersion = 0;
    // The spectrum is sized like the paint frame below, 161 by 44.
    createSpectrum(161, 44);
    toolbar = new QToolBar(&window);
    toolbar->setObjectName(QStringLiteral("sToolBar2"));
    paintFrame = new QWidget(&window);
    paintFrame->setObjectName(QStringLiteral("PaintFrame"));
    paintFrame->setFixedSize(161, 44);
    // All three are children of window, which deletes them, so the raw pointers need no cleanup.
    bar = new AudioBar(&window, toolbar, paintFrame);
    // Replaces the file dialog: each call counts as one showing and returns nextFile, where an
    // empty value acts as Cancel.
    bar->OpenDialog1->setChooser([this](const TAudioOpenDialog&) {
      ++dialogShown;
      return nextFile;
    });
  }
  void TearDown() override {
    // Frees the library and resets the same globals, so no stream or setting carries over into the
    // next test.
    SND_Free();
    playback() = PlaybackState();
    core::programValues().LoopEnabled = true;
    core::programValues().TagVersion = 0;
  }
  // The activity of the stream the bar is currently playing.
  uint32_t state() const { return SND_ChannelIsActive(playback().ChannelHandle); }
  // Sets the dialog's answer first, then presses Play.
  void playFile(const std::filesystem::path& path) {
    nextFile = QString::fromStdString(path.string());
    bar->ToolButton11->click();
  }

  // Members are built in declaration order, so the application exists before window and its
  // children.
  QApplication& application = app();  // before any widget
  TempDir dir;
  QWidget window;
  QToolBar* toolbar = nullptr;
  QWidget* paintFrame = nullptr;
  AudioBar* bar = nullptr;
  int dialogShown = 0;
  std::optional<QString> nextFile;
};

TEST_F(AudioBarTest, ComponentsCarryTheirNamesHintsAndRanges) {
  const QStringList order = {"ToolButton11", "ToolButton12", "ToolButton13", "ToolButton14",
                             "sTrackBar1",   "Image1",       "sTrackBar2",   "sLabelFX1"};
  QStringList onBar;
  // The toolbar's widgets, in the order the toolbar holds them.
  for (QAction* action : toolbar->actions()) onBar << toolbar->widgetForAction(action)->objectName();
  EXPECT_EQ(onBar, order);
  // Each hint, and the name a screen reader says for the control (the hint's title: they show no words).
  const std::vector<std::tuple<const char*, const char*, const char*>> hints = {
      {"ToolButton11", "<b>Play</b><br>Open the file and start to play it.", "Play"},
      {"ToolButton12", "<b>Pause</b><br>Pause playback.", "Pause"},
      {"ToolButton13", "<b>Stop</b><br>Stop playback.", "Stop"},
      {"ToolButton14", "<b>Mute</b><br>Turn-off the sound.", "Mute"},
      {"sTrackBar1", "<b>Playback slider</b><br>It displays current position of playback. Move the slider to search.",
       "Playback slider"},
      {"sTrackBar2", "<b>Volume</b><br>Adjust volume meter to change current volume.", "Volume"}};
  for (const auto& [name, hint, spoken] : hints) {
    auto* component = window.findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(component, nullptr) << name;
    EXPECT_EQ(component->property("Hint").toString(), QString::fromUtf8(hint)) << name;
    // A screen reader gets the bold title of each hint.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(component)->text(QAccessible::Name), spoken) << name;
  }
  EXPECT_TRUE(bar->ToolButton14->isCheckable());
  // The seek slider runs 0 to 500. Volume runs 0 to 100 and starts full, with its selection start
  // at full as well.
  EXPECT_EQ(bar->sTrackBar1->maximum(), 500);
  EXPECT_EQ(bar->sTrackBar1->width(), 161);
  EXPECT_EQ(bar->sTrackBar2->maximum(), 100);
  EXPECT_EQ(bar->sTrackBar2->value(), 100);
  EXPECT_EQ(bar->sTrackBar2->selStart(), 100);
  EXPECT_EQ(bar->sTrackBar2->width(), 85);
  auto* timer1 = window.findChild<QTimer*>(QStringLiteral("Timer1"));
  auto* render = window.findChild<QTimer*>(QStringLiteral("TimerRender"));
  ASSERT_TRUE(timer1 && render);
  // Status ticks every 50 ms and rendering every 33 ms; both run as soon as the bar is built.
  EXPECT_EQ(timer1->interval(), 50);
  EXPECT_EQ(render->interval(), 33);
  EXPECT_TRUE(timer1->isActive() && render->isActive());
  ASSERT_NE(window.findChild<QObject*>(QStringLiteral("OpenDialog1")), nullptr);
  EXPECT_EQ(bar->OpenDialog1->nameFilters(),
            QStringList({"MP3/MP2/MP1/OGG/WAV/AIFF (*.MP3 *.mp3 *.MP2 *.mp2 *.MP1 *.mp1 *.OGG *.ogg *.WAV *.wav "
                         "*.AIFF *.aiff)",
                         "*.* (*)"}));
}

TEST_F(AudioBarTest, PlayPauseResumeAndStopFollowTheStreamState) {
  const auto wav = testing::writeWav(dir / "a.wav", 2.0);
  nextFile.reset();
  // nextFile is empty, so the dialog shows and is cancelled.
  bar->ToolButton11->click();  // cancelled: nothing changes
  EXPECT_EQ(dialogShown, 1);
  EXPECT_EQ(playback().ChannelHandle, 0u);

  playFile(wav);
  EXPECT_EQ(dialogShown, 2);
  EXPECT_EQ(state(), kStatePlaying);
  // While a file plays, Play does not open the dialog again.
  bar->ToolButton11->click();  // playing: nothing happens
  EXPECT_EQ(dialogShown, 2);

  bar->ToolButton12->click();
  EXPECT_EQ(state(), kStatePaused);
  const uint64_t paused = SND_ChannelGetPosition(playback().ChannelHandle);
  // While paused, Play resumes from at least the paused position, without the dialog.
  bar->ToolButton11->click();  // resumes without the dialog
  EXPECT_EQ(dialogShown, 2);
  EXPECT_EQ(state(), kStatePlaying);
  EXPECT_GE(SND_ChannelGetPosition(playback().ChannelHandle), paused);

  // Set just before Stop, so clearing it can only be Stop's doing.
  core::programValues().LoopEnabled = true;
  // Gives the status timer time to write the label before Stop.
  runFor(120);
  bar->ToolButton13->click();
  EXPECT_EQ(state(), kStateStopped);
  EXPECT_FALSE(core::programValues().LoopEnabled);
  EXPECT_EQ(bar->sTrackBar1->value(), 0);
  EXPECT_FALSE(bar->spectrumShown());
  const QString label = bar->sLabelFX1->text();
  // "0:02" is the file's two-second length.
  EXPECT_TRUE(label.startsWith("Playing  0:02 ("));
  runFor(120);
  EXPECT_EQ(bar->sLabelFX1->text(), label);  // kept after Stop

  const HSTREAM first = playback().ChannelHandle;
  playFile(wav);  // after Stop, Play asks for a file again
  EXPECT_EQ(dialogShown, 3);
  // A new stream replaces the old one, which stays stopped.
  EXPECT_NE(playback().ChannelHandle, first);
  EXPECT_EQ(SND_ChannelIsActive(first), kStateStopped);
}

TEST_F(AudioBarTest, StatusTimerMovesTheSliderAndWritesTheText) {
  // Three seconds of mono sound at 22050 Hz.
  playFile(testing::writeWav(dir / "a.wav", 3.0, 22050, 1));
  runFor(600);
  // After 0.6 s the total reads 0:03 and the remainder, 3.0 - 0.6 = 2.4 s, reads 0:02.
  EXPECT_EQ(bar->sLabelFX1->text(), QStringLiteral("Playing  0:03 (0:02)."));
  // 0.6 s of 3 s on a 0 to 500 slider is about 100; the bounds allow for timer jitter.
  EXPECT_GT(bar->sTrackBar1->value(), 50);
  EXPECT_LT(bar->sTrackBar1->value(), 150);
  bar->ToolButton12->click();
  const int slider = bar->sTrackBar1->value();
  runFor(150);
  // 150 ms is three status ticks, and none of them moves the slider while paused.
  EXPECT_EQ(bar->sTrackBar1->value(), slider);
}

TEST_F(AudioBarTest, SeekSliderMovesPlayingAndPausedStreamsNotStoppedOnes) {
  playFile(testing::writeWav(dir / "a.wav", 4.0));
  const HSTREAM h = playback().ChannelHandle;
  const uint64_t length = SND_ChannelGetLength(h);
  // 250 of 500 is half, so the position lands within length/20 past the middle.
  bar->sTrackBar1->setSliderPosition(250);  // as a drag does
  EXPECT_GE(SND_ChannelGetPosition(h), length / 2);
  EXPECT_LT(SND_ChannelGetPosition(h), length / 2 + length / 20);
  // Paused: the new place is kept, and Play resumes from it without the slider jumping back.
  bar->ToolButton12->click();
  bar->sTrackBar1->setSliderPosition(50);
  // 50 of 500 maps to length/10, within 8 units.
  EXPECT_NEAR(static_cast<double>(SND_ChannelGetPosition(h)), static_cast<double>(length / 10), 8.0);
  bar->ToolButton11->click();
  EXPECT_EQ(state(), kStatePlaying);
  runFor(120);
  EXPECT_GE(SND_ChannelGetPosition(h), length / 10 - 8);
  EXPECT_LT(SND_ChannelGetPosition(h), length / 2);
  EXPECT_GE(bar->sTrackBar1->value(), 50);
  // Play continued from the new place and did not jump back to the middle.
  EXPECT_LT(bar->sTrackBar1->value(), 250);
  // The status timer's own moves never seek.
  bar->sTrackBar1->setValue(400);
  EXPECT_LT(SND_ChannelGetPosition(h), length / 2);
  // Stopped: moving the slider leaves the stream alone.
  bar->ToolButton13->click();
  const uint64_t stopped = SND_ChannelGetPosition(h);
  // A drag while stopped must not move the stream.
  bar->sTrackBar1->setSliderPosition(450);
  EXPECT_EQ(SND_ChannelGetPosition(h), stopped);
}

TEST_F(AudioBarTest, MuteAndVolume) {
  // Muting sets the output to 0.
  bar->ToolButton14->click();
  EXPECT_TRUE(bar->ToolButton14->isChecked());
  EXPECT_EQ(outputVolume(), 0u);
  // Moving the volume while muted applies it at once, and the button stays checked.
  bar->sTrackBar2->setValue(40);
  EXPECT_EQ(outputVolume(), 40u);
  EXPECT_TRUE(bar->ToolButton14->isChecked());
  EXPECT_EQ(bar->sTrackBar2->selEnd(), 40);
  bar->ToolButton14->click();
  EXPECT_EQ(outputVolume(), 40u);
  // Muting again returns the output to 0; the slider keeps 40 for the next unmute.
  bar->ToolButton14->click();
  EXPECT_EQ(outputVolume(), 0u);
  EXPECT_EQ(bar->sTrackBar2->value(), 40);
}

TEST_F(AudioBarTest, TrackHintComesFromMp3FilesOnly) {
  // A 128-byte ID3v1 tag: "TAG" followed by 125 NULs.
  std::string tag = "TAG" + std::string(125, '\0');
  // The title field starts at offset 3. Replacing 9 bytes with 9 characters keeps the tag 128
  // bytes long.
  tag.replace(3, 9, "Moonlight");
  // The tag's last byte is the genre index, which the hint shows as "Rock".
  tag[127] = 17;
  writeFile(dir / "a.mp3", testing::silentMpegFrames(2, 10) + tag);
  playFile(dir / "a.mp3");
  const QString hint = bar->sLabelFX1->toolTip();
  EXPECT_EQ(hint, QStringLiteral("<b>About file:</b><br><br>Title: Moonlight<br>Artist: <br>Album: <br>Year: "
                                 "<br>Comment: <br>Genre: Rock"));
  EXPECT_EQ(bar->sLabelFX1->property("Hint").toString(), hint);
  bar->ToolButton13->click();
  playFile(testing::writeWav(dir / "b.wav", 0.5));
  // A WAV file leaves the previous hint in place.
  EXPECT_EQ(bar->sLabelFX1->toolTip(), hint);
  bar->ToolButton13->click();
  // An MP3 without a tag, with an upper-case extension, also keeps the old hint.
  writeFile(dir / "SONG.MP3", testing::silentMpegFrames(2, 10));
  playFile(dir / "SONG.MP3");
  EXPECT_EQ(bar->sLabelFX1->toolTip(), hint);
}

TEST_F(AudioBarTest, SpectrumBoxShowsMovingLinesWhilePlayingAndKeepsTheFrameWhenPaused) {
  window.show();
  playFile(testing::writeWav(dir / "a.wav", 3.0, 44100, 2, 1000.0, 0.5));  // bin 23: column 18
  runFor(300);
  ASSERT_TRUE(bar->spectrumShown());
  const QImage shot = paintFrame->grab().toImage();
  // Pixel x is 7 plus the column. Column 18 is white already at row 5, a full line.
  EXPECT_EQ(shot.pixel(7 + 18, 5), 0xFFFFFFFFu);    // a full line
  EXPECT_EQ(shot.pixel(7 + 100, 34), 0xFFFFFFFFu);  // a baseline dot
  // Above a quiet column's baseline the background is black, as it is at x 3.
  EXPECT_EQ(shot.pixel(7 + 100, 20), 0xFF000000u);
  EXPECT_EQ(shot.pixel(3, 20), 0xFF000000u);

  bar->ToolButton12->click();
  // Copied so that later painting cannot change the reference image.
  const QImage paused = bar->spectrumImage().copy();
  const auto levels = currentSpectrum()->LineLevels;
  runFor(150);
  // 150 ms spans several 33 ms render ticks, yet neither the image nor the levels change.
  EXPECT_EQ(bar->spectrumImage(), paused);
  EXPECT_EQ(currentSpectrum()->LineLevels, levels);
  bar->ToolButton13->click();
  EXPECT_FALSE(bar->spectrumShown());
}

TEST_F(AudioBarTest, LoopTimerRestartsAnEndedFileWithin50Ms) {
  QWidget dialog;
  // The loop timer is installed on a separate widget.
  QTimer* loop = installLoopTimer(&dialog);
  EXPECT_EQ(loop->objectName(), QStringLiteral("Timer1"));
  EXPECT_EQ(loop->interval(), 50);
  core::programValues().LoopEnabled = true;
  // A 0.3 s file ends several times within the 1.1 s run.
  playFile(testing::writeWav(dir / "a.wav", 0.3));
  // Watch the stream closely and record every stretch during which it was stopped.
  QElapsedTimer clock;
  clock.start();
  qint64 stoppedAt = -1, longestGap = 0;
  int restarts = 0;
  QTimer probe;
  // A 1 ms probe, far finer than the loop timer's 50 ms.
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const bool stopped = state() == kStateStopped;
    // The first tick that sees the stream stopped opens a gap. The first tick that sees it playing
    // again closes the gap and counts a restart.
    if (stopped && stoppedAt < 0) stoppedAt = clock.elapsed();
    if (!stopped && stoppedAt >= 0) {
      longestGap = std::max(longestGap, clock.elapsed() - stoppedAt);
      stoppedAt = -1;
      ++restarts;
    }
  });
  probe.start();
  runFor(1100);
  EXPECT_GE(restarts, 2);
  // The loop timer ticks every 50 ms, so a stop is seen and undone within one period; the margin is for
  // the event loop of a busy machine under the sanitizers.
  EXPECT_LE(longestGap, 75);
  // Stores the measured gap in the test report.
  RecordProperty("longest_restart_gap_ms", static_cast<int>(longestGap));
}

TEST_F(AudioBarTest, DeviceChangeAsksAndRestartsTheLibraryOnlyOnYes) {
  playFile(testing::writeWav(dir / "a.wav", 2.0));
  int asked = 0;
  // The device already in use: no question is asked, and the result is true.
  EXPECT_TRUE(applySoundDevice(kNoSoundDevice, [&] { return ++asked, true; }));
  EXPECT_EQ(asked, 0);
  // Answering No returns false; the device stays the same and playback continues.
  EXPECT_FALSE(applySoundDevice(kDefaultDevice, [&] { return ++asked, false; }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(SND_GetDevice(), kNoSoundDevice);
  EXPECT_EQ(state(), kStatePlaying);
  // Answering Yes restarts the library on the new device.
  EXPECT_TRUE(applySoundDevice(kDefaultDevice, [&] { return ++asked, true; }));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(SND_GetDevice(), kDefaultDevice);
  EXPECT_EQ(state(), kStateStopped);  // playback ended with the old device
}

TEST_F(AudioBarTest, ChangeDeviceQuestionUsesTheCurrentConstantText) {
  std::vector<skin::MessageRequest> asked;
  // Captures every message request and answers No. The previous answerer is kept so it can be
  // restored.
  const skin::MessageAnswerer previous = skin::setMessageAnswerer([&](const skin::MessageRequest& r) {
    asked.push_back(r);
    return false;
  });
  EXPECT_FALSE(confirmChangeDevice(&window));
  i18n::setConstantText("ChangeDevice", "Restart the sound?");
  EXPECT_FALSE(confirmChangeDevice(&window));
  // Texts and answerer are restored before the checks, so a failed check leaves no global change
  // behind.
  i18n::resetConstantTexts();
  skin::setMessageAnswerer(previous);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, skin::MessageKind::Confirmation);
  // The first question uses the current default text.
  EXPECT_EQ(asked[0].text.toStdString(), i18n::ConstantText("ChangeDevice"));
  EXPECT_EQ(asked[1].text, QStringLiteral("Restart the sound?"));
}

TEST_F(AudioBarTest, BackgroundMusicFindsWindowsStyleNamesAndSkipsEmptyOnes) {
  testing::writeWav(dir / "Music" / "Theme.wav", 0.5);
  // Backslashes and a different letter case still find Music/Theme.wav.
  startBackgroundMusic(dir.path().string() + "\\MUSIC\\theme.WAV");
  EXPECT_NE(playback().ChannelHandle, 0u);
  EXPECT_EQ(state(), kStatePlaying);
  // An empty name leaves no stream.
  startBackgroundMusic("");
  EXPECT_EQ(playback().ChannelHandle, 0u);
  core::programValues().AppFolder = dir.path().string() + "/";
  // The relative name is resolved against AppFolder.
  startBackgroundMusic("music\\THEME.wav");  // relative to the publication folder
  EXPECT_EQ(state(), kStatePlaying);
  // A missing file leaves no stream.
  startBackgroundMusic("no-such-file.wav");
  EXPECT_EQ(playback().ChannelHandle, 0u);
  // Cleared so that later tests do not use this temporary folder.
  core::programValues().AppFolder.clear();
  EXPECT_FALSE(soundCardList().isEmpty());
  EXPECT_EQ(soundCardList().front(), QStringLiteral("No sound"));
}

}  // namespace
}  // namespace lumora::audio
