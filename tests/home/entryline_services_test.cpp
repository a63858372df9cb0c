// The entry line's services for other views: the character before the cursor, the empty text
// event, the generic view query and the short field-edit form that form fields use.
#include "tests/home/entryline_fixture.h"

#include "eqw/formula/formula.h"

namespace hometest {
namespace {

int32_t FieldHook(Cwindow*, WindowEvent*, int32_t) { return 0; }

TEST_F(EntryLineTest, CharacterBeforeTheCursor) {
  line_->SetText(nullptr);
  EXPECT_EQ(EntryLineCharBeforeCursor(), 0);  // empty
  Type(u"4*m", INSERT_NO_ANS);
  EXPECT_EQ(EntryLineCharBeforeCursor(), u'm');
  line_->SetEditLineCursor(2);
  EXPECT_EQ(EntryLineCharBeforeCursor(), u'*');
  // A typed unit is a unit node: the caret after it follows the unit's name, which is written
  // as the language prints it, or the closing bracket of a unit that needs one.
  line_->SetText(nullptr);
  Type(u"4_m", INSERT_NO_ANS);
  EXPECT_EQ(EntryLineCharBeforeCursor(), u'm');
  line_->SetText(nullptr);
  Type(u"4_(m/s)", INSERT_NO_ANS);
  EXPECT_EQ(EntryLineCharBeforeCursor(), u')');
  line_->SetEditLineCursor(0);
  EXPECT_EQ(EntryLineCharBeforeCursor(), 0);  // at the start
  line_->UsePlainText(u"ab");
  line_->SetPlainCursor(1);
  EXPECT_EQ(EntryLineCharBeforeCursor(), u'a');
  CCommandLine* kept = core_->entryLine;
  core_->entryLine = nullptr;
  EXPECT_EQ(EntryLineCharBeforeCursor(), 0);  // no line
  core_->entryLine = kept;
}

TEST_F(EntryLineTest, TextEventAndGenericQuery) {
  WindowEvent e;
  e.type = 3;
  for (auto& w : e.words) w = 0xDEADBEEF;
  InitTextEvent(&e);
  EXPECT_EQ(e.type, uint32_t(EVENT_TEXT));
  for (auto w : e.words) EXPECT_EQ(w, 0u);
  InitTextEvent(nullptr);  // nothing to set

  const uint32_t request[2] = {0x12345678, 0x9ABCDEF0};
  uint32_t size = 0, record[2] = {0, 0};
  EXPECT_EQ(GenericViewQuery(request, &size, record), 1);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(record[0], 0x12345678u);
  EXPECT_EQ(record[1], 0x9ABCDEF0u);
}

TEST_F(EntryLineTest, TheShortFieldEditFormLendsTheLineToTheFocusedField) {
  Cwindow field(gDesktop, 0, 20, 320, 170);
  struct Case {
    uint32_t flags;
    bool rpn;
    int32_t kind;
    bool keep;
  } cases[] = {{1, false, ENTRY_KIND_PLAIN_FIELD, false}, {2, false, ENTRY_KIND_SETTINGS, true},
               {4, true, ENTRY_KIND_RPN, false}, {4, false, ENTRY_KIND_SETTINGS, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    SetRpnSetting(c.rpn);
    line_->SetText(nullptr);
    gDesktop->SetFocus(&field);
    const size_t sets = MenuBar()->SavedSetCount();
    line_->BeginFieldEdit(u"+12", FieldHook, c.flags);
    EXPECT_EQ(line_->Owner(), &field);
    EXPECT_EQ(line_->keyHook, FieldHook);
    EXPECT_EQ(gDesktop->GetFocus(0), line_);
    ASSERT_NE(line_->Formula(), nullptr);
    EXPECT_EQ(line_->Formula()->context.textFormMode, c.kind);
    EXPECT_EQ(bool(line_->Flags() & ENTRY_LINE_KEEP_SHOWN), c.keep);
    EXPECT_EQ(Text(), u"+12");  // the field's text, never "Ans" in front
    EXPECT_EQ(MenuBar()->SavedSetCount(), sets + 1);
    line_->EndFieldEdit(&field);
    EXPECT_EQ(MenuBar()->SavedSetCount(), sets);
    EXPECT_EQ(gDesktop->GetFocus(0), &field);
    EXPECT_EQ(line_->IsHidden(), !c.keep);
    line_->Hide();
  }
  // Without a text the line starts empty.
  gDesktop->SetFocus(&field);
  EXPECT_EQ(line_->BeginFieldEdit(nullptr, nullptr, 0), 0);
  EXPECT_EQ(Text(), u"");
  line_->EndFieldEdit(&field);
}

}  // namespace
}  // namespace hometest
