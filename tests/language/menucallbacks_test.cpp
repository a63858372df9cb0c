// The menu, chooser and form callbacks of the home, plot, chat and data-editor views, called as
// the choosers and soft keys call them, over doubles of the windows and views they act on.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cas_bridge_fixture.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "core/uishared/listcallbacks.h"
#include "language/cas/casbridge.h"
#include "language/menucallbacks/chooseractions.h"
#include "language/menucallbacks/chooserwindows.h"
#include "language/menucallbacks/dataeditoractions.h"
#include "language/menucallbacks/menuproviders.h"
#include "language/menucallbacks/smallcontainers.h"
#include "language_test_util.h"
#include "platform/mirel/mirel_host.h"
#include "tests/support/oracle.h"

namespace menucallbacks_test {

using langtest::U16;

// A fresh core object for each test, with the services table emptied.
class MenuCallbacks : public langtest::LanguageTest {
 protected:
  // The code under test finds its state through gCalcState, so the new core is put there before
  // any callback runs. The record is static and outlives the fixture object, which is why it is
  // cleared for each test.
  void SetUp() override {
    LanguageTest::SetUp();
    core = new CalcState;
    gCalcState = core;
    InstallChooserWindowServices({});
    recorded.clear();
  }
  // The order matters: the services go first, then the clipboard and the saved texts while the
  // core still exists, and the global pointer is cleared before the core is deleted so that it
  // never points at a deleted object.
  void TearDown() override {
    InstallChooserWindowServices({});
    ClipboardSetText(core, nullptr, 0, 1);
    // Taken by reference so that the null is written into the core's own array. Tests fill these
    // slots with allocated copies, which are freed here.
    for (char16_t*& slot : core->textSlots) {
      MemFree(slot);
      slot = nullptr;
    }
    gCalcState = nullptr;
    delete core;
    LanguageTest::TearDown();
  }
  CalcState* core = nullptr;

