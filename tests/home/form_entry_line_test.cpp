// A pop-up form over the real entry line: the form holds a loan for its life, edits a field in
// the line, and the committed text comes back into the field.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/calcstate.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "platform/mirel/mirel_host.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/services/uilinks.h"

namespace {

class FormOverEntryLine : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::FailHeapAfter(-1);
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    desktop_ = std::make_unique<CDesktop>(320, 240);
    gDesktop = desktop_.get();
    line_ = std::make_unique<CCommandLine>(desktop_.get());
    core_->entryLine = line_.get();
    savedUi_ = GetUiLinks();
    UiLinks ui = savedUi_;
    ui.entryLine = [] { return static_cast<Cwindow*>(gCalcState->entryLine); };
    InstallUiLinks(ui);
    InstallEntryLineLending();
  }
  void TearDown() override {
    InstallFormServices({});
    InstallUiLinks(savedUi_);
    core_->entryLine = nullptr;
    line_.reset();
    gDesktop = nullptr;
    desktop_.reset();
    // A committed field pushes its text onto the recent entries.
    for (char16_t*& t : core_->textSlots) {
      MemFree(t);
      t = nullptr;
    }
    gCalcState = nullptr;
  }
  std::unique_ptr<CalcState> core_;
  std::unique_ptr<CDesktop> desktop_;
  std::unique_ptr<CCommandLine> line_;
  UiLinks savedUi_;
};

TEST_F(FormOverEntryLine, AFieldIsEditedInTheLineAndTheLoanEndsWithTheForm) {
  FormEditField fields[1];
  fields[0].x = 100;
  fields[0].y = 40;
  fields[0].width = 100;
  fields[0].defaultText = u"old";
  FormPage page;
  page.flags = FORM_PAGE_POPUP;
  page.editFieldCount = 1;
  page.editFields = fields;
  page.initialItemKind = FORM_ITEM_EDIT;
  Cwindow view(desktop_.get(), 0, 0, 320, 219);
  desktop_->SetFocus(&view);

  Cdialog* form = CreateForm(&page, 0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(line_->LoanCount(), 1);
  EXPECT_TRUE(line_->IsHidden());

  EditCurrentItem();
  EXPECT_EQ(desktop_->GetFocus(0), line_.get());
  EXPECT_EQ(desktop_->GetFocus(1), form);
  char16_t* shown = line_->CopyText();
  EXPECT_EQ(std::u16string(shown), u"old");
  MemFree(shown);

  line_->SetEditFormulaText(u"new");
  WindowEvent enter;
  enter.type = EVENT_KEY;
  enter.words[0] = 30;
  line_->OnKey(&enter);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"new");
  EXPECT_EQ(desktop_->GetFocus(0), form);
  EXPECT_EQ(line_->FieldEditDepth(), 0u);

  delete form;
  EXPECT_EQ(line_->LoanCount(), 0);
  EXPECT_EQ(desktop_->GetFocus(0), &view);
}

}  // namespace
