#pragma once
// Names as the viewer side handles them: conversions at the Qt boundary, reading a resolved page, and the
// kinds of documents told by extension. Links are resolved by url/link_resolver.h.

#include <QString>
#include <algorithm>
#include <optional>
#include <string>

#include "core/file_read.h"
#include "url/link_resolver.h"
#include "url/url_utils.h"

namespace lumora::viewer {

inline std::string utf8(const QString& s) { return s.toStdString(); }
inline QString fromUtf8(const std::string& s) { return QString::fromStdString(s); }

// A page's bytes, read once: nothing when it is not a regular file or passes the page limit. Name is a
// resolved link (url/link_resolver.h), its "?" part (a frame's "page.htm?x=1") no part of the file; only its
// letter case is looked up again, for names kept as written.
inline std::optional<std::string> readPageFile(const QString& name) {
  return core::readRegularFile(url::localFileName(url::splitLink(utf8(name)).name), core::kMaxPageBytes, nullptr);
}

// The extension, lower-cased, of at most five characters with its dot (".html" of ".htmlx").
inline QString extensionOf(const QString& name) {
  const qsizetype slash = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
  const qsizetype dot = name.lastIndexOf('.');
  return dot > slash ? name.mid(dot).toLower().left(5) : QString();
}
inline bool isImageName(const QString& name) {
  const QString e = extensionOf(name);
  return e == ".gif" || e == ".jpg" || e == ".jpeg" || e == ".bmp" || e == ".png" || e == ".svg";
}
inline bool isTextName(const QString& name) { return extensionOf(name) == ".txt"; }

}  // namespace lumora::viewer