 public:
  // Static and public because the window doubles are plain functions and lambdas that have no
  // fixture object and write through Record.
  static std::vector<std::string> recorded;
};
std::vector<std::string> MenuCallbacks::recorded;

void Record(const std::string& s) { MenuCallbacks::recorded.push_back(s); }
// Makes recorded texts comparable as plain strings: null gives an empty string, and each unit from
// 128 up becomes one question mark, so the number of units is kept.
std::string Narrow(const char16_t* t) {
  std::string s;
  for (; t && *t; ++t) s += *t < 128 ? char(*t) : '?';
  return s;
}
uint32_t Label(const TChooseItem* d) { return d ? d->TextId() : 0xFFFF; }

// ---- Providers and texts ----

int32_t g_viewType = 0, g_viewSubtype = 0;
// Answers with the two globals above, which a test sets before each call in order to move the
// callbacks from one view to another.
int32_t ViewKindDouble(int32_t* type, int32_t* subtype) {
  *type = g_viewType;
  *subtype = g_viewSubtype;
  return 1;
}

// The providers fill in and return the one descriptor in the core, so whatever one chooser leaves
// there meets the next. Each case therefore dirties the descriptor first and then checks which
// parts were reset and which were left.
TEST_F(MenuCallbacks, EachProviderResetsTheSharedDescriptorAndSetsItsLabelAndOperations) {
  ChooserWindowServices s;
  s.viewKind = ViewKindDouble;
  InstallChooserWindowServices(s);
  struct Case {
    const char* what;
    int32_t viewType, viewSubtype;
    TChooseItem* (*provider)(CChoose2*, int32_t);
    int32_t index;
    uint32_t kind;
    const char16_t* label;  // null: no descriptor
  };
  // The pair 16, 2 selects the five spreadsheet choices. The rows named elsewhere change one
  // number at a time, to 16, 1 and 2, 2, to show that both must match. Indexes past the last
  // choice take its label: 7 reads as 4 does in the spreadsheet, and 3 reads as 1 does elsewhere.
  const Case cases[] = {
      {"paste 0 in the spreadsheet", 16, 2, PasteChoiceItem, 0, ITEM_TEXT, u"Value"},
      {"paste 1 in the spreadsheet", 16, 2, PasteChoiceItem, 1, ITEM_TEXT, u"Formula"},
      {"paste 2 in the spreadsheet", 16, 2, PasteChoiceItem, 2, ITEM_TEXT, u"Format"},
      {"paste 3 in the spreadsheet", 16, 2, PasteChoiceItem, 3, ITEM_TEXT, u"Value + Format"},
      {"paste 4 in the spreadsheet", 16, 2, PasteChoiceItem, 4, ITEM_TEXT, u"Formula + Format"},
      {"paste 7 in the spreadsheet", 16, 2, PasteChoiceItem, 7, ITEM_TEXT, u"Formula + Format"},
      {"paste 0 elsewhere", 16, 1, PasteChoiceItem, 0, ITEM_TEXT, u"Value"},
      {"paste 1 elsewhere", 16, 1, PasteChoiceItem, 1, ITEM_TEXT, u"Formula"},
      {"paste 3 elsewhere", 2, 2, PasteChoiceItem, 3, ITEM_TEXT, u"Formula"},
      {"alignment 0", 0, 0, AlignmentItem, 0, ITEM_STRING, u"Left"},
      {"alignment 1", 0, 0, AlignmentItem, 1, ITEM_STRING, u"Center"},
      {"alignment 2", 0, 0, AlignmentItem, 2, ITEM_STRING, u"Right"},
      {"alignment 3", 0, 0, AlignmentItem, 3, ITEM_STRING, nullptr},
      {"font size", 0, 0, FontSizeItem, 0, ITEM_TEXT, u"Font Size"},
  };
  for (const Case& c : cases) {
    g_viewType = c.viewType;
    g_viewSubtype = c.viewSubtype;
    // Left over from another chooser: reserved top bit, other flags, fields and operations.
    TChooseItem& m = core->menuItem;
    // Sets flags that no provider here asks for, so that one surviving the reset shows up in the
    // exact comparison below.
    m.item = ITEM_RESERVED_TOP | ITEM_DISABLED | ITEM_NOT_SELECTABLE | 0x7FF8u | ITEM_GRID;
    static const ChooseItemOps stale{};
    m.ops = &stale;
    // An arbitrary mark in a field that these providers do not write; it must still be 77
    // afterwards.
    m.extra = 77;
    TChooseItem* d = c.provider(nullptr, c.index);
    if (!c.label) {
      EXPECT_EQ(d, nullptr) << c.what;
      continue;
    }
    ASSERT_EQ(d, &core->menuItem) << c.what;
    EXPECT_EQ(U16(GetLangString(d->TextId())), c.label) << c.what;
    EXPECT_EQ(d->Kind(), c.kind) << c.what;
    // With the text identifier masked out, the rest must match exactly: the reserved top bit
    // survives, the disabled, not selectable and grid flags are gone, and the kind and the help
    // source are newly set.
    EXPECT_EQ(d->item & ~ITEM_TEXT_ID_MASK, ITEM_RESERVED_TOP | c.kind | ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT)
        << c.what << ": only the reset's bits and the label";
    EXPECT_EQ(d->ops, nullptr) << c.what;
    EXPECT_EQ(d->extra, 77u) << c.what << ": a field it does not need is left alone";
    // The provider's address tells the paste cases apart; these also carry the callbacks that list
    // the clipboard's texts.
    if (c.provider == PasteChoiceItem) {
      EXPECT_EQ(d->entryText, ClipboardTextItem) << c.what;
      EXPECT_EQ(d->getCount, ClipboardTextCount) << c.what;
    }
  }
  // The font sizes: the eight items' texts in the core's text buffer.
  TChooseItem* sizes = FontSizeItem(nullptr, 0);
  ASSERT_EQ(sizes->count, 8u);
  std::string listed;
  // Runs one position past each end of the valid 0 to 7; both must give no text and show as a
  // dash.
  for (int32_t p = -1; p <= 8; ++p) {
    const char16_t* t = sizes->entryText(nullptr, p, p);
    // The texts share one buffer, so each call overwrites the one before and the text has to be
    // copied at once, as Narrow does in the next step.
    if (t) EXPECT_EQ(t, core->textBuffer);
    listed += (t ? Narrow(t) : "-") + " ";
  }
  EXPECT_EQ(listed, "- 8 10 12 14 16 18 20 22 - ");
}

TEST_F(MenuCallbacks, ItemTablesAndTheThreeModeListMenu) {
  static const TChooseItem first{}, second{};
  static const TChooseItem* const table[] = {&first, &second, nullptr};
  // A leftover count that must come back as 0, since the null at the end of the table marks where
  // the entries stop.
  core->menuItem.count = 9;
  TChooseItem* d = ItemTableDescriptor(core, table);
  ASSERT_EQ(d, &core->menuItem);
  EXPECT_EQ(d->Kind(), ITEM_LIST);
  EXPECT_EQ(d->entries, table);
  EXPECT_EQ(d->count, 0u);

  static TChooseItem viewDefault{};
  ThreeModeList list;
  // The doubles return sizes that can be told apart in a sum: 4 for the base, 10, 20 and 30 for
  // the three groups, and 13 for the selected app.
  list.appBaseCount = [] { return 4; };
  list.groupCount = 3;
  list.groupItemCount = [](int32_t g) { return 10 * (g + 1); };
  list.selectedAppEntryCount = [] { return 13; };
  list.defaultDescriptor = &viewDefault;
  struct Case {
    int32_t mode, index;
    int32_t count;  // −1: no descriptor; −2: the view's default
  };
  // Mode 0 depends on the index and accepts only 0 to 4. Mode 1 gives 4+10+20+30 = 64 and mode 2
  // gives 13, whatever the index. Other modes, negative ones too, return the view's own descriptor
  // and not the shared one.
  const Case cases[] = {{0, 0, 10}, {0, 1, 10}, {0, 2, 10}, {0, 3, 5}, {0, 4, 27}, {0, 5, -1}, {0, -1, -1},
                        {1, 0, 4 + 10 + 20 + 30}, {1, 3, 64}, {2, 0, 13}, {2, 6, 13}, {3, 0, -2}, {-1, 2, -2}};
  for (const Case& c : cases) {
    list.mode = c.mode;
    TChooseItem* r = ThreeModeListItem(list, c.index);
    const std::string what = "mode " + std::to_string(c.mode) + " index " + std::to_string(c.index);
    if (c.count == -1) {
      EXPECT_EQ(r, nullptr) << what;
    } else if (c.count == -2) {
      EXPECT_EQ(r, &viewDefault) << what;
    } else {
      ASSERT_EQ(r, &core->menuItem) << what;
      EXPECT_EQ(r->Kind(), ITEM_LIST) << what;
      EXPECT_EQ(int32_t(r->count), c.count) << what;
    }
  }
}

TEST_F(MenuCallbacks, TheProgramEditorsKeyReadsViewWhileExamModeKeepsNewProgramsOut) {
  EXPECT_EQ(U16(ProgramEditKeyLabel(nullptr)), u"Edit");
  ExamBlock block{};
  block.inForce = 1;
  // The bitmap is made of 32-bit words: the quotient picks the word and the remainder the bit, so
  // a feature numbered 37 would be bit 5 of word 1.
  block.bitmap[EXAM_FEATURE_NEW_NOTES_PROGRAMS / 32] |= 1u << (EXAM_FEATURE_NEW_NOTES_PROGRAMS % 32);
  // The label is read from the encoded block in the core, so a change to the local block has no
  // effect until it is encoded again, as is done once more below.
  EncodeExamBlock(block, core->examBlock);
  EXPECT_EQ(U16(ProgramEditKeyLabel(nullptr)), u"View");
  block.bitmap[0] = 1u << EXAM_FEATURE_NOTES_PROGRAMS;  // another feature only
  EncodeExamBlock(block, core->examBlock);
  EXPECT_EQ(U16(ProgramEditKeyLabel(nullptr)), u"Edit");
}

TEST_F(MenuCallbacks, TheStyleChooserReadsItsOwnersTable) {
  const int32_t table[STYLE_CHOOSER_VALUES] = {3, 1, 4, 1, 5, 9};
  std::string got;
  // Positions -1 and 6 lie just outside the six values and must give 0, as must a missing table.
  for (int32_t p = -1; p <= 6; ++p) got += std::to_string(StyleChooserValue(table, p)) + " ";
  EXPECT_EQ(got, "0 3 1 4 1 5 9 0 ");
  EXPECT_EQ(StyleChooserValue(nullptr, 0), 0);
}

// ---- The clipboard text list ----

std::vector<std::string> ListTexts() {
  std::vector<std::string> out;
  const int32_t n = ClipboardTextCount(nullptr, nullptr);
  for (int32_t i = 0; i <= n; ++i) {
    const char16_t* t = ClipboardTextItem(nullptr, i, i);
    // The text is copied right away because the items are handed out in a shared buffer that the
    // next call rewrites.
    out.push_back(t ? Narrow(t) : "<none>");
  }
  return out;
}

TEST_F(MenuCallbacks, TheClipboardTextListIsTheSelectionThenTheNonEmptyRecentTexts) {
  // Slots 1 and 4 hold text, slot 2 an empty string, and slots 0 and 3 nothing. Both kinds of
  // blank must be skipped without leaving a gap in the positions.
  core->textSlots[1] = WideDup(u"2+3");
  core->textSlots[2] = WideDup(u"");
  core->textSlots[4] = WideDup(u"sin(X)");
  using V = std::vector<std::string>;
  EXPECT_EQ(ListTexts(), (V{"2+3", "sin(X)", "<none>"})) << "no selection: the recent texts first";
  // With the two further letters the selection is 42 units long; the list shows its first 32, so
  // "bc" must not appear.
  const std::u16string longText(40, u'a');
  ClipboardSetText(core, (longText + u"bc").c_str(), 0, 1);
  const V got = ListTexts();
  EXPECT_EQ(got, (V{std::string(32, 'a'), "2+3", "sin(X)", "<none>"})) << "the selection cut to 32 units";
  EXPECT_EQ(ClipboardTextItem(nullptr, 0, 0), core->textBuffer);
  EXPECT_EQ(ClipboardTextItem(nullptr, -1, 0), nullptr);
  // Four recent texts at most, and the clipboard's own text first.
  core->textSlots[2][0] = 0;
  // The old copy is freed before its slot gets a new one, since the slot is the only thing that
  // points to it.
  MemFree(core->textSlots[2]);
  core->textSlots[2] = WideDup(u"L1");
  core->textSlots[3] = WideDup(u"M1");
  ClipboardSetText(core, u"7", 0, 1);
  // Slots 1 to 4 are now filled, and they follow the clipboard's own text in the order of the
  // slots.
  EXPECT_EQ(ListTexts(), (V{"7", "2+3", "L1", "M1", "sin(X)", "<none>"}));
}

// ---- The geometry variables and the wireless networks ----

const char16_t POINT_A[] = {7, u'P', u'o', u'i', u'n', u't', u' ', u'A'};  // counted: no terminator needed
const char16_t NO_TEXT[] = {0};
const GeometrySubItem SUB_ITEMS[] = {{11, u"GA"}, {12, u"GB"}, {13, u"a very long sub-item name beyond the buffer"}};
// Three ways an entry can bring its name: a counted text, a counted text of length 0, and no text
// at all. The last two are named through their identifier. The second entry begins at the second
// sub-item, so its own position 0 is GB.
const GeometryVarEntry ENTRIES[] = {
    {POINT_A, 0, 3, SUB_ITEMS},
    {NO_TEXT, 193, 1, SUB_ITEMS + 1},  // "List"
    {nullptr, 194, 0, nullptr},        // "Matrix"
};
const GeometryVarList GEOMETRY{3, ENTRIES};
// A made-up address that is only compared and never read through; it lets the double give the list
// to one chooser and nothing to another.
CChoose2* const GEOMETRY_CHOOSER = reinterpret_cast<CChoose2*>(0x1000);
const GeometryVarList* GeometryDouble(CChoose2* chooser) { return chooser == GEOMETRY_CHOOSER ? &GEOMETRY : nullptr; }

TEST_F(MenuCallbacks, TheGeometryVariablesSubmenuListsTheEntriesAndTheirSubItems) {
  InstallGeometryVarSource(GeometryDouble);
  TChooseItem& m = core->menuItem;
  static const ChooseItemOps stale{};
  // With three entries, 3 is the first index past the end; it, a larger one and a negative one
  // must all be turned down.
  for (int32_t a : {3, 4, -1}) EXPECT_EQ(GeometryVarsSubmenu(GEOMETRY_CHOOSER, a), nullptr) << a;
  EXPECT_EQ(GeometryVarsSubmenu(nullptr, 0), nullptr) << "a chooser without an entry list";
  for (int32_t a = 0; a < 3; ++a) {
    m.ops = &stale;
    // Left over from a clipboard chooser. If it survived, the list would carry another chooser's
    // count callback beside the entry's own count.
    m.getCount = ClipboardTextCount;
    m.extra = 5;
    TChooseItem* d = GeometryVarsSubmenu(GEOMETRY_CHOOSER, a);
    ASSERT_EQ(d, &m);
    EXPECT_EQ(d->Kind(), ITEM_LIST);
    EXPECT_EQ(d->ops, nullptr);
    EXPECT_EQ(d->getCount, nullptr);
    // Unlike the label providers tested above, which leave this field alone, the submenu has to
    // clear it.
    EXPECT_EQ(d->extra, 0u) << "the value cleared";
    EXPECT_EQ(int32_t(d->count), ENTRIES[a].subItemCount);
    EXPECT_EQ(d->text, GeometryEntryText);
    EXPECT_EQ(d->getEntry, GeometrySubItemDescriptor);
  }
  // The entry texts: a counted text as it stands, length 0 or none its identifier's text.
  EXPECT_EQ(U16(GeometryEntryText(GEOMETRY_CHOOSER, 0, 0)), u"Point A");
  EXPECT_EQ(U16(GeometryEntryText(GEOMETRY_CHOOSER, 1, 0)), u"List");
  EXPECT_EQ(U16(GeometryEntryText(GEOMETRY_CHOOSER, 2, 0)), u"Matrix");
  EXPECT_EQ(GeometryEntryText(GEOMETRY_CHOOSER, 3, 0), nullptr);
  // The sub-items of entry 0: a text list whose texts come through the column text pick.
  ASSERT_NE(GeometryVarsSubmenu(GEOMETRY_CHOOSER, 0), nullptr);
  // The loop above ended on entry 2, which has no sub-items, so the submenu was opened again on
  // entry 0 just before. The leftover count here must be reset by the next call.
  m.count = 9;
  TChooseItem* sub = GeometrySubItemDescriptor(GEOMETRY_CHOOSER, 2);
  ASSERT_EQ(sub, &m);
  EXPECT_EQ(sub->Kind(), ITEM_TEXT);
  EXPECT_EQ(sub->count, 0u);
  EXPECT_EQ(sub->entryText, GeometrySubItemText);
  EXPECT_EQ(U16(sub->entryText(GEOMETRY_CHOOSER, 1, 1)), u"GB");
  EXPECT_EQ(sub->entryText(GEOMETRY_CHOOSER, 1, 1), core->textBuffer);
  // 33 units of the long name are kept, one more than the 32 of the clipboard list, although both
  // go through the core's text buffer.
  EXPECT_EQ(U16(sub->entryText(GEOMETRY_CHOOSER, 2, 2)), std::u16string(SUB_ITEMS[2].text).substr(0, 33))
      << "cut to the text buffer";
  EXPECT_EQ(sub->entryText(GEOMETRY_CHOOSER, 3, 3), nullptr);
  InstallGeometryVarSource(nullptr);
}

TEST_F(MenuCallbacks, TheWirelessPopupListsTheNetworksOfTheLinkManager) {
  static const char16_t* const NAMES[] = {u"Room 12", u"Lab"};
  // The name double indexes its two-element array without a check, so the popup itself must refuse
  // position 2 before asking for a name.
  InstallNetworkListSource({[] { return 2; }, [](int32_t i) { return NAMES[i]; }});
  TChooseItem* d = WirelessNetworkPopup(nullptr, 0);
  ASSERT_EQ(d, &core->menuItem);
  EXPECT_EQ(d->Kind(), ITEM_TEXT);
  ASSERT_NE(d->getCount, nullptr);
  EXPECT_EQ(d->getCount(nullptr, d), 2);
  EXPECT_EQ(U16(d->entryText(nullptr, 0, 0)), u"Room 12");
  EXPECT_EQ(U16(d->entryText(nullptr, 1, 1)), u"Lab");
  EXPECT_EQ(d->entryText(nullptr, 2, 2), nullptr);
  InstallNetworkListSource({});
  // The descriptor is the one made earlier, yet the answer is now 0: the count is asked for at the
  // time of use and not stored when the popup is built.
  EXPECT_EQ(d->getCount(nullptr, d), 0) << "no link manager";
}

// ---- Drawing, with a recording double of the window system ----

void InstallDrawDouble() {
  ChooserWindowServices s;
  // Returns the colour's identifier as the colour, so the recorded drawing shows which theme entry
  // was asked for.
  s.themeColour = [](uint32_t id) { return uint16_t(id); };
  s.fillRect = [](CChoose2*, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t c) {
    Record("fill " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h) +
           " " + std::to_string(c));
  };
  s.horizontalLine = [](CChoose2*, int32_t x1, int32_t x2, int32_t y, uint16_t c) {
    Record("line " + std::to_string(x1) + "-" + std::to_string(x2) + " y" + std::to_string(y) + " " + std::to_string(c));
  };
  // Every unit is 6 pixels wide; a text answers where it ends.
  s.drawText = [](CChoose2*, const char16_t* t, int32_t x, int32_t y, int32_t, uint32_t colours) {
    // The colour word holds two 16-bit halves, recorded low half first: 33 | 44u << 16 is written
    // as 33/44.
    Record("text '" + Narrow(t) + "' " + std::to_string(x) + "," + std::to_string(y) + " " +
           std::to_string(colours & 0xFFFF) + "/" + std::to_string(colours >> 16));
    // The end position is what callers continue from: three units drawn at 4 end at 4 + 6*3 = 22.
    return x + 6 * int32_t(WideLengthSafe(t));
  };
  s.textWidth = [](const char16_t* t) { return 6 * int32_t(WideLengthSafe(t)); };
  s.lineHeight = [] { return 12; };
  s.sizeText = [](uint32_t bytes, char16_t* out, int32_t) {
    const std::string t = std::to_string(bytes) + "B";
    // Runs up to and including the size, so the terminating zero is copied along with the digits.
    for (size_t i = 0; i <= t.size(); ++i) out[i] = char16_t(t.c_str()[i]);
  };
  InstallChooserWindowServices(s);
}

