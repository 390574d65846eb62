/*
 * Builds form controls from the attributes of parsed tags, groups them into forms that the
 * document owns, and carries them through reset, submission, saving and restoring values, and
 * keyboard and radio-group handling. createFormControl picks the control's kind, attaches it to
 * the current form (making a default form if none is open), and the form then owns it. On
 * submission the form asks each enabled control for its name=value strings through GetSubmission
 * with a rising index, and hands them to the document's OnFormSubmit event. Controls report focus,
 * clicks and changes through the document's event callbacks, and report value changes and sizes
 * through the optional control host.
 */
#include "html/model/html_forms.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "html/model/html_section.h"
#include "html/style/html_style_box.h"

namespace lumora::html {

namespace {

// Lowers both sides as ASCII before comparing, so names and values such as "Color" and "color" are
// treated as equal.
bool equalsNoCase(std::string_view a, std::string_view b) { return lowerAscii(a) == lowerAscii(b); }

}  // namespace

// --- ThtmlForm ---

ThtmlForm& ThtmlForm::Create(TSectionList* Document, const TAttributeList* Attributes) {
  // The form lives in the document's list through a unique_ptr, so the returned reference stays
  // valid when the vector grows.
  Document->htmlFormList.push_back(std::make_unique<ThtmlForm>(Document, Attributes));
  return *Document->htmlFormList.back();
}

ThtmlForm::ThtmlForm(TSectionList* ADocument, const TAttributeList* Attributes) : Document(ADocument) {
  // A null attribute list gives a form with default method, action, target and encoding, as
  // createFormControl uses for controls outside any FORM tag.
  if (!Attributes) return;
  for (size_t i = 0; i < Attributes->count(); ++i) {
    const TAttribute& a = (*Attributes)[i];
    switch (a.Which) {
      // Only the first four characters are kept, so "post-x" is stored as "post".
      case MethodSy: Method = a.Name.substr(0, 4); break;
      case ActionSy: Action = a.Name; break;
      case TargetSy: Target = a.Name; break;
      case EncTypeSy: EncType = a.Name; break;
      default: break;
    }
  }
}

// Controls are submitted, collected and restored in the order they are added here.
void ThtmlForm::AddControl(std::unique_ptr<TFormControlObj> Control) { ControlList.push_back(std::move(Control)); }

void ThtmlForm::UncheckOthersInGroup(TRadioButtonFormControlObj& Radio) {
  // An unnamed radio button belongs to no group, so checking it leaves the others alone.
  if (Radio.Name.empty()) return;
  for (const auto& c : ControlList) {
    auto* other = dynamic_cast<TRadioButtonFormControlObj*>(c.get());
    if (!other || other == &Radio || !equalsNoCase(other->Name, Radio.Name)) continue;
    // Unchecking goes through the radio's own SetChecked, which returns before reaching this
    // method again when the new state is off, so there is no recursion; CheckChange then raises
    // OnChange if the state differs from WasChecked.
    other->SetChecked(false);
    other->TabStop = false;
    other->CheckChange();
  }
}

void ThtmlForm::HandleEditKeyPress(TFormControlObj& Sender, char16_t& Key) {
  // Key 13 is Enter; only edit boxes submit on it. Key is set to 0 after submitting, so the press
  // is not passed on.
  if (Key != 13 || !dynamic_cast<TEditFormControlObj*>(&Sender)) return;
  SubmitValues(std::nullopt);
  Key = 0;
}

// Codes 37 to 40 are left, up, right and down; right and down move forward. The result is true for
// any arrow on a radio, even when Target stays null at an end of the group. Example: group A, B, C
// in control order, Sender B with key 40 gives C; Sender C with key 40 gives no target.
bool ThtmlForm::HandleRadioArrowKey(TFormControlObj& Sender, int Key, TRadioButtonFormControlObj*& Target) {
  Target = nullptr;
  auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(&Sender);
  if (!radio || Key < 37 || Key > 40) return false;
  std::vector<TRadioButtonFormControlObj*> group;
  for (const auto& c : ControlList)
    if (auto* r = dynamic_cast<TRadioButtonFormControlObj*>(c.get()); r && equalsNoCase(r->Name, radio->Name))
      group.push_back(r);
  const auto at = std::find(group.begin(), group.end(), radio);
  // A sender missing from its form's list still counts as handled, with no target.
  if (at == group.end()) return true;
  const bool forward = Key == 39 || Key == 40;
  if (forward && at + 1 != group.end()) Target = *(at + 1);
  if (!forward && at != group.begin()) Target = *(at - 1);
  return true;
}

void ThtmlForm::ResetAll() {
  // Each control returns to its initial value through its own ResetValue.
  for (const auto& c : ControlList) c->ResetValue();
}

void ThtmlForm::SubmitValues(const std::optional<std::string>& ButtonText) {
  // With no submit handler nothing is collected at all.
  if (!Document->Events.OnFormSubmit) return;
  std::vector<std::string> results;
  for (const auto& c : ControlList) {
    // Disabled controls contribute nothing. Each control is asked for index 0, 1, ... until it
    // returns false; empty strings are dropped but do not stop the loop, which list boxes rely on
    // for unselected options.
    if (c->Disabled) continue;
    std::string text;
    for (int i = 0; c->GetSubmission(i, text); ++i)
      if (!text.empty()) results.push_back(text);
  }
  // The pressed submit button's name=value comes last, after every control's values.
  if (ButtonText) results.push_back(*ButtonText);
  Document->Events.OnFormSubmit(Action, Target, EncType, Method, std::move(results));
}

// Unlike SubmitValues, disabled controls are included, since these values restore the form rather
// than send it.
std::vector<std::string> ThtmlForm::CollectValues() {
  std::vector<std::string> values;
  for (const auto& c : ControlList) {
    // A hard-wrapped area keeps the text as typed: its shown lines would come back as typed line ends.
    if (auto* area = dynamic_cast<TTextAreaFormControlObj*>(c.get())) {
      values.push_back(area->Name + "=" + area->Text);
      continue;
    }
    std::string text;
    for (int i = 0; c->GetSubmission(i, text); ++i)
      if (!text.empty()) values.push_back(text);
  }
  return values;
}

void ThtmlForm::ApplyValues(const std::vector<std::string>& Strings) {
  // The lines by name, so a form of many controls is not a scan of every line for each.
  std::unordered_map<std::string, std::vector<std::string>> byName;
  for (const std::string& line : Strings) {
    const size_t eq = line.find('=');
    // Lines without '=' are ignored; the name is lowered and values keep their order, so
    // "Color=red" and "color=blue" give byName["color"] = {"red", "blue"}.
    if (eq != std::string::npos) byName[lowerAscii(line.substr(0, eq))].push_back(line.substr(eq + 1));
  }
  for (const auto& c : ControlList) {
    // Every control is cleared first, even when no line names it, so a restored form holds only
    // the saved values.
    c->ClearForRestore();
    const auto it = byName.find(lowerAscii(c->Name));
    if (it == byName.end()) continue;
    // The k-th value goes to index k: a multiple list box named "COLOR" gets SetValue(0, "red"),
    // which starts a fresh selection, then SetValue(1, "blue"), which adds to it. An edit box
    // ignores the index, so its last value wins.
    for (size_t k = 0; k < it->second.size(); ++k) c->SetValue(static_cast<int>(k), it->second[k]);
  }
}

void ThtmlForm::SizeControls() {
  // Without a host, controls take the width and height their style gave them.
  IFormControlHost* host = Document->Host ? Document->Host->Controls : nullptr;
  for (const auto& c : ControlList) {
    // Controls that take no place in the layout keep their size untouched.
    if (!c->takesPlace()) continue;
    if (host) {
      const TControlSize size = host->controlSize(*c);
      c->Width = size.Width;
      c->Height = size.Height;
    } else {
      c->Width = c->StyleWidth;
      c->Height = c->StyleHeight;
    }
  }
}

// --- The document's form values ---

TSectionList::TFormValues TSectionList::SaveFormValues() {
  TFormValues values;
  // One list of strings per form, in the order of htmlFormList.
  for (const auto& form : htmlFormList) values.push_back(form->CollectValues());
  return values;
}

void TSectionList::RestoreFormValues(const TFormValues& Values) {
  // Forms are paired by position; entries beyond the shorter of the two lists are ignored.
  for (size_t i = 0; i < Values.size() && i < htmlFormList.size(); ++i) htmlFormList[i]->ApplyValues(Values[i]);
}

// --- TFormControlObj ---

TFormControlObj::TFormControlObj(TSectionList* ADocument, ThtmlForm& Form, int Position,
                                 const TAttributeList& Attributes)
    : Document(ADocument), MyForm(&Form), Pos(Position) {
  for (size_t i = 0; i < Attributes.count(); ++i) {
    const TAttribute& a = Attributes[i];
    switch (a.Which) {
      case TitleSy: Title = a.Name; break;
      case NameSy: Name = a.Name; break;
      case ValueSy: Value = a.Name; break;
      case IdSy: ID = a.Name; break;
      case OnClickSy: OnClickMessage = a.Name; break;
      case OnFocusSy: OnFocusMessage = a.Name; break;
      case OnBlurSy: OnBlurMessage = a.Name; break;
      case OnChangeSy: OnChangeMessage = a.Name; break;
      case TabIndexSy:
        // Only TABINDEX values of 1 or more enter the document's tab order.
        if (a.Value >= 1) Document->addTabOrder(a.Value, {this, nullptr});
        break;
      // Any value other than "no" (any case) or "0" disables the control.
      case DisabledSy: Disabled = !(equalsNoCase(a.Name, "no") || a.Name == "0"); break;
      case ReadOnlySy: ReadOnly = true; break;
      default: break;
    }
  }
  // A control with an ID can be found through the document's ID list.
  if (!ID.empty()) Document->IDNameList.addObject(ID, this);
  AttributeStrings = Attributes.asStrings();
  Document->FormControlList.push_back(this);
}

TFormControlObj::~TFormControlObj() {
  // The host, if any, is told so it can drop whatever it holds for this control.
  if (Document->Host && Document->Host->Controls) Document->Host->Controls->releaseControl(*this);
}

// Kinds that do not override this submit nothing, so the loop in SubmitValues stops at once for
// them.
bool TFormControlObj::GetSubmission(int, std::string&) { return false; }

void TFormControlObj::GotFocus() {
  Active = true;
  const THtmlDocumentEvents& events = Document->Events;
  if (events.OnShowControl) events.OnShowControl(*this);
  if (!OnFocusMessage.empty() && events.OnObjectFocus) events.OnObjectFocus(*this, OnFocusMessage);
  // The state is saved only when an OnChange message exists; LostFocus then compares against the
  // state at focus time.
  if (!OnChangeMessage.empty()) SaveState();
}

void TFormControlObj::LostFocus() {
  Active = false;
  // Change is checked before blur, so OnChange is raised ahead of OnBlur.
  if (!OnChangeMessage.empty()) CheckChange();
  const THtmlDocumentEvents& events = Document->Events;
  if (!OnBlurMessage.empty() && events.OnObjectBlur) events.OnObjectBlur(*this, OnBlurMessage);
}

void TFormControlObj::ControlClick() {
  if (Document->Events.OnObjectClick) Document->Events.OnObjectClick(*this, OnClickMessage);
}

void TFormControlObj::valueChanged() {
  if (Document->Host && Document->Host->Controls) Document->Host->Controls->controlChanged(*this);
}

namespace {

void raiseChange(TFormControlObj& control) {
  if (control.Document->Events.OnObjectChange)
    control.Document->Events.OnObjectChange(control, control.OnChangeMessage);
}

}  // namespace

// Lengths are converted against a base of 100, so a width of 50% becomes 50 and PercentWidth
// records that it was a percentage. Top and bottom margins default to 1; left and right keep their
// values unless the style sets them.
void TFormControlObj::ApplyStyle(TProperties& Props) {
  TVMarginArray box;
  getVMarginArray(Props, box);
  Font = Props.MakeFont();
  TMarginArray values;
  int autoCount = 0;
  ConvertBoxArray(box, 100, 100, Props.EmSize, Props.ExSize, values, autoCount);
  int top = 0, bottom = 0;
  bool topPara = false, bottomPara = false;
  VerticalMargins(box, 100, Props.EmSize, Props.ExSize, top, topPara, bottom, bottomPara);
  const auto isSet = [&](int index) { return !box.holds(index, kUnsetLength); };
  if (const std::string* w = std::get_if<std::string>(&Props.prop(html::Width)))
    PercentWidth = w->find('%') != std::string::npos;
  MarginTop = MarginBottom = 1;
  if (isSet(html::MarginTop)) MarginTop = top;
  if (isSet(html::MarginBottom)) MarginBottom = bottom;
  if (isSet(html::MarginLeft)) MarginLeft = values[html::MarginLeft];
  if (isSet(html::MarginRight)) MarginRight = values[html::MarginRight];
  BorderDrawn = Props.BorderStyleCode() != 0;
  // With a border style, border and padding are folded into the margins, and BordT and BordB are
  // kept to take off the height. Example: height 30 with top and bottom border 2 and padding 3
  // gives BordT = BordB = 5 and StyleHeight = 20.
  if (BorderDrawn) {
    MarginLeft += values[BorderLeftWidth] + values[PaddingLeft];
    MarginRight += values[BorderRightWidth] + values[PaddingRight];
    BordT = values[BorderTopWidth] + values[PaddingTop];
    BordB = values[BorderBottomWidth] + values[PaddingBottom];
    MarginTop += BordT;
    MarginBottom += BordB;
  }
  const int width = values[html::Width];
  if (width > 0) {
    // A percentage above 100 clears PercentWidth and leaves StyleWidth as it was.
    if (PercentWidth && width > 100) PercentWidth = false;
    else StyleWidth = width;
  }
  // A height in percent is of a box whose height is not known while the control is made: none is taken.
  const std::string* height = std::get_if<std::string>(&Props.prop(html::Height));
  if (values[html::Height] > 0 && !(height && height->find('%') != std::string::npos))
    StyleHeight = values[html::Height] - BordT - BordB;
  if (const auto va = Props.verticalAlignment()) VertAlign = *va;
  if (const int* bg = std::get_if<int>(&Props.prop(BackgroundColor))) BkColor = *bg;
}

// --- Kinds ---

TEditFormControlObj::TEditFormControlObj(TSectionList* Document, ThtmlForm& Form, int Position,
                                         const TAttributeList& Attributes, const std::string& TypeText)
    : TFormControlObj(Document, Form, Position, Attributes), EditType(TypeText) {
  // A SIZE of 1 or more is used directly. Otherwise text holding both a space and a comma, such as
  // "40, 1", is cut at the first of them and the head "40" parsed; a head that is not wholly a
  // number gives 20. Without both characters EditSize keeps its default.
  if (const TAttribute* size = Attributes.find(SizeSy)) {
    if (size->Value >= 1) {
      EditSize = size->Value;
    } else {
      const size_t space = size->Name.find(' '), comma = size->Name.find(',');
      if (space != std::string::npos && comma != std::string::npos) {
        const std::string head = size->Name.substr(0, std::min(space, comma));
        int n = 0;
        const auto r = std::from_chars(head.data(), head.data() + head.size(), n);
        // Within the bounds of every attribute number: the control's width is this many characters.
        EditSize = (r.ec == std::errc() && r.ptr == head.data() + head.size())
                       ? std::clamp(n, -kMaxLengthPixels, kMaxLengthPixels)
                       : 20;
      }
    }
  }
  // A negative MAXLENGTH becomes 0.
  if (const TAttribute* m = Attributes.find(MaxLengthSy)) MaxLength = std::max(0, m->Value);
  Password = EditType == "password";
  // The edit starts with the VALUE text; ResetValue returns to it.
  Text = Value;
}

TButtonFormControlObj::TButtonFormControlObj(TSectionList* Document, ThtmlForm& Form, int Position,
                                             const TAttributeList& Attributes, const std::string& TypeText)
    : TFormControlObj(Document, Form, Position, Attributes) {
  // The caption falls back to a fixed word when VALUE is empty.
  if (TypeText == "submit") {
    Which = TButtonKind::Submit;
    Caption = Value.empty() ? "Submit" : Value;
  } else if (TypeText == "reset") {
    Which = TButtonKind::Reset;
    Caption = Value.empty() ? "Reset" : Value;
  } else if (TypeText == "file") {
    Which = TButtonKind::Browse;
    Caption = "Browse...";
    // A browse button clears its value, name and ID.
    Value.clear();
    Name.clear();
    ID.clear();
  } else {
    Which = TButtonKind::Button;
    Caption = Value.empty() ? "Button" : Value;
  }
}

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList* Document, ThtmlForm& Form, int Position,
                                                 const TAttributeList& Attributes)
    : TFormControlObj(Document, Form, Position, Attributes) {
  // A checked box without VALUE submits "name=on".
  if (Value.empty()) Value = "on";
  VertAlign = TVerticalAlign::Baseline;
  // IsChecked keeps the initial state for resets; Checked is the current one.
  IsChecked = Attributes.find(CheckedSy) != nullptr;
  Checked = IsChecked;
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList* Document, ThtmlForm& Form, int Position,
                                                       const TAttributeList& Attributes, TCellBasic* Cell)
    : TFormControlObj(Document, Form, Position, Attributes), MyCell(Cell) {
  VertAlign = TVerticalAlign::Baseline;
  IsChecked = Attributes.find(CheckedSy) != nullptr;
  bool othersInGroup = false;
  // This control is not yet in the form's list, so only earlier radios are scanned. A checked
  // radio unchecks earlier checked ones, so the last checked in a group wins.
  for (const auto& c : Form.ControlList) {
    auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(c.get());
    if (!radio || radio == this || !equalsNoCase(radio->Name, Name)) continue;
    othersInGroup = true;
    if (IsChecked) {
      radio->Checked = false;
      radio->IsChecked = false;
      radio->TabStop = false;
    }
  }
  // The radio is a tab stop when checked or when it is alone in its group.
  TabStop = IsChecked || !othersInGroup;
  Checked = IsChecked;
}

