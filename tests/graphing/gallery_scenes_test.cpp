// The plot gallery's scenes: the header's window on the two plot areas (against the decimal
// oracle oracles/gallery_windows.py), the plot flags, colour tokens, the letter expansions and the
// relation text limit; every scene of the table readable with relations the plotter accepts; a
// scene loaded into a copy of the relation app.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "apps/graphing/implicit/galleryscenes.h"
#include "apps/graphing/implicit/gallerysave.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "apps/graphing/implicit/implicitviews.h"
#include "tests/numbers/bcd_test_util.h"
#include "relation_app_fixture.h"

namespace {

using namespace implicitapp;

// Cuts each UTF-16 unit to one char, so characters outside ASCII come out wrong. Here it only
// serves failure messages; comparisons stay on the u16string.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A header is an anchor digit, the point that lies there and the step per pixel. The digits sit as
// on a number pad: 1 bottom left, 9 top right, 5 the centre. Corner anchors lie 5 pixels in from
// the edges: "1 0 0 .2" on width 319 has 5 columns to the left and 313 to the right, so x runs
// from -5 * .2 = -1 to 313 * .2 = 62.6.
TEST(GalleryScenes, HeaderWindowsOnBothPlotAreas) {
  struct Case {
    const char* header;
    int32_t width, height;
    const char *xmin, *xmax, *ymin, *ymax;
  };
  // From oracles/gallery_windows.py.
  const Case cases[] = {
      {"5 0 0 .1", 319, 219, "-15.9", "15.9", "-10.9", "10.9"},
      {"1 0 0 .2", 319, 219, "-1", "62.6", "-1", "42.6"},
      {"3 2 -1 .05", 319, 219, "-13.65", "2.25", "-1.25", "9.65"},
      {"7 -3.5 0 .25", 319, 219, "-4.75", "74.75", "-53.25", "1.25"},
      {"9 1 1 .01", 319, 219, "-2.13", "1.05", "-1.13", "1.05"},
      {"1 0 0 .2", 288, 170, "-1", "56.4", "-1", "32.8"},
      {"3 2 -1 .05", 288, 170, "-12.1", "2.25", "-1.25", "7.2"},
      {"7 -3.5 0 .25", 288, 170, "-4.75", "67", "-41", "1.25"},
      {"9 1 1 .01", 288, 170, "-1.82", "1.05", "-0.64", "1.05"},
      {"5 0 0 .1", 288, 170, "-14.4", "14.3", "-8.5", "8.4"},
  };
  for (const Case& c : cases) {
    SceneWindow w{};
    ASSERT_TRUE(ReadSceneHeader(c.header, c.width, c.height, &w)) << c.header;
    const BcdReal* got[4] = {&w.xmin, &w.xmax, &w.ymin, &w.ymax};
    const char* want[4] = {c.xmin, c.xmax, c.ymin, c.ymax};
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(bcdtest::SameWords(*got[k], bcdtest::Num(want[k])))
          << c.header << " on " << c.width << " x " << c.height << ": " << bcdtest::ScientificText(*got[k]) << " for "
          << want[k];
  }
  // The anchor in pixels: 288 - 1 - 5 = 282 and 170 - 1 - 5 = 164. The row counts up from the
  // bottom edge, which is why "9 1 1 .01" above has ymin 1 - 164 * .01 = -0.64.
  int32_t column = 0, row = 0;
  SceneAnchor(9, 288, 170, &column, &row);
  EXPECT_EQ(column, 282);
  EXPECT_EQ(row, 164);
}

TEST(GalleryScenes, FlagLettersAndUnreadableHeaders) {
  struct Case {
    const char* header;
    uint32_t flags;
  };
  // A header without letters has the flags 0x10D. "_" leaves 0x100 of them, "a" clears bit 0 and
  // "A" sets it; in "_A" both act, giving 0x101. The last case shows that the header ends at the
  // first backtick.
  const Case cases[] = {{"5 0 0 .1", 0x10D}, {"5_ 0 0 .1", 0x100}, {"5a 0 0 .1", 0x10C},
                        {"5A 0 0 .1", 0x10D}, {"5_A 0 0 .1", 0x101}, {"5 0 0 .1`0 X<Y", 0x10D}};
  for (const Case& c : cases) {
    SceneWindow w{};
    ASSERT_TRUE(ReadSceneHeader(c.header, 319, 219, &w)) << c.header;
    EXPECT_EQ(w.plotFlags, c.flags) << c.header;
  }
  // In turn: an anchor that is no digit from 1 to 9, a missing step, an unknown letter, a doubled
  // space, a field too many, a point without digits and an empty text.
  for (const char* bad : {"0 0 0 .1", "5 0 0", "5x 0 0 .1", "5  0 0 .1", "5 0 0 .1 2", "5 0 . .1", ""}) {
    SceneWindow w{};
    EXPECT_FALSE(ReadSceneHeader(bad, 319, 219, &w)) << bad;
  }
}

// An item is a backtick, a colour token, a space and a relation. One digit picks a palette entry;
// three hex digits give red, green and blue, each widened from 4 to 5 bits, so 8a4 becomes 17, 21,
// 8. A second colour after "/" is for the alternative theme, and "+n" fills n more slots with the
// same relation.
TEST(GalleryScenes, ColourTokensExpansionsAndMarks) {
  struct Case {
    const char* items;
    bool alternative;
    int32_t slots;
    uint16_t colour;  // of the first slot
    const char16_t* relation;
  };
  // What the letter t expands to. A case whose relation is null expects "Y<" followed by this
  // text.
  const std::u16string t = u"ATAN(Y/X)+.5\u03C0*(1-SIGN(X))";
  const Case cases[] = {
      {"`0 Y<p", false, 1, EQ_PALETTE[0], u"Y<\u03C0"},
      {"`9 Y<q2", false, 1, EQ_PALETTE[9], u"Y<\u221A2"},
      {"`f00 r<1", false, 1, 0x7C00, u"\u221A(X^2+Y^2)<1"},
      {"`f00/0f0 s<1", false, 1, 0x7C00, u"X^2+Y^2<1"},
      {"`f00/0f0 s<1", true, 1, 0x03E0, u"X^2+Y^2<1"},
      {"`8a4 Y<t", false, 1, uint16_t(17 << 10 | 21 << 5 | 8), nullptr},
      {"`000+1 X<Y", false, 2, 0, u"X<Y"},
      {"`3+9 X<Y", false, 10, EQ_PALETTE[3], u"X<Y"},
      // Unreadable tokens end the scene where they stand.
      {"`0 X<Y`g00 X>Y", false, 1, EQ_PALETTE[0], u"X<Y"},
      {"`0 X<Y`0+ X>Y", false, 1, EQ_PALETTE[0], u"X<Y"},
      {"`0X<Y", false, 0, 0, nullptr},
      {"`0 ", false, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SceneMarks marks;
    marks.alternativeTheme = c.alternative;
    SceneReading r;
    ASSERT_TRUE(ReadScene((std::string("5 0 0 .1") + c.items).c_str(), 288, 170, marks, &r)) << c.items;
    ASSERT_EQ(r.slotCount, c.slots) << c.items;
    // With no slots there is nothing to compare, and the index c.slots - 1 below would be -1.
    if (!c.slots) continue;
    EXPECT_EQ(r.slots[0].colour, c.colour) << c.items;
    // The last slot is compared rather than the first, so "+1" and "+9" must have carried the
    // relation to the end of their run.
    EXPECT_EQ(r.slots[c.slots - 1].relation, c.relation ? std::u16string(c.relation) : u"Y<" + t) << c.items;
  }
  // With the comma as decimal mark the marks follow the number format.
  SceneMarks comma;
  // The marks reach the expansions as well as the typed text: the .5 inside t becomes ,5 just as
  // 1.5 becomes 1,5.
  comma.decimalMark = u',';
  comma.separator = u';';
  SceneReading r;
  ASSERT_TRUE(ReadScene("5 0 0 .1`0 MAX(X,1.5)<t", 288, 170, comma, &r));
  EXPECT_EQ(r.slots[0].relation, u"MAX(X;1,5)<ATAN(Y/X)+,5\u03C0*(1-SIGN(X))");
  // A relation of 500 characters is read, one of 501 is not.
  for (int32_t units : {500, 501}) {
    // "X<" takes two characters, so units - 2 digits make the relation exactly 500 or 501 long.
    const std::string relation = "X<" + std::string(units - 2, '1');
    ASSERT_TRUE(ReadScene(("5 0 0 .1`0 X<Y`1 " + relation + "`2 X>Y").c_str(), 288, 170, SceneMarks{}, &r));
    // The relation that is too long ends the scene, so the readable third item is lost too and
    // only the first slot remains. The same reading is used again, so ReadScene must start its
    // count afresh.
    EXPECT_EQ(r.slotCount, units == 500 ? 3 : 1) << units;
  }
}

// ---- In the app ----

class GalleryLoad : public relationtest::RelationAppTest {
 protected:
  const uint8_t* State() { return static_cast<const uint8_t*>(CAppInstance::State(app_)); }
  // An entry without text comes back as an empty string, since a u16string must not be built from
  // a null pointer.
  std::u16string Relation(int32_t i) {
    const char16_t* text = EntryText(app_, i, 0, 1);
    return text ? text : u"";
  }
};

// The scenes are loaded one after another into the same app, so each load must also replace what
// the scene before it left. Indices count from 0, the scene numbers in the messages from 1.
TEST_F(GalleryLoad, EveryScenePlotsItsRelationsInAWindow) {
  for (int32_t k = 0; k < GALLERY_SCENES; ++k) {
    for (const int32_t* area : {(const int32_t[]){SCENE_APP_WIDTH, SCENE_APP_HEIGHT},
                                (const int32_t[]){SCENE_ROOM_WIDTH, SCENE_ROOM_HEIGHT}}) {
      SceneReading r;
      ASSERT_TRUE(ReadScene(GALLERY_SCENE_TEXTS[k], area[0], area[1], SceneMarks{}, &r)) << k + 1;
      EXPECT_TRUE(BcdLess(&r.window.xmin, &r.window.xmax)) << k + 1;
      EXPECT_TRUE(BcdLess(&r.window.ymin, &r.window.ymax)) << k + 1;
      EXPECT_GE(r.slotCount, 1) << k + 1;
      // Every item read: none ends the scene early.
      int32_t items = 0;
      for (const char* c = GALLERY_SCENE_TEXTS[k]; *c; ++c) items += *c == '`';
      // Only a lower bound, because an item with "+n" fills more than one slot.
      EXPECT_GE(r.slotCount, items) << k + 1;
    }
    ASSERT_TRUE(LoadScene(app_, k)) << k + 1;
    SceneReading r;
    // Read again for the app's own plot area, as the readings above end with their loop; its slot
    // count says how many entries the load must have filled.
    ReadScene(GALLERY_SCENE_TEXTS[k], SCENE_APP_WIDTH, SCENE_APP_HEIGHT, SceneMarks{}, &r);
    for (int32_t i = 0; i < r.slotCount; ++i) {
      CalcValue* value = EntryValue(app_, i, 0);
      // The tenth slot is named V0, hence the remainder.
      ASSERT_NE(value, nullptr) << "scene " << k + 1 << " V" << (i + 1) % 10;
      char16_t text[64];
      EXPECT_EQ(CheckRelation(value, text, 64), 0u) << "scene " << k + 1 << " " << Narrow(Relation(i));
      EXPECT_EQ(IsEntryChecked(app_, i), 1) << "scene " << k + 1 << " V" << (i + 1) % 10;
    }
  }
}

// V8 is defined and checked beforehand so that there is something to clear: the scene fills slots
// 0 to 5 only, and slot 7 must be empty and unchecked afterwards.
TEST_F(GalleryLoad, SceneTwentyOneFillsSixSlotsAndTheWindow) {
  Run(u"V8:=\"X<Y\"");
  Run(u"CHECK(8)");
  ASSERT_TRUE(LoadScene(app_, 20));
  const uint16_t colours[6] = {0, 0, 0x7C00, 0x7FE0, 0x03E0, 0x001F};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(IsEntryChecked(app_, i), 1) << i;
    EXPECT_EQ(EntryColour(app_, i), Colour15Word(colours[i])) << i;
    EXPECT_FALSE(Relation(i).empty()) << i;
  }
  EXPECT_EQ(Relation(0), Relation(1));
  for (int32_t i = 6; i < 10; ++i) {
    EXPECT_EQ(IsEntryChecked(app_, i), 0) << i;
    EXPECT_EQ(EntryValue(app_, i, 0), nullptr) << i;
  }
  const void* state = State();
  const char* window[4] = {"-1", "62.6", "-1", "42.6"};
  const uint32_t words[4] = {PLOT_XMIN, PLOT_XMAX, PLOT_YMIN, PLOT_YMAX};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(bcdtest::SameWords(StateReal(state, words[k]), bcdtest::Num(window[k])));
  // StateWordAt takes a byte offset while PLOT_FLAGS counts 4-byte words, hence the factor 4;
  // StateReal above takes the word index itself.
  EXPECT_EQ(StateWordAt(state, 4 * PLOT_FLAGS), 0x10Du);
}

TEST_F(GalleryLoad, SceneTwentyEightUsesAllTenColoursAndKeepsTheDefaults) {
  Run(u"NumIndep:={[1,2],[3,4]}");
  Run(u"NumXStep:=3");
  // Makes sure the commands really changed the record; otherwise finding the defaults after the
  // load would prove nothing.
  ASSERT_EQ(StateWordAt(State(), 264 + 92), 4u);
  ASSERT_TRUE(LoadScene(app_, 27));
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(EntryColour(app_, i), PaletteColourWord(uint32_t(i))) << i;
    EXPECT_EQ(IsEntryChecked(app_, i), 1) << i;
  }
  EXPECT_EQ(Relation(9), u"SIN(X)=COS(Y+1.8)");
  // The NumIndep points went with the rest: the list is empty, as in the defaults.
  EXPECT_EQ(Run(u"NumIndep"), "{}");
  // Apart from the window, the flags, the colours, the check word and the slots, the record is
  // the default block's.
  const uint8_t* state = State();
  const uint8_t* defaults = static_cast<const uint8_t*>(CAppInstance::DefaultState(app_));
  const EquationAppLayout* layout = EquationLayout(IMPLICIT_APP_INDEX);
  // Byte by byte, so a field the load forgets to reset shows up whatever it is. Skipped are the
  // stretch from the check word to the end of the ten 4-byte colours, and the ten slots.
  for (uint32_t b = PLOT_SETUP_BYTES; b < layout->record0Bytes; ++b) {
    const bool written = (b >= 4 * EQ_CHECK_WORD_INDEX && b < EQ_COLOURS + 40) ||
                         (b >= layout->slots && b < layout->slots + 10 * EQ_SLOT_BYTES);
    if (!written) EXPECT_EQ(state[b], defaults[b]) << "byte " << b;
  }
  // These words of the plot setup lie before the range compared above and are not written by a
  // scene, so they need their own loop.
  for (uint32_t b = 4 * PLOT_XZOOM; b < 4 * PLOT_FLAGS; ++b) EXPECT_EQ(state[b], defaults[b]) << "byte " << b;
}

