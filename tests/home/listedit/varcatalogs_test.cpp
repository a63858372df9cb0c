// The matrix and list catalogues and the Memory Manager over the test desktop: row texts and the
// row picture, deleting as a table, the vector key, "Send" through recording doubles, the
// selection memory and the editor views, the Memory Manager's entries and its "Edit".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/linkobjects/receiveobject.h"
#include "core/langtext.h"
#include "core/eventloop/messagequeue.h"
#include "core/keptviews.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "core/testmode.h"
#include "home/catalogues/memorymanager.h"
#include "home/catalogues/varcatalogs.h"
#include "home/commandline.h"
#include "home/define.h"
#include "home/listedit/listedit.h"
#include "home/matedit/matrixedit.h"
#include "home/memorymanagerkeys.h"
#include "home/systemviews.h"
#include "home_fixture.h"
#include "ui_test_support.h"
#include "language/cas/casbridge.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/numbertext.h"
#include "numbers/vars.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/gfx/imageset.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/memoryactions.h"

namespace {

using namespace HomeScreen;

struct Sent {
  std::u16string name;
  uint32_t type, timeout;
  int32_t flag, noSwitch;
};
std::vector<Sent> g_sent;
int32_t g_adapter = 1;

class VarCatalogs : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    CasClaimCurrentThread();
    g_sent.clear();
    g_adapter = 1;
    LinkObjectServices services{};
    services.sendObject = [](const char16_t* name, uint32_t type, uint32_t timeout, int32_t flag, int32_t noSwitch) {
      g_sent.push_back({name, type, timeout, flag, noSwitch});
      return int32_t(1);
    };
    SetLinkObjectServices(&services);
    MutableExamModeServices()->checkLinkAdapter = [] { return g_adapter; };
  }
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
    MatrixCatalogViewLeave(nullptr);
    MemoryManagerViewLeave(nullptr);
    if (listview::ViewListEditor()) listview::ListEditViewLeave(nullptr);
    if (matedit::ViewMatrixEditor()) matedit::MatrixEditViewLeave(nullptr);
    CloseFocusedChoosers();
    SetLinkObjectServices(nullptr);
    MutableExamModeServices()->checkLinkAdapter = nullptr;
    for (CalcValue** family : {core->lists, core->matrices})
      for (int32_t n = 0; n < 10; ++n) {
        if (family[n]) ValueRelease(family[n]);
        family[n] = nullptr;
      }
    while (core->userVariableCount > 0) DeleteUserVariable(core.get(), core->userVariableCount - 1);
    CasPurgeVariables();
    HomeTest::TearDown();
  }
  static CalcValue* Eval(const char16_t* text) {
    const char16_t* at = nullptr;
    CalcValue* parsed = ParseText(text, &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    ValueAddRef(parsed);
    CalcValue* v = EvaluateObject(parsed);
    ValueAddRef(v);
    ValueRelease(parsed);
    return v;
  }
  static void Cas(const char16_t* text) {
    uint8_t code = 0;
    CasSyntaxError error;
    CasValueRelease(CasEvaluateToCopy(text, &error, &code));
  }
  void SetMatrix(int32_t n, const char16_t* text) {
    if (core->matrices[n]) ValueRelease(core->matrices[n]);
    core->matrices[n] = Eval(text);
  }
  void SetList(int32_t n, const char16_t* text) {
    if (core->lists[n]) ValueRelease(core->lists[n]);
    core->lists[n] = Eval(text);
  }
  std::string Names() {
    std::string out;
    VariableList* l = VariableCatalogList();
    for (uint32_t i = 0; l && i < l->count; ++i) out += Utf8(l->entries[i].name) + " ";
    return out;
  }
  std::string Printed(const CalcValue* v) {
    char16_t* t = ObjectToText(v, -1, -1, -1);
    std::string s = Utf8(t ? t : u"<null>");
    MemFree(t);
    return s;
  }
  std::string Dimensions(int32_t row) {
    char16_t text[64];
    VariableRowDimensions(VariableCatalogList()->entries[row], text, 64);
    return Utf8(text);
  }
  void Select(int32_t row) {
    VariableCatalogChooser()->SetSelection(row);
    if (Cmenu* b = MenuBar()) b->MarkForRedraw();
  }
  void Answer(int32_t yes) {
    CMessageBox* box = FocusedAs<CMessageBox>();
    ASSERT_NE(box, nullptr);
    CMessageBox::Close(box, yes);
  }
  // The screen without the fixture's home list and entry line, written as a picture; its hash.
  uint32_t Picture(const char* name) {
    list->Hide();
    line->Hide();
    MarkWindowTreeForRedraw(desktop);
    desktop->PaintTree();
    EXPECT_EQ(DumpPng(desktop, name), "");
    return RootHash(desktop);
  }
  std::u16string KeyLabel(int32_t k) {
    const char16_t* label = SoftKey::Label(bar->KeySet().keys[k]);
    return label ? label : u"";
  }
};

std::string SizeText(uint32_t bytes) {
  char16_t text[32];
  VariableRowSize(bytes, text, 32);
  return Utf8(text);
}

// The number text of q as the row's size field asks it, then "KB".
std::string ExpectedSize(int32_t numerator, int32_t tenths, uint32_t digits, uint32_t flags) {
  BcdReal a{}, b{}, q{};
  BcdFromInt(&a, numerator);
  BcdFromInt(&b, tenths);
  BcdDiv(&a, &b, &q);
  char16_t out[BCD_TEXT_UNITS];
  BcdToText(&q, out, 0x1D07002E, digits, flags);
  return Utf8(out) + "KB";
}