TImageFormControlObj::TImageFormControlObj(TSectionList* Document, ThtmlForm& Form, int Position,
                                           const TAttributeList& Attributes)
    : TFormControlObj(Document, Form, Position, Attributes) {}

void TImageFormControlObj::ApplyStyle(TProperties& Props) {
  // An image button without an image ignores its style.
  if (MyImage) MyImage->processProperties(Props);
}

void ThtOptionStringList::add(std::string text, TOptionObj option) {
  texts_.push_back(std::move(text));
  options_.push_back(std::move(option));
}

std::string ThtOptionStringList::ValueOf(int Index) const {
  // An index out of range gives an empty value.
  return Index >= 0 && static_cast<size_t>(Index) < options_.size() ? options_[static_cast<size_t>(Index)].Value
                                                                    : std::string();
}

bool ThtOptionStringList::SelectedOf(int Index) const {
  // An index out of range reads as not selected.
  return Index >= 0 && static_cast<size_t>(Index) < options_.size() && options_[static_cast<size_t>(Index)].Selected;
}

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* Document, ThtmlForm& Form, int Position,
                                               const TAttributeList& Attributes)
    : TFormControlObj(Document, Form, Position, Attributes) {
  if (const TAttribute* size = Attributes.find(SizeSy)) LBSize = size->Value;
  // A list of no rows would show nothing at all: it gets as many as it has options, like one without SIZE.
  if (LBSize < 1) LBSize = -1;
  Multiple = Attributes.find(MultipleSy) != nullptr;
}

