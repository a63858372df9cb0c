// The message window's editable fields: typed text goes to the lent entry line, Enter commits it
// through the owner's validation, Delete resets, the arrows move between fields and the soft keys
// accept or cancel; and INPUT's form built over it from the command's fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/eventloop/windowevent.h"
#include "forms_test_support.h"
#include "language/cmds/commandwindows.h"
#include "core/memory.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/packed.h"
#include "numbers/valueconversions.h"
#include "ui/fonts/fontengine.h"
#include "ui/forms/formvalues.h"
#include "ui/forms/messagewindow.h"
#include "ui/menubar/softkeys.h"
#include "ui/services/commandform.h"

namespace {

// Everything the windows report through their description's functions. SetUp replaces it, so
// counts and lists start empty in each test.
struct Log {
  std::vector<std::pair<int32_t, intptr_t>> events;
  std::vector<std::u16string> validatedTexts;
  std::vector<int32_t> validatedReals;
  std::vector<int32_t> closes;
  int32_t destroyed = 0;
};
Log g_log;

// For a validation, value is the address of the edit and not a number. A number field fills
// edit->real and a text field leaves it null, which tells the two apart. The owner refuses by
// setting edit->refusal; the return value stays 0 either way.
int32_t Callback(CMessageWindow*, int32_t event, intptr_t value) {
  g_log.events.emplace_back(event, value);
  if (event == MESSAGE_EVENT_VALIDATE) {
    auto* edit = reinterpret_cast<MessageFieldEdit*>(value);
    if (edit->real) {
      g_log.validatedReals.push_back(int32_t(BcdToInt64(edit->real)));
    } else {
      g_log.validatedTexts.emplace_back(edit->text ? edit->text : u"");
      if (edit->text && std::u16string(edit->text) == u"bad") edit->refusal = u"refused";
    }
  }
  return 0;
}

// Hears 1 when the form is accepted and 0 when it is cancelled. In these tests the window is
// destroyed after it returns 1.
int32_t CloseRecord(CMessageWindow*, int32_t accepted) {
  g_log.closes.push_back(accepted);
  return 1;
}

// What the next evaluation of the entry line yields. Tests set it and install Answer before
// Commit, since the evaluation is stubbed and does not look at the typed text.
CalcValue* g_answer = nullptr;
CalcValue* Answer() { return g_answer; }

class MessageFields : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_log = Log{};
    fields_[0].kind = MESSAGE_FIELD_NUMBER;
    fields_[0].x = 4;
    fields_[0].y = 26;
    fields_[0].width = 312;
    fields_[0].label = u"A";
    fields_[0].labelWidth = 40;
    fields_[0].helpText = u"Enter value forA";
    fields_[0].hasReset = 1;
    fields_[0].defaultValue = IntToBcdValue(3);
    // Copied first and changed afterwards, so the second field keeps the position, widths and
    // reset flag of the first. Its missing help text is what the painting test relies on.
    fields_[1] = fields_[0];
    fields_[1].kind = MESSAGE_FIELD_TEXT;
    fields_[1].y = 46;
    fields_[1].label = u"L";
    fields_[1].helpText = nullptr;
    fields_[1].resetText = u"{1}";
    description_.flags = MESSAGE_WINDOW_MODAL;
    description_.fieldCount = 2;
    // The description points at the fixture's own array, and windows reach their field records
    // through it, so the array must outlive them.
    description_.fields = fields_;
    description_.callback = Callback;
    description_.close = CloseRecord;
    description_.title = u"Form";
    description_.destroyed = [](CMessageWindow*) { ++g_log.destroyed; };
  }
  // Windows a failed or unfinished test left behind are deleted before the base fixture goes. The
  // next sibling is read first because the child may be gone after the delete; the cast passes
  // over other windows such as view.
  void TearDown() override {
    for (Cbitmap* child = desktop->firstChild; child;) {
      Cbitmap* next = child->nextSibling;
      if (auto* w = dynamic_cast<CMessageWindow*>(AsWindow(child))) delete w;
      child = next;
    }
    FormTest::TearDown();
  }
  // Enter in the entry line while it edits a field, with what was typed.
  void Commit(const std::u16string& typed) {
    FormLog().typed = typed;
    WindowEvent e = Key(30);
    ASSERT_NE(line->keyHook, nullptr);
    EXPECT_EQ(line->keyHook(line, &e, 1), 1);
  }
  // Sends text to the window itself, not to the line. This opens an edit of the current field with
  // the text as its start.
  void Type(CMessageWindow* w, const char16_t* text) {
    WindowEvent e = MakeTextEvent(text);
    EXPECT_EQ(w->OnText(&e), 1);
  }
  // FieldText hands out a string that the caller must free; a null result reads as an empty text.
  std::u16string TextOf(CMessageWindow* w, uint32_t i) {
    char16_t* t = w->FieldText(i);
    std::u16string s = t ? t : u"";
    MemFree(t);
    return s;
  }
  std::u16string KeyLabel(int32_t k) {
    const SoftKey* key = bar->KeySet().keys[k];
    const char16_t* label = key ? SoftKey::Label(key) : nullptr;
    return label ? label : u"";
  }

  MessageField fields_[2];
  MessageWindowDescription description_;
};

