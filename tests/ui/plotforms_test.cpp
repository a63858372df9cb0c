// The plot forms' commit of the entry line, through a focused form whose page takes it and the
// line's Enter key: per field kind what is stored, what is shown, whether the edit stays open
// with the typed text and where the selection goes.
#include <gtest/gtest.h>

#include <string>

#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/plotviews/plotforms.h"
#include "forms_test_support.h"

namespace {

enum class Reply { None, Real, List, Error };
Reply g_reply = Reply::None;

// The evaluation of the line: an error comes from a syntax error, which leaves the caret at it.
CalcValue* PlotFormEvaluated() {
  switch (g_reply) {
    case Reply::Real: {
      const BcdReal r = IntToBcdValue(25);
      return BcdToObject(&r, 0, 1);
    }
    case Reply::List: return NewList(2);
    case Reply::Error: FormLog().cursor = 2; return ErrorConstant(1);
    default: return nullptr;
  }
}

constexpr uint32_t ACCEPTS_REAL = (VALUE_REAL + 1) << 8;  // type groups of 4 bits
constexpr uint32_t ACCEPTS_LIST = (VALUE_LIST + 1) << 8;
constexpr uint32_t ACCEPTS_KIND_3 = (3 + 1) << 8;  // name kind groups of 5 bits

struct PlotCommitCase {
  const char* what;
  uint32_t fieldFlags, pageFlags;
  Reply reply;
  uint8_t nameKind;
  const char16_t* typed;
  // What follows.
  const char16_t* message;  // "" none
  const char16_t* field;    // the first field's text
  bool editOpen;
  const char16_t* lineText;  // the entry line's text while the edit stays open
  int32_t cursor;
  uint32_t selected;
  int32_t recentPushes;
};

const char16_t* const INVALID_INPUT_TEXT = u"Error: Invalid input";

const PlotCommitCase PLOT_COMMIT_CASES[] = {
    {"text field", 0, 0, Reply::None, 0, u"A+B", u"", u"A+B", false, u"", 0, 0, 1},
    {"numeric field, a real", FORM_EDIT_NUMERIC, 0, Reply::Real, 0, u"5*5", u"", u"25", false, u"", 0, 0, 0},
    {"numeric field, a list", FORM_EDIT_NUMERIC, 0, Reply::List, 0, u"{1,2}", INVALID_INPUT_TEXT, u"7", true, u"{1,2}", 5, 0,
     0},
    {"numeric field, an error", FORM_EDIT_NUMERIC, 0, Reply::Error, 0, u"2+*3", u"", u"7", true, u"2+*3", 4, 0, 0},
    {"numeric field, nothing", FORM_EDIT_NUMERIC, 0, Reply::None, 0, u"", u"", u"7", true, u"", 0, 0, 0},
    {"typed field, a wrong type", FORM_EDIT_EXPRESSION | ACCEPTS_REAL, 0, Reply::List, 0, u"{1,2}", INVALID_INPUT_TEXT, u"old",
     true, u"{1,2}", 0, 0, 0},
    {"typed field, an allowed type", FORM_EDIT_EXPRESSION | ACCEPTS_LIST, 0, Reply::List, 0, u"{1,2}", u"", u"{1,2}",
     false, u"", 0, 0, 0},
    {"expression field, a wrong kind", FORM_EDIT_NAME | ACCEPTS_KIND_3, 0, Reply::None, 2, u"F1", INVALID_INPUT_TEXT, u"old",
     true, u"F1", 0, 0, 1},
    {"expression field, an allowed kind", FORM_EDIT_NAME | ACCEPTS_KIND_3, 0, Reply::None, 3, u"F1", u"", u"F1",
     false, u"", 0, 0, 1},
    {"flag 4, the next field", FORM_EDIT_NUMERIC, FORM_PAGE_ACCEPT_EACH_EDIT, Reply::Real, 0, u"25", u"", u"25",
     false, u"", 0, 1, 0},
    {"flag 4 on a pop-up: not accepted", 0, FORM_PAGE_POPUP | FORM_PAGE_ACCEPT_EACH_EDIT, Reply::None, 0, u"T",
     u"", u"T", false, u"", 0, 1, 1},
};

class PlotFormCommit : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_reply = Reply::None;
    g_closes = 0;
  }
  Cdialog* Open(uint32_t fieldFlags, uint32_t pageFlags) {
    for (FormEditField& f : fields_) {
      f.width = 80;
      f.flags = fieldFlags;
      f.defaultText = u"old";
      f.defaultReal = IntToBcdValue(7);
      f.x = 100;
    }
    fields_[0].y = 40, fields_[1].y = 70;
    page_ = FormPage{};
    page_.flags = pageFlags;
    page_.editFieldCount = 2;
    page_.editFields = fields_;
    page_.initialItemKind = FORM_ITEM_EDIT;
    page_.close = [](Cdialog*, int32_t) { return ++g_closes, int32_t(1); };
    page_.commitEdit = CommitEditToField;
    Cdialog* form = CreateForm(&page_, 0);
    EditCurrentItem();
    return form;
  }
  void Enter(const std::u16string& typed) {
    FormLog().typed = typed;
    FormLog().cursor = 0;
    WindowEvent e = Key(30);
    ASSERT_NE(line->keyHook, nullptr);
    EXPECT_EQ(line->keyHook(line, &e, 1), 1);
  }
  static int32_t g_closes;
  FormPage page_;
  FormEditField fields_[2];
};
int32_t PlotFormCommit::g_closes = 0;

std::u16string ShownText(const char16_t* t) { return t ? t : u"(none)"; }

TEST_F(PlotFormCommit, EachFieldKindAsThePlotFormsCommitIt) {
  for (const PlotCommitCase& c : PLOT_COMMIT_CASES) {
    SCOPED_TRACE(c.what);
    Cdialog* form = Open(c.fieldFlags, c.pageFlags);
    ASSERT_EQ(FormLog().editOwner, form);
    g_reply = c.reply;
    FormLog().evaluate = PlotFormEvaluated;
    FormLog().nameKind = c.nameKind;
    FormLog().recentPushes = 0;
    Enter(c.typed);
    EXPECT_EQ(MessageShown(), c.message);
    CloseMessages();
    EXPECT_EQ(ShownText(form->GetTextField(0)), c.field);
    EXPECT_EQ(FormLog().editOwner != nullptr, c.editOpen);
    if (c.editOpen) {
      EXPECT_EQ(FormLog().typed, c.lineText);
      EXPECT_EQ(FormLog().cursor, c.cursor);
    }
    EXPECT_EQ(form->state->currentIndex, c.selected);
    EXPECT_EQ(FormLog().recentPushes, c.recentPushes);
    EXPECT_EQ(g_closes, 0);
    if (FormLog().editOwner) GetFormServices().endFieldEdit(form);
    delete form;
  }
}

// The same page without its own commit keeps the form's: the error leaves the caret where the
// evaluation put it, and a store always moves on.
TEST_F(PlotFormCommit, APageWithoutItKeepsTheFormsOwnCommit) {
  Cdialog* form = Open(FORM_EDIT_NUMERIC, 0);
  page_.commitEdit = nullptr;
  g_reply = Reply::Error;
  FormLog().evaluate = PlotFormEvaluated;
  Enter(u"2+*3");
  EXPECT_EQ(FormLog().cursor, 2);
  EXPECT_EQ(FormLog().editOwner, form);
  g_reply = Reply::Real;
  Enter(u"25");
  EXPECT_EQ(ShownText(form->GetTextField(0)), u"25");
  EXPECT_EQ(form->state->currentIndex, 1u);
  delete form;
}

}  // namespace