void TListBoxFormControlObj::AddOption(std::string Text, bool Selected,
                                       const std::vector<std::string>& AttributeStrings) {
  // Empty option text becomes a single space.
  if (Text.empty()) Text = " ";
  TOptionObj option;
  option.Selected = Selected;
  option.Attributes = AttributeStrings;
  for (const std::string& line : AttributeStrings) {
    const size_t eq = line.find('=');
    // The first "value=" attribute with a non-empty value is used; an empty VALUE falls back to
    // the text, so <option value="">Red has value "Red".
    if (eq != std::string::npos && equalsNoCase(line.substr(0, eq), "value") && eq + 1 < line.size()) {
      option.Value = line.substr(eq + 1);
      break;
    }
  }
  if (option.Value.empty()) option.Value = Text;
  TheOptions.add(std::move(Text), std::move(option));
}

void TListBoxFormControlObj::ResetValue() {
  // For a multiple list every pre-selected option is selected and ItemIndex is the last. For a
  // single list only the last counts: options 0 and 2 pre-selected out of 3 give ItemIndex 2 and
  // flags {false, false, true}. With none, ItemIndex is 0, and only a single list marks it.
  const int n = static_cast<int>(TheOptions.count());
  SelectedItems.assign(static_cast<size_t>(n), false);
  ItemIndex = -1;
  for (int i = 0; i < n; ++i) {
    if (!TheOptions.SelectedOf(i)) continue;
    if (Multiple) SelectedItems[static_cast<size_t>(i)] = true;
    ItemIndex = i;
  }
  if (!Multiple && ItemIndex >= 0) SelectedItems[static_cast<size_t>(ItemIndex)] = true;
  if (ItemIndex < 0 && n > 0) {
    ItemIndex = 0;
    if (!Multiple) SelectedItems[0] = true;
  }
  valueChanged();
}