TEST_F(MenuCallbacks, TheListItemMarkerUnderlinesOnlyMarkedItems) {
  InstallDrawDouble();
  // None of these may draw. 7 has the two lowest bits set just as 3 does, but its third bit keeps
  // it from being marked, and 0x41 has only the lowest of them.
  for (uint32_t flags : {0u, 1u, 2u, 5u, 7u, 0x41u}) EXPECT_EQ(ListItemMarker(nullptr, u"ab", flags, 4, 10, 33), flags);
  // The message reads the first record only when the check fails, that is, when there is one.
  EXPECT_TRUE(recorded.empty()) << recorded.front();
  // The text starts at 4 and is 18 wide, so the line runs from 4 to 22. It lies on the last row of
  // the 12-pixel line, 10 + 12 - 1 = 21, in the low-half colour 33.
  EXPECT_EQ(ListItemMarker(nullptr, u"abc", 3, 4, 10, 33 | 44u << 16), 3u);
  EXPECT_EQ(ListItemMarker(nullptr, u"x", 0x83, 0, 0, 33), 0x83u) << "other bits kept";
  EXPECT_EQ(recorded, (std::vector<std::string>{"text 'abc' 4,10 33/44", "line 4-22 y21 33", "text 'x' 0,0 33/0",
                                                "line 0-6 y11 33"}));
}

