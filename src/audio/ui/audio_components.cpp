/*
 * Implements the file-open dialog. Its filter string is turned into Qt name filters, and Execute
 * either asks the installed chooser or shows a modal QFileDialog for one existing file, starting
 * in the folder dialogStart gives.
 */
#include "audio/ui/audio_components.h"

#include <QFileDialog>

#include "skin/ui/dialog_start.h"

namespace lumora::audio {

TAudioOpenDialog::TAudioOpenDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

QStringList TAudioOpenDialog::nameFilters() const {
  QStringList result;
  const QStringList parts = filter_.split(QLatin1Char('|'));
  // Parts are read as name and patterns pairs, and an odd last part is ignored: "Audio|*.mp3;*.*"
  // gives "Audio (*.MP3 *.mp3 *)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      if (pattern == QLatin1String("*.*")) {
        patterns << QStringLiteral("*");
        continue;
      }
      patterns << pattern.toUpper();
      // A pattern without letters, such as "*.7", is the same in both cases and is added only
      // once.
      if (pattern.toLower() != pattern.toUpper()) patterns << pattern.toLower();
    }
    result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return result;
}

std::optional<QString> TAudioOpenDialog::Execute() {
  // A set chooser answers instead of a window and receives this dialog so it can read the filter.
  if (chooser_) return chooser_(*this);
  QFileDialog dialog(owner_);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(nameFilters());
  dialog.setDirectory(skin::dialogStart().folder);
  dialog.setSizeGripEnabled(true);
  // Cancelling, or accepting with no selection, yields nullopt; otherwise the first selected file
  // is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

}  // namespace lumora::audio