void TComboFormControlObj::ResetValue() {
  const int n = static_cast<int>(TheOptions.count());
  // The last pre-selected option wins, else the first; an empty combo gets -1.
  ItemIndex = n > 0 ? 0 : -1;
  for (int i = 0; i < n; ++i)
    if (TheOptions.SelectedOf(i)) ItemIndex = i;
  select(ItemIndex);
  valueChanged();
}

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* Document, ThtmlForm& Form, int Position,
                                                 const TAttributeList& Attributes)
    : TFormControlObj(Document, Form, Position, Attributes) {
  // A text area taller or wider than this would only be a way to make the control enormous.
  constexpr int kMaxRowsOrCols = 1000;
  // ROWS and COLS are capped at 1000 from above only.
  if (const TAttribute* r = Attributes.find(RowsSy)) Rows = std::min(r->Value, kMaxRowsOrCols);
  if (const TAttribute* c = Attributes.find(ColsSy)) Cols = std::min(c->Value, kMaxRowsOrCols);
  if (const TAttribute* w = Attributes.find(WrapSy)) {
    const std::string v = lowerAscii(w->Name);
    // Any WRAP value other than off or hard means soft wrapping.
    Wrap = v == "off" ? TWrapMode::Off : v == "hard" ? TWrapMode::Hard : TWrapMode::Soft;
  }
}