TEST_F(VarCatalogs, RowTextsAndSizes) {
  SetMatrix(1, u"[[1,2],[3,4],[5,6]]");
  SetMatrix(2, u"[1,2,3,4]");
  ASSERT_EQ(StoreUserVariable(core.get(), u"UM", Eval(u"[[1,2,3]]")), 1);
  ValueRelease(core->userVariables[0].value);  // Eval's hold, the variable keeps its own
  Cas(u"cm:=[[1,2],[3,4]]");
  Cas(u"cv:=[7,8,9]");
  ASSERT_EQ(MatrixCatalogViewOpen(nullptr), 1);
  EXPECT_EQ(Names(), "M1 M2 M3 M4 M5 M6 M7 M8 M9 M0 UM cm cv ");
  EXPECT_EQ(Dimensions(0), "3*2");
  EXPECT_EQ(Dimensions(1), "4");
  EXPECT_EQ(Dimensions(10), "1*3");
  EXPECT_EQ(Dimensions(11), "2*2");
  EXPECT_EQ(Dimensions(12), "3");
  Select(11);
  EXPECT_EQ(Picture("h7-matrix-catalogue-rows.png"), 3011108032u);
  // Sizes: 0 bytes, half and two and a half kilobytes, cut to eight characters.
  EXPECT_EQ(SizeText(0), "0KB");
  EXPECT_EQ(SizeText(512), ExpectedSize(1, 2, 0x20F0C, 257));
  EXPECT_EQ(SizeText(2560), ExpectedSize(5, 2, 0x10F0C, 1));
  EXPECT_LE(SizeText(2000000000).size(), 8u);
}

TEST_F(VarCatalogs, ListCatalogueRowsAndKeys) {
  SetList(1, u"{1,2,3}");
  Cas(u"cl:={4,5}");
  ASSERT_EQ(ListCatalogViewOpen(nullptr), 1);
  EXPECT_EQ(Names(), "L1 L2 L3 L4 L5 L6 L7 L8 L9 L0 cl ");
  EXPECT_EQ(Dimensions(0), "3");
  EXPECT_EQ(Dimensions(10), "2");
  EXPECT_EQ(Utf8(KeyLabel(2)), "");
  Select(10);
  EXPECT_EQ(Picture("h7-list-catalogue-rows.png"), 2746029063u);
  ListCatalogViewLeave(nullptr);
}

TEST_F(VarCatalogs, DeletingKeepsHomeRowsAndRemovesTheOthers) {
  SetMatrix(3, u"[[1,2],[3,4]]");
  ASSERT_EQ(StoreUserVariable(core.get(), u"UM", Eval(u"[[1,2,3]]")), 1);
  ValueRelease(core->userVariables[0].value);
  Cas(u"cv:=[7,8,9]");
  ASSERT_EQ(MatrixCatalogViewOpen(nullptr), 1);
  VariableList* l = VariableCatalogList();
  const uint32_t before = l->entries[2].size;
  // M3: yes keeps the row with a 1 × 1 zero matrix and its new size, marked for the next save.
  Select(2);
  PressKey(19);
  Answer(1);
  EXPECT_EQ(Printed(core->matrices[3]), "[[0]]");
  EXPECT_EQ(Names(), "M1 M2 M3 M4 M5 M6 M7 M8 M9 M0 UM cv ");
  EXPECT_NE(l->entries[2].size, before);
  EXPECT_EQ(l->entries[2].size, ValueStorageSize(core->matrices[3]));
  EXPECT_NE(core->changedMatrices & (1 << 3), 0);
  // No answers no.
  Select(10);
  PressKey(19);
  Answer(0);
  EXPECT_EQ(core->userVariableCount, 1);
  // The user matrix loses its row and is deleted.
  PressKey(19);
  Answer(1);
  EXPECT_EQ(core->userVariableCount, 0);
  EXPECT_EQ(Names(), "M1 M2 M3 M4 M5 M6 M7 M8 M9 M0 cv ");
  // A CAS record already gone from the context changes nothing; then the CAS vector goes.
  CasVariableRemove(u"cv");
  EXPECT_EQ(MatrixRecordReset(l, 10), 0);
  EXPECT_EQ(Names(), "M1 M2 M3 M4 M5 M6 M7 M8 M9 M0 cv ");
  Cas(u"cv:=[7,8,9]");
  EXPECT_EQ(MatrixRecordReset(l, 10), 1);
  EXPECT_EQ(CasVariableExists(u"cv"), 0);
  EXPECT_EQ(Names(), "M1 M2 M3 M4 M5 M6 M7 M8 M9 M0 ");
}

TEST_F(VarCatalogs, AnsHoldingAMatrixBecomesZeroAndKeepsItsRow) {
  auto* list = static_cast<VariableList*>(MemAlloc(sizeof(VariableList)));
  *list = VariableList{0, 0, 0, nullptr};
  CalcValue* ans = Eval(u"[[1,2],[3,4]]");
  ASSERT_TRUE(AddVariableListEntry(list, u"Ans", VARIABLE_KIND_OTHER, &ans));
  EXPECT_EQ(CalcState::FindUserVariableByValue(core.get(), ans), -1);
  ASSERT_EQ(MatrixRecordReset(list, 0), 1);
  EXPECT_EQ(list->count, 1u);
  EXPECT_EQ(Printed(ans), "[[0]]");
  FreeVariableList(list);
  ValueRelease(ans);
  // A user variable's own value is found by the value itself.
  CalcValue* v = Eval(u"{1}");
  ASSERT_EQ(StoreUserVariable(core.get(), u"UL", v), 1);
  EXPECT_EQ(CalcState::FindUserVariableByValue(core.get(), v), 0);
  ValueRelease(v);
}

