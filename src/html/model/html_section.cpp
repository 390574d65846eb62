/*
 * Builds one section of inline text as the parser feeds it in, and defines the images, panels and
 * form controls that sit in that text. While the section is being built, each appended character
 * adds one code unit to Buff, one break mark to Brk and one source position to XP. Font runs,
 * objects and controls record the text index where they start, and each object or control takes a
 * single placeholder code. CloseSection trims spaces, soft hyphens and trailing breaks through
 * removeChars, which keeps every recorded index in step. finish then compresses XP into SIndexList
 * and sets Closed, after which showAltTexts may put ALT text where broken pictures were.
 */
#include "html/model/html_section.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <cstdlib>
#include <span>
#include <string_view>

#include "html/parse/html_codepage.h"
#include "html/model/html_forms.h"
#include "image/gif_image.h"

namespace lumora::html {

namespace {

// Case mapping for the scripts publications use (Latin, Greek, Cyrillic); other characters stay.
char16_t upperChar(char16_t c) {
  // Each mapped lower-case range lies 32 code units above its capitals. For example, 'a' (97)
  // becomes 'A' (65), and a single code inside each non-ASCII range is left out.
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  // This Cyrillic range lies 80 above its capitals rather than 32, so 0x451 maps to 0x401.
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  return c;
}

// The ranges mirror upperChar's one for one, so the two functions undo each other on every
// character they change. AppendToken relies on this: a character is a cased letter exactly when
// lowerChar and upperChar differ on it.
char16_t lowerChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

// Returns null when the property holds something other than a string.
const std::string* propString(const TProperties& p, int i) { return std::get_if<std::string>(&p.prop(i)); }

// Returns 0 (no transform) when the property is not an int. AppendToken reads 1 as upper, 2 as
// lower and 3 as capitalize.
int textTransformOf(const TProperties& p) {
  const int* v = std::get_if<int>(&p.prop(TextTransform));
  return v ? *v : 0;
}

bool isSmallCaps(const TProperties& p) {
  const std::string* v = propString(p, FontVariant);
  return v && lowerAscii(*v) == "small-caps";
}

// Missing and unknown values give 1 (left). For example, " Center " is trimmed and lowered to
// "center", which gives 2.
int justifyOf(const TProperties& p) {
  const std::string* v = propString(p, TextAlign);
  if (!v) return 1;
  const std::string a = lowerAscii(trimAscii(*v));
  if (a == "center") return 2;
  if (a == "right") return 3;
  if (a == "justify") return 4;
  return 1;
}

// WIDTH and HEIGHT: pixels, or with "%" a percentage 0..100.
void sizeAttr(const TAttribute* a, int& value, bool& percent) {
  // A null attribute leaves value and percent as the caller set them. "150%" is clamped to 100 as
  // a percentage, and a pixel value of -5 becomes 0.
  if (!a) return;
  if (a->Name.find('%') != std::string::npos) {
    percent = true;
    value = std::clamp(a->Value, 0, 100);
  } else {
    percent = false;
    value = std::max(0, a->Value);
  }
}

}  // namespace

// --- TFontObj ---

TFontObj::TFontObj(TSection* Section, int Pos, TProperties& Props) : Section(Section), Pos(Pos) { replaceFont(Props); }

// Members start default-initialised and then take other's values through the assignment below.
TFontObj::TFontObj(const TFontObj& other) { *this = other; }

TFontObj& TFontObj::operator=(const TFontObj& other) {
  if (this == &other) return *this;
  Section = other.Section;
  Pos = other.Pos;
  TheFont = other.TheFont;
  SizePoints = other.SizePoints;
  Title = other.Title;
  UrlTarget = other.UrlTarget;
  // The link font array is deep-copied so that each run owns its own. UrlTarget stays shared, so
  // both halves of a split run belong to the same link.
  FIArray = other.FIArray ? std::make_unique<TFontInfoArray>(*other.FIArray) : nullptr;
  Visited = other.Visited;
  Hover = other.Hover;
  Focused = other.Focused;
  Hidden = other.Hidden;
  VAlign = other.VAlign;
  FontHeight = other.FontHeight;
  tmHeight = other.tmHeight;
  tmMaxCharWidth = other.tmMaxCharWidth;
  Descent = other.Descent;
  Overhang = other.Overhang;
  Handle = other.Handle;
  return *this;
}

// Recomputes every cached metric from Props. StartLinkRun calls it to re-font a run that has no
// characters yet, so no field may keep the old font's value.
void TFontObj::replaceFont(TProperties& props) {
  TheFont = props.MakeFont();
  // Falls back to the set's default size when the style gives none.
  SizePoints = props.fontSizePoints().value_or(props.DefFontSize);
  Title = props.PropTitle;
  Hidden = !props.isVisible();
  // The cell height plus external leading: a tmHeight of 16 with a leading of 2 gives 18.
  FontHeight = TheFont.tmHeight + TheFont.tmExternalLeading;
  tmHeight = TheFont.tmHeight;
  tmMaxCharWidth = TheFont.tmMaxCharWidth;
  Descent = TheFont.tmDescent;
  // Italic runs reserve a tenth of the height for the slant, in integer pixels: a height of 16
  // gives 1.
  Overhang = (TheFont.Style & kFontItalic) ? TheFont.tmHeight / 10 : 0;
  const std::optional<TVerticalAlign> align = props.verticalAlignment();
  // Only superscript and subscript change how a run is drawn, so every other alignment is stored
  // as Baseline.
  VAlign = align && (*align == TVerticalAlign::Superscript || *align == TVerticalAlign::Subscript)
               ? *align
               : TVerticalAlign::Baseline;
  // Resetting matters when a link run is re-fonted for plain text, so it does not keep the old
  // link fonts.
  if (props.hasFontInfo()) {
    FIArray = std::make_unique<TFontInfoArray>(props.linkFonts());
  } else {
    FIArray.reset();
  }
}

// --- Objects ---

void TFloatingObj::setAlignAttribute(std::string_view value) {
  // Matching is done on the lower-cased word, so "ABSMIDDLE" works. "bottom" sets 4, which the
  // VertAlign codes treat as the baseline.
  const std::string v = lowerAscii(value);
  if (v == "top") VertAlign = 1;
  else if (v == "middle" || v == "absmiddle") VertAlign = 2;
  else if (v == "left") Floating = TSide::Left;
  else if (v == "right") Floating = TSide::Right;
  else if (v == "bottom") VertAlign = 4;
}

// Attributes are read in order, so a later attribute of the same kind overrides an earlier one.
TImageObj::TImageObj(TSectionList* Doc, int APos, const TAttributeList& Attributes) : TFloatingObj(Doc) {
  Pos = APos;
  bool hspaceGiven = false;
  for (size_t i = 0; i < Attributes.count(); ++i) {
    const TAttribute& a = Attributes[i];
    switch (a.Which) {
      case SrcSy: Source = std::string(trimAscii(a.Name)); break;
      case AltSy: {
        std::string alt = a.Name;
        while (!alt.empty() && (alt.back() == '\r' || alt.back() == '\n')) alt.pop_back();
        Alt = toWide(alt, a.CodePage);
        // ALT fills the hint only while no TITLE has been read. A TITLE that comes later still
        // replaces it.
        if (Title.empty()) Title = wideToUtf8(Alt);
        break;
      }
      case TitleSy: Title = a.Name; break;
      case AlignSy: setAlignAttribute(a.Name); break;
      case BorderSy:
        // BORDER is clamped to 0..10, and 0 alone turns the link border off.
        BorderSize = std::clamp(a.Value, 0, 10);
        NoBorder = BorderSize == 0;
        break;
      case WidthSy: sizeAttr(&a, SpecWidth, PercentWidth); break;
      case HeightSy: sizeAttr(&a, SpecHeight, PercentHeight); break;
      case TranspSy: Transparent = true; break;
      case IsMapSy: IsMap = true; break;
      case UseMapSy: {
        UseMap = true;
        // For example, "#Map1" becomes "MAP1": the leading '#' is dropped and the name is
        // upper-cased.
        std::string n = std::string(trimAscii(a.Name));
        if (!n.empty() && n[0] == '#') n.erase(0, 1);
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        MapName = n;
        break;
      }
      case HSpaceSy:
        hspaceGiven = true;
        // The magnitude is capped at 40, so HSPACE=-50 gives 40 on both sides.
        HSpaceL = HSpaceR = static_cast<int>(std::min<long long>(std::llabs(a.Value), 40));
        break;
      case VSpaceSy: VSpaceT = VSpaceB = static_cast<int>(std::min<long long>(std::llabs(a.Value), 40)); break;
      case ActiveSy: Swapped = true; break;
      default: break;
    }
  }
  // A float with no HSPACE gets 3 pixels on each side. An explicit HSPACE=0 also sets hspaceGiven,
  // so it stays 0.
  if (!hspaceGiven && Floating != TSide::None) HSpaceL = HSpaceR = 3;
}

// Returns before setting Requested when images are off or there is no host or image source, so a
// later call can still ask. Once the picture has been asked for, it is never asked for again.
void TImageObj::loadImage() {
  if (Requested || !Document->ShowImages || Source.empty()) return;
  THtmlHost* host = Document->Host;
  if (!host || !host->Images) return;
  Requested = true;
  const std::string name = Document->ExpandName(Source);
  // A name already on the missing list is not requested again. The image joins that list and waits
  // for the same delivery.
  if (!Document->isImageMissing(name)) {
    const TImageAnswer answer = host->Images->requestImage(name, Transparent ? image::kLowerLeftColor : image::kOpaque);
    // A deferred answer falls through to the missing list. An immediate answer without an Image
    // leaves the picture broken: Requested is set, Image is empty and Missing is false.
    if (!answer.Deferred) {
      if (answer.Image) Document->imageRequested(name);
      pictureArrived(answer);
      return;
    }
  }
  Missing = true;
  Document->addMissingImage(name, this);
}

// Also called directly by loadImage for an immediate answer, which is why it clears Missing
// itself.
void TImageObj::pictureArrived(const TImageAnswer& answer) {
  Image = answer.Image;
  Mask = answer.Mask;
  Transparency = answer.Transparency;
  Missing = false;
  // An animated picture plays from the start, unless it plays only under the mouse (ACTIVE).
  if (Image.Gif && Image.Gif->Animated && !Swapped) {
    // One GIF can be shared by several images, so it is added to the document's animation list
    // only once, compared by pointer.
    if (std::find(Document->AnimatedImages.begin(), Document->AnimatedImages.end(), Image.Gif) ==
        Document->AnimatedImages.end())
      Document->AnimatedImages.push_back(Image.Gif);
    Image.Gif->SetAnimate(true);
  }
}

// InsertImage calls this after the constructor, so style values override the element's attributes.
void TImageObj::processProperties(const TProperties& props) {
  if (const auto va = props.verticalAlignment()) {
    switch (*va) {
      case TVerticalAlign::Top: VertAlign = 1; break;
      case TVerticalAlign::Middle: VertAlign = 2; break;
      case TVerticalAlign::Baseline: VertAlign = 3; break;
      // On a page of today CSS's bottom: the bottom of the line; HTML's ALIGN=bottom is the baseline.
      case TVerticalAlign::Bottom: VertAlign = Document && Document->Styles.standardsSpacing() ? 5 : 4; break;
      default: break;
    }
  }
  const TSide f = props.FloatSide();
  if (f == TSide::Left || f == TSide::Right) {
    Floating = f;
    // A style float gets the 3-pixel default only when no right spacing is set. The margins below
    // can still replace it.
    if (HSpaceR == 0) HSpaceL = HSpaceR = 3;
  }
  if (Title.empty()) Title = props.PropTitle;
  // String lengths are converted to pixels. Integer values are taken unless they are the unset,
  // paragraph-space or auto markers, in which case the attribute spacing stays.
  const auto margin = [&](int index, int& target) {
    const TPropValue& v = props.prop(index);
    if (const std::string* s = std::get_if<std::string>(&v))
      target = ToPixels(*s, false, 200, 0, props.EmSize, props.ExSize, props.PixelsPerInch);
    else if (const int* n = std::get_if<int>(&v); n && *n != kUnsetLength && *n != kParagraphSpace && *n != kAutoLength)
      target = *n;
  };
  margin(MarginLeft, HSpaceL);
  margin(MarginRight, HSpaceR);
  margin(MarginTop, VSpaceT);
  margin(MarginBottom, VSpaceB);
  // Any style border turns off the link border that BORDER would have drawn.
  if (props.BorderStyleCode() != 0) {
    BorderSize = 0;
    NoBorder = true;
  }
  // "auto" gives -1, the same as a size that was never given. A percentage is clamped to 0..100,
  // so "150%" gives 100. Other lengths give at least 0 pixels, and negative integers leave the
  // value alone.
  const auto size = [&](int index, int& value, bool& percent) {
    const TPropValue& v = props.prop(index);
    if (const std::string* s = std::get_if<std::string>(&v)) {
      const std::string t = lowerAscii(trimAscii(*s));
      if (t == "auto") {
        value = -1;
        percent = false;
      } else if (!t.empty() && t.back() == '%') {
        value = std::clamp(ToPixels(t, false, 100, 0, props.EmSize, props.ExSize, props.PixelsPerInch), 0, 100);
        percent = true;
      } else {
        value = std::max(0, ToPixels(t, false, 200, 0, props.EmSize, props.ExSize, props.PixelsPerInch));
        percent = false;
      }
    } else if (const int* n = std::get_if<int>(&v); n && *n >= 0) {
      value = *n;
      percent = false;
    }
  };
  size(Width, SpecWidth, PercentWidth);
  size(Height, SpecHeight, PercentHeight);
  Limits = sizeLimitsOf(props);
  if (Document && Document->Styles.standardsSpacing() && props.PositionKind() == TPositionKind::Relative &&
      Floating == TSide::None) {
    // Relative positioning moves the picture from its place in the line, which keeps its room. A length
    // only: left before right, top before bottom.
    const auto offset = [&](int index) -> std::optional<int> {
      const std::string* s = std::get_if<std::string>(&props.prop(index));
      if (!s) return std::nullopt;
      const std::string t = lowerAscii(trimAscii(*s));
      if (t.empty() || t == "auto" || t.back() == '%') return std::nullopt;
      return ToPixels(t, false, 200, 0, props.EmSize, props.ExSize, props.PixelsPerInch);
    };
    // left wins over right, and a right offset moves the picture the other way: right:10px gives
    // ShiftX = -10. Percentages and auto are ignored.
    if (const auto left = offset(html::Left)) ShiftX = *left;
    else if (const auto right = offset(html::Right)) ShiftX = -*right;
    if (const auto top = offset(html::Top)) ShiftY = *top;
    else if (const auto bottom = offset(html::Bottom)) ShiftY = -*bottom;
  }
}

// A panel that gives no usable WIDTH or HEIGHT is 30 by 20 pixels.
TPanelObj::TPanelObj(TSectionList* Doc, int APos, const TAttributeList& Attributes, bool AnObjectTag)
    : TFloatingObj(Doc), ObjectTag(AnObjectTag) {
  Pos = APos;
  SpecWidth = 30;
  SpecHeight = 20;
  for (size_t i = 0; i < Attributes.count(); ++i) {
    const TAttribute& a = Attributes[i];
    switch (a.Which) {
      case NameSy: Name = a.Name; break;
      case AlignSy: setAlignAttribute(a.Name); break;
      case HSpaceSy: HSpaceL = HSpaceR = static_cast<int>(std::min<long long>(std::llabs(a.Value), 40)); break;
      case VSpaceSy: VSpaceT = VSpaceB = static_cast<int>(std::min<long long>(std::llabs(a.Value), 40)); break;
      case WidthSy:
        // A percentage is accepted only from 1 to 100, and pixel sizes only when positive.
        // Anything else keeps the size set before.
        if (a.Name.find('%') != std::string::npos) {
          if (a.Value >= 1 && a.Value <= 100) {
            SpecWidth = a.Value;
            PercentWidth = true;
          }
        } else if (a.Value > 0) {
          SpecWidth = a.Value;
        }
        break;
      case HeightSy:
        if (a.Name.find('%') != std::string::npos) {
          if (a.Value >= 1 && a.Value <= 100) {
            SpecHeight = a.Value;
            PercentHeight = true;
          }
        } else if (a.Value >= 1) {
          SpecHeight = a.Value;
        }
        break;
      default: break;
    }
  }
}

// --- TFormControlList ---

TFormControlObj* TFormControlList::FindAt(int Index) const {
  // The controls whose Pos lies in [Index, Index + 1), that is, exactly at Index. The binary
  // search requires Items to be sorted by Pos.
  const auto at = in(Index, Index + 1);
  return at.empty() ? nullptr : at.front();
}

std::span<TFormControlObj* const> TFormControlList::in(int from, int to) const { return itemsAt(Items, from, to); }

// The gap to the first control at or after Index, or 9999 when there is none. With the next
// control at 12 and Index at 5, it returns 7.
int TFormControlList::DistanceToNext(int Index) const {
  const auto next = itemsAt(Items, Index, INT_MAX);
  return next.empty() ? 9999 : next.front()->Pos - Index;
}

// Pulls back the controls after Index by one place. Their order, and so the sorting the searches
// need, is kept.
void TFormControlList::ShiftDown(int Index) {
  for (TFormControlObj* c : Items)
    if (c->Pos > Index) --c->Pos;
}

// --- TSection ---

TSection::TSection(TCellBasic* ACell, const TAttributeList* Attributes, TProperties& Props,
                   std::shared_ptr<TUrlTarget> AnURL, bool FirstInBlock)
    : TSectionBase(ACell->Document), Cell(ACell) {
  // The first run always starts at 0, so every character has a run covering it.
  Fonts.push_back(std::make_unique<TFontObj>(this, 0, Props));
  if (AnURL && AnURL->isSet()) {
    TFontObj& f = *Fonts.back();
    f.UrlTarget = std::move(AnURL);
    Document->LinkList.push_back(&f);
  }
  Justify = justifyOf(Props);
  // Any CLEAR value other than left or right gives 3.
  if (Attributes) {
    if (const TAttribute* c = Attributes->find(ClearSy)) {
      const std::string v = lowerAscii(trimAscii(c->Name));
      ClearAttr = v == "left" ? 1 : v == "right" ? 2 : 3;
    }
  }
  // The style's clear value, when it names a side or both, overrides the attribute.
  switch (Props.ClearSide()) {
    case TSide::Left: ClearAttr = 1; break;
    case TSide::Right: ClearAttr = 2; break;
    case TSide::Both: ClearAttr = 3; break;
    default: break;
  }
  // A bare number multiplies the font's size (its em), not its cell: 1.4 on a 14-pixel font is 20 pixels,
  // where the cell (16) would have given 22 and pages set in such fonts grew by a tenth.
  LineHeight = Props.lineHeightPixels(Props.EmSize > 0 ? Props.EmSize : Fonts.back()->FontHeight);
  // Only the first section of a block indents. A percentage indent is capped at 90.
  if (FirstInBlock) {
    bool percent = false;
    TextIndent = Props.textIndentValue(percent);
    TextIndentPercent = percent;
    if (percent) TextIndent = std::min(TextIndent, 90);
  }
  const std::string wrap = Props.wordWrapValue();
  // break-word always allows breaking inside words, while anywhere does so only on pages of today.
  BreakWord = wrap == "break-word" || (wrap == "anywhere" && Document && Document->Styles.standardsSpacing());
}

TSection::~TSection() = default;

// An open section reads XP directly and returns -1 outside it. A closed one finds the last map run
// starting at or before i. With runs {0,100} and {5,200}, index 7 gives 200 + 2 = 202.
int TSection::sourcePosOf(int i) const {
  if (!Closed) return i >= 0 && static_cast<size_t>(i) < XP.size() ? XP[static_cast<size_t>(i)] : -1;
  if (SIndexList.empty() || i < 0) return -1;
  auto it =
      std::upper_bound(SIndexList.begin(), SIndexList.end(), i, [](int v, const IndexObj& o) { return v < o.Pos; });
  if (it == SIndexList.begin()) return -1;
  --it;
  return it->Index + (i - it->Pos);
}

// Wrapped in a one-character token so that text-transform and small capitals apply to it as well.
void TSection::AppendChar(char16_t Ch, int SourcePosition, TProperties& Props) {
  TokenObj t;
  t.addUnicodeChar(Ch, SourcePosition);
  AppendToken(t, Props);
}

// Positions must hold one entry per character of text, or XP falls out of step with Buff.
void TSection::appendPlain(std::u16string_view text, const std::vector<int>& positions) {
  const char mark = (NoBreak || Preformatted) ? 'n' : 'y';
  if (Buff.empty()) {
    // Many sections hold a single run of text: sized for it, they need no shrinking when closed.
    Buff.reserve(text.size() + 1);
    Brk.reserve(text.size() + 2);
    XP.reserve(text.size() + 1);
  }
  Buff += text;
  Brk.append(text.size(), mark);
  XP.insert(XP.end(), positions.begin(), positions.end());
  markKept(text.size());
}

// No list is made until the first kept space arrives. After that, older characters are padded with
// false and the new ones take KeepSpaces. With Buff at 10 and 3 added, the list is sized to 7 with
// false, then to 10 with KeepSpaces.
void TSection::markKept(size_t added) {
  if (!KeepSpaces && !kept_) return;
  if (!kept_) kept_ = std::make_unique<std::vector<bool>>();
  kept_->resize(Buff.size() - added, false);
  kept_->resize(Buff.size(), KeepSpaces);
}

// Empty tokens add nothing, not even a font switch.
void TSection::AppendToken(const TokenObj& Token, TProperties& Props, TProperties* Small) {
  if (Token.count() == 0) return;
  int transform = textTransformOf(Props);
  // Capitalize is honoured only on pages of today.
  if (transform == 3 && !(Document && Document->Styles.standardsSpacing())) transform = 0;  // capitalize: today's pages
  // Without a transform or small capitals, the token is appended unchanged.
  if (transform == 0 && (!Small || !isSmallCaps(Props))) {
    appendPlain(Token.S(), Token.positions());
    return;
  }
  std::u16string text = Token.S();
  if (transform == 1) {
    for (char16_t& c : text) c = upperChar(c);
  } else if (transform == 2) {
    for (char16_t& c : text) c = lowerChar(c);
  } else if (transform == 3) {
    // The first letter of each word, a word going on from the text before the token (<b>W</b>ord).
    char16_t before = Buff.empty() ? u' ' : Buff.back();
    for (char16_t& c : text) {
      // A word character is a cased letter, a digit or an apostrophe. "hello world" becomes "Hello
      // World", and "ord" after a 'b' already in Buff stays "ord".
      const bool wordChar = lowerChar(c) != upperChar(c) || (c >= u'0' && c <= u'9') || c == u'\'' || c == 0x2019;
      const bool after = lowerChar(before) != upperChar(before) || (before >= u'0' && before <= u'9') ||
                         before == u'\'' || before == 0x2019;
      if (wordChar && !after) c = upperChar(c);
      before = c;
    }
  }
  if (!Small || !isSmallCaps(Props)) {
    appendPlain(text, Token.positions());
    return;
  }
  // Small capitals: letters that change when upper-cased are set in the smaller font.
  bool inSmall = false;
  const char mark = (NoBreak || Preformatted) ? 'n' : 'y';
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const char16_t u = upperChar(c);
    const bool skip = c == u' ' || (c >= u'0' && c <= u'9');
    if (!skip && (u != c) != inSmall) {
      inSmall = u != c;
      // The current run's link is passed on, so a link continues across the switches.
      StartLinkRun(inSmall ? *Small : Props, lastFont() ? lastFont()->UrlTarget : nullptr);
    }
    Buff += u;
    Brk += mark;
    XP.push_back(Token.positions()[i]);
    markKept(1);
  }
  // Returns to the full-size font, so text appended later is not small.
  if (inSmall) {
    StartLinkRun(Props, lastFont() ? lastFont()->UrlTarget : nullptr);
  }
}