void TTextAreaFormControlObj::AppendText(const std::string& Line) {
  // Lines are joined with CRLF; TheText is the initial content that ResetValue returns to.
  if (!TheText.empty()) TheText += "\r\n";
  TheText += Line;
}

// --- Edit boxes ---

void TEditFormControlObj::ResetValue() {
  Text = Value;
  valueChanged();
}

bool TEditFormControlObj::GetSubmission(int Index, std::string& Result) {
  if (Index != 0) return false;
  // The text is sent even when empty, as "name=".
  Result = Name + "=" + Text;
  return true;
}

void TEditFormControlObj::SetValue(int, const std::string& NewText) {
  Text = NewText;
  valueChanged();
}

void TEditFormControlObj::CheckChange() {
  // Compares with OldText, so only a real edit since the saved state raises OnChange.
  if (Text != OldText) raiseChange(*this);
}

// --- Buttons ---

void TButtonFormControlObj::ButtonClick() {
  // The click event comes before the button's action.
  ControlClick();
  switch (Which) {
    case TButtonKind::Reset: MyForm->ResetAll(); break;
    case TButtonKind::Submit:
      // The button's own pair goes with the submission only when it has a name.
      MyForm->SubmitValues(Name.empty() ? std::nullopt : std::optional<std::string>(Name + "=" + Value));
      break;
    case TButtonKind::Browse:
      if (MyEdit && Document->Events.OnFileBrowse) {
        // The handler works on a copy of the edit's text, which is written back and reported
        // afterwards.
        std::string s = MyEdit->Text;
        Document->Events.OnFileBrowse(*MyEdit, s);
        MyEdit->Text = s;
        MyEdit->valueChanged();
      }
      break;
    case TButtonKind::Button: break;
  }
}