TEST_F(VarCatalogs, DeleteAllListsEmptiesHomeListsAndRemovesTheRest) {
  SetList(1, u"{1,2}");
  SetList(0, u"{3}");
  ASSERT_EQ(StoreUserVariable(core.get(), u"UL", Eval(u"{1}")), 1);
  ValueRelease(core->userVariables[0].value);
  Cas(u"cl:={4,5}");
  ASSERT_EQ(ListCatalogViewOpen(nullptr), 1);
  PressKey(55);
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Utf8(box->Text()), Utf8(GetLangString(1328)));
  Answer(1);
  EXPECT_EQ(Names(), "L1 L2 L3 L4 L5 L6 L7 L8 L9 L0 ");
  for (int32_t n = 0; n < 10; ++n) EXPECT_EQ(Printed(core->lists[n]), "{}") << n;
  EXPECT_EQ(core->userVariableCount, 0);
  EXPECT_EQ(CasVariableExists(u"cl"), 0);
  ListCatalogViewLeave(nullptr);
}

TEST_F(VarCatalogs, VectorKeyAndSendOnHomeRowsOnly) {
  SetMatrix(1, u"[[1,2,3],[4,5,6]]");
  ASSERT_EQ(StoreUserVariable(core.get(), u"UM", Eval(u"[[1]]")), 1);
  ValueRelease(core->userVariables[0].value);
  ASSERT_EQ(MatrixCatalogViewOpen(nullptr), 1);
  Select(0);
  EXPECT_EQ(Utf8(KeyLabel(2)), "Vect");
  bar->KeySet().keys[2]->action(bar->KeySet().keys[2], 2);
  EXPECT_EQ(Dimensions(0), "6");
  EXPECT_EQ(Utf8(KeyLabel(2)), "Vect\u2022");
  EXPECT_EQ(Printed(core->matrices[1]), "[1,2,3,4,5,6]");
  bar->KeySet().keys[2]->action(bar->KeySet().keys[2], 2);
  EXPECT_EQ(Printed(core->matrices[1]), "[[1,2,3,4,5,6]]");
  EXPECT_NE(core->changedMatrices & (1 << 1), 0);
  // "Send" on M3: the adapter checked, the report flag set, the object sent.
  Select(2);
  bar->KeySet().keys[3]->action(bar->KeySet().keys[3], 3);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(Utf8(g_sent[0].name), "M3");
  EXPECT_EQ((std::vector<int64_t>{g_sent[0].type, g_sent[0].timeout, g_sent[0].flag, g_sent[0].noSwitch}),
            (std::vector<int64_t>{4, 5000, 1, 0}));
  EXPECT_EQ(core->linkRequestPending, 1);
  g_adapter = 0;
  bar->KeySet().keys[3]->action(bar->KeySet().keys[3], 3);
  EXPECT_EQ(g_sent.size(), 1u);
  // Beyond row 9 neither key is offered.
  Select(10);
  EXPECT_EQ(Utf8(KeyLabel(2)), "");
  EXPECT_EQ(Utf8(KeyLabel(3)), "");
  MatrixCatalogViewLeave(nullptr);
  g_adapter = 1;
  ASSERT_EQ(ListCatalogViewOpen(nullptr), 1);
  Select(2);
  bar->KeySet().keys[3]->action(bar->KeySet().keys[3], 3);
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(Utf8(g_sent[1].name), "L3");
  EXPECT_EQ(g_sent[1].type, 3u);
  ListCatalogViewLeave(nullptr);
}

TEST_F(VarCatalogs, PicksOpenTheEditorsAndTheSelectionIsRemembered) {
  for (int i = 0; i < 10; ++i) {
    const std::u16string name = u"U" + std::u16string(1, char16_t(u'A' + i));
    ASSERT_EQ(StoreUserVariable(core.get(), name.c_str(), Eval(u"[[1]]")), 1);
    ValueRelease(core->userVariables[i].value);
  }
  // Row 17 of 20 comes back as row 17.
  ASSERT_EQ(MatrixCatalogViewOpen(nullptr), 1);
  Select(17);
  MatrixCatalogViewLeave(nullptr);
  EXPECT_EQ(core->matrixCatalogRow, 17);
  ASSERT_EQ(MatrixCatalogViewOpen(nullptr), 1);
  EXPECT_EQ(VariableCatalogChooser()->Selection(), 17);
  // A pick opens view 6 on that record (the catalogue stands as the current view).
  core->viewAction = &SystemViewTable()[MATRIX_CATALOG_VIEW];
  Select(4);
  PressKey(30);
  EXPECT_EQ(core->editorTarget, 4);
  ASSERT_NE(matedit::ViewMatrixEditor(), nullptr);
  EXPECT_EQ(matedit::ViewMatrixEditor()->record, 4);
  EXPECT_EQ(VariableCatalogChooser(), nullptr);
  matedit::MatrixEditViewLeave(nullptr);
  // The list catalogue's "Edit" opens view 8 with the row + 1.
  ASSERT_EQ(ListCatalogViewOpen(nullptr), 1);
  core->viewAction = &SystemViewTable()[LIST_CATALOG_VIEW];
  Select(2);
  bar->KeySet().keys[0]->action(bar->KeySet().keys[0], 0);
  EXPECT_EQ(core->editorTarget, 3);
  ASSERT_NE(listview::ViewListEditor(), nullptr);
  EXPECT_EQ(listview::ViewListEditor()->CurrentList(), 2);
  listview::ListEditViewLeave(nullptr);
  core->viewAction = HomeViewRecord();
}

