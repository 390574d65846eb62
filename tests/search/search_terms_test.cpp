// How text is cut into the index's terms: the same cutting reads pages, queries and the text hits are
// marked in, so a fault here loses words everywhere at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_terms.h"

namespace lumora::search {
namespace {

// The tokens as "W:word", "C:character", "S:symbol", each with the text it covers when that differs.
class TRecorder : public ITokenSink {
 public:
  explicit TRecorder(std::string_view text) : text_(text) {}
  std::vector<std::string> tokens;
  void token(const TToken& t) override {
    const char kind = t.Kind == TTokenKind::Word ? 'W' : t.Kind == TTokenKind::Cjk ? 'C' : 'S';
    std::string line = std::string(1, kind) + ":" + std::string(t.Term);
    const std::string_view covered = text_.substr(t.Start, t.End - t.Start);
    if (covered != t.Term) line += "=" + std::string(covered);
    tokens.push_back(line);
  }

 private:
  std::string_view text_;
};

std::vector<std::string> tokens(std::string_view text) {
  TRecorder recorder(text);
  splitTerms(text, recorder);
  return recorder.tokens;
}

using V = std::vector<std::string>;

TEST(SearchTerms, WordsInEveryScript) {
  const struct {
    std::string text;
    V expected;
  } cases[] = {
      {"Hello, World!", {"W:hello=Hello", "W:world=World"}},
      {"Café STRASSE Straße Ærø naïve",
       {"W:cafe=Café", "W:strasse=STRASSE", "W:strasse=Straße", "W:aero=Ærø", "W:naive=naïve"}},
      {"Cafe\xCC\x81 (decomposed)", {"W:cafe=Cafe\xCC\x81", "W:decomposed"}},
      {"Книга КНИГИ ёлка", {"W:книга=Книга", "W:книги=КНИГИ", "W:елка=ёлка"}},
      {"don't l'homme 3.14 1,000 end.", {"W:don't", "W:l'homme", "W:3.14", "W:1,000", "W:end"}},
      {"it’s e-mail os.path snake_case", {"W:it's=it’s", "W:e", "W:mail", "W:os", "W:path", "W:snake_case"}},
      {"ＦＵＬＬ width", {"W:full=ＦＵＬＬ", "W:width"}},
      {"本文档 テキストx한국", {"C:本", "C:文", "C:档", "C:テ", "C:キ", "C:ス", "C:ト", "W:x", "C:한", "C:국"}},
      {std::string(70, 'a') + " ok", {"W:ok"}},
      {"bad\xFF"
       "bytes",
       {"W:bad", "W:bytes"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(SearchTerms, SymbolsBesideTheirWords) {
  const struct {
    std::string text;
    V expected;
  } cases[] = {
      {"C++ and C# or g++.", {"W:c=C", "S:c++=C++", "W:and", "W:c=C", "S:c#=C#", "W:or", "W:g", "S:g++"}},
      {"the .NET runtime, (.gitignore)",
       {"W:the", "W:net=NET", "S:.net=.NET", "W:runtime", "W:gitignore", "S:.gitignore"}},
      {"operator<<(x) operator== operator()",
       {"W:operator", "S:operator<<", "W:x", "W:operator", "S:operator==", "W:operator", "S:operator()"}},
      {"run --help or --no-color", {"W:run", "W:help", "S:--help", "W:or", "W:no", "S:--no-color", "W:color"}},
      // Not symbols: a dot inside a name, a hyphen inside a word, "#" before a number, one hyphen.
      {"os.path a--b issue#5 -v C++x operator-based",
       {"W:os", "W:path", "W:a", "W:b", "W:issue", "W:5", "W:v", "W:c=C", "W:x", "W:operator", "W:based"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(SearchTerms, StemsJoinTheFormsOfAWord) {
  TStemmer english("en-GB");
  EXPECT_EQ(english.language(), "en");
  EXPECT_EQ(english.stem("installing"), english.stem("installs"));
  EXPECT_EQ(english.stem("installing"), english.stem("install"));
  EXPECT_NE(english.stem("installing"), "installing");
  EXPECT_EQ(english.stem("3.14"), "3.14");
  // Cyrillic words follow the Russian rules whatever the publication's language.
  EXPECT_EQ(english.stem("книги"), english.stem("книга"));
  EXPECT_NE(english.stem("книги"), "книги");

  TStemmer french("fr");
  EXPECT_EQ(french.stem("programmation"), french.stem("programmations"));
  EXPECT_EQ(TStemmer("xx").language(), "en");
  EXPECT_EQ(stemLanguageOfLcid(0x0419), "ru");
  EXPECT_EQ(stemLanguageOfLcid(0x040C), "fr");
  EXPECT_EQ(stemLanguageOfLcid(0x0411), "en");  // Japanese: no stems, English for Latin words
}

}  // namespace
}  // namespace lumora::search