TEST_F(MessageFields, TypedTextIsEditedInTheLineAndCommittedIntoTheField) {
  const size_t sets = bar->SavedSetCount();
  CMessageWindow* w = CreateMessageWindow(&description_, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(desktop->GetFocus(0), w);
  EXPECT_FALSE(w->HasFlag(WINDOW_NO_TEXT)) << "a window with editable fields takes typed text";
  EXPECT_EQ(w->current, 0u);
  // Opening the window puts the current soft keys aside as one more saved set, which closing must
  // take off again.
  EXPECT_EQ(bar->SavedSetCount(), sets + 1);
  EXPECT_EQ(KeyLabel(0), u"Edit");
  EXPECT_EQ(KeyLabel(4), u"Cancel");
  EXPECT_EQ(KeyLabel(5), u"OK");
  // A number field: the entry's evaluation gives the real, which the owner sees before it is kept.
  Type(w, u"5");
  EXPECT_EQ(FormLog().editsBegun, 1);
  EXPECT_EQ(FormLog().editOwner, w);
  EXPECT_EQ(FormLog().requestText, u"5");
  // The stubbed result has to be in place before Commit, because the number is taken from the
  // evaluation and not from the typed characters.
  g_answer = IntToObject(5, 1);
  FormLog().evaluate = Answer;
  Commit(u"5");
  EXPECT_EQ(g_log.validatedReals, (std::vector<int32_t>{5}));
  EXPECT_EQ(TextOf(w, 0), u"5");
  EXPECT_EQ(FormLog().editOwner, nullptr);
  EXPECT_EQ(w->current, 1u) << "a committed edit moves on";
  // Enter on a text field starts its edit with its own text; a refused text keeps the edit open.
  w->SetFieldText(1, u"{7}");
  Press(30);
  EXPECT_EQ(FormLog().requestText, u"{7}");
  Commit(u"bad");
  EXPECT_EQ(MessageShown(), u"refused");
  EXPECT_EQ(FormLog().editOwner, w);
  EXPECT_EQ(TextOf(w, 1), u"{7}");
  CloseMessages();
  // The same edit is still open after the refusal, so a second Enter with a better text can finish
  // it without typing into the window again.
  Commit(u"{2}");
  EXPECT_EQ(TextOf(w, 1), u"{2}");
  EXPECT_EQ(g_log.validatedTexts, (std::vector<std::u16string>{u"bad", u"{2}"}));
  // Delete puts a field's reset value back, told to the owner as an edit and then as a reset.
  w->SelectField(1);
  Press(19);
  EXPECT_EQ(TextOf(w, 1), u"{1}");
  EXPECT_EQ(g_log.events.back(), (std::pair<int32_t, intptr_t>{MESSAGE_EVENT_RESET_FIELD, 1}));
  Press(2);  // up
  EXPECT_EQ(w->current, 0u);
  Press(19);
  EXPECT_EQ(TextOf(w, 0), u"3");
  // The reset value 3 passes through validation like a typed number, which is why it follows the
  // 5.
  EXPECT_EQ(g_log.validatedReals, (std::vector<int32_t>{5, 3}));
  // Clear (Shift+Esc) resets every field at once.
  w->SetFieldText(1, u"{9}");
  // Written straight into the field so that both fields differ from their reset values before the
  // key is pressed.
  w->Field(0)->value = IntToBcdValue(8);
  Press(55);
  EXPECT_EQ(TextOf(w, 0), u"3");
  EXPECT_EQ(TextOf(w, 1), u"{1}");
  EXPECT_EQ(g_log.events.back(), (std::pair<int32_t, intptr_t>{MESSAGE_EVENT_RESET_ALL, 0}));
  // OK accepts: the close operation hears 1, the window goes with its keys.
  EXPECT_EQ(bar->PressKey(5), 1);
  EXPECT_EQ(g_log.closes, (std::vector<int32_t>{1}));
  EXPECT_EQ(g_log.destroyed, 1);
  EXPECT_EQ(bar->SavedSetCount(), sets);
  EXPECT_EQ(desktop->GetFocus(0), view);
}

TEST_F(MessageFields, NumberFieldsRefuseWhatIsNotANumber) {
  CMessageWindow* w = CreateMessageWindow(&description_, 0);
  ASSERT_NE(w, nullptr);
  Type(w, u"{");
  // The evaluation succeeds but gives a list, so the refusal comes from the type of the result and
  // not from a failed evaluation.
  g_answer = NewList(1);
  FormLog().evaluate = Answer;
  Commit(u"{1}");
  EXPECT_EQ(MessageShown(), u"Error: Invalid input");
  EXPECT_EQ(FormLog().typed, u"{1}");
  // The window turns the value down before asking the owner. The field was never given a number,
  // so it is still undefined.
  EXPECT_TRUE(g_log.validatedReals.empty());
  EXPECT_TRUE(BcdIsUndefined(&w->Field(0)->value));
  CloseMessages();
}

TEST_F(MessageFields, ASingleFieldIsAcceptedByEnterAfterItsEdit) {
  description_.flags |= MESSAGE_WINDOW_SINGLE_FIELD;
  description_.fieldCount = 1;
  // The text field becomes field 0 of this window, so no evaluation has to be set up. With the
  // single-field flag, Enter in the line both commits and accepts, without the OK key.
  description_.fields = &fields_[1];
  CMessageWindow* w = CreateMessageWindow(&description_, 0);
  ASSERT_NE(w, nullptr);
  Type(w, u"x");
  Commit(u"x+1");
  EXPECT_EQ(g_log.closes, (std::vector<int32_t>{1}));
  EXPECT_EQ(g_log.destroyed, 1);
  EXPECT_EQ(desktop->GetFocus(0), view);
}

TEST_F(MessageFields, OnEndsTheEditThenCancelsTheWindow) {
  CMessageWindow* w = CreateMessageWindow(&description_, 0);
  ASSERT_NE(w, nullptr);
  Type(w, u"1");
  // While an edit is open, On goes to the entry line's hook and ends just the edit. The second On,
  // sent to the window, cancels it with 0.
  WindowEvent on = Key(46);
  EXPECT_EQ(line->keyHook(line, &on, 1), 1);
  EXPECT_EQ(FormLog().editsEnded, 1);
  EXPECT_EQ(desktop->GetFocus(0), w);
  EXPECT_TRUE(BcdIsUndefined(&w->Field(0)->value)) << "nothing was committed";
  Press(46);
  EXPECT_EQ(g_log.closes, (std::vector<int32_t>{0}));
  EXPECT_EQ(g_log.destroyed, 1);
  // A window deleted while a field is edited ends the edit first.
  w = CreateMessageWindow(&description_, 0);
  Type(w, u"2");
  // Deleted with the edit still open: the entry line must not go on naming a window that no longer
  // exists.
  delete w;
  EXPECT_EQ(FormLog().editOwner, nullptr);
  EXPECT_EQ(g_log.destroyed, 2);
}

TEST_F(MessageFields, PaintsLabelsBoxesTheFocusFrameAndTheHelpLine) {
  CMessageWindow* w = CreateMessageWindow(&description_, 0);
  ASSERT_NE(w, nullptr);
  w->Paint();
  const uint16_t paper = DesktopThemeColour(308), ink = DesktopThemeColour(305);
  int32_t bx = 0, by = 0, bw = 0, bh = 0;
  // The label takes its width from the field: the box starts at 4 + 40 = 44 and has 312 - 40 = 272
  // left.
  w->FieldBox(0, &bx, &by, &bw, &bh);
  EXPECT_EQ(bx, 44);
  EXPECT_EQ(bw, 272);
  // The current field's double frame in the text colour; the other field's single frame.
  EXPECT_EQ(w->GetPixel(bx - 2, by + 5), ink);
  EXPECT_EQ(w->GetPixel(bx - 1, by + 5), ink);
  // The second field has the same x and label width, so bx serves for it too; its row is 46.
  EXPECT_EQ(w->GetPixel(bx - 2, 46 + 5), DesktopThemeColour(312));
  // The help line of the current field along the bottom; none for a field without one.
  auto helpInk = [&] {
    // Counts pixels that differ from the paper in the first 100 columns of the bottom text line,
    // so the check does not depend on the shapes of the letters.
    int32_t n = 0;
    for (int32_t y = w->height - GetLineHeight(3); y < w->height; ++y)
      for (int32_t x = 0; x < 100; ++x) n += w->GetPixel(x, y) != paper;
    return n;
  };
  EXPECT_GT(helpInk(), 20);
  w->SelectField(1);
  w->Paint();
  EXPECT_EQ(helpInk(), 0);
  // The label sits left of the box.
  int32_t labelInk = 0;
  // Stops at column 41, just short of the frame at 42 and 43, so that the frame is not counted as
  // label ink.
  for (int32_t y = 26; y < 26 + bh; ++y)
    for (int32_t x = 4; x < bx - 2; ++x) labelInk += w->GetPixel(x, y) != paper;
  EXPECT_GT(labelInk, 5);
}

// ---- INPUT's form ----

struct FormOutcome {
  int32_t calls = 0;
  // Neither 0 nor 1, so a form that never answered is told apart from a cancel and from OK.
  int32_t value = -9;
  std::vector<std::u16string> commits;
  std::vector<int32_t> reals;
};

void Closed(void* data, int32_t result) {
  auto* o = static_cast<FormOutcome*>(data);
  ++o->calls;
  o->value = result;
}

// Numbers and texts are kept apart by whether real is set. Texts are stored with their field
// index, so 3+i in field 8 becomes 8:3+i; the single digit works for indexes 0 to 9. The null
// returned lets the edit stand.
const char16_t* CommitRecord(void* data, int32_t index, const char16_t* text, const BcdReal* real) {
  auto* o = static_cast<FormOutcome*>(data);
  if (real)
    o->reals.push_back(int32_t(BcdToInt64(real)));
  else
    o->commits.push_back(std::u16string(1, char16_t(u'0' + index)) + u":" + text);
  return nullptr;
}

// Eight real fields fill column 0 and the ninth, a complex one, opens column 1: index 8 gives
// column 1, row 0 and x = 4 + 160 = 164. Each field has both a text and a number, so what the form
// shows tells which of them its kind uses.
std::vector<CommandFormField> NineFields() {
  std::vector<CommandFormField> fields(9);
  static const char16_t* labels[9] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"Z1"};
  for (int32_t i = 0; i < 9; ++i) {
    CommandFormField& f = fields[size_t(i)];
    f.kind = i < 8 ? COMMAND_FIELD_REAL : COMMAND_FIELD_COMPLEX;
    f.label = labels[i];
    f.help = u"help";
    f.text = u"2+i";
    f.real = IntToBcdValue(i);
    f.column = i / 8;
    f.row = i % 8;
    f.x = 4 + 160 * f.column;
    f.labelWidth = 26;
    f.width = 145;
  }
  return fields;
}