// The catalogues' saved state is the chooser's scroll offset and selection, two 16-bit words; a
// restore opens the catalogue on that row, and a short block changes nothing.
TEST_F(VarCatalogs, TheCataloguesSaveAndRestoreTheirSelection) {
  const std::string expected = PythonOutput("-c 'import struct; print(struct.pack(\"<HH\", 0, 6).hex())'");
  for (bool matrices : {true, false}) {
    const AppViewEntry& row = SystemViewTable()[matrices ? MATRIX_CATALOG_VIEW : LIST_CATALOG_VIEW];
    ASSERT_NE(row.saveHook, nullptr);
    ASSERT_NE(row.restoreHook, nullptr);
    uint32_t length = 7;
    const void* saved = &length;
    row.saveHook(&row, &length, &saved);
    EXPECT_EQ(length, 0u) << "nothing open";
    EXPECT_EQ(saved, nullptr);
    ASSERT_EQ(row.openHook(&row), 1);
    Select(6);
    row.saveHook(&row, &length, &saved);
    ASSERT_EQ(length, 4u);
    std::string hex;
    for (uint32_t i = 0; i < length; ++i) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", static_cast<const uint8_t*>(saved)[i]);
      hex += b;
    }
    EXPECT_EQ(hex + "\n", expected);
    row.leaveHook(nullptr);
    if (matrices) core->matrixCatalogRow = 0; else core->listCatalogRow = 0;
    row.restoreHook(&row, saved, length);
    ASSERT_NE(VariableCatalogChooser(), nullptr);
    EXPECT_EQ(VariableCatalogIsMatrices(), matrices);
    EXPECT_EQ(VariableCatalogChooser()->Selection(), 6);
    Select(2);
    row.restoreHook(&row, saved, 2);
    EXPECT_EQ(VariableCatalogChooser()->Selection(), 2);
    MemFree(const_cast<void*>(saved));
    row.leaveHook(nullptr);
  }
}

// ---- The keeper with the real rows ----

int32_t OpenElsewhere(const AppViewEntry*) { return 1; }
// A view without saved state to leave for and come back from.
const AppViewEntry ELSEWHERE{OpenElsewhere, nullptr, nullptr, -1, 99, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};

const KeptViewRecord* KeptFor(const CalcState& core, const AppViewEntry* row) {
  for (int32_t i = 0; i < core.keptViews.count; ++i)
    if (core.keptViews.records[i].appIndex == row->appIndex && core.keptViews.records[i].viewIndex == row->viewIndex)
      return &core.keptViews.records[i];
  return nullptr;
}

