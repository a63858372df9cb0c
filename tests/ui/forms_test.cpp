// Input forms: moves between items as a table of scores, values and their events, keys, pages,
// the pointer, committing typed text through the entry line, and the state stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/keyboard/keystate.h"
#include "core/keyboard/touch.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "ui/choosers/choosers.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "ui/fonts/fontengine.h"
#include "ui/windows/recordstream.h"
#include "ui/windows/keycodes.h"
#include "ui/choosers/chooser.h"
#include "forms_test_support.h"

namespace {

// ---- Descriptions ----
const char16_t* EntryTexts(CChoose2*, int32_t index, int32_t) {
  // The index is not range-checked, so the row count given to TextRows below has to stay equal to
  // the three texts here.
  static const char16_t* const texts[] = {u"Red", u"Green", u"Blue"};
  return texts[index];
}
TextRows g_colourRows(EntryTexts, 3);
const TChooseItem& g_colours = g_colourRows.list;

// What LogEvents saw and what it shall answer. Each event is kept as {event, a, b}. A non-zero
// answer6 makes the page claim a reset for itself, answer8 of 0 refuses a value and leaves
// rejection as the pending message, and text7, when set, replaces the text shown for a real. The
// defaults let every value through and override nothing.
struct EventLog {
  std::vector<std::vector<intptr_t>> events;
  intptr_t answer6 = 0, answer8 = 1;
  const char16_t* text7 = nullptr;
  uint32_t rejection = 0;
};
EventLog g_log;
// Page callbacks are plain functions, so the scripted answers and the record live in g_log. The
// event is recorded before it is answered, which lets a test look at events.back() even when the
// answer was a refusal.
int32_t LogEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  g_log.events.push_back({event, a, b});
  if (event == FORM_EVENT_RESET_ITEM) return int32_t(g_log.answer6);
  if (event == FORM_EVENT_DISPLAY_TEXT && g_log.text7) {
    *reinterpret_cast<const char16_t**>(a) = g_log.text7;
    return 1;
  }
  if (event == FORM_EVENT_VALIDATE) {
    // The message id is left in the form only on a refusal, so a value that passes never leaves a
    // pending message behind.
    if (!g_log.answer8) form->pendingRejection = g_log.rejection;
    return int32_t(g_log.answer8);
  }
  return 0;
}
// The answer of the page's close callback: 0 keeps the form open, 1 lets it close. g_closes
// collects the argument of each call, 1 from OK and 0 from Cancel.
int32_t g_closeAnswer = 1;
std::vector<int32_t> g_closes;
int32_t RecordClose(Cdialog*, int32_t accepted) {
  g_closes.push_back(accepted);
  return g_closeAnswer;
}

// The builders set only position, size and flags. Tests add default texts, labels or other entries
// to the returned description where they need them.
FormEditField Edit(int32_t x, int32_t y, int32_t w = 60, uint32_t flags = 0) {
  FormEditField f;
  f.x = x;
  f.y = y;
  f.width = w;
  f.flags = flags;
  return f;
}
FormCheckBox Box(int32_t x, int32_t y, uint8_t flags = 0, uint8_t after = 0) {
  FormCheckBox b;
  b.x = x;
  b.y = y;
  b.flags = flags;
  b.after = after;
  return b;
}
FormChoice Choice(int32_t x, int32_t y, int32_t w = 80) {
  FormChoice c;
  c.x = x;
  c.y = y;
  c.width = w;
  c.entries = &g_colours;
  return c;
}

// A page with both recording callbacks and no items. The initial item kind is an edit field, so
// tests that start on a check box or a choice change initialItemKind themselves. The page keeps
// pointers to the item arrays, which therefore have to outlive the form.
FormPage Page(uint32_t flags = 0) {
  FormPage p;
  p.flags = flags;
  p.event = LogEvents;
  p.close = RecordClose;
  p.initialItemKind = FORM_ITEM_EDIT;
  return p;
}

// The logs and the close answer are globals that outlive a test, so SetUp puts them back to their
// defaults. The key mask is cleared on both sides as well, because a key left marked as held would
// carry over into the next test.
class Forms : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_log = EventLog{};
    g_closeAnswer = 1;
    g_closes.clear();
    ClearKeyMask();
  }
  void TearDown() override {
    ClearKeyMask();
    FormTest::TearDown();
  }
  static int32_t Lh(int32_t size) { return GetLineHeight(size); }
};

// ---- Moves ----

TEST_F(Forms, UpSelectsTheItemAboveAndOneItemNeverMoves) {
  FormEditField two[] = {Edit(10, 30), Edit(10, 60)};
  FormPage p = Page();
  p.editFieldCount = 2;
  p.editFields = two;
  p.initialItemIndex = 1;
  Cdialog* form = CreateForm(&p, 0);
  Press(KEY_UP);
  EXPECT_EQ(form->state->currentIndex, 0u);
  delete form;

  // The same array serves with a count of 1, so the second field exists in memory but is no part
  // of this form and cannot be reached.
  FormPage single = Page();
  single.editFieldCount = 1;
  single.editFields = two;
  form = CreateForm(&single, 0);
  for (uint8_t key : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}) {
    Press(key);
    EXPECT_EQ(form->state->currentIndex, 0u) << int(key);
  }
  delete form;
}