TEST_F(MenuCallbacks, TheRedrawHookAndTheNavigationKeyGuard) {
  ChooserWindowServices s;
  s.redrawCoreWindow = [] { Record("redraw"); };
  s.flashErrorIcon = [] { Record("error icon"); };
  // The event pointers below are plain numbers that are never read through; an odd one stands for
  // a navigation key.
  s.isDialogNavigationKey = [](const WindowEvent* e) { return int32_t(reinterpret_cast<uintptr_t>(e) & 1); };
  InstallChooserWindowServices(s);
  RefreshNode node{[](RefreshNode*) { Record("refresh"); }};
  RedrawHook(&node);
  // The window is redrawn before the node's own refresh is called.
  EXPECT_EQ(recorded, (std::vector<std::string>{"redraw", "refresh"}));
  recorded.clear();
  auto* navigation = reinterpret_cast<WindowEvent*>(uintptr_t(0x1001));
  auto* other = reinterpret_cast<WindowEvent*>(uintptr_t(0x1000));
  EXPECT_EQ(NavigationKeyGuard(nullptr, navigation), 1);
  EXPECT_EQ(NavigationKeyGuard(nullptr, other), 0);
  EXPECT_EQ(NavigationKeyGuard(nullptr, navigation), 1);
  // Three calls but two icons: the guard flashes only for the keys it swallows, and returns 0 for
  // the other event so that it can go on.
  EXPECT_EQ(recorded, (std::vector<std::string>{"error icon", "error icon"}));
}

// ---- Actions, with doubles of the windows and the chat's link ----

Cwindow* const CHAT = reinterpret_cast<Cwindow*>(0x2000);
Cwindow* const BOX = reinterpret_cast<Cwindow*>(0x3000);
Cwindow* g_focus = nullptr;
uint32_t g_chatState = 0;
int32_t g_pending = 0;
ChatMessage g_message;
// Ends in a zero because the recording double turns the bytes into a string; the message's length
// of 2 does not count it.
const uint8_t MESSAGE_BYTES[] = {'h', 'i', 0};

