// A pop-up form over the real entry line: the form holds a loan for its life, edits a field in
// the line, and the committed text comes back into the field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "numbers/containers.h"
#include "platform/mirel/mirel_host.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "ui/windows/recordstream.h"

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
    view_.reset();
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

  // A pop-up form of one edit field at (100, 40) holding "old", over a plain focused view.
  Cdialog* OpenOneFieldForm(uint32_t fieldFlags = 0) {
    fields_[0] = FormEditField{};
    fields_[0].x = 100;
    fields_[0].y = 40;
    fields_[0].width = 100;
    fields_[0].defaultText = u"old";
    fields_[0].flags = fieldFlags;
    page_ = FormPage{};
    page_.flags = FORM_PAGE_POPUP;
    page_.editFieldCount = 1;
    page_.editFields = fields_;
    page_.initialItemKind = FORM_ITEM_EDIT;
    view_ = std::make_unique<Cwindow>(desktop_.get(), 0, 0, 320, 219);
    desktop_->SetFocus(view_.get());
    return CreateForm(&page_, 0);
  }
  void Key(uint8_t code) {
    WindowEvent key;
    key.type = EVENT_KEY;
    key.words[0] = code;
    line_->OnKey(&key);
  }
  std::u16string LineText() {
    char16_t* text = line_->CopyText();
    std::u16string copy = text ? text : u"";
    MemFree(text);
    return copy;
  }
  FormEditField fields_[1];
  FormPage page_;
  std::unique_ptr<Cwindow> view_;
};

TEST_F(FormOverEntryLine, AFieldIsEditedInTheLineAndTheLoanEndsWithTheForm) {
  Cdialog* form = OpenOneFieldForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(line_->LoanCount(), 1);
  EXPECT_TRUE(line_->IsHidden());

  EditCurrentItem();
  EXPECT_EQ(desktop_->GetFocus(0), line_.get());
  EXPECT_EQ(desktop_->GetFocus(1), form);
  EXPECT_EQ(LineText(), u"old");

  line_->SetEditFormulaText(u"new");
  Key(30);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"new");
  EXPECT_EQ(desktop_->GetFocus(0), form);
  EXPECT_EQ(line_->FieldEditDepth(), 0u);

  delete form;
  EXPECT_EQ(line_->LoanCount(), 0);
  EXPECT_EQ(desktop_->GetFocus(0), view_.get());
}

// The form's state stream ends with the line's field edit: a form saved while one of its fields is
// edited reopens that edit, text and caret, when the state is read back.
TEST_F(FormOverEntryLine, TheStateStreamCarriesTheFieldEdit) {
  Cdialog* form = OpenOneFieldForm();
  ASSERT_NE(form, nullptr);

  auto save = [&] {
    RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
    EXPECT_EQ(form->SerializeState(&measure), 1);
    std::vector<uint8_t> bytes(measure.size);
    RecordStream write = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(form->SerializeState(&write), 1);
    EXPECT_EQ(write.size, 0u);  // exactly the measured size written
    return bytes;
  };
  // Not editing: the stream says so and reading it opens nothing.
  std::vector<uint8_t> idle = save();
  EditCurrentItem();
  line_->SetEditFormulaText(u"12+3");
  line_->SetEditLineCursor(2);
  std::vector<uint8_t> editing = save();
  EXPECT_GT(editing.size(), idle.size());

  Key(46);
  ASSERT_EQ(line_->FieldEditDepth(), 0u);
  RecordStream readIdle = MakeRecordStream(STREAM_READ, idle.data(), uint32_t(idle.size()));
  EXPECT_EQ(form->SerializeState(&readIdle), 1);
  EXPECT_EQ(line_->FieldEditDepth(), 0u);

  RecordStream read = MakeRecordStream(STREAM_READ, editing.data(), uint32_t(editing.size()));
  EXPECT_EQ(form->SerializeState(&read), 1);
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(line_->Owner(), form);
  EXPECT_EQ(LineText(), u"12+3");
  EXPECT_EQ(line_->CursorPosition(), 2);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"old");

  // A stream that ends before the edit's cursor fails.
  std::vector<uint8_t> cut(editing.begin(), editing.end() - 8);
  Key(46);
  RecordStream short_ = MakeRecordStream(STREAM_READ, cut.data(), uint32_t(cut.size()));
  EXPECT_EQ(form->SerializeState(&short_), 0);
  EXPECT_EQ(line_->FieldEditDepth(), 0u);
  delete form;
}

// The position record of a form whose field is being edited brings the edit back, text and caret.
TEST_F(FormOverEntryLine, ThePositionRecordReopensTheFieldEdit) {
  Cdialog* form = OpenOneFieldForm();
  ASSERT_NE(form, nullptr);
  EditCurrentItem();
  line_->SetEditFormulaText(u"7*6");
  line_->SetEditLineCursor(1);
  const uint32_t request[2] = {11, 22};
  int32_t size = 0;
  uint8_t* record = nullptr;
  ASSERT_EQ(FormPositionQuery(nullptr, request, &size, &record), 1);
  EXPECT_EQ(size, FORM_POSITION_HEAD + 2 * 4);
  EXPECT_EQ(record[20], 1);
  Key(46);
  ASSERT_EQ(line_->FieldEditDepth(), 0u);

  form->RestorePosition(record);
  MemFree(record);
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(line_->Owner(), form);
  EXPECT_EQ(LineText(), u"7*6");
  EXPECT_EQ(line_->CursorPosition(), 1);
  Key(46);
  delete form;
}