TEST_F(Forms, LeftAndRightPreferTheRowAndWrapAroundTheForm) {
  // One row of three fields above a single field.
  FormEditField fields[] = {Edit(10, 30, 40), Edit(100, 30, 40), Edit(200, 30, 40), Edit(10, 60, 40)};
  FormPage p = Page();
  p.editFieldCount = 4;
  p.editFields = fields;
  p.initialItemIndex = 1;
  Cdialog* form = CreateForm(&p, 0);
  struct Case {
    uint32_t from;
    uint8_t key;
    uint32_t to;
  } cases[] = {
      {1, KEY_LEFT, 0}, {1, KEY_RIGHT, 2},
      {2, KEY_RIGHT, 3},  // past the row's end: the next row
      {0, KEY_LEFT, 3},   // before the row's start: the row above, wrapped to the bottom
      {3, KEY_RIGHT, 0},  // the last row wraps to the top
      {3, KEY_UP, 0},     {0, KEY_DOWN, 3},
  };
  // Each case selects its starting field directly, so the cases do not depend on each other. The
  // target is the field with the lowest score. Right from field 3 at y 60, for example, gives
  // field 0 the score (30 - 60 + 240) * 1024 + 10 and field 1 the same rows plus 100, so field 0
  // wins.
  for (const Case& c : cases) {
    form->SelectItem(FORM_ITEM_EDIT, c.from);
    Press(c.key);
    EXPECT_EQ(form->state->currentIndex, c.to) << c.from << " key " << int(c.key);
  }
  delete form;
}

TEST_F(Forms, EqualScoresPreferCheckBoxesThenChoicesAndHiddenItemsNeverWin) {
  // The check box starts lh4 - lh3 lower than the fields, which puts its bottom at 50 + lh4 like
  // theirs. Moving up measures from the bottom of the candidate, so only this offset makes the
  // three scores equal and leaves the decision to the order of the kinds.
  const int32_t lh3 = Lh(3), lh4 = Lh(4);
  // All three end on the same row (a check box is lh3 tall, the fields lh4) at the same x.
  FormCheckBox boxes[] = {Box(10, 50 + lh4 - lh3)};
  FormChoice choices[] = {Choice(10, 50)};
  FormEditField fields[] = {Edit(10, 50), Edit(10, 100)};
  FormPage p = Page();
  p.checkBoxCount = 1;
  p.checkBoxes = boxes;
  p.choiceCount = 1;
  p.choices = choices;
  p.editFieldCount = 2;
  p.editFields = fields;
  p.initialItemIndex = 1;
  Cdialog* form = CreateForm(&p, 0);
  struct Case {
    uint32_t hiddenBoxes, hiddenChoices;
    uint32_t kind, index;
  } cases[] = {{0, 0, FORM_ITEM_CHECK_BOX, 0}, {1, 0, FORM_ITEM_CHOICE, 0}, {1, 1, FORM_ITEM_EDIT, 0}};
  // The items are hidden through the visibility bits of the page state, one bit for each item. The
  // lower field is selected again before each press, since the press of the case before has moved
  // the selection.
  for (const Case& c : cases) {
    form->state->visibleCheckBoxes = c.hiddenBoxes ? 0 : 1;
    form->state->visibleChoices = c.hiddenChoices ? 0 : 1;
    form->SelectItem(FORM_ITEM_EDIT, 1);
    Press(KEY_UP);
    EXPECT_EQ(form->state->currentKind, c.kind);
    EXPECT_EQ(form->state->currentIndex, c.index);
  }
  delete form;
}

// The score is a distance in which rows weigh 1024 and columns 1, so a nearer row beats any
// sideways distance on the 320-pixel screen. Up from y 60 to an item at y 30 with height 16 leaves
// 14 rows and 10 columns: 14 * 1024 + 10 = 14346. A candidate on the wrong side is reached by
// wrapping, which adds 240 to the rows: 60 - 90 - 16 + 240 = 194.
TEST(FormScores, TableOfScores) {
  const FormRect r{100, 60, 40, 16};
  struct Case {
    FormMove move;
    FormRect k;
    int64_t score;
  } cases[] = {
      {FORM_MOVE_UP, {90, 30, 40, 16}, (60 - 30 - 16) * 1024 + 10},
      {FORM_MOVE_UP, {100, 90, 40, 16}, (60 - 90 - 16 + 240) * 1024},
      {FORM_MOVE_DOWN, {130, 100, 40, 16}, (100 - 60 - 16) * 1024 + 30},
      {FORM_MOVE_LEFT, {10, 60, 40, 16}, 100 - 10 - 40},
      {FORM_MOVE_LEFT, {200, 60, 40, 16}, 239 * 1024 + (100 - 200 - 40 + 320)},
      {FORM_MOVE_LEFT, {10, 30, 40, 16}, 30 * 1024 + (320 - 10 - 40)},
      {FORM_MOVE_RIGHT, {200, 60, 40, 16}, 200 - 100 - 40},
      {FORM_MOVE_RIGHT, {10, 30, 40, 16}, (30 - 60 + 240) * 1024 + 10},
      {FORM_MOVE_RIGHT, {10, 90, 40, 16}, 30 * 1024 + 10},
  };
  // Left and right treat the item's own row specially. There only the gap counts, as in 100 - 10 -
  // 40 = 50, so a neighbour in the row beats every other row. An item of the same row on the wrong
  // side costs 239 rows, which makes it the last resort after the other rows.
  for (const Case& c : cases) EXPECT_EQ(FormMoveScore(c.move, r, c.k), c.score) << c.move << " " << c.k.x << "," << c.k.y;
}

// ---- The key chain ----

struct KeyHookLog {
  int32_t answer = 0;
  std::vector<intptr_t> seen;  // b of each key event
};
KeyHookLog g_keyHook;
// Events other than keys get 0 and are not recorded, so seen holds nothing but the key events that
// reached the page.
int32_t AnswerKeys(Cdialog*, int32_t event, intptr_t, intptr_t b) {
  if (event != FORM_EVENT_KEY) return 0;
  g_keyHook.seen.push_back(b);
  return g_keyHook.answer;
}

