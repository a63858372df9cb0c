// The view position record of numeric views and forms: byte for byte against a struct builder
// written from its table, a round trip through the query and the restore, and records that
// arrive malformed.
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/stringutil.h"
#include "plotviews_doubles.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/services/viewposition.h"
#include "view_position_oracle.h"
#include "window_fixture.h"

namespace {

// The entry line as the position code sees it: its text and cursor.
struct LineDouble {
  std::u16string text;
  int32_t cursor = 0;
  std::vector<std::u16string> set;
};
LineDouble g_line;

// A chain of three pages with two edit fields each.
FormEditField g_fields[2];
FormPage g_pages[3];
std::vector<uint8_t> g_formBytes;

class ViewPosition : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    g_line = LineDouble{};
    g_formBytes.clear();
    FormServices s = GetFormServices();
    saved_ = s;
    s.entryText = [] { return WideDup(g_line.text.c_str()); };
    s.entryCursor = [] { return g_line.cursor; };
    s.setEntryCursor = [](int32_t p) { g_line.cursor = p; };
    s.setEntryText = [](const char16_t* t) { g_line.set.emplace_back(t); };
    InstallFormServices(s);
    for (FormEditField& f : g_fields) f = FormEditField{};
    g_fields[0].y = 20;
    g_fields[1].y = 60;
    for (int32_t i = 0; i < 3; ++i) {
      g_pages[i] = FormPage{};
      g_pages[i].editFieldCount = 2;
      g_pages[i].editFields = g_fields;
      g_pages[i].initialItemKind = FORM_ITEM_EDIT;
      g_pages[i].previousPage = i > 0 ? &g_pages[i - 1] : nullptr;
      g_pages[i].nextPage = i < 2 ? &g_pages[i + 1] : nullptr;
    }
  }
  void TearDown() override {
    InstallFormServices(saved_);
    WindowTest::TearDown();
  }
  std::unique_ptr<FakeNumView> MakeView() {
    BitmapTemplate placement{&parent_, 0, 0, 320, 219};
    parent_ = desktop;
    auto view = std::make_unique<FakeNumView>(placement, 1, 3, 0);
    desktop->SetFocus(view.get());
    return view;
  }
  Cbitmap* parent_ = nullptr;
  FormServices saved_;
};

TEST_F(ViewPosition, NumericRecordsMatchTheTableAndComeBackWhole) {
  auto view = MakeView();
  view->selectedRow = 3;
  view->selectedColumn = 2;
  view->firstVisibleRow = 40;
  view->paintState.sourceKind = 1;
  view->paintState.firstDataColumn = 1;
  view->paintState.visibleDataColumns = 2;
  view->flags |= 0x10000 | 0x40000;
  const uint32_t request[2] = {0x11223344, 7};
  uint32_t size = 0;
  uint8_t* record = nullptr;
  FillViewPositionRecord(request, &size, &record, 1, 9);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(size, VIEW_POSITION_HEAD);
  EXPECT_EQ(HexOf(record, size),
            RecordOracle("numeric 287454020 7 3 2 40 1,1,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 1 5 1 2 0 1 0 0"));
  // Changed, then restored from the record.
  view->selectedRow = view->selectedColumn = view->firstVisibleRow = 0;
  view->paintState.firstDataColumn = 0;
  view->paintState.visibleDataColumns = 1;
  view->flags &= ~uint32_t(0x70000);
  view->flags |= 0x20000;
  static int reopened = 0;
  reopened = 0;
  ApplyViewPosition(view.get(), 5, record, size, [](uint8_t b, uintptr_t a, const uint8_t*) { reopened = b * 10 + int(a); },
                    nullptr);
  EXPECT_EQ(reopened, 15);
  EXPECT_EQ(view->selectedRow, 3);
  EXPECT_EQ(view->selectedColumn, 2);
  EXPECT_EQ(view->firstVisibleRow, 40);
  EXPECT_EQ(view->paintState.firstDataColumn, 1u);
  EXPECT_EQ(view->paintState.visibleDataColumns, 2);
  EXPECT_EQ(view->flags & 0x70000, 0x50000u);
  MemFree(record);

  // With the entry line open over the view: its text and cursor follow the head.
  NumViewPosition p;
  p.selectedRow = 1;
  p.entryOpen = 1;
  p.entryCursor = 2;
  p.entryText = WideDup(u"x+1");
  p.entryUnits = 4;
  record = EncodeNumViewPosition(request, p, 1, &size);
  EXPECT_EQ(size, VIEW_POSITION_HEAD + 8);
  EXPECT_EQ(HexOf(record, size),
            RecordOracle("numeric 287454020 7 1 0 0 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 0 0 0 0 0 1 1 2 x+1"));
  ApplyViewPosition(view.get(), 0, record, size, nullptr, nullptr);
  EXPECT_EQ(g_line.set, (std::vector<std::u16string>{u"x+1"}));
  EXPECT_EQ(g_line.cursor, 2);
  // A text length past the record: the position comes back without the text.
  g_line.set.clear();
  WriteU32Le(50, record + 148);
  view->selectedRow = 0;
  ApplyViewPosition(view.get(), 0, record, size, nullptr, nullptr);
  EXPECT_EQ(view->selectedRow, 1);
  EXPECT_TRUE(g_line.set.empty());
  MemFree(record);
  NumViewPositionClear(&p);
}

TEST_F(ViewPosition, FormRecordsMatchTheTableAndClampThePageCount) {
  Cdialog* form = CreateForm(&g_pages[0], 0);
  ASSERT_NE(form, nullptr);
  desktop->SetFocus(form);
  FormPageDown();
  form->SelectItem(FORM_ITEM_EDIT, 1);
  const uint32_t request[2] = {1, 2};
  uint32_t size = 0;
  uint8_t* record = nullptr;
  FillViewPositionRecord(request, &size, &record, 1, 3);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(HexOf(record, size), RecordOracle("form 1 2 3 1 1 2 0 0"));
  delete form;
  // Back on a new form: the page, the item and the form byte.
  form = CreateForm(&g_pages[0], 0);
  desktop->SetFocus(form);
  static int formByte = 0;
  formByte = 0;
  ApplyViewPosition(form, 0, record, size, nullptr, [](uint8_t b) { formByte = b; });
  EXPECT_EQ(form->PageNumber(), 2);
  EXPECT_EQ(form->state->currentIndex, 1u);
  EXPECT_EQ(formByte, 3);
  delete form;
  // Malformed: a page count far past the chain stops at the last page; a record of another kind
  // and a short record change nothing.
  struct Case {
    uint32_t pages;
    uint8_t kind;
    uint32_t size;
    int32_t page;
  };
  for (const Case& c : {Case{4000000000u, 0, size, 3}, Case{1, 7, size, 1}, Case{1, 0, 151, 1}}) {
    WriteU32Le(c.pages, record + 128);
    record[8] = c.kind;
    form = CreateForm(&g_pages[0], 0);
    desktop->SetFocus(form);
    ApplyViewPosition(form, 0, record, c.size, nullptr, nullptr);
    EXPECT_EQ(form->PageNumber(), c.page) << c.pages << " " << int(c.kind) << " " << c.size;
    delete form;
  }
  MemFree(record);
}

}  // namespace
