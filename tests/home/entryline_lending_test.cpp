// Field edits on the shared line: nesting, what each end restores, the formula kinds, the first
// event, the default size hook, the terminal; taking the RPN entry and the edit buffer.
#include "tests/home/entryline_fixture.h"

#include "eqw/formula/formula.h"
#include "numbers/values.h"
#include "ui/fonts/drawtext.h"
#include "ui/windows/recordstream.h"

namespace hometest {
namespace {

int32_t HookA(Cwindow*, WindowEvent*, int32_t) { return 0; }
int32_t HookB(Cwindow*, WindowEvent*, int32_t) { return 0; }

TEST_F(EntryLineTest, NestedFieldEditsEndInReverseOrder) {
  Cwindow home(gDesktop, 0, 20, 320, 170), field(gDesktop, 0, 20, 320, 170);
  SoftKeySet setA, setB;
  line_->keyHook = HookA;
  line_->previousFocus = &home;
  const SoftKeySet* before = &MenuBar()->KeySet();
  const size_t depth = MenuBar()->SavedSetCount();
  (void)before;
  EXPECT_EQ(line_->BeginFieldEdit(&home, &setA, HookB, nullptr, 0, 0, nullptr, 1, 0), 0);
  EXPECT_TRUE(line_->Flags() & ENTRY_LINE_KEEP_SHOWN);
  EXPECT_FALSE(line_->IsHidden());
  EXPECT_EQ(gDesktop->GetFocus(0), line_);
  EXPECT_EQ(gDesktop->GetFocus(1), &home);
  // A second edit with a height and no hook gets the default size hook.
  line_->BeginFieldEdit(&field, &setB, HookA, nullptr, 1, 30, nullptr, 0, 0);
  EXPECT_EQ(line_->Owner(), &field);
  EXPECT_EQ(line_->sizeCallback, EntryLineSizeCallback);
  EXPECT_EQ(line_->Formula()->TextFormMode(), ENTRY_KIND_PLAIN_FIELD);
  EXPECT_EQ(MenuBar()->SavedSetCount(), depth + 2);
  field.SetGeometry(320, 100, 0, 20);  // the hook made room
  line_->EndFieldEdit(&home);
  EXPECT_EQ(field.height, 170);  // its own height back
  EXPECT_EQ(line_->Owner(), &home);
  EXPECT_EQ(line_->keyHook, HookB);
  EXPECT_EQ(line_->sizeCallback, nullptr);
  EXPECT_TRUE(line_->Flags() & ENTRY_LINE_KEEP_SHOWN);
  EXPECT_EQ(MenuBar()->SavedSetCount(), depth + 1);
  line_->EndFieldEdit(&home);
  EXPECT_EQ(line_->keyHook, HookA);
  EXPECT_EQ(MenuBar()->SavedSetCount(), depth);
  EXPECT_EQ(gDesktop->GetFocus(0), &home);
  // The keep flag of the outer edit keeps the line shown; without it the line hides.
  EXPECT_FALSE(line_->IsHidden());
  line_->BeginFieldEdit(&home, &setA, nullptr, nullptr, 0, 0, nullptr, 0, 0);
  line_->EndFieldEdit(&home);
  EXPECT_TRUE(line_->IsHidden());
}

TEST_F(EntryLineTest, FormulaKindFirstEventAndTheTerminal) {
  Cwindow owner(gDesktop, 0, 0, 320, 100);
  struct Case {
    int32_t plain, rpnKind;
    bool rpnSetting;
    int32_t kind;
  } cases[] = {{1, 1, true, 1}, {0, 1, true, 4}, {0, 1, false, 3}, {0, 0, true, 3}};
  for (const Case& c : cases) {
    SetRpnSetting(c.rpnSetting);
    WindowEvent first = MakeTextEvent(u"5", 0, 0);
    EXPECT_EQ(line_->BeginFieldEdit(&owner, nullptr, nullptr, &first, c.plain, 0, nullptr, 0, c.rpnKind), 1);
    EXPECT_EQ(line_->Formula()->context.textFormMode, c.kind);
    EXPECT_EQ(Text(), u"5");
    line_->EndFieldEdit(&owner);
  }
  // Ending an edit while the terminal is shown leaves it shown.
  SetRpnSetting(false);
  line_->BeginFieldEdit(&owner, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0);
  core_->terminal->Show();
  line_->EndFieldEdit(&owner);
  EXPECT_FALSE(core_->terminal->IsHidden());
}

TEST_F(EntryLineTest, TakingTheRpnEntryAndTheEditBuffer) {
  line_->SetText(u"2+3");
  EXPECT_EQ(TakeRpnEntry(line_), nullptr);  // algebraic entry
  EXPECT_FALSE(line_->Flags() & ENTRY_LINE_TAKEN);
  SetRpnSetting(true);
  CalcValue* v = TakeRpnEntry(line_);
  ASSERT_NE(v, nullptr);
  ValueRelease(v);
  EXPECT_TRUE(line_->Flags() & ENTRY_LINE_TAKEN);
  // Without the take flag the text stays the line's.
  const char16_t* kept = GetEditBuffer(line_, 0);
  EXPECT_EQ(std::u16string(kept), u"2+3");
  EXPECT_EQ(Text(), u"2+3");
  core_->alpha = core_->alphaLock = core_->shift = 1;
  Type(u"4", INSERT_NO_ANS);
  char16_t* taken = GetEditBuffer(line_, 1);
  EXPECT_EQ(std::u16string(taken), u"2+34");
  MemFree(taken);
  EXPECT_EQ(Text(), u"");
  EXPECT_EQ(line_->Formula(), nullptr);
  EXPECT_EQ(line_->PlainCapacity(), 32);
  EXPECT_FALSE(line_->Flags() & ENTRY_LINE_EDITING);
  EXPECT_EQ(core_->alpha + core_->alphaLock + core_->shift, 0);
  EXPECT_EQ(EditLineCursorPos(line_), 0);
}

TEST_F(EntryLineTest, ViewStateStreamBytes) {
  line_->Show();
  line_->UsePlainText(u"12");
  line_->SetPlainCursor(1);
  line_->SetFlags(ENTRY_FONT_LARGE, 1);
  RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  line_->TransferViewState(&measure, nullptr);
  // shown, count 3, "1" "2" 0, cursor 1, font word 2 (little-endian).
  const std::vector<uint8_t> expected = {1, 3, 0, 0, 0, '1', 0, '2', 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  ASSERT_EQ(measure.size, expected.size());
  std::vector<uint8_t> bytes(expected.size());
  RecordStream write = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
  line_->TransferViewState(&write, nullptr);
  EXPECT_EQ(bytes, expected);
  // A count that claims more than remains fails and changes nothing.
  std::vector<uint8_t> cut(expected.begin(), expected.begin() + 7);
  line_->SetFlags(ENTRY_FONT_LARGE, 0);
  RecordStream read = MakeRecordStream(STREAM_READ, cut.data(), uint32_t(cut.size()));
  line_->TransferViewState(&read, nullptr);
  EXPECT_TRUE(RecordStreamFailed(read));
  EXPECT_EQ(Text(), u"12");
  EXPECT_FALSE(line_->Flags() & ENTRY_FONT_LARGE);
  // A whole stream sets the font kind back; without an accepting view the text stays.
  RecordStream whole = MakeRecordStream(STREAM_READ, bytes.data(), uint32_t(bytes.size()));
  line_->TransferViewState(&whole, nullptr);
  EXPECT_TRUE(line_->Flags() & ENTRY_FONT_LARGE);
  EXPECT_EQ(Text(), u"12");
}

}  // namespace
}  // namespace hometest