// Without the chat the window service is left unset, which tests the missing service and not one
// that answers null.
void InstallWindowDouble(bool withChat) {
  ChooserWindowServices s;
  // Reads the global at the time of the call, so a test can move the focus without installing the
  // services again.
  s.focus = [] { return g_focus; };
  s.isMessageBox = [](Cwindow* w) { return int32_t(w == BOX); };
  s.closeMessageBox = [](Cwindow* w, int32_t r) { Record("close box " + std::to_string(w == BOX) + " " + std::to_string(r)); };
  s.flashErrorIcon = [] { Record("error icon"); };
  if (withChat) s.chatWindow = [] { return CHAT; };
  s.chatAccept = [](Cwindow* w) { Record("accept " + std::to_string(w == CHAT)); };
  s.openChatReply = [] {
    Record("reply entry");
    return 1;
  };
  // Hands out the address of the global, so the bits that the send key sets can be read back by
  // the test.
  s.chatState = [](Cwindow*) { return &g_chatState; };
  s.composedMessage = [](Cwindow*) { return &g_message; };
  s.transferPending = [] { return g_pending; };
  s.sendPollRecord = [](const ChatMessage* m) {
    Record("send " + std::string(reinterpret_cast<const char*>(m->bytes)) + " flags " + std::to_string(m->flags));
    return 1;
  };
  InstallChooserWindowServices(s);
}

TEST_F(MenuCallbacks, TheMessageBoxAcceptAndTheChatKeysActOnlyOnTheirFocusedWindow) {
  InstallWindowDouble(true);
  struct Case {
    Cwindow* focus;
    void (*action)(const SoftKey*, int32_t);
    const char* expected;  // "" nothing
  };
  Cwindow* const other = reinterpret_cast<Cwindow*>(0x4000);
  const Case cases[] = {
      {BOX, MessageBoxAccept, "close box 1 1"}, {other, MessageBoxAccept, ""}, {CHAT, MessageBoxAccept, ""},
      {nullptr, MessageBoxAccept, ""},           {CHAT, ChatOkKey, "accept 1"}, {BOX, ChatOkKey, ""},
      {nullptr, ChatOkKey, ""},                  {CHAT, ChatReplyKey, "reply entry"}, {other, ChatReplyKey, ""},
  };
  // Each action is tried with the focus on its own window and on others, or on none, and may act
  // only in the first case. The limit of one record also catches an action that does its work
  // twice.
  for (const Case& c : cases) {
    recorded.clear();
    g_focus = c.focus;
    c.action(nullptr, 0);
    EXPECT_EQ(recorded.empty() ? "" : recorded[0], std::string(c.expected));
    EXPECT_LE(recorded.size(), 1u);
  }
  // Without a chat window open the chat keys do nothing either.
  InstallWindowDouble(false);
  recorded.clear();
  // The focus is on the chat's address, so what stops the keys here is the missing chat window
  // alone.
  g_focus = CHAT;
  ChatOkKey(nullptr, 0);
  ChatReplyKey(nullptr, 0);
  EXPECT_TRUE(recorded.empty());
  g_focus = nullptr;
}

TEST_F(MenuCallbacks, ChatSendSendsOnceAndIsRefusedWhileAMessageIsUnderWay) {
  InstallWindowDouble(true);
  struct Case {
    uint32_t state;
    int32_t pending;
    bool sends;
  };
  // Sending is refused when both state bits are set together or when a transfer is pending; one
  // bit alone does not block it. The last row adds an unrelated bit to show that the two are
  // tested by themselves and not by comparing the whole word.
  const Case cases[] = {{0, 0, true},  {CHAT_STATE_SENDING, 0, true}, {CHAT_STATE_SENT, 0, true},
                        {CHAT_STATE_SENDING | CHAT_STATE_SENT, 0, false}, {0, 1, false},
                        {CHAT_STATE_SENDING | CHAT_STATE_SENT | 1, 0, false}};
  for (const Case& c : cases) {
    recorded.clear();
    g_chatState = c.state;
    g_pending = c.pending;
    // Built anew in each round, because a successful send changes the flags.
    g_message = {0x10, MESSAGE_BYTES, 2};
    ChatSendKey(nullptr, 0);
    const std::string what = "state " + std::to_string(c.state) + " pending " + std::to_string(c.pending);
    if (c.sends) {
      // The flags were 0x10, which is 16, and are recorded as 17: the lowest bit is set before the
      // message is handed over.
      EXPECT_EQ(recorded, (std::vector<std::string>{"send hi flags 17"})) << what;
      EXPECT_EQ(g_chatState, c.state | CHAT_STATE_SENT) << what;
    } else {
      // A refused send must leave no trace but the icon, so both the state and the message flags
      // are checked against what they were.
      EXPECT_EQ(recorded, (std::vector<std::string>{"error icon"})) << what;
      EXPECT_EQ(g_chatState, c.state) << what;
      EXPECT_EQ(g_message.flags, 0x10u) << what << ": the message is not marked";
    }
  }
  InstallWindowDouble(false);
  recorded.clear();
  // With state and transfer both clear, the missing window is the only reason left for a refusal.
  g_chatState = 0;
  g_pending = 0;
  ChatSendKey(nullptr, 0);
  EXPECT_EQ(recorded, (std::vector<std::string>{"error icon"})) << "no chat window";
}

TEST_F(MenuCallbacks, TheSketchStateResetAndTheTwoConstantQueries) {
  static int loads = 0;
  // The counter is static so that the lambda can reach it without a capture, and is set back here
  // for a repeated run in the same process.
  loads = 0;
  SketchStates fresh;
  fresh.loadBlocks = [](SketchStates*) { ++loads; };
  fresh.flags = SKETCH_ONE_SHOT;
  ResetSketchState(&fresh);
  EXPECT_EQ(loads, 1);
  // An exact comparison: the one-shot flag that was set before has to be gone as well.
  EXPECT_EQ(fresh.flags, SKETCH_REBUILD | SKETCH_REFRESH);
  SketchStates saved = fresh;
  const int kept = 1;
  // One saved block is enough for the reset to leave everything alone: no second load, and the
  // flags stay 0.
  saved.saved[1] = &kept;
  saved.flags = 0;
  ResetSketchState(&saved);
  EXPECT_EQ(loads, 1) << "a saved state is kept";
  EXPECT_EQ(saved.flags, 0u);
  EXPECT_EQ(PlotModelQuery(nullptr), 1);
  EXPECT_EQ(PlotModelQuery(&kept), 1);
  EXPECT_EQ(AppCallbackSetQuery(&kept), 0);
}

// ---- The data editor, on columns built by hand ----

PackedReal Real(int32_t n) {
  // Goes through the working number form on the way to the packed form the columns store; IntOf
  // takes the same way back.
  BcdReal x = IntToBcdValue(n);
  return PackedReal{BcdToPacked(&x)};
}
int32_t IntOf(PackedReal p) {
  BcdReal x{};
  PackedToBcd(p, &x);
  return BcdToInt(&x);
}
// Compares the raw word with the mark for a row without a value. Text asks this first, so the mark
// is never converted to a number.
bool IsEmpty(PackedReal p) { return p.word == kPackedEmpty.word; }