// --- Check boxes and radio buttons ---

void TCheckBoxFormControlObj::SetChecked(bool On) {
  // Setting the same state does nothing, so no click event is raised; a real change raises it both
  // on and off.
  if (On == Checked) return;
  Checked = On;
  valueChanged();
  ControlClick();
}

bool TCheckBoxFormControlObj::GetSubmission(int Index, std::string& Result) {
  // An unchecked box contributes nothing.
  if (Index != 0 || !Checked) return false;
  Result = Name + "=" + Value;
  return true;
}

void TCheckBoxFormControlObj::SetValue(int, const std::string& Text) {
  // A matching value checks the box but a non-matching one never unchecks it; ApplyValues relies
  // on ClearForRestore for that.
  if (equalsNoCase(Text, Value)) SetChecked(true);
}

void TCheckBoxFormControlObj::CheckChange() {
  if (Checked != WasChecked) raiseChange(*this);
}

void TRadioButtonFormControlObj::SetChecked(bool On) {
  if (On == Checked) return;
  Checked = On;
  TabStop = On;
  valueChanged();
  // Unchecking touches neither the group nor the click event; checking unchecks the rest of the
  // group and then raises the click.
  if (!On) return;
  MyForm->UncheckOthersInGroup(*this);
  ControlClick();
}

bool TRadioButtonFormControlObj::isTabStop() const {
  // A disabled radio is never a tab stop; a checked one always is.
  if (Disabled) return false;
  if (Checked) return true;
  // A group without a checked radio is reached through its first one.
  for (const auto& c : MyForm->ControlList) {
    const auto* r = dynamic_cast<const TRadioButtonFormControlObj*>(c.get());
    if (!r || !equalsNoCase(r->Name, Name)) continue;
    // Another radio of the group being checked makes this one no stop.
    if (r->Checked) return false;
  }
  for (const auto& c : MyForm->ControlList) {
    const auto* r = dynamic_cast<const TRadioButtonFormControlObj*>(c.get());
    // With none checked, only the first enabled radio of the group, in control order, is the stop.
    if (r && !r->Disabled && equalsNoCase(r->Name, Name)) return r == this;
  }
  return false;
}

