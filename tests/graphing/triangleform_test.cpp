// The Triangle Solver's form with events sent directly: refused values, the ignored minus sign,
// the message of each status and the fields a solve highlights, the second triangle, the right-
// triangle mode and the angle unit.
#include <array>

#include "apps/graphing/trianglesolver/trianglesolver.h"
#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "numbers/numbertext.h"
#include "solverapps_fixture.h"
#include "ui/forms/dialog.h"

namespace solvertest {
namespace {

using appvarstest::Narrow;

// Opens the Triangle Solver's form for each test, types values into its six fields, solves, and
// compares the fields, the stored state and the message. Fields and state share one numbering: 0
// to 2 are the sides, 3 to 5 the angles. An unknown part is -1 in the state and an empty field on
// the form, which is why a negative entry cannot be allowed.
BcdReal Value(const char* text) {
  BcdReal x{};
  ParseBcdText(text, &x, nullptr, 1, '.', 0);
  // Rounded to twelve digits before the form gets it.
  BcdRound12(0, &x, 0);
  return x;
}

class TriangleFormTest : public SolverAppTest {
 protected:
  void SetUp() override {
    SolverAppTest::SetUp();
    // The app must be current before its form is opened.
    app_ = MakeCurrent(u"Triangle Solver");
    ASSERT_EQ(OpenTriangleForm(nullptr), 1);
    form_ = TriangleForm();
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override {
    LeaveTriangleForm(nullptr);
    // Leaving the form must also drop the solution it holds. This is checked before the base class
    // closes the desktop.
    EXPECT_EQ(TriangleFormSolution(), nullptr);
    SolverAppTest::TearDown();
  }
  // Types a value into field i; false when the form refused it.
  bool Type(uint32_t i, const char* text) {
    // StoreReal goes to the selected item, so the field has to be selected first.
    form_->SelectItem(FORM_ITEM_EDIT, i);
    return form_->StoreReal(Value(text)) == 1;
  }
  std::string Field(uint32_t i) const {
    const char16_t* t = form_->GetTextField(i);
    return Narrow(t ? t : u"");
  }
  std::string Part(uint32_t p) const {
    // Read from the app's state and not from the form, so a value that is shown but not stored, or
    // the reverse, is noticed.
    const BcdReal x = TrianglePartValue(CAppInstance::State(app_), p);
    char16_t buffer[BCD_TEXT_UNITS] = {};
    BcdToText(&x, buffer, uint32_t('.') | uint32_t('E') << 16, 12u | 40u << 8 | 12u << 16, 0);
    return Narrow(buffer);
  }
  static std::string Message() { return Narrow(GetLangString(TriangleMessage())); }
  void Clear() {
    form_->Event(FORM_EVENT_CLEARED, 0, 0);
  }

  CAppInstance* app_ = nullptr;
  Cdialog* form_ = nullptr;
};

TEST_F(TriangleFormTest, TheEmptyFormAsksForThreeValues) {
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Field(i), "") << i;
  EXPECT_EQ(Message(), "Enter 3 out of 6 values");
  EXPECT_FALSE(TriangleAltOffered());
}

TEST_F(TriangleFormTest, ANegativeSideAndAnAngleAboveTheStraightAngleAreRefused) {
  EXPECT_FALSE(Type(SIDE_A, "-1"));
  EXPECT_EQ(form_->pendingRejection, 491u);
  EXPECT_EQ(Narrow(GetLangString(491)), "Invalid input");
  // Cleared by hand so that the next refusal has to set it again.
  form_->pendingRejection = 0;
  EXPECT_FALSE(Type(ANGLE_B, "200"));
  EXPECT_EQ(form_->pendingRejection, 491u);
  form_->pendingRejection = 0;
  // A refused value leaves the part unknown instead of storing something near it.
  EXPECT_EQ(Part(SIDE_A), "-1");
  EXPECT_EQ(Part(ANGLE_B), "-1");
  // Both limits belong to the allowed range: an angle of 180 and a side of 0 are accepted here,
  // and it is left to the solve to judge them.
  EXPECT_TRUE(Type(ANGLE_B, "180"));
  EXPECT_TRUE(Type(SIDE_A, "0"));
  EXPECT_EQ(Part(SIDE_A), "0");
  // The minus keys and a typed minus sign do nothing.
  for (uint8_t code : {uint8_t(45), uint8_t(27)}) {
    WindowEvent key;
    key.type = EVENT_KEY;
    key.words[0] = code;
    // A result of 1 means that the form has dealt with the key, so it goes no further.
    EXPECT_EQ(form_->Event(FORM_EVENT_KEY, reinterpret_cast<intptr_t>(&key), 0), 1);
  }
  for (const char16_t* minus : {u"-", u"\u2212"}) {
    WindowEvent text = MakeTextEvent(minus);
    EXPECT_EQ(form_->OnText(&text), 1);
  }
  EXPECT_EQ(Field(SIDE_A), "0");
}

TEST_F(TriangleFormTest, SolveShowsTheMessageOfEachStatus) {
  struct Case {
    bool degrees;
    std::array<const char*, 6> parts;
    const char16_t* message;
  };
  // A null part stays unknown. The angle sums are 100 + 90 = 190 degrees and 2 + 1.5 = 3.5
  // radians, both above the straight angle. For sides 2 and 5 with 30 degrees opposite the 2, that
  // side would have to be at least 5 · sin 30° = 2.5, so no triangle exists.
  const Case cases[] = {
      {true, {"3", nullptr, nullptr, "100", "90", nullptr}, u"Sum of angles > 180\u00B0"},
      {false, {"3", nullptr, nullptr, "2", "1.5", nullptr}, u"Sum of angles > \u03C0"},
      {true, {"0", "0", "0", nullptr, nullptr, nullptr}, u"Infinite solutions"},
      {true, {"3", "4", nullptr, nullptr, nullptr, nullptr}, u"Not enough data"},
      {true, {nullptr, nullptr, nullptr, "30", "60", "90"}, u"Provide at least 1 side"},
      {true, {"2", "5", nullptr, "30", nullptr, nullptr}, u"No solution with given data"},
      {true, {"3", "4", "5", nullptr, nullptr, nullptr}, u"Solution found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.message));
    // The header holds the unit's number plus one.
    app_->header.angleMode = uint32_t(c.degrees ? ANGLE_DEGREES : ANGLE_RADIANS) + 1;
    // Without this the values of the previous row would count as given.
    Clear();
    for (uint32_t p = 0; p < 6; ++p) {
      if (c.parts[p]) {
        ASSERT_TRUE(Type(p, c.parts[p]));
      }
    }
    TriangleSolve();
    EXPECT_EQ(std::u16string(GetLangString(TriangleMessage())), c.message);
  }
  // The last one: the three angles computed, written into the state and highlighted.
  EXPECT_EQ(form_->highlightedEdits, 0x38u);
  EXPECT_EQ(Field(ANGLE_A), "36.8698976458");
  EXPECT_EQ(Part(ANGLE_C), "90");
  EXPECT_FALSE(TriangleAltOffered());
}

TEST_F(TriangleFormTest, AltShowsTheSecondTriangleAndTheFirstAgain) {
  ASSERT_TRUE(Type(SIDE_A, "3"));
  ASSERT_TRUE(Type(SIDE_B, "5"));
  // Two sides and an angle not between them: 3 lies between 5 · sin 30° = 2.5 and 5, so two
  // triangles fit. The two values of angle B add up to 180 degrees.
  ASSERT_TRUE(Type(ANGLE_A, "30"));
  TriangleSolve();
  EXPECT_EQ(Message(), "Solution found");
  ASSERT_TRUE(TriangleAltOffered());
  EXPECT_EQ(form_->highlightedEdits, (1u << SIDE_C) | (1u << ANGLE_B) | (1u << ANGLE_C));
  const std::array<const char*, 3> first = {"5.9884394141", "56.4426902381", "93.5573097619"};
  const std::array<const char*, 3> second = {"2.67181462374", "123.557309762", "26.4426902381"};
  const std::array<uint32_t, 3> computed = {SIDE_C, ANGLE_B, ANGLE_C};
  // The second round shows that switching back and forth returns the same digits each time.
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Part(computed[i]), first[i]) << round << i;
    TriangleAlternate();
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Part(computed[i]), second[i]) << round << i;
      EXPECT_EQ(Field(computed[i]), second[i]) << round << i;
    }
    TriangleAlternate();
  }
  EXPECT_EQ(Field(SIDE_C), first[0]);
}

