// The Spreadsheet fixture with a desktop of its own pixels, the event loop's queue and timer list
// on the frozen clock: the grid's window, its forms and its views' hooks run as in the firmware.
#pragma once

#include "apps/stats/spreadsheet/sheetwindow.h"
#include "frozen_desktop.h"
#include "spreadsheet_fixture.h"
#include "ui/forms/dialog.h"
#include "ui/messagebox/messagebox.h"

namespace sheettest {

class SheetWindowTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    screen_.Open();
    desktop_ = screen_.desktop;
  }
  void TearDown() override {
    spreadsheet::SpreadsheetViewLeave(nullptr);
    // Forms and message boxes left over the grid.
    while (Cdialog* form = GetFocusedDialog()) delete form;
    while (auto* box = desktop_ ? dynamic_cast<CMessageBox*>(desktop_->GetFocus(0)) : nullptr)
      CMessageBox::Close(box, MESSAGE_CANCEL);
    line_.Close(core_.get());
    for (char16_t*& t : core_->textSlots) {
      MemFree(t);
      t = nullptr;
    }
    screen_.Close();
    mirel::host::FreezeClock(false);
    SheetTest::TearDown();
  }
  void Select(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    Cells()->SetI32(spreadsheet::CELLS_SELECTION_ACTIVE, 0);
    Cells()->SetI32(spreadsheet::CELLS_CURSOR_ROW, r1);
    Cells()->SetI32(spreadsheet::CELLS_CURSOR_COLUMN, c1);
    spreadsheet::SetAnchor(Cells(), r1, c1, 0);
    spreadsheet::SetEnd(Cells(), r2, c2);
  }

  // The grid opened as its views table row opens it.
  spreadsheet::CSpreadsheet* Open() {
    const AppViewEntry& row = app_->header.record->views[APP_VIEW_NUMERIC];
    EXPECT_EQ(row.openHook(&row), 1);
    return spreadsheet::OpenSpreadsheetWindow();
  }
  // The shared entry line over the desktop, lent as the firmware lends it.
  CCommandLine* UseEntryLine() { return line_.Open(core_.get(), desktop_); }
  static int32_t Key(Cwindow* w, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return w->OnKey(&e);
  }
  // The focused message box's text, the box closed ("" without one).
  std::u16string TakeMessage() {
    auto* box = dynamic_cast<CMessageBox*>(desktop_->GetFocus(0));
    if (!box) return u"";
    std::u16string text = box->Text();
    CMessageBox::Close(box, MESSAGE_CANCEL);
    return text;
  }
  int32_t Row() { return Cells()->I32(spreadsheet::CELLS_CURSOR_ROW); }
  int32_t Column() { return Cells()->I32(spreadsheet::CELLS_CURSOR_COLUMN); }
  void Cursor(int32_t row, int32_t column) {
    Cells()->SetI32(spreadsheet::CELLS_CURSOR_ROW, row);
    Cells()->SetI32(spreadsheet::CELLS_CURSOR_COLUMN, column);
  }

  frameworktest::FrozenDesktop screen_;
  CDesktop* desktop_ = nullptr;
  frameworktest::LentEntryLine line_;
};

}  // namespace sheettest