bool TRadioButtonFormControlObj::GetSubmission(int Index, std::string& Result) {
  if (Index != 0 || !Checked) return false;
  Result = Name + "=" + Value;
  return true;
}

void TRadioButtonFormControlObj::SetValue(int, const std::string& Text) {
  if (equalsNoCase(Text, Value)) SetChecked(true);
}

void TRadioButtonFormControlObj::CheckChange() {
  if (Checked != WasChecked) raiseChange(*this);
}

// --- Image buttons and hidden fields ---

bool TImageFormControlObj::GetSubmission(int Index, std::string& Result) {
  // XPos below 0 means no click point. Two entries follow: with Name "go" and point (12, 7) they
  // are "go.x=12" and "go.y=7"; unnamed, "x=12" and "y=7".
  if (XPos < 0 || Index > 1) return false;
  Result = Name.empty() ? std::string() : Name + ".";
  Result += Index == 0 ? "x=" + std::to_string(XPos) : "y=" + std::to_string(YPos);
  // The point is cleared after the y entry, so it is sent once.
  if (Index == 1) XPos = YPos = -1;
  return true;
}

void TImageFormControlObj::ImageClick() {
  ControlClick();
  XPos = XTmp;
  YPos = YTmp;
  // A disabled image still raises its click event but does not submit.
  if (!Disabled) MyForm->SubmitValues(std::nullopt);
  // A point that was not sent is not sent by a later submission either.
  XPos = YPos = -1;
}

bool THiddenFormControlObj::GetSubmission(int Index, std::string& Result) {
  // A hidden field always sends its name and value.
  if (Index != 0) return false;
  Result = Name + "=" + Value;
  return true;
}

// --- Lists ---

bool TListBoxFormControlObj::GetSubmission(int Index, std::string& Result) {
  // One index per option, and unselected options return true with an empty result, so the loop
  // goes on. With options a, b, c, name "c" and flags {true, false, true} the results are "c=a",
  // "" and "c=c".
  if (Index < 0 || static_cast<size_t>(Index) >= TheOptions.count()) return false;
  const bool selected =
      Multiple ? SelectedItems.size() > static_cast<size_t>(Index) && SelectedItems[static_cast<size_t>(Index)]
               : Index == ItemIndex;
  Result = selected ? Name + "=" + TheOptions.ValueOf(Index) : std::string();
  return true;
}

void TListBoxFormControlObj::SetValue(int Index, const std::string& Text) {
  const size_t n = TheOptions.count();
  // The flags are grown to the option count before any index is set.
  SelectedItems.resize(n, false);
  // Index 0 starts a fresh selection; later indexes add to it.
  if (Index == 0) {
    ItemIndex = n > 0 ? 0 : -1;
    if (Multiple) std::fill(SelectedItems.begin(), SelectedItems.end(), false);
  }
  for (size_t i = 0; i < n; ++i) {
    if (!equalsNoCase(TheOptions.option(i).Value, Text)) continue;
    if (Multiple) SelectedItems[i] = true;
    else ItemIndex = static_cast<int>(i);
  }
  if (!Multiple)
    for (size_t i = 0; i < n; ++i) SelectedItems[i] = static_cast<int>(i) == ItemIndex;
  valueChanged();
}

void TListBoxFormControlObj::SaveState() {
  // The option count and only the first kWatchedItems flags are saved.
  SavedCount = TheOptions.count();
  SavedSelection.assign(SelectedItems.begin(), SelectedItems.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                           SelectedItems.size(), kWatchedItems)));
}

void TListBoxFormControlObj::CheckChange() {
  const size_t watched = std::min(SelectedItems.size(), kWatchedItems);
  // A change is seen when the option count differs or one of the first kWatchedItems flags
  // differs; later flags are not compared.
  const bool same = SavedCount == TheOptions.count() && SavedSelection.size() == watched &&
                    std::equal(SavedSelection.begin(), SavedSelection.end(), SelectedItems.begin());
  if (!same) raiseChange(*this);
}

bool TComboFormControlObj::GetSubmission(int Index, std::string& Result) {
  if (Index != 0) return false;
  // With nothing selected the result is empty, and SubmitValues drops it.
  Result = ItemIndex >= 0 && static_cast<size_t>(ItemIndex) < TheOptions.count()
               ? Name + "=" + TheOptions.ValueOf(ItemIndex)
               : std::string();
  return true;
}