// Keeps the current link, if any, for the new run.
void TSection::StartFontRun(TProperties& Props) {
  const TFontObj* last = lastFont();
  StartLinkRun(Props, last ? last->UrlTarget : nullptr);
}

void TSection::StartLinkRun(TProperties& Props, std::shared_ptr<TUrlTarget> AnURL) {
  const int at = static_cast<int>(Buff.size());
  TFontObj* run = lastFont();
  // A run with no characters yet is re-fonted instead of followed by a zero-length run.
  if (run && run->Pos == at) {
    // Nothing was written in the last run: it takes the new font.
    if (run->hasLink()) Document->unlinkRun(run);
    run->replaceFont(Props);
    run->UrlTarget.reset();
  } else {
    Fonts.push_back(std::make_unique<TFontObj>(this, at, Props));
    run = Fonts.back().get();
  }
  if (AnURL && AnURL->isSet()) {
    run->UrlTarget = std::move(AnURL);
    Document->LinkList.push_back(run);
  }
}

// The image's Pos is the current length, and the placeholder appended last sits at exactly that
// index.
TImageObj* TSection::InsertImage(const TAttributeList& Attributes, TProperties& Props, int SourcePosition) {
  auto image = std::make_unique<TImageObj>(Document, static_cast<int>(Buff.size()), Attributes);
  image->processProperties(Props);
  image->SourcePos = SourcePosition;
  TImageObj* result = image.get();
  // The image can be found under both its NAME and its id.
  if (const TAttribute* n = Attributes.find(NameSy)) Document->IDNameList.addObject(n->Name, result);
  if (const std::string& id = Attributes.theID(); !id.empty()) Document->IDNameList.addObject(id, result);
  Images.push_back(std::move(image));
  appendPlain(std::u16string(1, kObjectCode), {SourcePosition});
  return result;
}

