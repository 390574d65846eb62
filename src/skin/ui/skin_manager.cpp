/*
 * Turns three properties (whether windows wear a skin, the skin folder and the skin name) into a
 * look on the whole application. Setters only store values until Loaded() has run; after that,
 * setActive and setSkinName call loadSkin. loadSkin tries an external skin folder first and falls
 * back to the built-in skin. show() passes the chosen result to putSkinOnApplication. current_
 * keeps the result alive, and show() skips the switch when the application already wears equal
 * data and images.
 */
#include "skin/ui/skin_manager.h"

#include <algorithm>
#include <filesystem>

#include "core/paths.h"
#include "core/program_values.h"
#include "skin/ui/message_box.h"
#include "skin/ui/skin_style.h"

namespace lumora::skin {

namespace {

const QString kInternalSuffix = QStringLiteral(" (internal)");

QString builtInName() { return QString::fromUtf8(kBuiltInSkinName.data(), static_cast<int>(kBuiltInSkinName.size())); }

std::shared_ptr<const SkinReadResult> builtInResult() {
  // Built once on first use and then shared, so every fall-back hands show() the same object with
  // the same Data and Images.
  static const auto result = [] {
    auto r = std::make_shared<SkinReadResult>();
    r->Data = builtInSkin();
    return std::shared_ptr<const SkinReadResult>(std::move(r));
  }();
  return result;
}

}  // namespace

TsSkinManager::TsSkinManager(QObject* parent) : QObject(parent), skinName_(builtInName()) {
  setSkinDirectory(QStringLiteral("c:\\Skins"));
}

TsSkinManager::~TsSkinManager() = default;

void TsSkinManager::Loaded() {
  loaded_ = true;
  if (active_) loadSkin();
}

void TsSkinManager::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (!loaded_) return;
  if (active_) {
    loadSkin();
  } else {
    show(nullptr);
  }
}

void TsSkinManager::setSkinName(const QString& name) {
  skinName_ = name;
  if (loaded_ && active_) loadSkin();
}

void TsSkinManager::setSkinDirectory(const QString& folder) {
  // Only an unchanged folder with a non-empty resolution is skipped; an empty resolution is
  // retried on every call. A new folder does not reload the current skin; it only affects later
  // loads and ListSkinNames.
  if (folder == skinDirectory_ && !resolved_.isEmpty()) return;
  skinDirectory_ = folder;
  resolved_ = QString::fromStdString(resolveSkinDirectory(folder.toStdString(), core::programValues().AppFolder));
}

QStringList TsSkinManager::InternalSkins() const { return {builtInName()}; }

QString TsSkinManager::ListSkinNames(QStringList& list) const {
  list.clear();
  list << InternalSkins();
  // first is taken before sorting, so it need not be list.first(): built-in "B" with folders "a"
  // and "Z" gives the list "a", "B", "Z" and returns "B".
  QString first = list.isEmpty() ? QString() : list.first();
  if (!resolved_.isEmpty()) {
    for (const std::string& name : skinFolderNames(resolved_.toStdString())) {
      const QString folder = QString::fromStdString(name);
      if (first.isEmpty()) first = folder;
      list << folder;
    }
  }
  std::sort(list.begin(), list.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
  return first;
}

QString TsSkinManager::listEntry(const QString& name) { return name == builtInName() ? name + kInternalSuffix : name; }

QString TsSkinManager::nameOfListEntry(const QString& entry) {
  // The suffix is stripped only when what remains is the built-in name, so a folder called "X
  // (internal)" keeps its full name.
  if (entry.endsWith(kInternalSuffix) && entry.chopped(kInternalSuffix.size()) == builtInName()) {
    return entry.chopped(kInternalSuffix.size());
  }
  return entry;
}

void TsSkinManager::loadSkin() {
  namespace fs = std::filesystem;
  const QString name = nameOfListEntry(skinName_);
  skinName_ = name;
  // An external skin of that name first: a folder with Options.dat in the skin folder.
  if (!resolved_.isEmpty() && !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
      !name.contains('\\')) {
    // The checks above keep name to one path component inside the resolved folder, so ".." or
    // "a/b" never reach the filesystem lookup.
    const fs::path folder =
        core::resolveCaseInsensitive(fs::path(core::toLocalSeparators(resolved_.toStdString())) / name.toStdString());
    std::error_code ec;
    // With the error_code overload, a failing check returns false instead of throwing, and the
    // name then goes on to the built-in lookup below.
    if (fs::exists(core::resolveCaseInsensitive(folder / std::string(kSkinMarkerFile)), ec)) {
      auto result = std::make_shared<SkinReadResult>(readSkinFolder(folder));
      if (result->usable()) {
        show(std::move(result));
        return;
      }
      // A damaged skin is reported and the built-in look is used; the program goes on.
      QStringList problems;
      for (const SkinProblem& problem : result->Problems) {
        if (problem.Fatal) problems << QString::fromStdString(problem.text());
      }
      // For example, 14 fatal problems show the first 10 and then "... and 4 more".
      if (problems.size() > 10) {
        const qsizetype more = problems.size() - 10;
        problems = problems.mid(0, 10);
        problems << QStringLiteral("... and %1 more").arg(more);
      }
      showErrorMessage(nullptr,
                       QStringLiteral("The skin \"%1\" cannot be used:\n%2\nThe built-in skin \"%3\" is used instead.")
                           .arg(name, problems.join('\n'), builtInName()));
      skinName_ = builtInName();
      show(builtInResult());
      return;
    }
  }
  const QStringList internal = InternalSkins();
  if (!internal.contains(name)) {
    if (internal.isEmpty()) {
      active_ = false;
      show(nullptr);
      return;
    }
    // An unknown name, such as a folder without the marker file or one that has been removed,
    // becomes the first built-in skin, and SkinName then reports that name.
    skinName_ = internal.first();
  }
  show(builtInResult());
}

void TsSkinManager::show(std::shared_ptr<const SkinReadResult> skin) {
  // The same look again (a name set twice, a folder read again unchanged) costs nothing.
  const SkinReadResult* now = applicationSkin();
  // The comparison is against what the application wears (applicationSkin), not against current_.
  // Two nulls count as the same, so switching the skin off twice changes nothing. current_ is
  // still replaced, so currentSkin returns the newest result object.
  const bool same = (now == nullptr && skin == nullptr) ||
                    (now != nullptr && skin != nullptr && now->Data == skin->Data && now->Images == skin->Images);
  current_ = std::move(skin);
  if (same) return;
  putSkinOnApplication(current_);
  emit skinApplied();
}

}  // namespace lumora::skin
