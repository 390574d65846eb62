/*
 * Builds and lays out a page, then asks the laid-out document what lies at one point: the link and
 * its hint, the caret position and any image there. The answer is written as one JSON object on
 * one line, and only the fields that were found are included.
 */
#include "html/tool/hit_command.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "html/model/html_document.h"
#include "html/parse/html_parser.h"
#include "html/model/html_section.h"

namespace lumora::html {

int writeHit(const std::string& path, const std::string& document, THtmlHost& host, int width, int x, int y,
             std::ostream& out) {
  TSectionList doc(&host);
  doc.DocumentPath = std::filesystem::absolute(path).generic_string();
  host.ViewportWidth = width;
  doc.SetDefaults();
  ParseHtmlText(document, doc);
  int scrollWidth = 0;
  // Laid out for a height of 600. The scroll width it reports is not used here.
  doc.LayOut(*host.Metrics, 600, width, scrollWidth);

  nlohmann::ordered_json answer = nlohmann::ordered_json::object();
  const TLinkHit link = doc.LinkAtPoint(x, y);
  if (link.Flags & kHitLink) {
    answer["link"] = link.Url.Url;
    if (!link.Url.Target.empty()) answer["target"] = link.Url.Target;
  }
  if (link.Flags & kHitTitle) answer["title"] = link.Title;
  const int position = doc.PositionAtPoint(x, y).Position;
  // A negative position means no caret position was found, so the field is left out.
  if (position >= 0) answer["position"] = position;
  if (const auto* image = dynamic_cast<const TImageObj*>(doc.ObjectAtPoint(x, y).Object))
    answer["image"] = image->Source;
  // Invalid UTF-8 in a string is replaced instead of throwing, so a malformed URL still prints.
  out << answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  out.flush();
  return out ? 0 : 1;
}

}  // namespace lumora::html