// A style float overrides the panel's ALIGN. The style's hint is used only when the panel has
// none.
TPanelObj* TSection::InsertPanel(std::unique_ptr<TPanelObj> Panel, TProperties& Props, int SourcePosition) {
  Panel->Pos = static_cast<int>(Buff.size());
  Panel->SourcePos = SourcePosition;
  if (Panel->Title.empty()) Panel->Title = Props.PropTitle;
  const TSide f = Props.FloatSide();
  if (f == TSide::Left || f == TSide::Right) Panel->Floating = f;
  TPanelObj* result = Panel.get();
  // The section owns the panel through Images, while the document's panel list only points at it.
  Document->PanelList.push_back(result);
  Images.push_back(std::move(Panel));
  appendPlain(std::u16string(1, kObjectCode), {SourcePosition});
  return result;
}

// Objects made elsewhere get no style processing here; only their place and source position are
// set.
TFloatingObj* TSection::InsertObject(std::unique_ptr<TFloatingObj> Object, int SourcePosition) {
  Object->Pos = static_cast<int>(Buff.size());
  Object->SourcePos = SourcePosition;
  TFloatingObj* result = Object.get();
  Images.push_back(std::move(Object));
  appendPlain(std::u16string(1, kObjectCode), {SourcePosition});
  return result;
}