// Valid indices run from 0 to GALLERY_SCENES - 1. An index outside them, an app of another kind
// and a null app are each refused with false.
TEST_F(GalleryLoad, OnlyTheRelationAppTakesAScene) {
  EXPECT_FALSE(LoadScene(app_, GALLERY_SCENES));
  EXPECT_FALSE(LoadScene(app_, -1));
  EXPECT_FALSE(LoadScene(FindAppInstance(core.get(), u"Function"), 0));
  EXPECT_FALSE(LoadScene(nullptr, 0));
}

// "Save": a new name makes a copy that holds the scene and is the current app; a name in use or
// one that cannot name a variable changes nothing.
TEST_F(GalleryLoad, SavedSceneBecomesANewCurrentApp) {
  const uint32_t apps = core->persistent.appEntryCount;
  const std::u16string tooLong(30, u'A');
  struct Refusal {
    std::u16string name;
    uint32_t message;
  };
  // The names in use include the relation app's own. The invalid ones start with a digit, are
  // longer than 29 characters or are empty.
  const Refusal refusals[] = {{u"Function", TEXT_GALLERY_NAME_IN_USE}, {u"Razedevi Vivoduzo", TEXT_GALLERY_NAME_IN_USE},
                              {u"1abc", TEXT_GALLERY_INVALID_NAME},   {tooLong, TEXT_GALLERY_INVALID_NAME},
                              {std::u16string(33, u'B'), TEXT_GALLERY_INVALID_NAME}, {u"", TEXT_GALLERY_INVALID_NAME}};
  for (const Refusal& r : refusals) {
    // Returns the text number of the refusal, or 0 once the app is made. The 20 is scene 21,
    // counted from 0.
    EXPECT_EQ(SaveSceneAsApp(r.name.c_str(), 20), r.message) << Narrow(r.name);
    EXPECT_EQ(core->persistent.appEntryCount, apps) << Narrow(r.name);
    EXPECT_EQ(core->currentApp, app_);
  }
  // 29 characters is the longest name taken; tooLong above has one more.
  ASSERT_EQ(SaveSceneAsApp(std::u16string(29, u'G').c_str(), 20), 0u);
  EXPECT_EQ(core->persistent.appEntryCount, apps + 1);
  CAppInstance* copy = core->currentApp;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy->name), std::u16string(29, u'G'));
  EXPECT_EQ(copy->header.appIndex, IMPLICIT_APP_INDEX);
  // The copy holds the scene; the app it was made from keeps its own (default) window.
  const void* state = CAppInstance::State(copy);
  EXPECT_TRUE(bcdtest::SameWords(StateReal(state, PLOT_XMAX), bcdtest::Num("62.6")));
  // Slot 5 is the last one scene 21 fills, so it is checked in the copy and must still be
  // unchecked in the original.
  EXPECT_EQ(IsEntryChecked(copy, 5), 1);
  CAppInstance* original = FindAppInstance(core.get(), u"Razedevi Vivoduzo");
  ASSERT_NE(original, nullptr);
  ASSERT_NE(original, copy);
  EXPECT_EQ(IsEntryChecked(original, 5), 0);
  EXPECT_TRUE(bcdtest::SameWords(StateReal(CAppInstance::State(original), PLOT_XMAX),
                                 StateReal(CAppInstance::DefaultState(original), PLOT_XMAX)));
}

}  // namespace
