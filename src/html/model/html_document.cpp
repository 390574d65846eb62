/*
 * Holds the document model's shared bookkeeping: a name table that maps IDs and anchors to objects
 * without regard to ASCII case, the default answers of a section item, how a cell takes items in,
 * and the document root's setup and teardown. Items come in through TCellBasic::add, which closes
 * a section and drops an empty one together with its link runs before the cell keeps anything.
 * TSectionList owns the lists that items register in (links, tab order, positions, forms, images),
 * and Clear empties them all, releasing the images it asked the host for. Images that have not
 * arrived wait in MissingImages, keyed by source, until imageArrived hands each waiter the answer.
 */
#include "html/model/html_document.h"

#include <algorithm>
#include <cstdio>

#include "html/model/html_blocks.h"
#include "html/model/html_forms.h"
#include "html/model/html_inline_block.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/model/image_map.h"
#include "html/style/css_parser.h"
#include "image/image_cache.h"
#include "url/link_resolver.h"
#include "url/data_url.h"
#include "url/url_utils.h"

namespace lumora::html {

namespace {

// Lowercasing makes "Top" and "top" one entry, so add and find agree on a name whatever its case.
std::string nameKey(std::string_view name) { return lowerAscii(name); }

}  // namespace

// --- TIDNameList ---

void TIDNameList::addObject(std::string_view name, TIDObject* object) {
  // Empty names and null objects are ignored; a name already present is taken over, and a position
  // object it owned is freed first.
  if (name.empty() || object == nullptr) return;
  Entry& e = entries_[nameKey(name)];
  e.Owned.reset();
  e.Object = object;
}

// The table owns the position object it makes here, so the entry stays valid until the name is
// replaced or the table is cleared.
void TIDNameList::addChPosObject(TSectionList* document, std::string_view name, int pos) {
  if (name.empty()) return;
  Entry& e = entries_[nameKey(name)];
  e.Owned = std::make_unique<TChPosObj>(document, pos);
  e.Object = e.Owned.get();
}

TIDObject* TIDNameList::find(std::string_view name) const {
  const auto it = entries_.find(nameKey(name));
  return it == entries_.end() ? nullptr : it->second.Object;
}

void TIDNameList::removeObject(const TIDObject* object) {
  // Every name that points at the object goes, so no entry is left dangling when the object is
  // destroyed.
  std::erase_if(entries_, [object](const auto& kv) { return kv.second.Object == object; });
}

// --- TSectionBase: the defaults of the item operations ---

TLayoutResult TSectionBase::LayOut(TLayoutPass& Pass, const TLayoutRoom&, int Y) {
  // The default item is a fixed-height box: it takes SectionHeight at Y whatever the room, and all
  // four extents start at Y.
  StartCurs = Pass.CharPosition;
  YPosition = Y;
  ContentTop = Y;
  DrawTop = Y;
  ContentBot = Y + SectionHeight;
  DrawBot = Y + SectionHeight;
  return {SectionHeight, 0};
}

int TSectionBase::Paint(TPaintContext&) { return ContentTop + SectionHeight; }

// The default hit, search and position queries find nothing: 0 flags, empty results, -1 or
// nullopt.
THitFlags TSectionBase::LinkAtPoint(int, int, TLinkHit&) { return 0; }

TObjectHit TSectionBase::ObjectAtPoint(int, int) { return {}; }

TPositionHit TSectionBase::PositionAtPoint(int, int) { return {}; }

int TSectionBase::SearchForward(int, std::u16string_view, bool) { return -1; }

int TSectionBase::SearchBackward(int, std::u16string_view, bool) { return -1; }

int TSectionBase::DocToSourcePos(int) { return -1; }

int TSectionBase::SourceToDocPos(int, bool) { return -1; }

std::optional<TPoint> TSectionBase::PositionToPoint(int) { return std::nullopt; }

std::optional<TCharHit> TSectionBase::CharAtPosition(int) { return std::nullopt; }

void TSectionBase::MeasureWidths(ITextMetrics&, int& MinWidth, int& MaxWidth) {
  MinWidth = 0;
  MaxWidth = 0;
}

void TSectionBase::RegisterPositions() { Document->PositionList.push_back(this); }

// --- TCellBasic ---

TCellBasic::~TCellBasic() = default;

void TCellBasic::add(std::unique_ptr<TSectionBase> item, int sourcePosition) {
  // A section not yet closed is closed at the source position; one that ends up with no content
  // and is not preformatted is dropped, and its link runs leave the link list first so no pointer
  // outlives them.
  if (!item) return;
  if (TSection* section = item->asSection()) {
    if (!section->Closed) section->CloseSection(sourcePosition);
    if (!section->hasContent() && !section->isPreformatted()) {
      Document->unlinkRuns(*section);
      return;
    }
  }
  // The document is set before the item joins the cell, so nothing the cell holds lacks it.
  item->Document = Document;
  append(std::move(item));
}

void TCellBasic::append(std::unique_ptr<TSectionBase> item) {
  // Once set, holdsBoxes_ stays set: a section counts when one of its images is an inline block,
  // any other item when it is a block or a table.
  if (!holdsBoxes_) {
    if (TSection* section = item->asSection()) {
      for (const auto& object : section->Images)
        if (dynamic_cast<const TInlineBlockObj*>(object.get())) holdsBoxes_ = true;
    } else {
      holdsBoxes_ = item->asBlock() || dynamic_cast<const ThtmlTable*>(item.get());
    }
  }
  Items.push_back(std::move(item));
}

// --- TSectionList ---

TSectionList::TSectionList(THtmlHost* Host) : TCell(this, nullptr), Host(Host) {
  OwnersTag = "default";
  // A style rule that uses hover turns on hover tracking for the document.
  Styles.OnHoverRule = [this] { HoverTracking = true; };
  // The fonts of @font-face rules come as the page's style sheets do, or from the address itself.
  Styles.shippedFonts().Read = [this](const TFontFaceSource& source) -> std::optional<std::string> {
    // Data URLs are decoded in place; one that cannot be decoded gives no font.
    if (url::isDataUrl(source.Url)) {
      std::optional<url::TDataUrl> data = url::decodeDataUrl(source.Url);
      if (!data) return std::nullopt;
      return std::move(data->Bytes);
    }
    try {
      // A source from the page is expanded against its base; any other is read as given.
      return readResource(source.FromPage ? ExpandName(source.Url) : source.Url, TResourceKind::Font);
    } catch (const std::exception&) {
      return std::nullopt;  // a font that cannot be read is one the page does without
    }
  };
}

TSectionList::~TSectionList() { Clear(); }

void TSectionList::Clear() {
  // Item destructors leave the document's tables alone, so nothing here depends on the order.
  BodyBlock = nullptr;
  Items.clear();
  IDNameList.Clear();
  PositionList.clear();
  Positioned.Stacked.clear();
  FormControlList.clear();
  PanelList.clear();
  LinkList.clear();
  MissingImages.clear();
  // Each image this document requested is released from the host's cache before the list of them
  // is emptied.
  if (Host && Host->Images)
    for (const std::string& source : RequestedImages) Host->Images->releaseImage(source);
  RequestedImages.clear();
  htmlFormList.clear();
  MapList.clear();
  InlineList.clear();
  AnimatedImages.clear();
  TabOrderList.clear();
  Disclosures.clear();
  Styles.Clear();
  BoxPool.Clear();
  BackgroundUrl.clear();
  BackgroundPosH = BackgroundPosV = TBackgroundPosition();
  TooManyLinks = false;
  HoverTracking = false;
  SectionCount = 0;
  Interaction->forgetDocument();
  Title.clear();
  BaseUrl.clear();
  BaseTarget.clear();
  linkSerial_ = 0;
  tabSequence_ = 0;
}

const TSectionList::TDisclosure* TSectionList::disclosureAt(int x, int y) const {
  for (const TDisclosure& d : Disclosures) {
    const TRect& box = d.Summary->BorderBox;
    if (!d.Summary->DisplayNone && x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) return &d;
  }
  return nullptr;
}

namespace {

// The reader's font as important rules ahead of the page's sheets: they win over the page's own rules and
// its FONT tags. Inline elements take their parent's size, so a link in a heading stays heading-sized.
// (Named elements rather than "*": a universal rule would also reach the monospaced ones.)
std::string readerFontSheet(const std::string& name, double points) {
  std::string family;
  // Characters that could end the quoted name or the rule are left out, so the reader's font name
  // cannot break out of the sheet.
  for (char c : name)
    if (c != '"' && c != ';' && c != '{' && c != '}' && c != '\\' && c != '<') family += c;
  char size[32];
  // The size is clamped to 4 to 96 points with one decimal: 200 becomes "96.0pt", 10 stays
  // "10.0pt".
  std::snprintf(size, sizeof size, "%.1fpt", std::clamp(points, 4.0, 96.0));
  // Every element that holds prose, by name: monospaced ones (PRE, CODE, TT, ...) keep their own family.
  return "body, p, div, li, dt, dd, td, th, caption, blockquote, address, form, table, ul, ol, dl, center, h1, h2, "
         "h3, h4, h5, h6, span, a, font, b, i, u, s, em, strong, small, big, sub, sup, label, cite, var, abbr, q, "
         "strike, nobr, input, select, textarea, button { font-family: \"" +
         family +
         "\" !important }\n"
         "body, p, div, li, dt, dd, td, th, caption, blockquote, address, pre, form, table, ul, ol, dl, center { "
         "font-size: " +
         std::string(size) +
         " !important }\n"
         "span, a, font, b, i, u, s, em, strong, small, big, code, tt, kbd, samp, sub, sup, label, cite, var, abbr, "
         "q, strike, nobr { font-size: 1em !important }\n"
         "h1 { font-size: 2em !important } h2 { font-size: 1.5em !important } h3 { font-size: 1.17em !important }\n"
         "h4 { font-size: 1em !important } h5 { font-size: 0.83em !important } h6 { font-size: 0.67em !important }\n";
}

}  // namespace

void TSectionList::SetDefaults(const std::string& DefFontName_, const std::string& PreFontName_, int MarginWidth_,
                               int MarginHeight_, uint8_t CharSet, bool LinkUnderline_, bool OverLinksActive_,
                               TColor DefBackground, TColor OverLinkColor, TColor VisitedLinkColor,
                               TColor HotSpotColor_, TColor DefFontColor, double DefFontSize_) {
  // Without a host the styles use no metrics, the default resolution, a zero viewport and the
  // screen medium.
  Styles.Fonts = Host ? Host->Metrics : nullptr;
  Styles.PixelsPerInch = Host && Host->PixelsPerInch > 0 ? Host->PixelsPerInch : kDefaultPixelsPerInch;
  Styles.ViewportWidth = Host ? Host->ViewportWidth : 0;
  Styles.ViewportHeight = Host ? Host->ViewportHeight : 0;
  Styles.Medium = Host ? Host->Medium : TMedium::Screen;
  Styles.BuildDefaults(DefFontName_, PreFontName_, MarginWidth_, MarginHeight_, CharSet, LinkUnderline_, OverLinkColor,
                       VisitedLinkColor, HotSpotColor_, DefFontColor, DefFontSize_);
  // The reader's sheet is read after the defaults are built and before any page sheet, with no
  // base for its addresses.
  if (!ReaderFontName.empty()) readLinkedStyleSheet(Styles, readerFontSheet(ReaderFontName, ReaderFontPoints), "");
  DefFontName = DefFontName_;
  // The monospaced font name is kept to at most 32 characters.
  PreFontName = PreFontName_.substr(0, 32);
  MarginWidth = MarginWidth_;
  MarginHeight = MarginHeight_;
  LinkUnderline = LinkUnderline_;
  OverLinksActive = OverLinksActive_;
  HotSpotColor = HotSpotColor_;
  LinkVisitedColor = VisitedLinkColor;
  LinkActiveColor = OverLinkColor;
  DefFontSize = DefFontSize_;
  SetBackgroundColor(DefBackground);
}

void TSectionList::SetDefaults() {
  SetDefaults("Times New Roman", "Courier New", 10, 5, kDefaultCharSet, true, false, 0xFFFFFF, 0xFF0000, 0x800080,
              0xFF0000, 0, 12);
}

void TSectionList::SetBackgroundColor(TColor Color) {
  // Behind the page there is only the white of an empty view: a translucent colour is blended with it here.
  Background = colorAlpha(Color) > 0 && colorAlpha(Color) < 255 ? blendColors(Color, 0xFFFFFF) : Color;
  if (Events.OnBackgroundChange) Events.OnBackgroundChange();
}

void TSectionList::SetBackgroundImage(const std::string& Url, const TBackgroundPosition& Horizontal,
                                      const TBackgroundPosition& Vertical) {
  BackgroundUrl = Url;
  BackgroundPosH = Horizontal;
  BackgroundPosV = Vertical;
}

std::string TSectionList::ExpandName(const std::string& Name) const {
  // A handler, when set, decides every expansion; otherwise a full URL is returned unchanged.
  if (Events.OnExpandName) return Events.OnExpandName(Name);
  if (url::IsFullURL(Name)) return Name;
  // The BASE address wins over the document's own path; with neither there is nothing to resolve
  // against, and the name is returned unchanged.
  const std::string base = !BaseUrl.empty() ? url::GetURLBase(BaseUrl) : url::GetURLBase(DocumentPath);
  if (base.empty()) return Name;
  // A page from the web keeps its names as addresses; a page on disk has them resolved as the viewer does.
  if (url::IsFullURL(base)) return url::CombineURL(base, Name);
  return url::resolveLink(Name, {BaseUrl, DocumentPath, {}, {}}).full();
}

void TSectionList::addTabOrder(int tabIndex, TTabStop stop) {
  // The key pairs the clamped index with a running count, so stops with the same tabindex keep the
  // order they were added in: two stops with tabindex 3 get (3,0) and (3,1).
  TabOrderList.emplace(std::pair(std::clamp(tabIndex, 0, 99999), tabSequence_++), stop);
}

void TSectionList::unlinkRun(const TFontObj* run) {
  // The tab order is searched only when the run's target has a positive TabIndex.
  if (run->UrlTarget && run->UrlTarget->TabIndex > 0) {
    std::erase_if(TabOrderList, [run](const auto& entry) { return entry.second.LinkRun == run; });
  }
  // Runs leave near the end of the list, so search from there.
  for (auto it = LinkList.rbegin(); it != LinkList.rend(); ++it) {
    if (*it == run) {
      // Converting with std::next(it).base() gives the forward iterator of the very element the
      // reverse iterator points at.
      LinkList.erase(std::next(it).base());
      return;
    }
  }
}

void TSectionList::unlinkRuns(const TSection& section) {
  // Only runs that carry a link are looked for in the link list.
  for (const auto& run : section.Fonts)
    if (run->hasLink()) unlinkRun(run.get());
}

std::optional<std::string> TSectionList::readResource(const std::string& url, TResourceKind kind) {
  TFileResourceReader files;
  // The host's reader is used when there is one; otherwise files are read directly, and the
  // reader's error text is thrown away.
  IResourceReader& reader = Host && Host->Resources ? *Host->Resources : files;
  std::string error;
  return reader.readResource(url, kind, error);
}

void TSectionList::addMissingImage(const std::string& source, TImageObj* waiting) {
  // A multimap key: several images can wait on one source, and each is told when it arrives.
  MissingImages.emplace(image::TStringBitmapList::makeKey(source), waiting);
}

bool TSectionList::isImageMissing(const std::string& source) const {
  return MissingImages.contains(image::TStringBitmapList::makeKey(source));
}

void TSectionList::imageArrived(const std::string& source, const TImageAnswer& answer) {
  const auto [first, last] = MissingImages.equal_range(image::TStringBitmapList::makeKey(source));
  // A source nobody waits for is ignored, and no event is raised.
  if (first == last) return;
  for (auto it = first; it != last; ++it) {
    it->second->pictureArrived(answer);
    // When the answer carries an image, imageRequested runs once for each waiter, so three waiters
    // on one source call it three times.
    if (answer.Image) imageRequested(source);
  }
  // The waiters are removed whether or not an image came, so a failed source is not answered
  // twice.
  MissingImages.erase(first, last);
  if (Events.OnImagesArrived) Events.OnImagesArrived();
}

}  // namespace lumora::html