struct Columns {
  DataEditorColumn columns[10];
  int32_t current = 0, row = 0;
  int refreshed = 0;
  ~Columns() {
    // The storage may have been replaced by the code under test, so it is freed through whatever
    // pointer the column holds now, with the matching allocator.
    for (DataEditorColumn& c : columns) MemFree(c.values);
  }
  void Fill(int32_t c, const std::vector<int32_t>& values) {
    MemFree(columns[c].values);
    // Rounds up to the next multiple of 16 above the count: 5 values get 16 rows, and 16 values
    // get 32. A filled column thus has at least one spare row, and even an empty one gets storage.
    columns[c].values = static_cast<PackedReal*>(MemAlloc((values.size() + 16) / 16 * 16 * sizeof(PackedReal)));
    for (size_t i = 0; i < values.size(); ++i) columns[c].values[i] = Real(values[i]);
    columns[c].count = uint32_t(values.size());
  }
  std::string Text(int32_t c) const {
    std::string s;
    for (uint32_t i = 0; i < columns[c].count; ++i)
      s += (IsEmpty(columns[c].values[i]) ? std::string("_") : std::to_string(IntOf(columns[c].values[i]))) + " ";
    return s;
  }
};
Columns* g_columns = nullptr;

// The access functions carry no state of their own and reach the test's columns through a global,
// so the columns object must outlive the calls made in the test.
void InstallEditorDouble(Columns* columns, bool withErrorIcon = true) {
  g_columns = columns;
  DataEditorAccess a;
  // An index of 10 or more has no column; the refusal test uses 12 to get a null from here.
  a.column = [](int32_t i) { return i < 10 ? &g_columns->columns[i] : nullptr; };
  a.currentColumn = [] { return g_columns->current; };
  a.cursorRow = [] { return g_columns->row; };
  a.refresh = [] { ++g_columns->refreshed; };
  InstallDataEditorAccess(a);
  ChooserWindowServices s;
  if (withErrorIcon) s.flashErrorIcon = [] { Record("error icon"); };
  InstallChooserWindowServices(s);
}

TEST_F(MenuCallbacks, InsertRowPutsAZeroRowAtTheCursor) {
  Columns cols;
  InstallEditorDouble(&cols);
  cols.Fill(2, {10, 20, 30, 40, 50});
  cols.current = 2;
  cols.row = 3;
  EXPECT_EQ(InsertDataRow(), 1);
  // The rows from the cursor on move down by one: 40 and 50 go from rows 3 and 4 to rows 4 and 5,
  // and the new row 3 holds 0.
  EXPECT_EQ(cols.Text(2), "10 20 30 0 40 50 ");
  EXPECT_EQ(cols.columns[2].count, 6u);
  EXPECT_EQ(cols.refreshed, 1);
  // At the end of the column and in an empty column.
  cols.row = 6;
  EXPECT_EQ(InsertDataRow(), 1);
  EXPECT_EQ(cols.Text(2), "10 20 30 0 40 50 0 ");
  // This column was never filled, so it has no storage yet and the insertion must get some.
  cols.current = 4;
  cols.row = 0;
  EXPECT_EQ(InsertDataRow(), 1);
  EXPECT_EQ(cols.Text(4), "0 ");
  // Across the 16-row steps of the storage: rows keep their values (ASan sees the storage).
  std::vector<int32_t> sixteen;
  for (int32_t i = 0; i < 16; ++i) sixteen.push_back(i);
  cols.Fill(5, sixteen);
  cols.current = 5;
  // Fifteen of the sixteen values have to move and the count goes to 17, past the 16-row step, so
  // both the move and the size of the storage are put to the test.
  cols.row = 1;
  EXPECT_EQ(InsertDataRow(), 1);
  EXPECT_EQ(cols.Text(5), "0 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ");
  EXPECT_TRUE(recorded.empty());
}

TEST_F(MenuCallbacks, InsertRowIsRefusedWithoutAColumnOrRowAndOnAFullColumn) {
  Columns cols;
  InstallEditorDouble(&cols);
  cols.Fill(1, {1, 2, 3});
  std::vector<int32_t> full(DATA_COLUMN_MAX_ROWS, 7);
  cols.Fill(3, full);
  struct Case {
    int32_t column, row;
    const char* what;
  };
  // Column 1 has three values, so row 3 would still append and row 4 is the first one refused.
  // Column 3 is full, which is refused even though the row itself exists.
  const Case cases[] = {{-1, 0, "no column"}, {1, -1, "no row"}, {1, 4, "past the row after the end"},
                        {3, 10, "999 values"}, {12, 0, "no such column"}};
  for (const Case& c : cases) {
    recorded.clear();
    cols.current = c.column;
    cols.row = c.row;
    EXPECT_EQ(InsertDataRow(), 0) << c.what;
    EXPECT_EQ(recorded, (std::vector<std::string>{"error icon"})) << c.what;
  }
  EXPECT_EQ(cols.Text(1), "1 2 3 ");
  EXPECT_EQ(cols.columns[3].count, DATA_COLUMN_MAX_ROWS);
  EXPECT_EQ(cols.refreshed, 0);
  // The storage cannot grow: nothing changes either.
  std::vector<int32_t> sixteen(16, 1);
  cols.Fill(4, sixteen);
  // Kept to show that a refused insertion leaves the very same block in place, not merely equal
  // contents.
  PackedReal* before = cols.columns[4].values;
  cols.current = 4;
  cols.row = 0;
  recorded.clear();
  // Makes the heap refuse the next request. It is switched back right after the call, so that the
  // checks below run with a working heap.
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(InsertDataRow(), 0);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(cols.columns[4].values, before);
  EXPECT_EQ(cols.columns[4].count, 16u);
  EXPECT_EQ(recorded, (std::vector<std::string>{"error icon"}));
}