TEST_F(TriangleFormTest, TheRightTriangleKeySetsAndLocksAngleC) {
  ASSERT_TRUE(Type(ANGLE_C, "70"));
  TriangleToggleRect();
  EXPECT_EQ(TriangleFlags(CAppInstance::State(app_)), TRIANGLE_FLAG_RECT);
  EXPECT_EQ(Part(ANGLE_C), "90");
  EXPECT_EQ(Field(ANGLE_C), "90");
  // Angle C is given by the mode, so five parts remain and two of them are enough.
  EXPECT_EQ(Message(), "Enter 2 out of 5 values");
  // Locked: neither edited nor changed.
  form_->SelectItem(FORM_ITEM_EDIT, ANGLE_C);
  // The last argument packs the field's index in the low byte and the item kind above it. A result
  // of 1 keeps the editor from opening.
  EXPECT_EQ(form_->Event(FORM_EVENT_EDIT, 0, ANGLE_C | FORM_ITEM_EDIT << 8), 1);
  form_->StoreReal(Value("45"));
  EXPECT_EQ(Part(ANGLE_C), "90");
  ASSERT_TRUE(Type(SIDE_A, "3"));
  ASSERT_TRUE(Type(SIDE_B, "4"));
  TriangleSolve();
  EXPECT_EQ(Message(), "Solution found");
  EXPECT_EQ(Part(SIDE_C), "5");
  TriangleToggleRect();
  EXPECT_EQ(TriangleFlags(CAppInstance::State(app_)), 0u);
  // The 70 typed before the mode was switched on had been kept aside and comes back.
  EXPECT_EQ(Part(ANGLE_C), "70");
  EXPECT_EQ(Field(ANGLE_C), "70");
  EXPECT_EQ(Message(), "Enter 3 out of 6 values");
  // A reset keeps the mode and, in it, the right angle.
  TriangleToggleRect();
  Clear();
  EXPECT_EQ(TriangleFlags(CAppInstance::State(app_)), TRIANGLE_FLAG_RECT);
  EXPECT_EQ(Part(ANGLE_C), "90");
  EXPECT_EQ(Part(SIDE_A), "-1");
}

TEST_F(TriangleFormTest, TheAngleUnitKeyConvertsTheKnownAnglesAndSwitchesTheApp) {
  ASSERT_TRUE(TriangleAppInDegrees(app_));
  ASSERT_TRUE(Type(ANGLE_A, "30"));
  ASSERT_TRUE(Type(SIDE_A, "2"));
  TriangleToggleAngleUnit();
  EXPECT_FALSE(TriangleAppInDegrees(app_));
  EXPECT_EQ(app_->header.angleMode, uint32_t(ANGLE_RADIANS) + 1);
  EXPECT_EQ(Part(ANGLE_A), "0.523598775597");
  // Only known angles are converted. The side keeps its value, and an unknown angle stays -1,
  // since converting the marker would turn it into a number.
  EXPECT_EQ(Part(SIDE_A), "2");
  EXPECT_EQ(Part(ANGLE_B), "-1");
  TriangleToggleAngleUnit();
  EXPECT_TRUE(TriangleAppInDegrees(app_));
  EXPECT_EQ(Part(ANGLE_A), "30");
}

}  // namespace
}  // namespace solvertest