TEST_F(Forms, KeyChainAsksThePageFirstAndTheFormOnlyWhenThePageRefuses) {
  FormEditField two[] = {Edit(10, 30), Edit(10, 60)};
  FormPage p = Page();
  p.editFieldCount = 2;
  p.editFields = two;
  p.event = AnswerKeys;
  struct {
    int32_t first;
    uint8_t code;
    int32_t handled;
    uint32_t index;  // the current field afterwards
  } cases[] = {
      {1, KEY_DOWN, 1, 0},  // the page took it: the form does not move
      {0, KEY_DOWN, 1, 1},  // refused: the form's own keys move down
      {7, KEY_DOWN, 1, 0},  // any non-zero answer counts as taken
      {0, 0, 0, 0},         // neither takes a key with no meaning here
  };
  // A new form for each case brings the selection back to field 0, so the index afterwards shows
  // whether this one key moved it.
  for (const auto& c : cases) {
    Cdialog* form = CreateForm(&p, 0);
    ASSERT_NE(form, nullptr);
    g_keyHook = {};
    g_keyHook.answer = c.first;
    WindowEvent e = Key(c.code);
    // The two last arguments differ on purpose: the page has to see the 5 as its b, and a 9 in the
    // record would mean that they were mixed up.
    EXPECT_EQ(FieldKeyChain(form, &e, 5, 9), c.handled) << c.first << " " << int(c.code);
    EXPECT_EQ(form->state->currentIndex, c.index) << c.first << " " << int(c.code);
    EXPECT_EQ(g_keyHook.seen, std::vector<intptr_t>{5}) << "the page is asked once, with b";
    delete form;
  }
  // The form's key hook is the same chain: the page hears the key once.
  Cdialog* form = CreateForm(&p, 0);
  g_keyHook = {};
  EXPECT_EQ(Press(KEY_DOWN), 1);
  EXPECT_EQ(form->state->currentIndex, 1u);
  EXPECT_EQ(g_keyHook.seen, std::vector<intptr_t>{0});
  delete form;
}

// ---- Values ----

TEST_F(Forms, ARadioMemberClearsItsGroupOnlyWhenChecked) {
  // Box 2 is the radio member. The shift binds before the |, so its flags say two boxes before it,
  // and the last argument says one after it: its group is boxes 0 to 3, and box 4 lies outside.
  FormCheckBox boxes[] = {Box(10, 30), Box(10, 50), Box(10, 70, FORM_CHECK_RADIO | 2 << FORM_CHECK_BEFORE_SHIFT, 1),
                          Box(10, 90), Box(10, 110)};
  FormPage p = Page();
  p.checkBoxCount = 5;
  p.checkBoxes = boxes;
  p.initialItemKind = FORM_ITEM_CHECK_BOX;
  p.initialItemIndex = 2;
  Cdialog* form = CreateForm(&p, 0);
  for (uint32_t i : {0u, 1u, 3u, 4u}) form->ForceCheck(i, 1);
  // Checking box 2 clears 0, 1 and 3 and leaves the outsider 4, so bits 2 and 4 remain: 0b10100.
  form->SetCheckBox(1);
  EXPECT_EQ(form->state->checked, 0b10100u);
  for (uint32_t i : {0u, 1u, 3u}) form->ForceCheck(i, 1);
  // Unchecking the member clears its own bit and nothing else. With 0, 1, 3 and 4 set the result
  // is 0b11011.
  form->SetCheckBox(0);
  EXPECT_EQ(form->state->checked, 0b11011u);
  EXPECT_EQ(g_log.events.back(), (std::vector<intptr_t>{FORM_EVENT_CHANGED, 0, 2}));
  delete form;
}

TEST_F(Forms, HoldingNextEntryStepsThenWrapsAndStops) {
  FormChoice choices[] = {Choice(10, 40)};
  FormPage p = Page();
  p.choiceCount = 1;
  p.choices = choices;
  p.initialItemKind = FORM_ITEM_CHOICE;
  Cdialog* form = CreateForm(&p, 0);
  // The key has to be marked as held before it is pressed, because the repeat goes on only while
  // the key is down. With three entries the value runs 0, 1 on the press, 2 after 500 ms, and back
  // to 0 after another 200 ms.
  MarkKeyHeld(KeyBitIndex(50));
  Press(50);
  EXPECT_EQ(form->state->choiceValues[0], 1u);
  Advance(500);
  EXPECT_EQ(form->state->choiceValues[0], 2u);
  Advance(200);
  EXPECT_EQ(form->state->choiceValues[0], 0u);
  // The wrap to the first entry ends the repeat although the key is still marked as held. The
  // further second below shows that no late step follows.
  EXPECT_EQ(desktop->repeatTimer, 0);
  Advance(1000);
  EXPECT_EQ(form->state->choiceValues[0], 0u);
  delete form;
}

TEST_F(Forms, RealFieldsShowEmptyOrTheCallbacksText) {
  FormEditField fields[] = {Edit(10, 40, 60, FORM_EDIT_NUMERIC)};
  FormPage p = Page();
  p.editFieldCount = 1;
  p.editFields = fields;
  Cdialog* form = CreateForm(&p, 0);
  // An undefined real has no text at all: the field gives a null pointer, not an empty string.
  form->SetRealField(0, kBcdUndefined);
  EXPECT_EQ(form->GetTextField(0), nullptr);
  form->SetRealField(0, IntToBcdValue(12));
  ASSERT_NE(form->GetTextField(0), nullptr);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"12");
  // The value stays 12. Only the text differs, because the page answers the display event through
  // the pointer it is handed.
  g_log.text7 = u"twelve";
  form->SetRealField(0, IntToBcdValue(12));
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"twelve");
  delete form;
}