// Runs the sort form over three columns and checks the rows against Python's sorted.
void SortAndCompare(Columns& cols, const std::vector<int32_t>& key, bool descending) {
  std::vector<int32_t> a, b;
  for (size_t i = 0; i < key.size(); ++i) {
    // Both companions are computed from the row number, so each row can be recognised after the
    // sort: row 2 carries 102 and -14. A companion that fell out of step would break a triple.
    a.push_back(int32_t(100 + i));
    b.push_back(int32_t(-7 * int32_t(i)));
  }
  cols.Fill(0, key);
  cols.Fill(6, a);
  cols.Fill(8, b);
  cols.current = 0;
  SortSetup setup;
  // Opening the form takes the key column from the cursor's column; the companions and the
  // direction are then set as the user would choose them.
  ASSERT_EQ(SortSetupCallback(&setup, SORT_SETUP_OPEN), 1);
  EXPECT_EQ(setup.keyColumn, 0) << "the current column";
  setup.companions[0] = 6;
  setup.companions[1] = 8;
  setup.descending = descending;
  // Stands for memory that the form still holds; accepting has to free it and clear both fields.
  setup.pending = MemAlloc(24);
  setup.pendingFlag = 1;
  ASSERT_EQ(SortSetupCallback(&setup, SORT_SETUP_ACCEPT), 1);
  EXPECT_EQ(setup.pending, nullptr) << "freed";
  EXPECT_EQ(setup.pendingFlag, 0u);

  const std::string cases = testsupport::TempCaseFile("sort-triples");
  {
    // The inner block closes the stream, so the file is fully written before the oracle reads it.
    std::ofstream out(cases);
    for (size_t i = 0; i < key.size(); ++i) out << key[i] << " " << a[i] << " " << b[i] << "\n";
  }
  const auto oracle = testsupport::RunOracle("tests/language/oracles/sort_triples.py", cases, descending ? "desc" : "asc");
  // Removed before the exit code is checked, because the assertion leaves the function when it
  // fails.
  std::remove(cases.c_str());
  ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
  // Equal keys may come in any order: each run of equal keys is put in the triples' order.
  std::vector<std::array<int32_t, 3>> rows;
  for (uint32_t i = 0; i < cols.columns[0].count; ++i)
    rows.push_back({IntOf(cols.columns[0].values[i]), IntOf(cols.columns[6].values[i]), IntOf(cols.columns[8].values[i])});
  // Finds each run from i up to j with equal keys and sorts the triples in it, which then depend
  // on the companions alone. In the first key set, 5 stands in rows 0, 6 and 7, so its run becomes
  // 100, 106, 107 whatever order the sort left.
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j < rows.size() && rows[j][0] == rows[i][0]) ++j;
    std::sort(rows.begin() + long(i), rows.begin() + long(j));
    i = j;
  }
  std::string ours;
  for (const auto& r : rows) ours += std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + "\n";
  EXPECT_EQ(ours, oracle.output) << (descending ? "descending" : "ascending");
}

TEST_F(MenuCallbacks, TheSortFormSortsTheKeyColumnWithTwoCompanionsInStep) {
  Columns cols;
  InstallEditorDouble(&cols);
  // The sets cover negative and repeated keys, a single row, two rows already in descending order,
  // keys that are all equal, and twenty falling values, which go past one 16-row step.
  const std::vector<std::vector<int32_t>> keys = {
      {5, -3, 12, 0, 7, -3, 5, 5, 99, -100, 1},
      {1},
      {2, 1},
      {4, 4, 4, 4},
      {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10},
  };
  for (const auto& key : keys)
    for (bool descending : {false, true}) SortAndCompare(cols, key, descending);
  EXPECT_TRUE(recorded.empty());
}

TEST_F(MenuCallbacks, TheSortFormKeepsEmptyRowsLastAndRefusesAShortCompanion) {
  Columns cols;
  InstallEditorDouble(&cols);
  cols.Fill(0, {3, 0, 1, 0, 2});
  cols.columns[0].values[1] = kPackedEmpty;  // rows without a value
  cols.columns[0].values[3] = kPackedEmpty;
  cols.Fill(1, {30, 31, 10, 33, 20});
  SortSetup setup;
  // The key column is set directly, without the opening call, so accepting has to work from the
  // fields as they stand.
  setup.keyColumn = 0;
  setup.companions[0] = 1;
  ASSERT_EQ(SortSetupCallback(&setup, SORT_SETUP_ACCEPT), 1);
  // The keys 3, _, 1, _, 2 stand beside 30, 31, 10, 33, 20. The three values are sorted with their
  // companions, and the rows of 31 and 33 follow.
  EXPECT_EQ(cols.Text(0), "1 2 3 _ _ ");
  EXPECT_EQ(cols.Text(1), "10 20 30 31 33 ") << "the empty rows keep their companions, in their order";
  setup.descending = 1;
  ASSERT_EQ(SortSetupCallback(&setup, SORT_SETUP_ACCEPT), 1);
  // Descending turns round only the rows with a value; the empty ones do not move to the front.
  EXPECT_EQ(cols.Text(0), "3 2 1 _ _ ");
  EXPECT_EQ(cols.Text(1), "30 20 10 31 33 ");
  // A companion shorter than the key column would be read past its end: refused, nothing moved.
  cols.Fill(2, {1, 2});
  // Column 2 has two rows against five in the key column. The first companion is still long
  // enough, so one short companion is enough to refuse the whole sort.
  setup.companions[1] = 2;
  setup.pending = MemAlloc(8);
  EXPECT_EQ(SortSetupCallback(&setup, SORT_SETUP_ACCEPT), 0);
  // The pending memory is freed on a refusal too, not only when the sort goes through.
  EXPECT_EQ(setup.pending, nullptr);
  EXPECT_EQ(cols.Text(0), "3 2 1 _ _ ");
  EXPECT_EQ(recorded, (std::vector<std::string>{"error icon"}));
  // A new sort kind refills the companion choices; the make-column form starts on the current column.
  static int refills = 0;
  setup.refillChoices = [](SortSetup*) { ++refills; };
  EXPECT_EQ(SortSetupCallback(&setup, SORT_SETUP_KIND_CHANGED), 1);
  EXPECT_EQ(refills, 1);
  cols.current = 7;
  int32_t field = -5;
  MakeColumnDataOpen(&field);
  EXPECT_EQ(field, 7);
}

// ---- Small containers ----

struct Tracked {
  static int alive;
  std::u16string text = u"made";  // heap storage that ASan sees leak or double free
  Tracked() { ++alive; }
  // The added plus sign tells a copy-constructed text from its original. Assignment is left to the
  // language's default, which copies the text as it is and leaves the count alone.
  Tracked(const Tracked& other) : text(other.text + u"+") { ++alive; }
  ~Tracked() { --alive; }
};
int Tracked::alive = 0;

