/*
 * Holds the built-in language data of four windows as tables. Each table gives the window's object
 * name, the window's own text entries, every named component with its entries as ID and property
 * path, and the masks of paths to ignore. langDataOf turns a table into the serialized one-level
 * entry tree that TLanguageController reads as its starting state. The controller's table
 * constructor copies the ignore list across separately. A translation supplies text by entry ID
 * within a window's section, so IDs are distinct inside each table but repeat across windows, such
 * as 1 for each window's Caption. Each table is built on its first call and lives for the rest of
 * the program.
 */
#include "i18n/window_tables.h"

#include "i18n/lang_data.h"

namespace lumora::i18n {

namespace {

// clang-format off
const std::vector<std::string> kCommonIgnoreList = {
    "*.CommonSections", "*.DefFontName", "*.DefPreFontName", "*.Font.Name", "*.SkinData.SkinSection", "*.Suffix",
    "HelpDispatcher1.*", "N1.Caption", "N2.Caption", "N3.Caption", "sSkinManager1.*", "sSkinProvider1.*",
    "sSkinProvider1.TitleButtons[0].Name", "sWebLabel1.*", "sWebLabel2.*", "ToolButton10.Caption"};

// Copies the common masks and appends the main window's own, so the main window ignores both sets
// while the other three windows use the common list alone.
std::vector<std::string> mainIgnoreList() {
  std::vector<std::string> list = kCommonIgnoreList;
  for (const char* mask : {"*.SkinSection", "Archiver.*", "Form1.Caption", "sLabelFX1.Caption", "sPathDialog.Root",
                           "sRadioGroup1.Items", "sToolBar1.*", "sToolBar2.*", "ToolButton5.Caption"}) {
    list.push_back(mask);
  }
  return list;
}
// clang-format on

}  // namespace

// Components listed without entries are kept so BindEntries binds them to their objects.
// UpdateEntries skips the paths the ignore list excludes, such as ToolButton5.Caption, everything
// under sToolBar1 and the Captions of N1 to N3. An entry whose component is not found when the
// window loads is dropped with it.
const WindowTable& mainWindowTable() {
  // IDs need not follow table order: ToolButton8's Caption is 26 and its Hint is 495, and
  // PrintDialog's seven texts take 540 to 546.
  static const WindowTable table{"Form1",
                                 {{1, "Caption"}},
                                 {
                                     {"sToolBar1", {}},
                                     {"ToolButton1", {{9, "Hint"}, {10, "Caption"}}},
                                     {"ToolButton2", {{11, "Hint"}, {12, "Caption"}}},
                                     {"ToolButton3", {{13, "Hint"}, {14, "Caption"}}},
                                     {"ToolButton4", {{15, "Hint"}, {16, "Caption"}}},
                                     {"ToolButton5", {}},
                                     {"ToolButton7", {{18, "Hint"}, {19, "Caption"}}},
                                     {"ToolButton9", {{20, "Hint"}, {21, "Caption"}}},
                                     {"ToolButton10", {}},
                                     {"ToolButton8", {{26, "Caption"}, {495, "Hint"}}},
                                     {"PaintFrame", {}},
                                     {"FrameViewer1", {}},
                                     {"sToolBar2", {}},
                                     {"ToolButton11", {{507, "Hint"}}},
                                     {"ToolButton12", {{502, "Hint"}}},
                                     {"ToolButton13", {{503, "Hint"}}},
                                     {"ToolButton14", {{504, "Hint"}}},
                                     {"sTrackBar1", {{505, "Hint"}}},
                                     {"Image1", {}},
                                     {"sTrackBar2", {{506, "Hint"}}},
                                     {"sLabelFX1", {}},
                                     {"sStatusBar1", {}},
                                     {"sGauge1", {{4, "Hint"}}},
                                     {"PopupMenu1", {}},
                                     {"N1", {}},
                                     {"ZIP1", {{479, "Caption"}}},
                                     {"N2", {}},
                                     {"N3", {}},
                                     {"OpenItem", {{508, "Caption"}}},
                                     {"ContentsItem", {{509, "Caption"}}},
                                     {"SearchItem", {{510, "Caption"}}},
                                     {"PrintItem", {{520, "Caption"}}},
                                     {"PreviewItem", {{521, "Caption"}}},
                                     {"PdfItem", {{522, "Caption"}}},
                                     {"ZoomInItem", {{511, "Caption"}}},
                                     {"ZoomOutItem", {{512, "Caption"}}},
                                     {"ZoomResetItem", {{513, "Caption"}}},
                                     {"ZoomLabel", {}},
                                     {"ThemeItem", {{514, "Caption"}}},
                                     {"ThemeOriginalItem", {{515, "Caption"}}},
                                     {"ThemeSepiaItem", {{516, "Caption"}}},
                                     {"ThemeNightItem", {{517, "Caption"}}},
                                     {"ThemeContrastItem", {{518, "Caption"}}},
                                     {"PopupMenu2", {}},
                                     {"RestoreItem", {{490, "Caption"}}},
                                     {"HideItem", {{491, "Caption"}}},
                                     {"N4", {{494, "Caption"}}},
                                     {"Closew", {{493, "Caption"}}},
                                     {"HelpDispatcher1", {}},
                                     {"sSkinManager1", {}},
                                     {"sSkinProvider1", {}},
                                     {"sHintManager1", {}},
                                     {"TimerRender", {}},
                                     {"Timer1", {}},
                                     {"OpenDialog1", {{489, "Filter"}}},
                                     {"ImageList1", {}},
                                     {"ImageList2", {}},
                                     {"PrintDialog",
                                      {{540, "Title"},
                                       {541, "PageTab"},
                                       {542, "BackgroundsCaption"},
                                       {543, "TableBackgroundsCaption"},
                                       {544, "PreviewTitle"},
                                       {545, "PdfTitle"},
                                       {546, "PdfFilter"}}},
                                 },
                                 mainIgnoreList()};
  // A reference to the static is returned, so callers may keep it, and mainIgnoreList runs once,
  // when the table is first built.
  return table;
}

const WindowTable& settingsDialogTable() {
  // An entry's place in a list does not tie it to an ID: sCheckBox1 has Caption 19 before Hint 18.
  // ThemeLabel's 514 and ReaderFontBox's 515 repeat numbers the main window gives other items,
  // which does not clash because each controller looks texts up in its own section.
  static const WindowTable table{"frmConfig",
                                 {{1, "Caption"}},
                                 {
                                     {"sButton3", {{44, "Caption"}}},
                                     {"sButton1", {{3, "Caption"}}},
                                     {"sButton2", {{5, "Caption"}}},
                                     {"sPageControl1", {}},
                                     {"sTabSheet1", {{8, "Caption"}}},
                                     {"sLabel1", {{10, "Caption"}}},
                                     {"sEdit1", {{13, "Text"}}},
                                     {"sCheckBox3", {{16, "Caption"}}},
                                     {"sCheckBox1", {{19, "Caption"}, {18, "Hint"}}},
                                     {"sCheckBox2", {{22, "Caption"}, {21, "Hint"}}},
                                     {"sStickyLabel1", {{50, "Caption"}}},
                                     {"cbLanguage", {}},
                                     {"sTabSheet2", {{24, "Caption"}}},
                                     {"sCheckBox4", {{33, "Caption"}, {32, "Hint"}}},
                                     {"sLabel4", {{26, "Caption"}}},
                                     {"sComboBox1", {}},
                                     {"sLabel3", {{30, "Caption"}}},
                                     {"sLabel2", {{28, "Caption"}}},
                                     {"sTabSheet3", {{38, "Caption"}}},
                                     {"sLabel5", {{39, "Caption"}}},
                                     {"sCheckBox5", {{42, "Caption"}, {41, "Hint"}}},
                                     {"sTabSheet4", {{51, "Caption"}}},
                                     {"sLabelFX1", {{52, "Caption"}}},
                                     {"sComboBox2", {}},
                                     {"sCheckBox6", {{54, "Caption"}}},
                                     {"sGroupBox1", {{53, "Caption"}}},
                                     {"sFilenameEdit1", {{55, "Filter"}}},
                                     {"sCheckBox7", {{56, "Caption"}}},
                                     {"sRadioGroup1", {{57, "Caption"}, {58, "Items"}}},
                                     {"ThemeLabel", {{514, "Caption"}}},
                                     {"ThemeBox", {}},
                                     {"DimPicturesBox", {{519, "Caption"}}},
                                     {"ReaderFontBox", {{515, "Caption"}}},
                                     {"ReaderFontName", {}},
                                     {"ReaderFontSize", {}},
                                     {"Timer1", {}},
                                     {"sSkinProvider1", {}},
                                 },
                                 kCommonIgnoreList};
  return table;
}

const WindowTable& splashWindowTable() {
  // Only sLabel2, sLabelFX1 and the window itself carry texts. The web labels are listed empty and
  // fall under the sWebLabel1.* and sWebLabel2.* masks.
  static const WindowTable table{"frmAbout",
                                 {{1, "Caption"}},
                                 {
                                     {"sPanel1", {}},
                                     {"sWebLabel2", {}},
                                     {"sWebLabel1", {}},
                                     {"sLabel2", {{12, "Caption"}}},
                                     {"sGauge1", {}},
                                     {"sSkinProvider1", {}},
                                     {"Timer1", {}},
                                     {"Timer2", {}},
                                     {"sLabelFX1", {{13, "Caption"}}},
                                     {"Image1", {}},
                                 },
                                 kCommonIgnoreList};
  return table;
}

const WindowTable& archiverWindowTable() {
  // Non-visual components carry texts here too: dialog filters, default extensions and titles, and
  // Archiver's CurrentVersion and FileMasks. The common list has no Archiver.* mask, only the main
  // window's list does, so these entries stay for this window.
  static const WindowTable table{"Form2",
                                 {{1, "Caption"}},
                                 {
                                     {"sLabel1", {{5, "Caption"}}},
                                     {"sEdit1", {}},
                                     {"sSpeedButton1", {{11, "Hint"}}},
                                     {"sLabel2", {{7, "Caption"}}},
                                     {"sEdit2", {}},
                                     {"sSpeedButton2", {{13, "Hint"}}},
                                     {"sBitBtn1", {{17, "Caption"}}},
                                     {"sSpeedButton3", {{15, "Hint"}}},
                                     {"sBitBtn2", {{19, "Caption"}}},
                                     {"sLabel3", {{9, "Caption"}}},
                                     {"sGauge1", {}},
                                     {"OpenDialog1", {{35, "DefaultExt"}, {36, "Filter"}}},
                                     {"sSaveDialog1", {{30, "DefaultExt"}, {31, "Filter"}, {32, "Title"}}},
                                     {"sPathDialog1", {{33, "Root"}, {34, "Caption"}}},
                                     {"Archiver", {{28, "CurrentVersion"}, {29, "FileMasks"}}},
                                     {"sSkinProvider1", {}},
                                 },
                                 kCommonIgnoreList};
  return table;
}

// Builds a tree one level deep, matching updateNode, which keeps every component directly under
// the window's node. The root is named after the window and holds the window's entries, with one
// child per table component in table order.
std::string langDataOf(const WindowTable& table) {
  TLang_CompEntry root;
  root.name = table.windowName;
  // Entries are added in table order with the table's IDs unchanged.
  for (const WindowTableEntry& e : table.windowEntries) root.addProp(e.id, e.path);
  for (const WindowTableComponent& c : table.components) {
    auto child = std::make_unique<TLang_CompEntry>();
    child->name = c.name;
    for (const WindowTableEntry& e : c.entries) child->addProp(e.id, e.path);
    // Children are unique_ptr-owned and moved in, so the local root owns the whole tree until it
    // is written.
    root.children.push_back(std::move(child));
  }
  // The ignore list is not part of this data; the controller's table constructor sets IgnoreList
  // itself.
  return writeLangData(root);
}

}  // namespace lumora::i18n