// The catalogues and editors of the system table left for another view keep their record, which
// the same row gets back when it opens again (then freed, once: the ASan build checks it); a
// record is never handed to another row, nor to the editor opened on another matrix.
TEST_F(VarCatalogs, TheKeeperGivesTheRealRowsTheirPlaceBack) {
  for (int i = 0; i < 10; ++i) {
    const std::u16string name = u"U" + std::u16string(1, char16_t(u'A' + i));
    ASSERT_EQ(StoreUserVariable(core.get(), name.c_str(), Eval(u"[[1]]")), 1);
    ValueRelease(core->userVariables[i].value);
  }
  SetMatrix(1, u"[[1,2,3],[4,5,6],[7,8,9]]");
  SetList(1, u"{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20}");
  SetList(2, u"{5,6}");
  const AppViewEntry* rows = SystemViewTable();
  const AppViewEntry* matrixCatalog = &rows[MATRIX_CATALOG_VIEW];
  const AppViewEntry* matrixEditor = &rows[matedit::MATRIX_EDIT_VIEW];
  const AppViewEntry* listCatalog = &rows[LIST_CATALOG_VIEW];
  const AppViewEntry* listEditor = &rows[listview::LIST_EDIT_VIEW];
  auto go = [&](const AppViewEntry* row) { ASSERT_EQ(CalcState::SwitchViewAction(core.get(), row), 1); };
  // An editor left for elsewhere keeps its record; row n of its catalogue picked again takes it
  // (the record handed back, or freed when it belongs to another variable).
  auto leaveAndPick = [&](const AppViewEntry* editorRow, const AppViewEntry* catalog, int32_t n) {
    go(&ELSEWHERE);
    EXPECT_NE(KeptFor(*core, editorRow), nullptr);
    go(catalog);
    EXPECT_NE(VariableCatalogChooser(), nullptr);
    if (VariableCatalogChooser()) Select(n);
    PressKey(30);
    EXPECT_EQ(KeptFor(*core, editorRow), nullptr);
  };
  core->viewAction = &ELSEWHERE;

  // The matrix catalogue, scrolled to its end and back up to row 12.
  go(matrixCatalog);
  ASSERT_NE(VariableCatalogChooser(), nullptr);
  ASSERT_EQ(VariableCatalogChooser()->state.count, 20);
  Select(19);
  Select(12);
  const int32_t scroll = VariableCatalogChooser()->state.scroll;
  go(&ELSEWHERE);
  ASSERT_NE(KeptFor(*core, matrixCatalog), nullptr);
  EXPECT_EQ(KeptFor(*core, matrixCatalog)->row, matrixCatalog);
  EXPECT_EQ(KeptFor(*core, matrixCatalog)->length, 4u);
  core->matrixCatalogRow = 0;  // the catalogue's own row memory out of the way
  go(matrixCatalog);
  ASSERT_NE(VariableCatalogChooser(), nullptr);
  EXPECT_EQ(VariableCatalogChooser()->Selection(), 12);
  EXPECT_EQ(VariableCatalogChooser()->state.scroll, scroll);
  EXPECT_EQ(KeptFor(*core, matrixCatalog), nullptr) << "handed back and freed";

  // Its editor on M1 (row 0), the cursor on row 3, column 2: the catalogue's record is kept on the
  // way, and both come back through the catalogue's Enter.
  Select(0);
  PressKey(30);
  ASSERT_NE(matedit::ViewMatrixEditor(), nullptr);
  EXPECT_NE(KeptFor(*core, matrixCatalog), nullptr);
  matedit::ViewMatrixEditor()->visibleRows = 6;  // as painted
  matedit::ViewMatrixEditor()->cursorRow = 2;
  matedit::ViewMatrixEditor()->cursorColumn = 1;
  leaveAndPick(matrixEditor, matrixCatalog, 0);
  ASSERT_NE(matedit::ViewMatrixEditor(), nullptr);
  EXPECT_EQ(matedit::ViewMatrixEditor()->record, 0);
  EXPECT_EQ(matedit::ViewMatrixEditor()->AbsoluteRow(), 2);
  EXPECT_EQ(matedit::ViewMatrixEditor()->cursorColumn, 1);
  // Left again, and opened on M5: M1's record is freed, not handed over.
  leaveAndPick(matrixEditor, matrixCatalog, 4);
  ASSERT_NE(matedit::ViewMatrixEditor(), nullptr);
  EXPECT_EQ(matedit::ViewMatrixEditor()->record, 4);
  EXPECT_EQ(matedit::ViewMatrixEditor()->AbsoluteRow(), 0);
  EXPECT_EQ(matedit::ViewMatrixEditor()->cursorColumn, 0);
  go(&ELSEWHERE);

  // The list catalogue on L2, then its editor on L1 scrolled down to element 15.
  go(listCatalog);
  ASSERT_NE(VariableCatalogChooser(), nullptr);
  Select(1);
  go(&ELSEWHERE);
  core->listCatalogRow = 0;
  go(listCatalog);
  EXPECT_EQ(VariableCatalogChooser()->Selection(), 1);
  EXPECT_EQ(KeptFor(*core, listCatalog), nullptr);
  Select(0);
  PressKey(30);
  listview::CListEdit* editor = listview::ViewListEditor();
  ASSERT_NE(editor, nullptr);
  editor->visibleRows = 6;  // as painted
  editor->firstRow = 10;
  editor->cursorRow = 4;
  // L1 picked again comes back scrolled; then L2 starts at its first element, L1's record freed
  // unused.
  struct Pick {
    int32_t list, firstRow, element;
  };
  for (const Pick& p : {Pick{0, 10, 14}, Pick{1, 0, 0}}) {
    SCOPED_TRACE(p.list);
    leaveAndPick(listEditor, listCatalog, p.list);
    editor = listview::ViewListEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ((std::vector<int32_t>{editor->CurrentList(), editor->firstRow, editor->CurrentElement()}),
              (std::vector<int32_t>{p.list, p.firstRow, p.element}));
  }
  go(&ELSEWHERE);

  // Another table's row under the list catalogue's numbers finds the record and frees it unused.
  const AppViewEntry twin = *listCatalog;
  const int32_t before = core->keptViews.count;
  ASSERT_NE(KeptFor(*core, listCatalog), nullptr);
  go(&twin);
  EXPECT_EQ(KeptFor(*core, listCatalog), nullptr);
  EXPECT_EQ(core->keptViews.count, before - 1);
  go(&ELSEWHERE);
  EXPECT_EQ(KeptFor(*core, listCatalog)->row, &twin);
  go(listCatalog);
  EXPECT_EQ(KeptFor(*core, listCatalog), nullptr);
  go(&ELSEWHERE);
  DropKeptViewRecords(core.get(), true);
  EXPECT_EQ(core->keptViews.count, 0);
}

// ---- The Memory Manager ----

std::vector<int32_t> g_painted;