// A control that takes no place gets no placeholder and is not listed. Appending at the end keeps
// Items sorted by Pos.
void TSection::InsertFormControl(TFormControlObj* Control, int SourcePosition) {
  if (!Control->takesPlace()) return;
  Control->Pos = static_cast<int>(Buff.size());
  Control->MySection = this;
  FormControls.Items.push_back(Control);
  appendPlain(std::u16string(1, kFormControlCode), {SourcePosition});
}

// A mark of 'n' stays, so WBR inside unbreakable text adds nothing. An empty section is ignored.
void TSection::markWordBreak() {
  if (!Brk.empty() && Brk.back() != 'n') Brk.back() = 'a';
}

// Gone is taken by value, then sorted, cleared of duplicates and of indexes past the end.
void TSection::removeChars(std::vector<size_t> gone) {
  if (gone.empty()) return;
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  const size_t n = Buff.size();
  while (!gone.empty() && gone.back() >= n) gone.pop_back();
  if (gone.empty()) return;
  // Pads the kept-space list so it can be compacted with the text.
  if (kept_) kept_->resize(n, false);
  // Characters kept before index Pos (clamped to the text).
  const auto keptBefore = [&](int Pos) {
    const auto p = static_cast<size_t>(std::clamp(Pos, 0, static_cast<int>(n)));
    return static_cast<int>(p - static_cast<size_t>(std::lower_bound(gone.begin(), gone.end(), p) - gone.begin()));
  };
  // Font runs: shift; a run whose characters all went is dropped (the first run always stays).
  TFontList runs;
  runs.reserve(Fonts.size());
  for (size_t r = 0; r < Fonts.size(); ++r) {
    const int from = std::clamp(Fonts[r]->Pos, 0, static_cast<int>(n));
    const int to =
        r + 1 < Fonts.size() ? std::clamp(Fonts[r + 1]->Pos, from, static_cast<int>(n)) : static_cast<int>(n);
    // A run is dropped only when it had characters and every one of them went. The first run
    // stays, so index 0 always has a run.
    const bool becameEmpty = to > from && keptBefore(to) == keptBefore(from);
    if (becameEmpty && r > 0) {
      if (Fonts[r]->hasLink()) Document->unlinkRun(Fonts[r].get());
      continue;
    }
    Fonts[r]->Pos = keptBefore(from);
    runs.push_back(std::move(Fonts[r]));
  }
  Fonts = std::move(runs);
  // Objects and controls take their new indexes the same way as runs.
  for (auto& o : Images) o->Pos = keptBefore(o->Pos);
  for (TFormControlObj* c : FormControls.Items) c->Pos = keptBefore(c->Pos);
  // The text, its break marks and source positions close up in place, from the first removed character on.
  size_t w = gone.front();
  size_t g = 0;
  for (size_t i = gone.front(); i < n; ++i) {
    if (g < gone.size() && gone[g] == i) {
      ++g;
      continue;
    }
    Buff[w] = Buff[i];
    Brk[w] = Brk[i];
    XP[w] = XP[i];
    if (kept_) (*kept_)[w] = (*kept_)[i];
    ++w;
  }
  Buff.resize(w);
  Brk.resize(w);
  XP.resize(w);
  if (kept_) kept_->resize(w);
}