// The outcome is passed as a bare pointer, so it has to live until its form has closed; both forms
// here are gone before the test returns.
TEST_F(MessageFields, InputsFormLaysItsFieldsInRowsAndTellsItsAnswerOnce) {
  std::vector<CommandFormField> fields = NineFields();
  FormOutcome outcome;
  ASSERT_EQ(ShowCommandForm(u"Title", fields.data(), 9, 0, CommitRecord, Closed, &outcome), 1);
  auto* w = dynamic_cast<CMessageWindow*>(desktop->GetFocus(0));
  ASSERT_NE(w, nullptr);
  char16_t title[16] = {};
  w->GetTitle(title, 16);
  EXPECT_EQ(std::u16string(title), u"Title");
  for (uint32_t i = 0; i < 9; ++i) {
    const MessageField& f = *w->Field(i)->field;
    EXPECT_EQ(f.kind, i < 8 ? MESSAGE_FIELD_NUMBER : MESSAGE_FIELD_TEXT) << i;
    EXPECT_EQ(f.x, i < 8 ? 4 : 164) << i;
    // The row alone sets the height: field 7 sits at 26 + 140 = 166 and field 8 is back at 26.
    EXPECT_EQ(f.y, 26 + 20 * int32_t(i % 8)) << i;
  }
  EXPECT_EQ(TextOf(w, 3), u"3");
  EXPECT_EQ(TextOf(w, 8), u"2+i");
  // The arrows follow the columns.
  Press(8);  // right
  EXPECT_EQ(w->current, 8u);
  Press(7);  // left
  EXPECT_EQ(w->current, 0u);
  Press(12);  // down
  EXPECT_EQ(w->current, 1u);
  // Edits go to the command; the text field's text as typed.
  w->SelectField(8);
  Type(w, u"3");
  Commit(u"3+i");
  EXPECT_EQ(outcome.commits, (std::vector<std::u16string>{u"8:3+i"}));
  EXPECT_EQ(TextOf(w, 8), u"3+i");
  EXPECT_EQ(bar->PressKey(5), 1);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.value, 1);
  // A form deleted without an answer (every pop-up closed) is a cancel, told once.
  FormOutcome second;
  ASSERT_EQ(ShowCommandForm(nullptr, fields.data(), 1, 1, CommitRecord, Closed, &second), 1);
  // No key is pressed, so the answer has to come from the deletion itself: one call with 0.
  delete desktop->GetFocus(0);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.value, 0);
}

}  // namespace