TEST_F(MenuCallbacks, SmallContainers) {
  {
    FixedRecordArray<Tracked> records(3);
    ASSERT_EQ(records.Count(), 3);
    EXPECT_EQ(Tracked::alive, 3);
    records[1].text = u"second, long enough to live on the heap";
    FixedRecordArray<Tracked> copy(records);
    EXPECT_EQ(Tracked::alive, 6);
    EXPECT_EQ(copy[1].text, u"second, long enough to live on the heap+");
    copy = records;
    // Assignment must let go of as many records as it makes: three stay in each array, so the
    // count is 6 as before.
    EXPECT_EQ(Tracked::alive, 6);
    FixedRecordArray<Tracked> none(0);
    EXPECT_EQ(none.Count(), 0);
  }
  EXPECT_EQ(Tracked::alive, 0) << "each record destroyed";
  mirel::host::FailHeapAfter(0);
  {
    FixedRecordArray<Tracked> refused(4);
    // When the storage cannot be had, the array reports 0 records and no constructor has run,
    // which the unchanged count of living objects confirms below.
    EXPECT_EQ(refused.Count(), 0);
  }
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(Tracked::alive, 0);

  // A null text becomes an empty one, so the pair can be read without a null check.
  const TextValuePair empty(nullptr, 0xFFFF), named(u"X", 3);
  EXPECT_EQ(empty.text, u"");
  EXPECT_EQ(empty.value, 0xFFFF);
  EXPECT_EQ(named.text, u"X");

  PointerArray array;
  ASSERT_EQ(ResizePointerArray(&array, 3), 1);
  int a = 1, b = 2;
  array.items[0] = &a;
  array.items[2] = &b;
  // The slot was never written, so the resize itself has to clear new slots.
  EXPECT_EQ(array.items[1], nullptr);
  mirel::host::FailHeapAfter(0);
  // A failed growth must leave the old block and its pointers in use. Were the count raised all
  // the same, later reads would run past the three slots that exist.
  EXPECT_EQ(ResizePointerArray(&array, 1000), 0);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(array.count, 3) << "the count stays with the storage it has";
  EXPECT_EQ(array.items[0], &a);
  EXPECT_EQ(array.items[2], &b);
  ASSERT_EQ(ResizePointerArray(&array, 2), 1);
  EXPECT_EQ(array.items[0], &a);
  // Resizing to 0 gives the storage back, so this is also the array's clean-up. The objects
  // pointed to are locals and do not belong to it.
  ASSERT_EQ(ResizePointerArray(&array, 0), 1);
  EXPECT_EQ(array.items, nullptr);
  EmptyOperation();
}

TEST_F(MenuCallbacks, TheIntegerComparisonGivesTheSignOfTheDifferenceWithoutOverflow) {
  const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -5, -1, 0, 1, 5, INT32_MAX - 1, INT32_MAX};
  for (int32_t x : values)
    for (int32_t y : values) {
      // The difference is taken in 64 bits because it may not fit in 32: INT32_MIN - INT32_MAX is
      // -4294967295. The expression below turns it into -1, 0 or 1.
      const int64_t d = int64_t(x) - int64_t(y);
      EXPECT_EQ(CompareIntegers(&x, &y), (d > 0) - (d < 0)) << x << " vs " << y;
    }
  std::vector<int32_t> sorted = {INT32_MAX, -3, INT32_MIN, 0, 2147483646, -2147483647};
  // The same function serves as a qsort comparator. The extreme values are included because a
  // comparison by plain 32-bit subtraction could order them wrongly.
  std::qsort(sorted.data(), sorted.size(), sizeof(int32_t), CompareIntegers);
  EXPECT_EQ(sorted, (std::vector<int32_t>{INT32_MIN, -2147483647, -3, 0, 2147483646, INT32_MAX}));
}

// ---- The CAS variable rows ----

using CasRows = langtest::CasBridge;

// Evaluates a text and hands the result to the caller, who has to release it with CasValueRelease.
// The error details are dropped; a null result is the sign of failure.
void* Cas(const char16_t* text) {
  CasSyntaxError error{};
  uint8_t code = 0;
  return CasEvaluateToCopy(text, &error, &code);
}

TEST_F(CasRows, ValueTypeNamesOfCasValues) {
  struct Case {
    const char16_t* text;
    const char16_t* type;
  };
  // Some names differ from what the text suggests: an exact 1/3 is Other while its decimal value
  // is Real, a modular number and a polynomial vector count as Matrix, and the bare name sin is a
  // Function while an unassigned name is Other.
  const Case cases[] = {
      {u"5", u"Integer"},         {u"2^100", u"Integer"},      {u"1.5", u"Real"},
      {u"evalf(1/3,30)", u"Real"}, {u"1+2*i", u"Complex"},      {u"[1,2]", u"Matrix"},
      {u"[[1,2],[3,4]]", u"Matrix"}, {u"makemod(3,5)", u"Matrix"},       {u"poly1[1,2,3]", u"Matrix"},
      {u"{1,2,3}", u"List"}, {u"x^2+1", u"Function"}, {u"sin", u"Function"},
      {u"\"ab\"", u"String"},     {u"1/3", u"Other"},          {u"zz9", u"Other"},
  };
  for (const Case& c : cases) {
    void* value = Cas(c.text);
    EXPECT_NE(value, nullptr) << langtest::ToUtf8(c.text);
    // The failure has been noted above; going on to the next text keeps one bad case from hiding
    // the others.
    if (!value) continue;
    EXPECT_EQ(U16(CasValueTypeName(value)), c.type) << langtest::ToUtf8(c.text);
    CasValueRelease(value);
  }
  EXPECT_EQ(U16(CasValueTypeName(nullptr)), u"Other");
}

TEST_F(CasRows, TheMemoryManagerRowDrawsNameTypeAndSize) {
  InstallDrawDouble();
  // This test runs on the CAS fixture, which does not set up the window doubles or the record, so
  // it clears the record itself and takes the doubles out again at the end.
  MenuCallbacks::recorded.clear();
  char16_t name[] = u"cq";
  VariableListEntry entry{name, VARIABLE_KIND_CAS, 0, Cas(u"5"), 24, -1};
  // The positions follow from the double's 6-pixel units: the name ends at 2 + 12 = 14 and the
  // type starts 15 further on at 29; the size is 18 wide and ends 2 pixels before the right edge,
  // 320 - 18 - 2 = 300. The 12-pixel text is centred in the 20-pixel row, 4 pixels down.
  EXPECT_EQ(MemoryManagerRow(nullptr, entry, 0, 30, 320, 20, 0, 0), 1);
  EXPECT_EQ(MemoryManagerRow(nullptr, entry, 0, 50, 320, 20, ROW_PAINT_SELECTED, 1), 1);
  EXPECT_EQ(MenuCallbacks::recorded,
            (std::vector<std::string>{"fill 0,30 320x20 307", "text 'cq' 2,34 305/307", "text '(Integer)' 29,34 305/307",
                                      "text '24B' 300,34 305/307", "fill 0,50 320x20 309", "line 0-320 y50 312",
                                      "text 'cq' 2,54 305/309", "text '(Integer)' 29,54 305/309",
                                      "text '24B' 300,54 305/309"}))
      << "the type 15 pixels after the name; selected rows in the selection colour; a separator from the second row";
  // The entry only carries the pointer, so the value made for it is released here after both rows
  // are drawn.
  CasValueRelease(entry.value);
  InstallChooserWindowServices({});
}

}  // namespace menucallbacks_test
