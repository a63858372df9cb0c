// The writer's value texts: numbers through the value printer, slot labels and plot captions.
#include <memory>
#include <string>

#include "core/calcstate.h"
#include "core/memory.h"
#include "language/printer/printer.h"

#include "core/langtext.h"
#include "core/startup/startupservices.h"
#include "core/textwriter.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "test_util.h"

using coretest::U16;

namespace {

class TextWriterValues : public coretest::CoreTest {
 protected:
  void TearDown() override {
    ResetStartupServices();
    coretest::CoreTest::TearDown();
  }
};

// n / d as an engine real whose header bytes are left as the engine leaves them.
BcdReal Ratio(int32_t n, int32_t d) {
  BcdReal a = IntToBcdValue(n), b = IntToBcdValue(d), q{};
  BcdDivRound(&a, &b, &q);
  q.refCount = 0x5A5A;  // not read
  return q;
}

std::u16string Written(const CalcValue* v, int32_t room) {
  char16_t buffer[80];
  Utf16TextWriter w;
  w.Init(buffer, room + 1).WriteNumber(v);
  return buffer;
}

TEST_F(TextWriterValues, WriteNumberPrintsWithTheSettingsInForce) {
  BcdReal half = Ratio(-1, 2);
  half.typeByte = 0;
  EXPECT_EQ(Written(reinterpret_cast<const CalcValue*>(&half), 40), u"\u2212.5");
  EXPECT_EQ(Written(reinterpret_cast<const CalcValue*>(&half), 2), u"\u2212.");  // the writer's room

  // A longer text keeps its first 31 units.
  std::u16string letters(40, u'x');
  CalcValue* s = NewStringFromTextN(letters.c_str(), 40, false);
  EXPECT_EQ(Written(s, 60), u"\"" + letters.substr(0, 30));
  ValueDestroyIfUnused(s);
}

// The text is the printer's own in the Home format in force, here Fixed with 3 digits.
TEST_F(TextWriterValues, WriteNumberFollowsTheHomeFormat) {
  auto core = std::make_unique<CalcState>();
  gCalcState = core.get();
  core->persistent.homeFormat = 1;
  core->persistent.homeDigits = 3;
  BcdComplex z{Ratio(3, 2), Ratio(-2, 1)};
  z.re.refCount = 0;
  CalcValue* v = NewComplex(&z, 0);
  char16_t* printed = ObjectToText(v, -1, -1, -1);
  ASSERT_NE(printed, nullptr);
  EXPECT_NE(U16(printed).find(u"1.500"), std::u16string::npos);
  EXPECT_EQ(Written(v, 60), U16(printed));
  MemFree(printed);
  ValueDestroyIfUnused(v);
  gCalcState = nullptr;
}

TEST_F(TextWriterValues, RangeAndAnglePairs) {
  BcdReal range[4] = {Ratio(-10, 1), Ratio(10, 1), Ratio(-11, 2), Ratio(11, 2)};
  char16_t buffer[64];
  Utf16TextWriter w;
  w.Init(buffer, 64).WriteRangePair(range);
  EXPECT_EQ(U16(buffer), u"\u221210\u202610\u00D7\u22125.5\u20265.5");

  BcdReal angle[2] = {Ratio(3, 2), Ratio(30, 1)};
  w.Init(buffer, 64).WriteAnglePair(angle);
  EXPECT_EQ(U16(buffer), u"\u30081.5,30\u3009");

  // The caption stops at the writer's room like any other text.
  w.Init(buffer, 6).WriteAnglePair(angle);
  EXPECT_EQ(U16(buffer), u"\u30081.5,");
}

TEST_F(TextWriterValues, SlotLabelTakesTheSelectedSlotsDigit) {
  const uint32_t id = 671;
  std::u16string text = U16(GetLangString(id));
  char16_t buffer[80];
  Utf16TextWriter w;

  // No app framework: the text and "E" alone.
  EXPECT_EQ(w.Init(buffer, 80).WriteSlotLabel(id), buffer);
  EXPECT_EQ(U16(buffer), text + u"E");

  StartupServices* s = MutableStartupServices();
  s->digitForSlot = [](int32_t slot) { return static_cast<char16_t>(u'a' + slot); };
  w.Init(buffer, 80).WriteSlotLabel(id);
  EXPECT_EQ(U16(buffer), text + u"Ea");  // no selection kept: the first slot
  s->selectedEquationSlot = [] { return int32_t{4}; };
  w.Init(buffer, 80).WriteSlotLabel(id);
  EXPECT_EQ(U16(buffer), text + u"Ee");
}

}  // namespace