// The passes run in order, each followed by removeChars, so every pass sees the indexes of the
// text as it now is. The Closed check makes a second call do nothing.
void TSection::CloseSection(int SourcePosition) {
  if (Closed) return;
  std::vector<size_t> gone;

  // Leading spaces, except those the element's white-space keeps.
  for (size_t i = 0; i < Buff.size() && Buff[i] == u' '; ++i)
    if (!isKept(i)) gone.push_back(i);
  removeChars(std::move(gone));
  gone.clear();

  // Soft hyphens: the character before one may break there.
  if (Buff.find(kSoftHyphen) != std::u16string::npos) {
    long lastKept = -1;
    for (size_t i = 0; i < Buff.size(); ++i) {
      if (Buff[i] == kSoftHyphen) {
        gone.push_back(i);
        if (lastKept >= 0 && Brk[static_cast<size_t>(lastKept)] != 'n') Brk[static_cast<size_t>(lastKept)] = 's';
      } else {
        lastKept = static_cast<long>(i);
      }
    }
    removeChars(std::move(gone));
    gone.clear();
  }

  // Runs of spaces become one: the second goes, or the first when the first must not break.
  {
    const std::u16string_view text = Buff;  // read through a view: the loop adds to gone, never to Buff
    long prevSpace = -1;                    // index of the kept space just before, or -1
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != u' ' || isKept(i)) {
        prevSpace = -1;
      } else if (prevSpace < 0) {
        prevSpace = static_cast<long>(i);
      } else if (Brk[static_cast<size_t>(prevSpace)] == 'n') {
        gone.push_back(static_cast<size_t>(prevSpace));
        prevSpace = static_cast<long>(i);
      } else {
        gone.push_back(i);
      }
    }
    removeChars(std::move(gone));
    gone.clear();
  }

  // A space after a floating object, or beside a line break.
  if (!Images.empty() || Buff.find(kLineBreakCode) != std::u16string::npos) {
    for (size_t i = 0; i < Buff.size(); ++i) {
      if (Buff[i] != u' ' || isKept(i)) continue;
      bool drop = (i > 0 && Buff[i - 1] == kLineBreakCode) || (i + 1 < Buff.size() && Buff[i + 1] == kLineBreakCode);
      if (!drop && i > 0 && Buff[i - 1] == kObjectCode) {
        if (const TFloatingObj* o = objectAt(static_cast<int>(i - 1)); o && o->Floating != TSide::None) drop = true;
      }
      if (drop) gone.push_back(i);
    }
    removeChars(std::move(gone));
    gone.clear();
  }

  // A line break at the very end, then a space at the very end.
  if (Buff.size() > 1) {
    size_t end = Buff.size();
    if (Buff[end - 1] == kLineBreakCode) gone.push_back(--end);
    if (end > 0 && Buff[end - 1] == u' ' && !isKept(end - 1)) gone.push_back(end - 1);
    removeChars(std::move(gone));
    gone.clear();
  }

  // Every non-empty section ends with one space, its final break.
  if (!Buff.empty() && !(Buff.size() == 1 && Buff[0] == kLineBreakCode) && Buff.back() != u' ') {
    Buff += u' ';
    Brk += 'y';
    XP.push_back(SourcePosition);
  }
  finish();
}