TEST_F(Forms, ResetCurrentItemAsksFirst) {
  FormEditField fields[] = {Edit(10, 40)};
  fields[0].defaultText = u"abc";
  FormPage p = Page();
  p.editFieldCount = 1;
  p.editFields = fields;
  Cdialog* form = CreateForm(&p, 0);
  form->SetTextField(0, u"typed");
  // With a non-zero answer the page has dealt with the reset itself, and the form leaves the typed
  // text alone. With 0 the form puts the default text back.
  g_log.answer6 = 1;
  Press(19);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"typed");
  // The last word packs the item: the kind above bit 8 and the index, here 0, below it.
  EXPECT_EQ(g_log.events.back(), (std::vector<intptr_t>{FORM_EVENT_RESET_ITEM, 0, FORM_ITEM_EDIT << 8}));
  g_log.answer6 = 0;
  Press(19);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"abc");
  delete form;
}

TEST_F(Forms, ARefusedRealKeepsTheOldValue) {
  FormEditField fields[] = {Edit(10, 40, 60, FORM_EDIT_NUMERIC)};
  FormPage p = Page();
  p.editFieldCount = 1;
  p.editFields = fields;
  Cdialog* form = CreateForm(&p, 0);
  EXPECT_EQ(form->StoreReal(IntToBcdValue(3)), 1);
  // The first value was stored under the default answer of 1. From here on validation refuses, and
  // the text has to stay that of the 3.
  g_log.answer8 = 0;
  g_log.rejection = TEXT_VALUE_OUT_OF_RANGE;
  EXPECT_EQ(form->StoreReal(IntToBcdValue(9)), 0);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"3");
  delete form;
}

TEST_F(Forms, ADescriptionWithMoreThan32ItemsOpensNothing) {
  std::vector<FormEditField> fields(33, Edit(10, 40));
  FormPage p = Page();
  p.editFieldCount = 33;
  p.editFields = fields.data();
  EXPECT_EQ(CreateForm(&p, 0), nullptr);
  // The focus is still with the view, so the refused description left no half-opened form behind.
  EXPECT_EQ(desktop->GetFocus(0), view);
}

// ---- Pop-up forms: soft keys, focus, OK and Cancel ----