namespace {

// ---- Fields into values ----

struct ColumnLog {
  std::vector<std::string> values;
  uint32_t capacity = 0;
  int32_t calls = 0;
};
ColumnLog g_column;

// Stands in for the statistics column and takes ownership of the packed numbers, hence the
// MemFree. Only count entries are read; capacity may be larger and is just recorded.
int32_t TakeColumn(uint64_t* packed, uint32_t count, uint32_t capacity) {
  ++g_column.calls;
  g_column.capacity = capacity;
  for (uint32_t i = 0; i < count; ++i)
    g_column.values.push_back(std::to_string(BcdToInt64(&*std::make_unique<BcdReal>(LoadPackedReal(PackedReal{packed[i]})))));
  MemFree(packed);
  return 1;
}

class FieldValues : public MessageFields {
 protected:
  // The column target is installed globally, so TearDown puts an empty one back before the base
  // fixture is taken down.
  void SetUp() override {
    MessageFields::SetUp();
    g_column = ColumnLog{};
    StatColumnTarget target;
    target.replaceSelectedColumn = TakeColumn;
    InstallStatColumnTarget(target);
    for (MessageField& f : five_) f.kind = MESSAGE_FIELD_TEXT;
    makeList_.fieldCount = 5;
    makeList_.fields = five_;
  }
  void TearDown() override {
    InstallStatColumnTarget(StatColumnTarget{});
    MessageFields::TearDown();
  }
  // Needs five texts, in the order expression, variable, start, end and step. The window is built
  // directly and belongs to the caller, who deletes it.
  CMessageWindow* MakeListForm(const std::vector<std::u16string>& texts) {
    CMessageWindow* w = ConstructMessageWindow(MessageWindowRecord(), &makeList_, 0);
    for (uint32_t i = 0; i < 5; ++i) w->SetFieldText(i, texts[i].c_str());
    return w;
  }
  MessageField five_[5];
  MessageWindowDescription makeList_;
};

TEST_F(FieldValues, MakeListFillsTheSelectedColumnOrSaysWhy) {
  CMessageWindow* w = MakeListForm({u"X", u"X", u"1", u"5", u"1"});
  EXPECT_EQ(MakeListIntoColumn(w, 1), 1);
  EXPECT_EQ(g_column.values, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  // Room is rounded up to a multiple of 16, so five values get 16.
  EXPECT_EQ(g_column.capacity, 16u);
  delete w;
  struct {
    std::vector<std::u16string> texts;
    const char16_t* message;
  } cases[] = {
      {{u"X", u"X", u"1", u"(", u"1"}, u"Error: Syntax Error"},
      {{u"\"a\"", u"X", u"1", u"3", u"1"}, u"Error: Invalid input"},
      // The language makes no list of 1,000 items: MAKELIST fails before the size check.
      {{u"X", u"X", u"1", u"1000", u"1"}, u"Error: Invalid input"},
      {{u"X", u"X", u"5", u"1", u"1"}, u"Error: Invalid input"},  // an empty list
      {{u"X", u"X", u"1", u"999", u"1"}, u""},
  };
  for (const auto& c : cases) {
    w = MakeListForm(c.texts);
    // An empty message marks the case that succeeds; the others return 0 and show their error.
    EXPECT_EQ(MakeListIntoColumn(w, 1), *c.message ? 0 : 1);
    EXPECT_EQ(MessageShown(), c.message) << int(&c - cases);
    CloseMessages();
    delete w;
  }
  // The first list and the one of 999 items; the refused ones never reach the column. For 999 the
  // room is 63 * 16 = 1008.
  EXPECT_EQ(g_column.calls, 2);
  EXPECT_EQ(g_column.capacity, 1008u) << "999 items in blocks of 16";
}

TEST_F(FieldValues, FieldsBecomeValuesOnlyWhenEveryOneCan) {
  CMessageWindow* w = ConstructMessageWindow(MessageWindowRecord(), &description_, 0);
  w->Field(0)->value = IntToBcdValue(5);
  w->SetFieldText(1, u"1+1");
  // With 0 the fields are just tried: the call succeeds but stores nothing. With 1 the values are
  // kept and valuesSet is raised.
  EXPECT_EQ(FormFieldsToValues(w, 0), 1);
  EXPECT_EQ(w->Field(0)->held, nullptr);
  EXPECT_EQ(FormFieldsToValues(w, 1), 1);
  EXPECT_TRUE(w->valuesSet);
  BcdReal r{};
  ASSERT_TRUE(ObjectToBcd(w->Field(0)->held, &r));
  EXPECT_EQ(BcdToInt64(&r), 5);
  ASSERT_TRUE(ObjectToBcd(w->Field(1)->held, &r));
  EXPECT_EQ(BcdToInt64(&r), 2);
  // One field that makes no value: nothing changes.
  w->valuesSet = 0;
  // This field alone would convert. Its held value staying 5 and not 9 shows that nothing is
  // stored until the fields after it have converted as well.
  w->Field(0)->value = IntToBcdValue(9);
  w->SetFieldText(1, u"1+");
  const int32_t flashes = Doubles().errorFlashes;
  EXPECT_EQ(FormFieldsToValues(w, 1), 0);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_FALSE(w->valuesSet);
  ASSERT_TRUE(ObjectToBcd(w->Field(0)->held, &r));
  EXPECT_EQ(BcdToInt64(&r), 5);
  delete w;
}

TEST_F(FieldValues, ATypedFieldTakesItsTypeOrGetsItsOldTextBack) {
  fields_[1].valueType = VALUE_COMPLEX;
  CMessageWindow* w = ConstructMessageWindow(MessageWindowRecord(), &description_, 0);
  w->SetFieldText(1, u"2");
  EXPECT_EQ(CommitTypedField(w, 1, u"old", 1), 1);
  ASSERT_NE(w->Field(1)->held, nullptr);
  EXPECT_EQ(ValueTypeOf(w->Field(1)->held), VALUE_COMPLEX) << "a real converted";
  const int32_t flashes = Doubles().errorFlashes;
  // The first text does not parse; the second evaluates to a list, which cannot become a complex
  // number. Both put the old text back and flash the icon once, and the value held before stays.
  for (const char16_t* bad : {u"2+", u"{1,2}"}) {
    w->SetFieldText(1, bad);
    EXPECT_EQ(CommitTypedField(w, 1, u"old", 1), 0) << int(bad[1]);
    EXPECT_EQ(TextOf(w, 1), u"old");
  }
  EXPECT_EQ(Doubles().errorFlashes, flashes + 2);
  EXPECT_EQ(ValueTypeOf(w->Field(1)->held), VALUE_COMPLEX);
  // A typed list is evaluated.
  fields_[1].valueType = VALUE_LIST;
  w->SetFieldText(1, u"{1+1}");
  EXPECT_EQ(CommitTypedField(w, 1, u"old", 1), 1);
  EXPECT_EQ(ValueTypeOf(w->Field(1)->held), VALUE_LIST);
  delete w;
}

}  // namespace