TEST_F(VarCatalogs, MemoryManagerEntriesKindsAndKeys) {
  MemoryManagerHooks hooks;
  hooks.paintKind = [](CChoose2*, int32_t kind, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) {
    g_painted.push_back(kind);
  };
  InstallMemoryManagerHooks(hooks);
  struct Case {
    bool user, cas;
    int32_t count;
    std::vector<int32_t> kinds;  // of entries 6, 7, 8
  };
  const Case cases[] = {
      {false, false, 7, {6, -1, -1}}, {true, false, 8, {6, 7, -1}}, {false, true, 8, {6, 8, -1}}, {true, true, 9, {6, 7, 8}}};
  for (const Case& c : cases) {
    if (c.user) ASSERT_EQ(StoreUserVariable(core.get(), u"UV", Eval(u"5")), 1);
    if (c.cas) Cas(u"cx:=3");
    ASSERT_EQ(OpenMemoryManager(), 1);
    EXPECT_EQ(MemoryManagerEntryCount(), c.count);
    EXPECT_EQ((std::vector<int32_t>{MemoryManagerKindOfEntry(6), MemoryManagerKindOfEntry(7), MemoryManagerKindOfEntry(8)}),
              c.kinds);
    g_painted.clear();
    MemoryManagerChooser()->Paint();
    EXPECT_EQ(int32_t(g_painted.size()) >= 1, true);
    EXPECT_EQ(g_painted[0], 0);
    EXPECT_EQ(Utf8(KeyLabel(2)), "Clone");
    EXPECT_EQ(Utf8(KeyLabel(3)), "Send");
    EXPECT_EQ(Utf8(KeyLabel(5)), "View");
    EXPECT_NE(MemoryManagerList(MEMORY_LIST_LIST), nullptr);
    EXPECT_EQ(MemoryManagerList(MEMORY_LIST_LIST)->count, 10u);
    EXPECT_EQ(MemoryManagerList(MEMORY_MATRIX_LIST)->count, 10u);
    MemoryManagerViewLeave(nullptr);
    while (core->userVariableCount > 0) DeleteUserVariable(core.get(), 0);
    CasPurgeVariables();
  }
  InstallMemoryManagerHooks(MemoryManagerHooks{});
}

std::vector<std::u16string> g_titled;

// Texts shown under a title are recorded, title then text.
void RecordTitledTexts() {
  g_titled.clear();
  SetTitledTextShower([](const char16_t* title, const char16_t* text) {
    g_titled.push_back(title);
    g_titled.push_back(text);
  });
}

TEST_F(VarCatalogs, MemoryManagerEditShowsValuesAndRunsTheEditors) {
  RecordTitledTexts();
  ASSERT_EQ(StoreUserVariable(core.get(), u"UR", Eval(u"2.5")), 1);
  ValueRelease(core->userVariables[0].value);
  Cas(u"ce:=x+1");
  ASSERT_EQ(OpenMemoryManager(), 1);
  VariableList* user = MemoryManagerList(MEMORY_USER_LIST);
  int32_t ur = -1;
  for (uint32_t i = 0; i < user->count; ++i)
    if (std::u16string(user->entries[i].name) == u"UR") ur = int32_t(i);
  ASSERT_GE(ur, 0);
  EXPECT_EQ(MemoryManagerEditRecord(user, ur), 1);
  VariableList* cas = MemoryManagerList(MEMORY_CAS_LIST);
  ASSERT_EQ(cas->count, 1u);
  EXPECT_EQ(MemoryManagerEditRecord(cas, 0), 1);
  EXPECT_EQ(g_titled, (std::vector<std::u16string>{u"UR", u"2.5", u"ce", u"x+1"}));
  SetTitledTextShower(nullptr);
  MemoryManagerViewLeave(nullptr);
}

TEST_F(VarCatalogs, MemoryManagerEditOpensAUserFunctionInTheDefineForm) {
  // Made through the Define form itself.
  ASSERT_EQ(OpenDefineForm(), 1);
  Cdialog* define = FocusedAs<Cdialog>();
  ASSERT_NE(define, nullptr);
  define->SelectItem(FORM_ITEM_EDIT, DEFINE_NAME_FIELD);
  define->StoreText(u"HF");
  define->SelectItem(FORM_ITEM_EDIT, DEFINE_FUNCTION_FIELD);
  define->StoreText(u"X*2");
  define->ForceCheck(0, 1);
  ASSERT_EQ(DefineStore(define), 1);
  delete define;
  const int32_t i = FindUserVariable(core.get(), u"HF");
  ASSERT_GE(i, 0);
  ASSERT_EQ(ValueTypeOf(core->userVariables[i].value), 11);
  ASSERT_EQ(OpenMemoryManager(), 1);
  VariableList* user = MemoryManagerList(MEMORY_USER_LIST);
  ASSERT_EQ(user->count, 1u);
  EXPECT_EQ(MemoryManagerEditRecord(user, 0), 1);
  Cdialog* form = FocusedAs<Cdialog>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Narrow(form->GetTextField(DEFINE_FUNCTION_FIELD)), "X*2");
  delete form;
  MemoryManagerViewLeave(nullptr);
}

