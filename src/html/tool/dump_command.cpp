/*
 * Parses the page's bytes into a document named by its absolute path and writes its plain text or
 * its full dump.
 */
#include "html/tool/dump_command.h"

#include <filesystem>

#include "html/model/html_dump.h"
#include "html/parse/html_parser.h"

namespace lumora::html {

int writeDocument(const std::string& path, const std::string& document, bool textOnly, std::ostream& out) {
  TSectionList doc;
  doc.DocumentPath = std::filesystem::absolute(path).generic_string();
  doc.SetDefaults();
  ParseHtmlText(document, doc);
  out << (textOnly ? documentText(doc) : dumpDocument(doc));
  out.flush();
  // Exit status 1 once the stream has failed, 0 otherwise.
  return out ? 0 : 1;
}

}  // namespace lumora::html
