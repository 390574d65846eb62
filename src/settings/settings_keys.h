#pragma once
// Every key of the settings file, the defaults its readers use, and the fifteen keys the main window writes
// when it closes, in the order it writes them.

#include <string>

#include "settings/ini_file.h"

namespace lumora::settings {

struct Key {
  const char* section;
  const char* name;
};

inline constexpr Key FormCaption{"Form", "Caption"};
inline constexpr Key FormShowCaptions{"Form", "ShowCaptions"};
inline constexpr Key FormMode{"Form", "Mode"};
inline constexpr Key FormSkined{"Form", "Skined"};
inline constexpr Key FormSkinFile{"Form", "SkinFile"};
inline constexpr Key FormNoSplash{"Form", "NoSplash"};
inline constexpr Key FormLangID{"Form", "LangID"};
inline constexpr Key ExecutePage{"Execute", "Page"};
inline constexpr Key ExecuteDevice{"Execute", "Device"};
inline constexpr Key ExecutePlayBackground{"Execute", "PlayBackground"};
inline constexpr Key ExecuteBGPlay{"Execute", "BGPlay"};
inline constexpr Key ExecuteLoopMusic{"Execute", "LoopMusic"};
inline constexpr Key ExecuteReadID3v{"Execute", "ReadID3v"};
inline constexpr Key PlayerActive{"Player", "Active"};
inline constexpr Key PlayerVolume{"Player", "Volume"};
inline constexpr Key SafetyBlockConfig{"Safety", "BlockConfig"};
// The reader's own (its settings file only): the reading theme by name and whether Night dims pictures.
inline constexpr Key FormReadingTheme{"Form", "ReadingTheme"};
inline constexpr Key FormDimPictures{"Form", "DimPictures"};
// The reader's own font over the pages' (an empty family: the pages' own) and its size in points.
inline constexpr Key FormReaderFont{"Form", "ReaderFont"};
inline constexpr Key FormReaderFontSize{"Form", "ReaderFontSize"};
inline constexpr int kReaderFontSizeDefault = 12;

// Defaults. The main window's Caption and ShowCaptions are what the settings dialog falls back to as well,
// so a file without them is written back as the window showed it; the dialog's own caption default serves
// only a dialog made without a main window.
inline constexpr const char* kMainCaptionDefault = "Безимянный";  // "untitled"
inline constexpr const char* kDialogCaptionDefault = "Lumora версия 2.1";
// No skin chosen. (The old platform wrote its default "Ошибка", "error", which names no skin either.)
inline constexpr const char* kSkinFileDefault = "";
inline constexpr const char* kPageDefault = "index.htm";
inline constexpr int kMainShowCaptionsDefault = 0;
inline constexpr int kDeviceDefault = -1;
inline constexpr int kVolumeDefault = 100;
inline constexpr bool kLoopMusicDefault = true;

// What the main window's close writes, gathered from the windows that hold the live values.
struct ClosingValues {
  std::string caption;
  bool showCaptions = true;
  bool mode = false;
  bool skined = false;
  std::string skinFile;
  bool noSplash = false;
  int langId = 0;
  bool playerActive = false;
  int volume = kVolumeDefault;
  int device = 1;
  bool playBackground = false;
  std::string bgPlay;
  bool loopMusic = kLoopMusicDefault;
  int readId3v = 0;
  bool blockConfig = false;
  std::string readingTheme = "original";
  bool dimPictures = false;
  std::string readerFont;
  int readerFontSize = kReaderFontSizeDefault;
};

// Writes the fifteen keys one by one in the closing order. A failed write throws ESettingsWriteError and
// the keys after it are not written.
void writeClosingValues(TIniFile& ini, const ClosingValues& values);

}  // namespace lumora::settings