void TComboFormControlObj::SetValue(int, const std::string& Text) {
  for (size_t i = 0; i < TheOptions.count(); ++i)
    if (equalsNoCase(TheOptions.option(i).Value, Text)) ItemIndex = static_cast<int>(i);
  select(ItemIndex);
  valueChanged();
}

void TComboFormControlObj::CheckChange() {
  // Compares the current index with SavedIndex.
  if (ItemIndex != SavedIndex) raiseChange(*this);
}

void TComboFormControlObj::select(int index) {
  // An index out of range becomes -1 and selects nothing; the flags are rebuilt to match.
  ItemIndex = index >= 0 && static_cast<size_t>(index) < TheOptions.count() ? index : -1;
  SelectedItems.assign(TheOptions.count(), false);
  if (ItemIndex >= 0) SelectedItems[static_cast<size_t>(ItemIndex)] = true;
}

// --- Text areas ---

void TTextAreaFormControlObj::ResetValue() {
  // Resets to the area's initial content, not to VALUE.
  Text = TheText;
  valueChanged();
}

bool TTextAreaFormControlObj::GetSubmission(int Index, std::string& Result) {
  if (Index != 0) return false;
  std::string text = Text;
  // With hard wrapping the lines shown on screen are joined with CRLF, so breaks made by wrapping
  // are sent as line ends. Without a host the text is split by IFormControlHost::textLines.
  if (Wrap == TWrapMode::Hard) {
    // The lines as the area shows them.
    const std::vector<std::string> lines = Document->Host && Document->Host->Controls
                                               ? Document->Host->Controls->displayedLines(*this, Text)
                                               : IFormControlHost::textLines(Text);
    text.clear();
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  }
  Result = Name + "=" + text;
  return true;
}

void TTextAreaFormControlObj::SetValue(int, const std::string& NewText) {
  // The index is ignored, so of several values for one name the last is kept.
  Text = NewText;
  valueChanged();
}

void TTextAreaFormControlObj::CheckChange() {
  // Compares with OldText, as the edit box does.
  if (Text != OldText) raiseChange(*this);
}

// --- Creation ---

TFormControlObj* createFormControl(TSectionList* document, ThtmlForm*& currentForm, Symb tag, int position,
                                   const TAttributeList& attributes, TCellBasic* cell) {
  // A control outside any form gets a default form, stored in currentForm so that the controls
  // after it join the same one.
  if (!currentForm) currentForm = &ThtmlForm::Create(document, nullptr);
  ThtmlForm& form = *currentForm;
  std::unique_ptr<TFormControlObj> control;
  if (tag == InputSy) {
    std::string type;
    // The type is cut to 20 characters and lowered; a missing or unknown type gives an edit box.
    if (const TAttribute* t = attributes.find(TypeSy)) type = lowerAscii(t->Name.substr(0, 20));
    if (type == "submit" || type == "reset" || type == "button")
      control = std::make_unique<TButtonFormControlObj>(document, form, position, attributes, type);
    else if (type == "radio")
      control = std::make_unique<TRadioButtonFormControlObj>(document, form, position, attributes, cell);
    else if (type == "checkbox")
      control = std::make_unique<TCheckBoxFormControlObj>(document, form, position, attributes);
    else if (type == "hidden") control = std::make_unique<THiddenFormControlObj>(document, form, position, attributes);
    else if (type == "image") control = std::make_unique<TImageFormControlObj>(document, form, position, attributes);
    else control = std::make_unique<TEditFormControlObj>(document, form, position, attributes, type);
  } else if (tag == SelectSy) {
    const TAttribute* size = attributes.find(SizeSy);
    // MULTIPLE or a SIZE above 1 gives a list box; anything else a drop-down combo.
    if (attributes.find(MultipleSy) || (size && size->Value > 1))
      control = std::make_unique<TListBoxFormControlObj>(document, form, position, attributes);
    else control = std::make_unique<TComboFormControlObj>(document, form, position, attributes);
  } else {
    // Any other tag is taken as a text area.
    control = std::make_unique<TTextAreaFormControlObj>(document, form, position, attributes);
  }
  // The pointer is taken before ownership moves to the form, which then keeps the control alive.
  TFormControlObj* result = control.get();
  form.AddControl(std::move(control));
  return result;
}

}  // namespace lumora::html