TEST_F(Forms, APopupTakesTheBarAndTheFocusAndGivesThemBack) {
  FormEditField fields[] = {Edit(10, 40)};
  FormPage p = Page(FORM_PAGE_POPUP);
  p.editFieldCount = 1;
  p.editFields = fields;
  // The count is taken before opening, since the bar may already hold saved sets. The pop-up adds
  // exactly one and removes it again when it closes.
  const size_t sets = bar->SavedSetCount();
  Cdialog* form = CreateForm(&p, 77);
  EXPECT_EQ(form->stateWord, 77u);
  EXPECT_EQ(bar->SavedSetCount(), sets + 1);
  EXPECT_EQ(FormLog().loans, 1);
  EXPECT_EQ(desktop->GetFocus(0), form);
  EXPECT_EQ(bar->KeySet().keys[5], FormSoftKeys()->keys[5]);
  // OK calls the close callback with 1, and the answer 0 keeps the form and its focus. Cancel then
  // calls it with 0 and is let through, which gives the record {1, 0}. The form pointer is not
  // used after that.
  g_closeAnswer = 0;
  FormOk();
  EXPECT_EQ(desktop->GetFocus(0), form);  // the callback kept it
  g_closeAnswer = 1;
  Press(46);
  EXPECT_EQ(g_closes, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(desktop->GetFocus(0), view);
  EXPECT_EQ(bar->SavedSetCount(), sets);
  EXPECT_EQ(FormLog().loansEnded, 1);
}

TEST_F(Forms, OkOnAFormThatIsNoPopupFlashesAndEnterGoesToTheWindow) {
  FormEditField fields[] = {Edit(10, 40)};
  FormPage p = Page();
  p.editFieldCount = 1;
  p.editFields = fields;
  Cdialog* form = CreateForm(&p, 0);
  // Both flash once and neither reaches the close callback, because there is no pop-up to end.
  FormOk();
  FormCancel();
  EXPECT_EQ(Doubles().errorFlashes, 2);
  EXPECT_EQ(Press(30), 0);  // not handled: Enter is not OK here
  EXPECT_TRUE(g_closes.empty());
  EXPECT_EQ(desktop->GetFocus(0), form);
  delete form;
}

// ---- Pages and the pointer ----

class PagedForms : public Forms {
 protected:
  // Three linked pages with one field each, at y 40, 70 and 100. The links and item pointers lead
  // into the fixture's own arrays, so forms have to be deleted before the fixture goes. A derived
  // SetUp has to call this one first, as it overwrites the whole page descriptions.
  void SetUp() override {
    Forms::SetUp();
    for (int i = 0; i < 3; ++i) {
      pages[i] = Page();
      fields[i][0] = Edit(100, 40 + 30 * i);
      pages[i].editFieldCount = 1;
      pages[i].editFields = fields[i];
      pages[i].previousPage = i > 0 ? &pages[i - 1] : nullptr;
      pages[i].nextPage = i < 2 ? &pages[i + 1] : nullptr;
    }
  }
  FormPage pages[3];
  FormEditField fields[3][1];
};

// A vertical drag by total pixels, negative upwards. The first two words carry the same distance.
WindowEvent Drag(int32_t total) {
  WindowEvent e;
  e.type = EVENT_DRAG;
  e.words[0] = PackPoint(0, total);
  e.words[1] = PackPoint(0, total);
  e.words[2] = 0;
  return e;
}

TEST_F(PagedForms, DragsOfAThirdOfTheHeightPage) {
  Cdialog* form = CreateForm(&pages[0], 0);
  // A third of the height is 219 / 3 = 73 pixels, so the cases take 70 and 80 from either side of
  // it. They run on one form and build on each other: -80 goes to page 2, both 70s are too short,
  // 80 goes back to page 1, and a second 80 finds no page before it and is left unhandled.
  ASSERT_EQ(form->height, 219);
  struct Case {
    int32_t total;
    int32_t page;
    int32_t handled;
  } cases[] = {{-80, 2, 1}, {-70, 2, 0}, {70, 2, 0}, {80, 1, 1}, {80, 1, 0}};
  for (const Case& c : cases) {
    WindowEvent e = Drag(c.total);
    EXPECT_EQ(form->OnPointer(&e, 0), c.handled) << c.total;
    EXPECT_EQ(form->PageNumber(), c.page) << c.total;
  }
  delete form;
}

TEST_F(PagedForms, PageKeysRespectTheChainAndItsBackFlag) {
  // The flag sits on the second page, the one being left, and blocks only the way back. Going on
  // to page 3 still works.
  pages[1].flags |= FORM_PAGE_NO_PAGING_BACK;
  Cdialog* form = CreateForm(&pages[0], 0);
  FormPageUp();
  EXPECT_EQ(Doubles().errorFlashes, 1);
  Press(KEY_ALPHA_DOWN);
  EXPECT_EQ(form->PageNumber(), 2);
  // The current state is the next link of the first one. Each page has its own state in a chain
  // that starts inside the form.
  EXPECT_EQ(form->state, form->firstState.next);
  Press(KEY_ALPHA_UP);  // paging back is refused on this page
  EXPECT_EQ(form->PageNumber(), 2);
  EXPECT_EQ(Doubles().errorFlashes, 2);
  // The first call reaches page 3. The second has nowhere to go and brings the third flash.
  FormPageDown();
  FormPageDown();
  EXPECT_EQ(form->PageNumber(), 3);
  EXPECT_EQ(Doubles().errorFlashes, 3);
  delete form;
}

TEST_F(Forms, MultiLineLabelsScrollWithinTheirLines) {
  const char16_t* text = u"one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten";
  FormLabel labels[2];
  labels[0].x = 10;
  labels[0].y = 30;
  labels[0].width = 200;
  labels[0].text.literal = text;
  labels[0].visibleLines = 3;
  // The copy takes over position, width and the three visible lines. Only the row and the text
  // change, and three lines in three rows leave nothing to scroll.
  labels[1] = labels[0];
  labels[1].y = 120;
  labels[1].text.literal = u"a\nb\nc";
  FormPage p = Page();
  p.labelCount = 2;
  p.labels = labels;
  Cdialog* form = CreateForm(&p, 0);
  form->Paint();
  const int32_t lh3 = Lh(3);
  // The first number of a pair is the furthest scroll position and the second the current one. Ten
  // lines with three visible leave 7 * lh3.
  EXPECT_EQ(form->state->labelScroll[0][0], 7 * lh3);
  EXPECT_EQ(form->state->labelScroll[1][0], 0);
  TouchReset();
  ASSERT_EQ(form->LabelAt(20, 40), 0);
  // A drag over the label scrolls it and is left unhandled; totals do not page here.
  TouchPressedContact(20, 40, form, 0);
  // A drag far beyond the text stops at the last position. The next one, 5 pixels the other way,
  // counts from that stop and not from the 1000 pixels asked for.
  WindowEvent e = Drag(-1000);
  EXPECT_EQ(form->OnPointer(&e, 0), 0);
  EXPECT_EQ(form->state->labelScroll[0][1], 7 * lh3);
  e = Drag(5);
  form->OnPointer(&e, 0);
  EXPECT_EQ(form->state->labelScroll[0][1], 7 * lh3 - 5);
  TouchReset();
  delete form;
}

TEST_F(Forms, AChoicesDropDownAsksTheFormForTheHelpTopicItLeavesToItsOwner) {
  static TextRows rows([](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"row"; }, 3);
  // The row names no topic of its own. It carries the marker that sends the question to the owner,
  // placed in the help bits of the item word.
  rows.row.item = ITEM_TEXT | ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT;
  FormChoice choices[] = {Choice(100, 60, 80)};
  choices[0].entries = &rows.list;
  FormPage p = Page();
  p.helpTopic = 1190;
  p.choiceCount = 1;
  p.choices = choices;
  Cdialog* form = CreateForm(&p, 0);
  ASSERT_NE(form, nullptr);
  form->Paint();
  WindowEvent tap;
  tap.type = EVENT_TAP;
  tap.words[0] = PackPoint(100 + 80 - 5, 62);  // the arrow box opens the drop-down at once
  form->OnPointer(&tap, 0);
  CChoose2* dropDown = GetFocusedChooser();
  ASSERT_NE(dropDown, nullptr);
  // The marker has been resolved to the topic of the page the form shows.
  EXPECT_EQ(dropDown->GetHelpTopic(), 1190);
  // The drop-down goes first, as it asks the form for its topic and must not outlive it.
  delete dropDown;
  delete form;
  // Opened over a window that is no form, the topic stays the general one.
  desktop->SetFocus(view);
  CChoose2* plain = CChoose2Centered::CreatePopup(desktop, &rows.list, nullptr, 0, nullptr, 0);
  EXPECT_EQ(plain->GetHelpTopic(), int32_t(ITEM_HELP_FROM_OWNER));
  CloseChoosers(plain);
}

TEST_F(Forms, PressesSelectOpenAndGoToTheTitleStripFirst) {
  FormChoice choices[] = {Choice(100, 60, 80)};
  FormEditField fields[] = {Edit(100, 100)};
  FormPage p = Page();
  p.choiceCount = 1;
  p.choices = choices;
  p.editFieldCount = 1;
  p.editFields = fields;
  Cdialog* form = CreateForm(&p, 0);
  form->Paint();
  auto tap = [&](int32_t px, int32_t py) {
    WindowEvent e;
    e.type = EVENT_TAP;
    e.words[0] = PackPoint(px, py);
    return form->OnPointer(&e, 0);
  };
  // The arrow box selects the choice and opens its drop-down at once.
  EXPECT_EQ(tap(100 + 80 - 5, 62), 1);
  EXPECT_EQ(form->state->currentKind, FORM_ITEM_CHOICE);
  EXPECT_NE(GetFocusedChooser(), nullptr);
  delete GetFocusedChooser();
  desktop->SetFocus(form);
  // Back on the edit field, so that the next press on the choice has to select it before it can
  // open anything.
  form->SelectItem(FORM_ITEM_EDIT, 0);
  // On the field itself: the first press selects, the second opens.
  EXPECT_EQ(tap(110, 62), 1);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(tap(110, 62), 1);
  EXPECT_NE(GetFocusedChooser(), nullptr);
  delete GetFocusedChooser();
  desktop->SetFocus(form);
  // The 20-pixel strip: the status area at its right end opens the title detail area.
  EXPECT_EQ(tap(310, 5), 1);
  EXPECT_EQ(Doubles().detailAreas.size(), 1u);
  EXPECT_EQ(tap(5, 150), 0);  // nothing there
  delete form;
}

// ---- Committing through the entry line ----

class Commits : public Forms {
 protected:
  // Opens a form with one field and starts editing it, so a test begins with the entry line
  // serving the form. The page and field are members because the form goes on using them after
  // this returns.
  Cdialog* Open(uint32_t fieldFlags, uint32_t pageFlags = 0) {
    fields[0] = Edit(100, 40, 80, fieldFlags);
    fields[0].defaultText = u"old";
    page = Page(pageFlags);
    page.editFieldCount = 1;
    page.editFields = fields;
    Cdialog* form = CreateForm(&page, 0);
    EditCurrentItem();
    EXPECT_EQ(FormLog().editOwner, form);
    return form;
  }
  // Types the text and presses Enter through the entry line's key hook, with the 1 that marks the
  // call before the line's own handling. The assertion leaves only this helper, not the calling
  // test.
  void Enter(const std::u16string& typed) {
    FormLog().typed = typed;
    WindowEvent e = Key(30);
    ASSERT_NE(line->keyHook, nullptr);
    EXPECT_EQ(line->keyHook(line, &e, 1), 1);
  }
  FormPage page;
  FormEditField fields[1];
};

// The result of the next evaluation. The evaluate hook takes no arguments, so the value has to be
// global. The tests make a new one for each Enter and do not hand the same value over twice.
CalcValue* g_value = nullptr;
CalcValue* Answer() { return g_value; }

TEST_F(Commits, NoValidNameKeepsTheEditAndTheOldText) {
  Cdialog* form = Open(FORM_EDIT_NAME);
  FormLog().nameValid = 0;
  Enter(u"2x");
  EXPECT_EQ(MessageShown(), u"Error: Syntax Error");
  EXPECT_EQ(FormLog().cursor, 2);
  EXPECT_EQ(FormLog().editOwner, form);
  // A failed commit leaves the stored text alone and the edit open, so the user can correct the
  // name. The second Enter then stores it and ends the edit.
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"old");
  CloseMessages();
  FormLog().nameValid = 1;
  Enter(u"ab");
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"ab");
  EXPECT_EQ(FormLog().editOwner, nullptr);
  delete form;
}

