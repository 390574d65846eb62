#pragma once
// What the settings dialog reads and sets on the main window. The main window implements it, so the dialog
// does not depend on the main window's class.

#include <QSize>
#include <QString>

namespace lumora::skin {
class TsSkinManager;
}

namespace lumora::settings {

class TConfigHost {
 public:
  virtual ~TConfigHost() = default;
  virtual void setMainCaption(const QString& caption) = 0;
  virtual void setToolbarCaptionsShown(bool shown) = 0;
  virtual bool toolbarCaptionsShown() const = 0;
  // The audio bar's visibility together with the check mark of the "Audio player" menu item.
  virtual void setAudioBarShown(bool shown) = 0;
  virtual bool audioBarShown() const = 0;
  virtual void setVolumePosition(int position) = 0;
  virtual int volumePosition() const = 0;
  virtual void setSettingsButtonEnabled(bool enabled) = 0;
  virtual skin::TsSkinManager* skinManager() = 0;
  virtual QSize paintFrameSize() const = 0;
  // The help router's ShowHelpTopic: `topic` of `file` (empty: the program's help file).
  virtual void ShowHelpTopic(const QString& file, const QString& topic) = 0;
  // The publication's own settings file, which answers what the settings file does not hold and is never
  // written; empty when the settings file is the publication's own.
  virtual QString publisherSettingsFile() const { return {}; }
  // The reader's theme for the pages (its name as html_reading_theme.h has it) and whether Night dims the
  // pictures.
  virtual void setReadingTheme(const QString& name, bool dimPictures) {
    (void)name;
    (void)dimPictures;
  }
  // The reader's own font over the pages' (an empty family: the pages' own fonts), Points large.
  virtual void setReaderFont(const QString& family, int points) {
    (void)family;
    (void)points;
  }
};

}  // namespace lumora::settings
