// Entry evaluation: the entry line's text parsed, evaluated and remembered; errors shown with the
// cursor on a syntax error; the real forms the views use; committing into a view's field.
#include <gtest/gtest.h>

#include <cstring>

#include "core/entry/casentry.h"
#include "core/entry/entryevaluation.h"
#include "core/entry/fieldedit.h"
#include "language/cas/casbridge.h"
#include "language/errors.h"
#include "language/parser/parser.h"
#include "numbers/conversions.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "tests/core/entry_fixture.h"

namespace coretest {
namespace {

// The functions that evaluate to a real show this with its "Error: " prefix, while the commit
// cases further down expect the bare "Invalid input" for a value the field does not take.
const char16_t* const INVALID_INPUT_671 = u"Error: Invalid input";
const char16_t* const SYNTAX_ERROR_669 = u"Error: Syntax Error";

// The undefined real is all zero bytes. The comparison is bytewise, so a single byte left over
// from a test's 0x55 fill makes it fail.
bool IsUndefined(const BcdReal& x) {
  static const uint8_t zero[sizeof(BcdReal)] = {};
  return std::memcmp(&x, zero, sizeof x) == 0;
}

double RealOf(const CalcValue* v) {
  BcdReal x;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be used
  // in a function that returns a double.
  EXPECT_TRUE(ObjectToBcd(v, &x));
  return BcdToDouble(&x);
}

using EntryEvaluation = EntryTest;

TEST_F(EntryEvaluation, TwoPlusThreeGivesFiveAndIsRemembered) {
  Entry().text = u"2+3";
  CalcValue* v = CalcState::EvaluateEditLine(core_.get(), 1);
  EXPECT_EQ(RealOf(v), 5.0);
  // The result is released once it has been read; the remembered entry is the text in the slot,
  // not this value.
  ValueDestroyIfUnused(v);
  EXPECT_EQ(Slot(1), u"2+3");
  EXPECT_TRUE(Entry().boxes.empty());
}

TEST_F(EntryEvaluation, PushIsOnlyWithTheFlag) {
  Entry().text = u"7";
  ValueDestroyIfUnused(CalcState::EvaluateEditLine(core_.get(), 0));
  EXPECT_EQ(Slot(1), u"<null>");
}

// Slot 1 holds the newest entry and each push moves the others up by one, so the fifth push drops
// "1" off the end at slot 4.
TEST_F(EntryEvaluation, FiveEvaluationsKeepTheLastFourNewestFirst) {
  for (const char16_t* t : {u"1", u"2", u"3", u"4", u"5"}) {
    Entry().text = t;
    ValueDestroyIfUnused(CalcState::EvaluateEditLine(core_.get(), 1));
  }
  EXPECT_EQ(Slot(1), u"5");
  EXPECT_EQ(Slot(2), u"4");
  EXPECT_EQ(Slot(3), u"3");
  EXPECT_EQ(Slot(4), u"2");
  EXPECT_EQ(Slot(0), u"<null>");  // slot 0 is not a recent entry
}

// The offending * is at offset 2. The test accepts a cursor from 1 to 3, so it does not fix the
// exact place, but it does require exactly one box and no push, although the push flag is set.
TEST_F(EntryEvaluation, SyntaxErrorPutsTheCursorThereAndPushesNothing) {
  Entry().text = u"2+*3";
  CalcValue* v = CalcState::EvaluateEditLine(core_.get(), 1);
  ASSERT_TRUE(ValueIsError(v));
  EXPECT_EQ(ErrorCodeOf(v), 22);
  ValueDestroyIfUnused(v);
  EXPECT_GE(Entry().cursor, 1);
  EXPECT_LE(Entry().cursor, 3);
  ASSERT_EQ(Entry().boxes.size(), 1u);
  EXPECT_EQ(Entry().boxes[0], SYNTAX_ERROR_669);
  EXPECT_EQ(Slot(1), u"<null>");
}

TEST_F(EntryEvaluation, ErrorValueShowsItsMessageAndIsNotPushed) {
  Entry().text = u"1/0";
  CalcValue* v = CalcState::EvaluateEditLine(core_.get(), 1);
  ASSERT_TRUE(ValueIsError(v));
  ValueDestroyIfUnused(v);
  ASSERT_EQ(Entry().boxes.size(), 1u);
  // Finding the prefix at position 0 is a starts-with check; the rest of the message is left open.
  EXPECT_EQ(Entry().boxes[0].rfind(u"Error: ", 0), 0u);
  EXPECT_EQ(Slot(1), u"<null>");
}

TEST_F(EntryEvaluation, ToRealStoresTheRealOrTheUndefinedReal) {
  struct Case {
    const char16_t* text;
    int32_t ok;
    double value;
    size_t boxes;
    const char16_t* box;
  };
  const Case cases[] = {
      {u"2*3.5", 1, 7.0, 0, nullptr},
      {u"\"ab\"", 0, 0, 1, INVALID_INPUT_671},  // a string does not convert
      {u"{1,2}", 0, 0, 1, INVALID_INPUT_671},
      {u"1+", 0, 0, 1, SYNTAX_ERROR_669},       // message of the parse only
  };
  // The boxes are cleared for each case but the slots are not, so the checks after the loop can
  // tell that just one of the four texts was pushed.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    Entry().boxes.clear();
    Entry().text = c.text;
    BcdReal x;
    // The fill makes sure that an undefined result was really written by the call and is not
    // memory that happened to be zero.
    std::memset(&x, 0x55, sizeof x);
    EXPECT_EQ(EvaluateEditLineToReal(&x, core_.get(), 1), c.ok);
    if (c.ok) EXPECT_EQ(BcdToDouble(&x), c.value);
    else EXPECT_TRUE(IsUndefined(x));
    ASSERT_EQ(Entry().boxes.size(), c.boxes);
    if (c.box) EXPECT_EQ(Entry().boxes[0], c.box);
  }
  EXPECT_EQ(Slot(1), u"2*3.5");  // only the good one was pushed
  EXPECT_EQ(Slot(2), u"<null>");
}

// A valid entry is waiting, yet outside RPN it must be neither taken nor converted, and no message
// appears.
TEST_F(EntryEvaluation, RpnEntryToRealOutsideRpnIsSilentlyUndefined) {
  Entry().rpnEntry = ParseAndEvaluate(u"4");
  ValueAddRef(Entry().rpnEntry);
  BcdReal x;
  std::memset(&x, 0x55, sizeof x);
  EXPECT_EQ(EvaluateRpnEntryToReal(&x), 0);
  EXPECT_TRUE(IsUndefined(x));
  EXPECT_TRUE(Entry().boxes.empty());
  EXPECT_EQ(Entry().takes, 0);
}

TEST_F(EntryEvaluation, RpnEntryToRealConvertsOrShowsInvalidInput) {
  SetRpnEntry();
  BcdReal x;
  // The entry is parsed but not evaluated, so the 42 also shows that the call evaluates it. Each
  // call uses the entry up, which is why the test sets a new one before the next conversion.
  Entry().rpnEntry = ParseText(u"6*7", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  EXPECT_EQ(EvaluateRpnEntryToReal(&x), 1);
  EXPECT_EQ(BcdToDouble(&x), 42.0);
  Entry().rpnEntry = ParseText(u"\"text\"", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  EXPECT_EQ(EvaluateRpnEntryToReal(&x), 0);
  EXPECT_TRUE(IsUndefined(x));
  ASSERT_EQ(Entry().boxes.size(), 1u);
  EXPECT_EQ(Entry().boxes[0], INVALID_INPUT_671);
  // No entry, or an error entry: silent.
  EXPECT_EQ(EvaluateRpnEntryToReal(&x), 0);
  Entry().rpnEntry = ErrorConstant(ERROR_SYNTAX);
  EXPECT_EQ(EvaluateRpnEntryToReal(&x), 0);
  // Still the one box from the string: neither the missing entry nor the error entry added
  // another.
  EXPECT_EQ(Entry().boxes.size(), 1u);
  EXPECT_EQ(Slot(1), u"<null>");
}

TEST_F(EntryEvaluation, TextToRealShowsNothing) {
  BcdReal x;
  EXPECT_EQ(EvaluateTextToReal(&x, core_.get(), u"2^10"), 1);
  EXPECT_DOUBLE_EQ(BcdToDouble(&x), 1024.0);
  // Four ways to fail: an error value, a value that is no real, a text that does not parse and an
  // empty text. All of them answer 0 with the undefined real and show no box.
  for (const char16_t* bad : {u"1/0", u"\"s\"", u"1+", u""}) {
    EXPECT_EQ(EvaluateTextToReal(&x, core_.get(), bad), 0);
    EXPECT_TRUE(IsUndefined(x));
  }
  EXPECT_TRUE(Entry().boxes.empty());
}

TEST_F(EntryEvaluation, SetFromTextAnswersWhetherTheSetterTookIt) {
  CalcValue* slot = nullptr;
  // The setter pairs a function with the slot it fills, so the slot must outlive each use of the
  // setter.
  ValueSetter setter{SetHeldNumberOrCall, &slot};
  EXPECT_EQ(SetFromText(setter, u"A+1"), 1);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(ValueTypeOf(slot), VALUE_CALL);
  EXPECT_EQ(SetFromText(setter, u"\"A\""), 0);  // refused by the setter
  EXPECT_EQ(SetFromText(setter, u"A+"), 0);     // does not parse
  // Neither failed call touched the slot: it still holds the A+1 call from the first one. That
  // call was stored unevaluated, hence its type.
  EXPECT_EQ(ValueTypeOf(slot), VALUE_CALL);
  ValueSlotRelease(&slot);
}

TEST_F(EntryEvaluation, ListEvaluatesAllButTheLastAndStopsAtTheFirstError) {
  // "a;b;c" is a statement block; its last item comes back unevaluated.
  Entry().text = u"3▶A;A+1";
  CalcValue* v = EvaluateEditLineList(core_.get(), 1);
  ASSERT_FALSE(ValueIsError(v));
  EXPECT_EQ(ValueTypeOf(v), VALUE_CALL);  // A+1, not 4
  ValueDestroyIfUnused(v);
  EXPECT_EQ(Slot(1), u"3▶A;A+1");
  BcdReal a;
  // The assignment in the first item did run: A, read here from the first entry of the value
  // table, is 3.
  ASSERT_TRUE(ObjectToBcd(core_->valueTable[0], &a));
  EXPECT_EQ(BcdToDouble(&a), 3.0);

  // A goes from 3 to 5 before 1/0 fails. Reading 5 afterwards shows that the items before the
  // error keep their effect and those after it are not run.
  Entry().text = u"5▶A;1/0;7▶A;A";
  v = EvaluateEditLineList(core_.get(), 0);
  ASSERT_TRUE(ValueIsError(v));
  ValueDestroyIfUnused(v);
  EXPECT_EQ(Entry().boxes.size(), 1u);
  ASSERT_TRUE(ObjectToBcd(core_->valueTable[0], &a));
  EXPECT_EQ(BcdToDouble(&a), 5.0);  // stopped before 7▶A

  Entry().text = u"2+2";  // not a block: as parsed
  v = EvaluateEditLineList(core_.get(), 0);
  EXPECT_EQ(ValueTypeOf(v), VALUE_CALL);
  ValueDestroyIfUnused(v);
}

// ---- Committing into a view's field ----

struct FieldView {
  // What the store callback answers: 0 plays a view that refuses the value. The counters record
  // which callbacks ran, and held owns a reference that each test releases.
  int32_t accept = 1;
  int stores = 0, refreshes = 0, nexts = 0;
  int32_t field = -1;
  CalcValue* held = nullptr;
};

// The callbacks capture nothing and get the view back as a void pointer, so the view must live as
// long as the target is used.
FieldEditTarget TargetFor(FieldView* view) {
  FieldEditTarget t;
  t.view = view;
  t.field = 3;
  t.store = [](void* v, int32_t field, CalcValue* value) -> int32_t {
    auto* fv = static_cast<FieldView*>(v);
    ++fv->stores;
    fv->field = field;
    // A refused value is counted as a store but not kept, so held stays null in that case.
    if (fv->accept) AssignValueRef(&fv->held, value);
    return fv->accept;
  };
  t.refresh = [](void* v) { ++static_cast<FieldView*>(v)->refreshes; };
  t.nextField = [](void* v) { ++static_cast<FieldView*>(v)->nexts; };
  return t;
}

// A good commit does everything once: the view gets the value 5 with its field number 3, the text
// is remembered, the edit ends, and the view is refreshed and moved to its next field.
TEST_F(EntryEvaluation, CommitStoresPushesEndsAndMovesOn) {
  FieldView view;
  FieldEditTarget t = TargetFor(&view);
  Entry().text = u"2+3";
  EXPECT_EQ(CommitEntryToField(core_.get(), &t), 1);
  EXPECT_EQ(view.field, 3);
  EXPECT_EQ(RealOf(view.held), 5.0);
  EXPECT_EQ(Slot(1), u"2+3");
  EXPECT_EQ(Entry().endEdits, 1);
  EXPECT_EQ(Entry().selections, 1);
  EXPECT_EQ(view.refreshes, 1);
  EXPECT_EQ(view.nexts, 1);
  ValueSlotRelease(&view.held);
}

TEST_F(EntryEvaluation, CommitCases) {
  struct Case {
    const char16_t* text;
    int32_t accept;
    int stores, endEdits;
    size_t boxes;
    const char16_t* box;
  };
  // The outcomes fall into three groups. A value that is taken, an empty text and a value of the
  // wrong type all end the edit, but only the first reaches the view. An error or a refusal by the
  // view leaves the edit open so that the text can be corrected.
  const Case cases[] = {
      {u"", 1, 0, 1, 0, nullptr},                   // empty: the edit is cancelled
      {u"\"abc\"", 1, 0, 1, 1, u"Invalid input"},   // a string into a numeric cell
      {u"{1,2}", 1, 0, 1, 1, u"Invalid input"},
      {u"1/0", 1, 0, 0, 1, nullptr},                // its own message; the edit stays
      {u"1+", 1, 0, 0, 1, SYNTAX_ERROR_669},
      {u"4", 0, 1, 0, 1, u"Invalid input"},         // refused by the view: the edit stays
      {u"[[1,2]]", 1, 1, 1, 0, nullptr},            // a matrix is taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    FieldView view;
    view.accept = c.accept;
    FieldEditTarget t = TargetFor(&view);
    Entry().boxes.clear();
    Entry().endEdits = 0;
    Entry().text = c.text;
    CommitEntryToField(core_.get(), &t);
    EXPECT_EQ(view.stores, c.stores);
    EXPECT_EQ(Entry().endEdits, c.endEdits);
    ASSERT_EQ(Entry().boxes.size(), c.boxes);
    if (c.box) EXPECT_EQ(Entry().boxes[0], c.box);
    ValueSlotRelease(&view.held);
  }
  // Only the matrix was remembered: the 4 that the view refused was evaluated without error but
  // must not be pushed.
  EXPECT_EQ(Slot(1), u"[[1,2]]");
  EXPECT_EQ(Slot(2), u"<null>");
}

TEST_F(EntryEvaluation, CommitInRpnEntryTakesTheRpnEntry) {
  SetRpnEntry();
  FieldView view;
  FieldEditTarget t = TargetFor(&view);
  // This text and the RPN entry would not give the same result: 18 can only come from the entry
  // parsed below, and the take count confirms that it was used once.
  Entry().text = u"9 9 +";  // not read as algebraic text
  Entry().rpnEntry = ParseText(u"9+9", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  EXPECT_EQ(CommitEntryToField(core_.get(), &t), 1);
  EXPECT_EQ(Entry().takes, 1);
  EXPECT_EQ(RealOf(view.held), 18.0);
  ValueSlotRelease(&view.held);
}

TEST_F(EntryEvaluation, FieldKeys) {
  struct Case {
    uint8_t code;
    const char16_t* text;
    uint32_t flags;
    int32_t taken;
    int stores, endEdits, redraws, refusals;
  };
  // With the soft menu open, Enter and On are taken but only cause a redraw, and the edit goes on.
  // Without it, Enter stores and ends the edit, while On ends it without storing.
  const Case cases[] = {
      {FIELD_KEY_ENTER, u"8", 0, 1, 1, 1, 0, 0},
      {FIELD_KEY_ON, u"8", 0, 1, 0, 1, 0, 0},
      {FIELD_KEY_ESC, u"", 0, 1, 0, 1, 0, 0},
      {FIELD_KEY_ESC, u"8", 0, 0, 0, 0, 0, 0},  // Esc on a text: the entry line's own
      {FIELD_KEY_ENTER, u"8", ENTRY_LINE_SOFT_MENU_OPEN, 1, 0, 0, 1, 0},
      {FIELD_KEY_ON, u"8", ENTRY_LINE_SOFT_MENU_OPEN, 1, 0, 0, 1, 0},
      {9, u"8", 0, 1, 0, 0, 0, 1},   // a dialog navigation key
      {21, u"8", 0, 0, 0, 0, 0, 0},  // a typing key goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    FieldView view;
    FieldEditTarget t = TargetFor(&view);
    // A fresh double for each case, so the counters start at zero and the expected numbers hold
    // for that one key.
    Entry() = EntryDouble{};
    Entry().text = c.text;
    Entry().flags = c.flags;
    WindowEvent key;
    key.type = EVENT_KEY;
    key.words[0] = c.code;
    EXPECT_EQ(FieldEditKeyHandler(core_.get(), &t, &key), c.taken);
    EXPECT_EQ(view.stores, c.stores);
    EXPECT_EQ(Entry().endEdits, c.endEdits);
    EXPECT_EQ(Entry().redraws, c.redraws);
    EXPECT_EQ(Entry().refusals, c.refusals);
    ValueSlotRelease(&view.held);
  }
  // The Enter case pushed its text into a slot. The loop variable is a reference, so each slot is
  // set to null itself after its text is freed and cannot be freed twice.
  for (char16_t*& s : core_->textSlots) MemFree(s), s = nullptr;
}

// ---- The CAS entry ----

class CasEntry : public EntryTest {
 protected:
  // The base's set-up runs first, since core_ is used below. The bridge is installed and this
  // thread claims the CAS before the context is reset.
  void SetUp() override {
    EntryTest::SetUp();
    InstallCasBridge();
    CasClaimCurrentThread();
    CalcState::ResetCasContext(core_.get());
  }
};

TEST_F(CasEntry, ParsePositions) {
  struct Case {
    const char16_t* text;
    int32_t position;
  };
  // The position is an index in UTF-16 units, or -1 when the text parses. In "é+*2" the é takes
  // two bytes in UTF-8, so the * is at byte 3 but at unit 2, and the parser's column has to be
  // converted.
  const Case cases[] = {
      {u"x^2+1", -1},
      {u"1+", 2},         // the end of the input: after the last unit
      {u"1+*2", 2},       // on the offending token
      {u"xx yyyy", 3},
      {u"é+*2", 2},       // the column counts UTF-8 bytes, the position units
      {u"(1+2", 4},       // an open bracket is found at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    CalcValue* out = nullptr;
    EXPECT_EQ(CasParseEntry(core_.get(), c.text, &out), c.position);
    if (c.position == -1) {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(ValueTypeOf(out), VALUE_CAS);
      ValueDestroyIfUnused(out);
    } else {
      // On a syntax error the output must be null, so the caller has nothing to release.
      EXPECT_EQ(out, nullptr);
    }
  }
}

TEST_F(CasEntry, EnterPushesAndEmptiesOrShowsTheSyntaxError) {
  Entry().text = u"a+b";
  CalcValue* out = nullptr;
  EXPECT_EQ(EnterCasEditLine(core_.get(), &out), 1);
  ASSERT_NE(out, nullptr);
  ValueDestroyIfUnused(out);
  EXPECT_EQ(Slot(1), u"a+b");
  EXPECT_EQ(Entry().clears, 1);
  EXPECT_TRUE(Entry().text.empty());

  Entry().text = u"a+b*";
  EXPECT_EQ(EnterCasEditLine(core_.get(), &out), 0);
  // The error is at the end of the input, so the cursor goes after the fourth unit.
  EXPECT_EQ(Entry().cursor, 4);
  ASSERT_EQ(Entry().boxes.size(), 1u);
  EXPECT_EQ(Entry().boxes[0], SYNTAX_ERROR_669);
  EXPECT_EQ(Slot(2), u"<null>");
  // The count still stands at 1 from the first entry: a text with a syntax error stays in the line
  // to be corrected.
  EXPECT_EQ(Entry().clears, 1);
}

TEST_F(CasEntry, ANameParsesWithTheKindOfItsCasValue) {
  // The library's type codes: 0 a small integer, 6 an identifier, 8 a symbolic expression.
  struct Case {
    const char16_t* text;
    uint8_t kind;
  };
  const Case cases[] = {{u"abc", 6}, {u"f(x)", 8}, {u"2", 0}};
  // The count is taken as a baseline, and the loop raises it by one per case, so each parse must
  // empty the line exactly once.
  int32_t clears = Entry().clears;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    Entry().text = c.text;
    NameRecord record;
    // A value no case expects, so the kind checked below must have been written by the call.
    record.kind = 0xFF;
    EXPECT_EQ(CalcState::ParseEditLineName(core_.get(), &record), 1);
    EXPECT_EQ(record.kind & NAME_KIND_MASK, c.kind);
    EXPECT_EQ(Slot(1), c.text);
    EXPECT_EQ(Entry().clears, ++clears);
  }
  Entry().text = u"ab+";
  NameRecord record;
  EXPECT_EQ(CalcState::ParseEditLineName(core_.get(), &record), 0);
  // A failed parse leaves kind 0, the same as a small integer's, so the caller has to go by the
  // returned 0 and not by the record.
  EXPECT_EQ(record.kind, 0);
  EXPECT_EQ(Entry().cursor, 3);
  ASSERT_EQ(Entry().boxes.size(), 1u);
  EXPECT_EQ(Entry().boxes[0], SYNTAX_ERROR_669);
  EXPECT_EQ(Slot(1), u"2");  // nothing pushed
  EXPECT_EQ(Entry().clears, clears);
}

}  // namespace
}  // namespace coretest