TEST_F(Commits, AListIntoANumericFieldIsInvalidInput) {
  Cdialog* form = Open(FORM_EDIT_NUMERIC);
  // A list is a valid result but no number. The typed text stays in the line, and the integer that
  // follows goes through the same edit.
  g_value = NewList(2);
  FormLog().evaluate = Answer;
  Enter(u"{1,2}");
  EXPECT_EQ(MessageShown(), u"Error: Invalid input");
  EXPECT_EQ(FormLog().typed, u"{1,2}");
  EXPECT_EQ(FormLog().editOwner, form);
  CloseMessages();
  g_value = NewInteger(5, 0, 64, 0);
  Enter(u"5");
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"5");
  EXPECT_EQ(FormLog().editOwner, nullptr);
  delete form;
}

TEST_F(Commits, ARefusedRealEndsTheEditAndShowsThePendingMessage) {
  Cdialog* form = Open(FORM_EDIT_NUMERIC);
  g_log.answer8 = 0;
  g_log.rejection = TEXT_VALUE_OUT_OF_RANGE;
  FormLog().evaluate = Answer;
  // With the entry line's flag 2 the edit stays open.
  line->SetFlags(0x2, 1);
  g_value = NewInteger(500, 0, 64, 0);
  Enter(u"500");
  EXPECT_EQ(MessageShown(), u"Value is outside range");
  EXPECT_EQ(FormLog().editOwner, form);
  // Showing the message uses up the pending id. The next refusal sets it again through LogEvents.
  EXPECT_EQ(form->pendingRejection, 0u);
  CloseMessages();
  // The same refusal without the flag: the message is the same, but this time the edit ends and
  // the value is dropped. The focus goes back to the entry line before the key is sent.
  line->SetFlags(0x2, 0);
  desktop->SetFocus(line);
  g_value = NewInteger(500, 0, 64, 0);
  Enter(u"500");
  EXPECT_EQ(MessageShown(), u"Value is outside range");
  EXPECT_EQ(FormLog().editOwner, nullptr);
  EXPECT_EQ(form->GetTextField(0), nullptr);  // the default real is undefined: still empty
  CloseMessages();
  delete form;
}

TEST_F(Commits, PageFlagTwoAcceptsAfterACommittedEdit) {
  // The returned form is not kept, because Enter closes it: the commit counts as OK and the
  // callback gets a 1.
  Open(0, FORM_PAGE_POPUP | FORM_PAGE_ACCEPT_EACH_EDIT);
  Enter(u"new");
  EXPECT_EQ(g_closes, (std::vector<int32_t>{1}));
  EXPECT_EQ(GetFocusedDialog(), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), view);
}

