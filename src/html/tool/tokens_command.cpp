/*
 * Writes each token of an HTML document as one compact JSON object per line, in the order the
 * lexer produces them: text, unknown, start and end tags, then a final "eof" line or an "error"
 * line. The lexer first gets a default code page guessed from the bytes. A META content-type tag
 * can then switch the code page for everything read after it. The return value is a process exit
 * status that reflects whether the stream is still good.
 */
#include "html/tool/tokens_command.h"

#include <nlohmann/json.hpp>

#include "core/paths.h"
#include "html/parse/html_lexer.h"

namespace lumora::html {

namespace {

using json = nlohmann::ordered_json;

void writeLine(std::ostream& out, const json& line) {
  // A width of -1 keeps each object on one line, and the replace handler turns bytes that are not
  // valid UTF-8 into replacement characters instead of throwing.
  out << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

// The value is converted from a.Name in a.CodePage, through wide characters, into UTF-8.
std::string attributeValueUtf8(const TAttribute& a) { return wideToUtf8(toWide(a.Name, a.CodePage)); }

// The META content-type step of the document builder, so legacy pages come out in the right code page.
void applyMeta(THtmlLexer& lexer) {
  const TAttribute* httpEquiv = lexer.Attributes.find(HttpEquivSy);
  const TAttribute* content = lexer.Attributes.find(ContentSy);
  if (httpEquiv == nullptr || content == nullptr || !core::equalsIgnoreAsciiCase(httpEquiv->Name, "content-type")) {
    return;
  }
  // Text tokens are decoded with the new document code page only when applyContentType accepts the
  // content value.
  if (lexer.applyContentType(content->Name)) lexer.TextCodePage = lexer.DocCodePage;
}

}  // namespace

int writeTokens(const std::string& document, std::ostream& out) {
  THtmlLexer lexer;
  const int defaultCodePage = documentDefaultCodePage(document);
  lexer.SystemCodePage = defaultCodePage;
  lexer.setDocument(document, defaultCodePage);
  try {
    lexer.begin();
    for (;;) {
      lexer.NextToken();
      const Symb sy = lexer.Sy;
      if (sy == EofSy) {
        writeLine(out, json{{"kind", "eof"}});
        break;
      }
      if (sy == TextSy) {
        // The position is that of the token's first character, or the tag position when the text
        // token holds no characters.
        const int pos = lexer.Token.count() ? lexer.Token.positions()[0] : lexer.TagPos;
        writeLine(out, json{{"kind", "text"}, {"text", wideToUtf8(lexer.Token.S())}, {"pos", pos}});
      } else if (sy == UnknownSy) {
        writeLine(out, json{{"kind", "unknown"}, {"pos", lexer.TagPos}});
      } else if (isEndTag(sy)) {
        json line{{"kind", "end"}, {"tag", std::string(tagName(sy))}, {"pos", lexer.TagPos}};
        if (sy == HEndSy) line["heading"] = lexer.HeadingLevel;
        writeLine(out, line);
      } else {
        json attrs = json::array();
        for (size_t i = 0; i < lexer.Attributes.count(); ++i) {
          const TAttribute& a = lexer.Attributes[i];
          attrs.push_back(json::array({a.WhichName, attributeValueUtf8(a)}));
        }
        writeLine(out, json{{"kind", "start"},
                            {"tag", std::string(tagName(sy))},
                            {"pos", lexer.TagPos},
                            {"heading", lexer.HeadingLevel},
                            {"attrs", attrs}});
        // Runs after the META line is written, so the new code page affects only the tokens that
        // follow.
        if (sy == MetaSy) applyMeta(lexer);
        // A script or style reader would start at the ">"; here the content is read on as tokens.
        if ((sy == ScriptSy || sy == StyleSy) && lexer.LCh == '>') lexer.NextChar();
      }
    }
  } catch (const EParseError& e) {
    // A parse error ends the output with this line in place of the "eof" line.
    writeLine(out, json{{"kind", "error"}, {"message", e.what()}});
  }
  out.flush();
  // Returns 1 when any write or the flush left the stream failed.
  return out ? 0 : 1;
}

}  // namespace lumora::html