namespace {

// The source map of a closed section: one entry where the characters' source positions stop running on.
std::vector<IndexObj> compressSourceMap(std::span<const int> xp) {
  std::vector<IndexObj> map;
  size_t runs = 0;
  for (size_t i = 0; i < xp.size(); ++i) runs += (i == 0 || xp[i] != xp[i - 1] + 1) ? 1 : 0;
  map.reserve(runs);
  for (size_t i = 0; i < xp.size(); ++i) {
    if (i == 0 || xp[i] != xp[i - 1] + 1) map.push_back({static_cast<int>(i), xp[i]});
  }
  return map;
}

// ALT text as a line shows it: blanks collapse to one space, none at the ends.
std::u16string altLineText(std::u16string_view alt) {
  std::u16string text;
  for (const char16_t c : alt) {
    const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    if (!blank) text += c;
    else if (!text.empty() && text.back() != u' ') text += u' ';
  }
  if (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

}  // namespace

// Works only on closed sections, because it rebuilds SIndexList and Len.
void TSection::showAltTexts() {
  if (!Closed || Images.empty()) return;
  std::vector<TImageObj*> broken;
  for (const auto& o : Images) {
    auto* image = dynamic_cast<TImageObj*>(o.get());
    // A float keeps its box: its text would have no line of its own to go to.
    if (!image || !image->AltWhenBroken || image->Floating != TSide::None) continue;
    // The picture is asked for here, so a failure the host already knows is seen before layout.
    image->loadImage();
    // A broken picture whose ALT text is blank stays an object.
    if (image->broken() && !altLineText(image->Alt).empty()) broken.push_back(image);
  }
  if (broken.empty()) return;
  // Expands the map to one source position per character, because inserting text moves the indexes
  // of everything after it.
  std::vector<int> xp(Buff.size());
  for (size_t i = 0; i < xp.size(); ++i) xp[i] = sourcePosOf(static_cast<int>(i));
  // From the last to the first, so the places of those still to do stay as they are.
  for (auto it = broken.rbegin(); it != broken.rend(); ++it) {
    TImageObj* image = *it;
    const size_t at = static_cast<size_t>(image->Pos);
    // Skips an image whose placeholder is not at its recorded place.
    if (at >= Buff.size() || Buff[at] != kObjectCode) continue;
    const std::u16string text = altLineText(image->Alt);
    // The placeholder's one character becomes the whole text: "Logo" adds 3.
    const int added = static_cast<int>(text.size()) - 1;
    Buff.replace(at, 1, text);
    // The text breaks as any text does, after its last character where the object could.
    const char mark = Brk[at];
    // The inner characters break like plain text unless the object was unbreakable, and the last
    // character keeps the object's mark. With 'y', "Logo" is marked "yyyy".
    Brk.replace(at, 1, std::string(text.size() - 1, mark == 'n' ? 'n' : 'y') + mark);
    // Every character of the ALT text takes the object's source position.
    xp.insert(xp.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(added), xp[at]);
    // A run starting at the placeholder does not move, so the ALT text is drawn in the font run
    // the object sat in.
    for (auto& run : Fonts)
      if (run->Pos > image->Pos) run->Pos += added;
    for (TFormControlObj* c : FormControls.Items)
      if (c->Pos > image->Pos) c->Pos += added;
    // The image moves to ShownAsText and leaves Images, while objects after it shift.
    for (auto o = Images.begin(); o != Images.end();) {
      if (o->get() == image) {
        ShownAsText.push_back(std::move(*o));
        o = Images.erase(o);
        continue;
      }
      if ((*o)->Pos > image->Pos) (*o)->Pos += added;
      ++o;
    }
  }
  SIndexList = compressSourceMap(xp);
  Len = static_cast<int>(Buff.size());
  // Clearing the lines and the measuring caches below makes the next layout start again.
  Lines.clear();
  // What was measured was for the objects.
  if (measures_) {
    measures_->WidthsKnown = false;
    measures_->Fit.Start = -1;
    measures_->Last.Cycle = -1;
  }
}

// Drops the building state and puts one extra 'y' at the end of Brk, so Brk holds one mark more
// than Buff.
void TSection::finish() {
  kept_.reset();
  Brk += 'y';
  // Builds the compressed map and frees XP, which sourcePosOf no longer reads once the section is
  // Closed.
  SIndexList = compressSourceMap(XP);
  XP.clear();
  XP.shrink_to_fit();
  // Sections live as long as the page: give back what growing them reserved.
  Buff.shrink_to_fit();
  Brk.shrink_to_fit();
  Len = static_cast<int>(Buff.size());
  // Only sections with text take a section number.
  if (!Buff.empty()) SectionNumber = Document->SectionCount++;
  Closed = true;
}

// --- TPreFormated ---

TPreFormated::TPreFormated(TCellBasic* ACell, TProperties& Props, std::shared_ptr<TUrlTarget> AnURL)
    : TSection(ACell, nullptr, Props, AnURL, false) {
  // Set after the base constructor, so every character appended later is marked 'n'.
  Preformatted = true;
}

// None of TSection's trimming runs, so spaces and soft hyphens stay as written.
void TPreFormated::CloseSection(int SourcePosition) {
  if (Closed) return;
  // One space always ends the line; nothing else is normalised.
  const int pos = XP.empty() ? SourcePosition : XP.back() + 1;
  Buff += u' ';
  // The final space is marked 'n' where TSection's closing would give 'y'.
  Brk += 'n';
  XP.push_back(pos);
  finish();
}

}  // namespace lumora::html