// The modal runs over one record: the first turn of the editor's own loop inserts a zero and
// closes it (a posted message ends that turn's wait); the variable holds the edit afterwards and
// the soft keys are back.
TEST_F(VarCatalogs, MemoryManagerEditRunsTheEditorsModally) {
  SetList(2, u"{1}");
  SetMatrix(3, u"[[4]]");
  ASSERT_EQ(OpenMemoryManager(), 1);
  const SoftKeySet before = bar->KeySet();
  core->perTurnHook = [](uintptr_t) {
    gCalcState->perTurnHook = nullptr;
    if (listview::CListEdit* e = listview::CurrentListEditor()) {
      EXPECT_EQ(e->ListCount(), 1);
      EXPECT_EQ(e->InsertZero(), 1);
      e->Close();
    }
    MessageQueue::Post(gMessageQueue, nullptr, EVENT_NONE, 0);
  };
  EXPECT_EQ(MemoryManagerEditRecord(MemoryManagerList(MEMORY_LIST_LIST), 1), 1);
  EXPECT_EQ(Printed(core->lists[2]), "{0,1}");
  EXPECT_EQ(listview::CurrentListEditor(), nullptr);
  core->perTurnHook = [](uintptr_t) {
    gCalcState->perTurnHook = nullptr;
    if (matedit::CMatrixEdit* m = matedit::FocusedMatrixEditor()) {
      EXPECT_EQ(m->InsertRowColumn(0, 0), 1);
      m->Close();
    }
    MessageQueue::Post(gMessageQueue, nullptr, EVENT_NONE, 0);
  };
  EXPECT_EQ(MemoryManagerEditRecord(MemoryManagerList(MEMORY_MATRIX_LIST), 2), 1);
  EXPECT_EQ(Printed(core->matrices[3]), "[[0],[4]]");
  EXPECT_EQ(bar->KeySet().keys[2], before.keys[2]);
  MessageQueue::Flush(gMessageQueue);
  MemoryManagerViewLeave(nullptr);
}

// The delete keys ask the question of the selected kind (the entry moved past the histories while
// there are no user variables) in a box with OK, Cancel and the question image; a cancelled one
// changes nothing.
TEST_F(VarCatalogs, MemoryManagerDeleteKeysAskTheSelectedKindsQuestion) {
  struct Case {
    bool user;
    std::vector<uint32_t> questions;
  };
  const Case cases[] = {{false, {1315, 642, 641, 643, 1328, 1368, 1368, 1370}},
                        {true, {1315, 642, 641, 643, 1328, 1368, 1368, 1369, 1370}}};
  Cas(u"cq:=5");
  for (const Case& c : cases) {
    if (c.user) ASSERT_EQ(StoreUserVariable(core.get(), u"UQ", Eval(u"1")), 1);
    ASSERT_EQ(OpenMemoryManager(), 1);
    ASSERT_EQ(MemoryManagerEntryCount(), int32_t(c.questions.size()));
    for (int32_t entry = 0; entry < MemoryManagerEntryCount(); ++entry)
      for (uint8_t key : {uint8_t(19), uint8_t(70)}) {
        MemoryManagerChooser()->SetSelection(entry);
        desktop->SetFocus(MemoryManagerChooser());
        PressKey(key);
        CMessageBox* box = FocusedAs<CMessageBox>();
        ASSERT_NE(box, nullptr) << entry;
        EXPECT_EQ(std::u16string(box->Text()), GetLangString(c.questions[size_t(entry)])) << entry;
        EXPECT_EQ(box->Image(), &IMAGE_QUESTION_ICON);
        CMessageBox::Close(box, MESSAGE_CANCEL);
      }
    desktop->SetFocus(MemoryManagerChooser());
    PressKey(55);
    CMessageBox* box = FocusedAs<CMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Utf8(box->Text()), "Are you sure you want to clear all memory?");
    CMessageBox::Close(box, MESSAGE_CANCEL);
    EXPECT_EQ(MemoryManagerEntryCount(), int32_t(c.questions.size())) << "nothing deleted";
    EXPECT_EQ(MemoryManagerKeyHook(Key(42)), 0) << "other keys are not taken";
    MemoryManagerViewLeave(nullptr);
  }
  EXPECT_EQ(Utf8(GetLangString(MemoryDeleteQuestion(8))), "Are you sure you want to delete all CAS variables");
  EXPECT_EQ(MemoryDeleteQuestion(9), 0u);
}

// A confirmed question deletes what it named and the screen shows the kinds left; clearing all
// memory empties every kind.
TEST_F(VarCatalogs, MemoryManagerConfirmedQuestionsDeleteAndShowTheKindsLeft) {
  SetList(1, u"{1,2}");
  ASSERT_EQ(StoreUserVariable(core.get(), u"UQ", Eval(u"1")), 1);
  Cas(u"cq:=5");
  ASSERT_EQ(OpenMemoryManager(), 1);
  ASSERT_EQ(MemoryManagerEntryCount(), 9);
  auto confirm = [&](int32_t entry, uint8_t key) {
    MemoryManagerChooser()->SetSelection(entry);
    desktop->SetFocus(MemoryManagerChooser());
    PressKey(key);
    Answer(MESSAGE_OK);
  };
  confirm(4, 19);  // lists
  EXPECT_EQ(Printed(core->lists[1]), "{}");
  EXPECT_EQ(MemoryManagerEntryCount(), 9);
  confirm(7, 70);  // user variables
  EXPECT_EQ(core->userVariableCount, 0);
  EXPECT_EQ(MemoryManagerEntryCount(), 8);
  EXPECT_EQ(MemoryManagerKindOfEntry(7), 8);
  EXPECT_EQ(MemoryManagerChooser()->Count(), 8);
  confirm(7, 19);  // now the CAS variables
  EXPECT_FALSE(CasVariableExists(u"cq"));
  EXPECT_EQ(MemoryManagerEntryCount(), 7);
  EXPECT_EQ(MemoryManagerChooser()->Selection(), 6) << "kept within the entries";
  SetList(2, u"{3}");
  ASSERT_EQ(StoreUserVariable(core.get(), u"UR", Eval(u"2")), 1);
  confirm(0, 55);
  EXPECT_EQ(Printed(core->lists[2]), "{}");
  EXPECT_EQ(core->userVariableCount, 0);
  EXPECT_EQ(MemoryManagerEntryCount(), 7);
  MemoryManagerViewLeave(nullptr);
  EXPECT_EQ(MemoryManagerChooser(), nullptr);
  EXPECT_EQ(MemoryManagerList(MEMORY_USER_LIST), nullptr) << "the lists go with the screen";
}