TEST_F(Commits, CancelEndsTheEditAndNavigationKeysFlash) {
  Cdialog* form = Open(0);
  // A navigation key is taken with a flash and does not reach the line, so it cannot move the form
  // under an open edit.
  WindowEvent nav = Key(1);
  EXPECT_EQ(line->keyHook(line, &nav, 1), 1);
  EXPECT_EQ(Doubles().errorFlashes, 1);
  WindowEvent cancel = Key(46);
  EXPECT_EQ(line->keyHook(line, &cancel, 0), 0);  // the call after the line's own handling
  EXPECT_EQ(line->keyHook(line, &cancel, 1), 1);
  EXPECT_EQ(FormLog().editOwner, nullptr);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"old");
  EXPECT_EQ(desktop->GetFocus(0), form);
  delete form;
}

// ---- Copying ----

TEST_F(Forms, CopyGivesTheCurrentItemsText) {
  FormCheckBox boxes[] = {Box(10, 30)};
  FormEditField fields[] = {Edit(100, 60), Edit(100, 90), Edit(100, 120)};
  FormPage p = Page();
  p.checkBoxCount = 1;
  p.checkBoxes = boxes;
  p.editFieldCount = 3;
  p.editFields = fields;
  p.initialItemKind = FORM_ITEM_CHECK_BOX;
  Cdialog* form = CreateForm(&p, 0);
  char16_t buffer[100];
  form->GetTitle(buffer, 100);
  EXPECT_EQ(std::u16string(buffer), u"FALSE");
  Press(60);
  EXPECT_EQ(FormLog().clipboard, u"FALSE");
  form->ForceCheck(0, 1);
  form->GetTitle(buffer, 100);
  EXPECT_EQ(std::u16string(buffer), u"TRUE");
  form->SetTextField(0, u"1");
  form->SetTextField(1, u"2");
  form->SelectItem(FORM_ITEM_EDIT, 0);
  // One bit for each field. The texts of the highlighted fields are joined with commas, and the
  // empty third adds neither text nor a comma.
  form->highlightedEdits = 0b111;  // the third is empty
  form->GetTitle(buffer, 100);
  EXPECT_EQ(std::u16string(buffer), u"1,2");
  delete form;
}

// ---- The state stream ----

class StateStream : public PagedForms {
 protected:
  // The second page gets one item of each kind, so its part of the stream has something in every
  // section. Its edit array still points at fields[1], so replacing the element is enough to make
  // the field numeric.
  void SetUp() override {
    PagedForms::SetUp();
    // Page 2 holds a check box, a choice, a numeric field and a multi-line label.
    boxes[0] = Box(10, 30);
    choices[0] = Choice(100, 150);
    fields[1][0] = Edit(100, 70, 60, FORM_EDIT_NUMERIC);
    labels[0].x = 10;
    labels[0].y = 100;
    labels[0].width = 150;
    labels[0].visibleLines = 1;
    labels[0].text.literal = u"a\nb\nc";
    pages[1].checkBoxCount = 1;
    pages[1].checkBoxes = boxes;
    pages[1].choiceCount = 1;
    pages[1].choices = choices;
    pages[1].labelCount = 1;
    pages[1].labels = labels;
  }
  // Gives each page values of its own, and page 2 values that differ from a fresh form's. This
  // works only while the form is on page 1, because the third state is reached from the current
  // one. The page key comes last for that reason and makes page 2 the current page of the stream.
  void Fill(Cdialog* form) {
    form->firstState.editTexts[0] = WideDup(u"first");
    FormPageState* s = form->firstState.next;
    s->checked = 1;
    s->choiceValues[0] = 2;
    s->editReals[0] = IntToBcdValue(42);
    s->editTexts[0] = WideDup(u"42");
    s->labelScroll[0][0] = 30;
    s->labelScroll[0][1] = 12;
    s->currentKind = FORM_ITEM_CHOICE;
    s->currentIndex = 0;
    form->state->next->next->editTexts[0] = WideDup(u"third");
    Press(KEY_ALPHA_DOWN);
  }
  // Two passes: measuring without a buffer adds up the size, then writing into exactly that many
  // bytes counts the size down. A remainder of 0 shows that both passes agree on every field.
  std::vector<uint8_t> Write(Cdialog* form) {
    RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
    form->SerializeState(&measure);
    std::vector<uint8_t> bytes(measure.size);
    RecordStream write = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(form->SerializeState(&write), 1);
    EXPECT_EQ(write.size, 0u);  // exactly filled
    return bytes;
  }
  FormCheckBox boxes[1];
  FormChoice choices[1];
  FormLabel labels[1];
};

TEST_F(StateStream, WrittenStateReadsBackIntoAFreshForm) {
  Cdialog* form = CreateForm(&pages[0], 0);
  Fill(form);
  std::vector<uint8_t> bytes = Write(form);
  delete form;
  form = CreateForm(&pages[0], 0);
  RecordStream read = MakeRecordStream(STREAM_READ, bytes.data(), uint32_t(bytes.size()));
  ASSERT_EQ(form->SerializeState(&read), 1);
  // The current page is part of the stream: the fresh form was on page 1 before the read.
  EXPECT_EQ(form->PageNumber(), 2);
  EXPECT_EQ(std::u16string(form->firstState.editTexts[0]), u"first");
  const FormPageState* s = form->state;
  EXPECT_EQ(s->checked, 1u);
  EXPECT_EQ(s->choiceValues[0], 2u);
  EXPECT_EQ(std::memcmp(&s->editReals[0], &form->state->editReals[0], 16), 0);
  BcdReal expected = IntToBcdValue(42);
  EXPECT_EQ(s->editReals[0].exponent, expected.exponent);
  EXPECT_EQ(s->editReals[0].mantissa, expected.mantissa);
  EXPECT_EQ(std::u16string(s->editTexts[0]), u"42");
  EXPECT_EQ(s->labelScroll[0][0], 30);
  EXPECT_EQ(s->labelScroll[0][1], 12);
  EXPECT_EQ(s->currentKind, FORM_ITEM_CHOICE);
  EXPECT_EQ(std::u16string(s->next->editTexts[0]), u"third");
  delete form;
}