std::vector<std::u16string> g_shownTexts;

// A name field takes the typed text only when the CAS reads it as a name of an accepted kind.
TEST_F(FormOverEntryLine, ANameFieldTakesOnlyANameOfItsKinds) {
  const EntryLinks savedLinks = GetEntryLinks();
  const StartupServices savedStartup = *MutableStartupServices();
  InstallEntryLinks({});
  InstallEntryLineText();
  InstallFormEntryEvaluation();
  MutableStartupServices()->showTextMessageBox = [](const char16_t* text) { g_shownTexts.emplace_back(text); };
  g_shownTexts.clear();

  Cdialog* form = OpenOneFieldForm(FORM_EDIT_NAME | (6 + 1) << 8);  // identifiers only
  ASSERT_NE(form, nullptr);
  auto commit = [&](const char16_t* typed) {
    line_->SetEditFormulaText(typed);
    Key(30);
  };
  EditCurrentItem();
  commit(u"ab+");
  EXPECT_EQ(g_shownTexts, std::vector<std::u16string>{u"Error: Syntax Error"});
  EXPECT_EQ(line_->CursorPosition(), 3);
  EXPECT_EQ(line_->Owner(), form);
  EXPECT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"old");

  commit(u"f(x)");  // a name, but not an identifier
  CMessageBox* box = dynamic_cast<CMessageBox*>(desktop_->GetFocus(0));
  ASSERT_NE(box, nullptr);
  CMessageBox::Close(box, 0);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"old");
  EXPECT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(std::u16string(core_->textSlots[1]), u"f(x)");

  commit(u"abc");
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"abc");
  EXPECT_EQ(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(std::u16string(core_->textSlots[1]), u"abc");
  EXPECT_EQ(g_shownTexts.size(), 1u);
  delete form;
  // Expression fields under RPN entry store the value's text.
  ASSERT_NE(GetFormServices().valueText, nullptr);
  CalcValue* list = NewList(0);
  char16_t* printed = GetFormServices().valueText(list);
  EXPECT_EQ(std::u16string(printed), u"{}");
  MemFree(printed);
  ValueDestroyIfUnused(list);
  *MutableStartupServices() = savedStartup;
  InstallEntryLinks(savedLinks);
}

// The chat window's part as the chat class gives it: its loan of the line ends with it.
class ChatWindowPart : public Cwindow {
 public:
  using Cwindow::Cwindow;
  ~ChatWindowPart() override {
    if (gChatWindow == this) gChatWindow = nullptr;
    if (CCommandLine* line = gCalcState->entryLine) {
      while (line->FieldEditDepth() > 0) line->EndFieldEdit(this);
      line->EndLend();
    }
    if (gDesktop && previousFocus) gDesktop->SetFocus(previousFocus);
  }
};
int32_t g_chatLayouts = 0;

TEST_F(FormOverEntryLine, TheChatIsRefreshedOrOpenedAndTakesAReplyInTheLine) {
  FormServices s = GetFormServices();
  s.newChatWindow = [](Cbitmap* d, int32_t x, int32_t y, int32_t w, int32_t h) {
    return static_cast<Cwindow*>(new ChatWindowPart(d, x, y, w, h));
  };
  s.layoutChatMessages = [](Cwindow*) { ++g_chatLayouts; };
  InstallFormServices(s);
  g_chatLayouts = 0;
  view_ = std::make_unique<Cwindow>(desktop_.get(), 0, 0, 320, 219);
  desktop_->SetFocus(view_.get());

  // Inside a nested event loop nothing opens.
  core_->loopDepth = 2;
  RefreshChat();
  EXPECT_EQ(gChatWindow, nullptr);
  core_->loopDepth = 1;
  RefreshChat();
  Cwindow* chat = gChatWindow;
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(desktop_->GetFocus(0), chat);
  EXPECT_EQ(line_->LoanCount(), 1);
  EXPECT_EQ(g_chatLayouts, 1);
  chat->flags &= ~WINDOW_REDRAW;
  RefreshChat();
  EXPECT_EQ(gChatWindow, chat);
  EXPECT_EQ(g_chatLayouts, 2);
  EXPECT_TRUE(chat->flags & WINDOW_REDRAW);

  ASSERT_EQ(OpenChatEntryLine(), 1);
  EXPECT_EQ(desktop_->GetFocus(0), line_.get());
  EXPECT_EQ(line_->Owner(), chat);
  EXPECT_EQ(line_->width, 160);
  EXPECT_EQ(line_->x, 0);
  EXPECT_EQ(line_->y + line_->height, chat->y + chat->height);
  line_->SetEditFormulaText(u"hello");
  char16_t* text = ChatEntryText();
  EXPECT_EQ(std::u16string(text), u"hello");
  MemFree(text);
  ClearChatEntryLine();
  text = ChatEntryText();
  EXPECT_EQ(std::u16string(text), u"");
  MemFree(text);

  delete chat;
  EXPECT_EQ(gChatWindow, nullptr);
  EXPECT_EQ(line_->LoanCount(), 0);
  EXPECT_EQ(OpenChatEntryLine(), 0);
  core_->loopDepth = 0;
}

}  // namespace