// "View" (and a pick) on the user variables opens their screen over a list of its own; "Edit"
// there shows a real under its name, the delete key removes the last variable and the Memory
// Manager comes back.
TEST_F(VarCatalogs, MemoryManagerViewOpensTheVariableScreenWhoseKeysEditAndDelete) {
  const StartupServices saved = *MutableStartupServices();
  MutableStartupServices()->specialViewRecord = SpecialViewRecord;
  RecordTitledTexts();
  ASSERT_EQ(StoreUserVariable(core.get(), u"UR", Eval(u"2.5")), 1);
  ValueRelease(core->userVariables[0].value);
  core->viewAction = nullptr;  // the fixture's list stays
  ASSERT_EQ(CalcState::SwitchViewAction(core.get(), &SystemViewTable()[MEMORY_MANAGER_VIEW]), 1);
  ASSERT_NE(MemoryManagerChooser(), nullptr);
  EXPECT_EQ(MemoryManagerEntryCount(), 8);
  MemoryManagerChooser()->SetSelection(7);
  desktop->SetFocus(MemoryManagerChooser());
  PressKey(30);
  EXPECT_EQ(MemoryManagerChooser(), nullptr);
  CChoose2* screen = VariableScreenChooser();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(core->viewAction->viewIndex, VIEW_CODE_USER_VARIABLES);
  EXPECT_EQ(screen->Count(), 1);
  EXPECT_EQ(Utf8(screen->EntryText(0)), "UR");
  EXPECT_EQ(Utf8(KeyLabel(0)), "Edit");
  bar->KeySet().keys[0]->action(bar->KeySet().keys[0], 0);
  desktop->SetFocus(screen);
  PressKey(30);
  EXPECT_EQ(g_titled, (std::vector<std::u16string>{u"UR", u"2.5", u"UR", u"2.5"}));
  PressKey(19);
  EXPECT_EQ(core->userVariableCount, 0);
  EXPECT_EQ(VariableScreenChooser(), nullptr);
  ASSERT_NE(MemoryManagerChooser(), nullptr);
  EXPECT_EQ(core->viewAction, &SystemViewTable()[MEMORY_MANAGER_VIEW]);
  EXPECT_EQ(MemoryManagerEntryCount(), 7);
  MemoryManagerViewLeave(nullptr);
  core->viewAction = HomeViewRecord();
  SetTitledTextShower(nullptr);
  *MutableStartupServices() = saved;
}

// "Send" hands every object of the selected kind to the link, "Clone" every list, matrix,
// program, note and app; without an adapter nothing goes, and "Send" has no label past the lists.
TEST_F(VarCatalogs, MemoryManagerSendAndCloneHandTheirObjectsToTheLink) {
  ASSERT_EQ(OpenMemoryManager(), 1);
  auto press = [&](int32_t key) { bar->KeySet().keys[key]->action(bar->KeySet().keys[key], key); };
  auto names = [&] {
    std::string out;
    for (const Sent& s : g_sent) {
      out += Utf8(s.name) + ":" + std::to_string(s.type) + " ";
      EXPECT_EQ(s.timeout, 5000u);
      EXPECT_EQ(s.flag, 1);
      EXPECT_EQ(s.noSwitch, 0);
    }
    g_sent.clear();
    return out;
  };
  MemoryManagerChooser()->SetSelection(3);
  core->linkRequestPending = 0;
  press(3);
  EXPECT_EQ(names(), "M0:4 M1:4 M2:4 M3:4 M4:4 M5:4 M6:4 M7:4 M8:4 M9:4 ");
  EXPECT_EQ(core->linkRequestPending, 1);
  MemoryManagerChooser()->SetSelection(4);
  press(3);
  EXPECT_EQ(names(), "L0:3 L1:3 L2:3 L3:3 L4:3 L5:3 L6:3 L7:3 L8:3 L9:3 ");
  MemoryManagerChooser()->SetSelection(1);  // no programs
  press(3);
  EXPECT_EQ(names(), "");
  EXPECT_EQ(Utf8(KeyLabel(3)), "Send");
  MemoryManagerChooser()->SetSelection(5);
  EXPECT_EQ(Utf8(KeyLabel(3)), "");
  press(3);
  EXPECT_EQ(names(), "");
  // With no programs and no notes "Clone" sends the twenty lists and matrices and the apps.
  press(2);
  std::string expected;
  for (const char* family : {"L", "M"})
    for (int d = 0; d < 10; ++d) expected += family + std::to_string(d) + (family[0] == 'L' ? ":3 " : ":4 ");
  for (int32_t i = 0; core->appInstances && i < core->persistent.appEntryCount; ++i)
    expected += Utf8(core->appInstances[i]->name) + ":2 ";
  EXPECT_EQ(names(), expected);
  g_adapter = 0;
  press(2);
  MemoryManagerChooser()->SetSelection(3);
  press(3);
  EXPECT_EQ(names(), "");
  MemoryManagerViewLeave(nullptr);
}

}  // namespace