TEST_F(StateStream, ATruncatedStreamFailsAndChangesNothing) {
  Cdialog* form = CreateForm(&pages[0], 0);
  Fill(form);
  std::vector<uint8_t> bytes = Write(form);
  delete form;
  form = CreateForm(&pages[0], 0);
  // The text marks the state from before. The stream lacks only its last 3 bytes, so most of it
  // reads well, and still neither this text, the page nor the second page's check box may change.
  form->SetTextField(0, u"kept");
  RecordStream read = MakeRecordStream(STREAM_READ, bytes.data(), uint32_t(bytes.size() - 3));
  EXPECT_EQ(form->SerializeState(&read), 0);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"kept");
  EXPECT_EQ(form->PageNumber(), 1);
  EXPECT_EQ(form->firstState.next->checked, 0u);
  delete form;
}

TEST_F(StateStream, ACorruptPageCountStaysInTheChainWithoutFlashes) {
  // Cutting the link leaves a chain of two pages. 255 pages after the current one cannot fit in
  // it, so the form has to stop at the first page, and without the flash that the page keys give
  // at the end of a chain.
  pages[1].nextPage = nullptr;  // two pages
  Cdialog* form = CreateForm(&pages[0], 0);
  std::vector<uint8_t> bytes = Write(form);
  bytes[bytes.size() - 2] = 255;  // pages after the current one
  // A current item that the page lacks gives way to the initial item.
  RecordStream read = MakeRecordStream(STREAM_READ, bytes.data(), uint32_t(bytes.size()));
  EXPECT_EQ(form->SerializeState(&read), 1);
  EXPECT_EQ(form->PageNumber(), 1);
  EXPECT_EQ(Doubles().errorFlashes, 0);
  delete form;
}

TEST_F(StateStream, AnItemReadBackThatThePageLacksIsReset) {
  Cdialog* form = CreateForm(&pages[0], 0);
  std::vector<uint8_t> bytes = Write(form);
  // Page 1 (one edit field, no labels): checked, text count 0, kind, index at bytes 8-15.
  ASSERT_GE(bytes.size(), 16u);
  bytes[8] = 1;    // kind: choice (page 1 has none)
  bytes[12] = 40;  // index
  RecordStream read = MakeRecordStream(STREAM_READ, bytes.data(), uint32_t(bytes.size()));
  EXPECT_EQ(form->SerializeState(&read), 1);
  EXPECT_EQ(form->state->currentKind, FORM_ITEM_EDIT);
  EXPECT_EQ(form->state->currentIndex, 0u);
  delete form;
}

}  // namespace

namespace {

// The trailing line ends are taken off, as the output is compared with a hex string that has none.
std::string RunPython(const std::string& arguments) {
  std::string out = PythonOutput(arguments);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string Hex(const uint8_t* bytes, int32_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (int32_t i = 0; i < n; ++i) s += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
  return s;
}

// The quotes keep a source path with spaces in one piece. The arguments are passed on unquoted and
// split at their spaces, so a text given to the script must not contain any.
std::string Oracle(const std::string& arguments) {
  return RunPython(std::string("'") + DEVICEFW_SOURCE_DIR + "/tests/ui/form_position_oracle.py' " + arguments);
}

TEST_F(PagedForms, PositionRecordMatchesItsTableAndRestores) {
  Cdialog* form = CreateForm(&pages[0], 0);
  Press(KEY_ALPHA_DOWN);
  Press(KEY_ALPHA_DOWN);
  // The caller's words lead the record. The first is 287454020 in the decimal form the script is
  // given, and its four different bytes would show a wrong byte order.
  const uint32_t request[2] = {0x11223344, 7};
  int32_t size = 0;
  uint8_t* record = nullptr;
  // Not editing: no text.
  ASSERT_EQ(FormPositionQuery(form, request, &size, &record), 1);
  EXPECT_EQ(Hex(record, size), Oracle("287454020 7 2 0 2 0 0 0"));
  // The record belongs to the caller, who frees it with MemFree. The second query fills the
  // pointer anew.
  MemFree(record);
  EditCurrentItem();
  FormLog().typed = u"x+1";
  FormLog().cursor = 2;
  ASSERT_EQ(desktop->GetFocus(0), line);  // the query finds the form the entry line serves
  ASSERT_EQ(FormPositionQuery(form, request, &size, &record), 1);
  // Three characters and the terminator at 2 bytes each follow the fixed 36 bytes: 44 in all.
  EXPECT_EQ(size, 36 + 2 * 4);
  EXPECT_EQ(Hex(record, size), Oracle("287454020 7 2 0 2 1 2 0 x+1"));
  delete form;
  // The doubles start afresh, so the edit owner, text and cursor checked below can come only from
  // restoring the record, which outlives the form it was taken from.
  FormLog() = FormDoubles{};

  form = CreateForm(&pages[0], 0);
  form->RestorePosition(record);
  EXPECT_EQ(form->PageNumber(), 3);
  EXPECT_EQ(form->state->currentKind, FORM_ITEM_EDIT);
  EXPECT_EQ(FormLog().editOwner, form);
  EXPECT_EQ(FormLog().requestText, u"x+1");
  EXPECT_EQ(FormLog().setCursor, 2);
  MemFree(record);
  delete form;
}

TEST_F(PagedForms, WithoutAFormOnlyTheCallerWords) {
  const uint32_t request[2] = {1, 2};
  int32_t size = 0;
  uint8_t* record = nullptr;
  ASSERT_EQ(FormPositionQuery(view, request, &size, &record), 1);
  // Two 4-byte words, low byte first, and nothing after them: a window that is no form adds no
  // position.
  EXPECT_EQ(Hex(record, size), "0100000002000000");
  MemFree(record);
}

}  // namespace
