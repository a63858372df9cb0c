// What a form paints, checked by pixels, and the two pictures: a three-page pop-up form with a
// field being edited in the entry line, and the screen after every pop-up was closed.
#include <gtest/gtest.h>

#include <string>

#include "core/calcstate.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/popups.h"
#include "ui/windows/keycodes.h"
#include "forms_test_support.h"

namespace {

uint16_t C(uint32_t id) { return DesktopThemeColour(id); }

const char16_t* Entries(CChoose2*, int32_t index, int32_t) {
  static const char16_t* const texts[] = {u"Degrees", u"Radians", u"Gradians"};
  return texts[index];
}
TextRows g_angles(Entries, 3);
const TChooseItem& ANGLES = g_angles.list;

// The stand-in entry line shows the typed text on its background with a rule above it.
int32_t PaintLine(Cwindow* w, int32_t phase) {
  if (phase != 1) return 0;
  FillRect(w, 0, 0, w->width, w->height, C(307));
  w->DrawHLine(0, w->width - 1, 0, C(305));
  DrawText(w, FormLog().typed.c_str(), 2, 4, uint32_t(4) << TEXT_SIZE_SHIFT | 300u | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT,
           C(305) | uint32_t(COLOUR_NONE) << 16);
  return 1;
}

class FormPaint : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    view->paintHook = [](Cwindow* w, int32_t phase) {
      if (phase != 1) return int32_t(0);
      FillRect(w, 0, 0, w->width, w->height, 0x5294);
      FillRect(w, 40, 40, 120, 60, 0x001F);
      return int32_t(1);
    };
    line->paintHook = PaintLine;
    core->loopDepth = 1;
  }
  // A form that is no pop-up is the view itself: nothing stands over it.
  void HideView() { view->SetFlags(WINDOW_HIDDEN, 1); }
  void Repaint() {
    MarkWindowTreeForRedraw(desktop);
    desktop->SetFlags(DESKTOP_UNCHANGED, 0);
    desktop->PaintTree();
  }
  uint16_t Pixel(int32_t x, int32_t y) const { return ReadPixel(desktop, x, y); }
  int32_t lh3 = GetLineHeight(3), lh4 = GetLineHeight(4);
};

TEST_F(FormPaint, AFormWithoutItemsPaintsTitleLabelsAndBackgroundOnly) {
  FormLabel labels[1];
  labels[0].x = 10;
  labels[0].y = 40;
  labels[0].width = 200;
  labels[0].text.literal = u"Only a label";
  FormPage page;
  page.labelCount = 1;
  page.labels = labels;
  page.titleTextId = 6;
  HideView();
  Cdialog* form = CreateForm(&page, 0);
  Repaint();
  int32_t body = 0, ink = 0, other = 0;
  for (int32_t y = TITLE_STRIP_HEIGHT; y < FORM_HEIGHT; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      const uint16_t p = Pixel(x, y);
      const bool inLabel = x >= 10 && x < 210 && y >= 40 && y < 40 + lh3;
      (p == C(308) ? body : inLabel ? ink : other)++;
    }
  EXPECT_EQ(other, 0);  // nothing framed, nothing outside the label
  EXPECT_GT(ink, 0);
  EXPECT_NE(Pixel(5, 5), C(308));  // the title strip
  delete form;
}

TEST_F(FormPaint, FramesOfTheItemsAndTheCurrentItemsDoubleFrame) {
  FormCheckBox boxes[1];
  boxes[0].x = 100;
  boxes[0].y = 40;
  boxes[0].defaultState = 1;
  FormChoice choices[1];
  choices[0].x = 100;
  choices[0].y = 80;
  choices[0].width = 100;
  choices[0].entries = &ANGLES;
  FormEditField fields[1];
  fields[0].x = 100;
  fields[0].y = 120;
  fields[0].width = 100;
  fields[0].defaultText = u"12";
  FormPage page;
  page.checkBoxCount = 1;
  page.checkBoxes = boxes;
  page.choiceCount = 1;
  page.choices = choices;
  page.editFieldCount = 1;
  page.editFields = fields;
  page.initialItemKind = FORM_ITEM_EDIT;
  HideView();
  Cdialog* form = CreateForm(&page, 0);
  Repaint();
  const int32_t t = CheckBoxSize();
  // The check box square: frame 312 and fill 307 (away from the mark's ink).
  EXPECT_EQ(Pixel(99 + t - 1, 40 + lh4 - t - 1), C(312));
  EXPECT_EQ(Pixel(99, 40 + lh4 - 2), C(312));
  // The choice: frame 312, the arrow box 310 at its right end.
  EXPECT_EQ(Pixel(100 + 50, 79), C(312));
  EXPECT_EQ(Pixel(100 + 100 - 1, 80 + lh4 - 1), C(310));
  // The current edit field's double frame in 305.
  EXPECT_EQ(Pixel(150, 119), C(305));
  EXPECT_EQ(Pixel(150, 118), C(305));
  EXPECT_EQ(Pixel(150, 120 + lh4), C(305));
  // Moving to the check box frames it instead; the field keeps its own frame only.
  Press(KEY_UP);
  Press(KEY_UP);
  ASSERT_EQ(form->state->currentKind, FORM_ITEM_CHECK_BOX);
  Repaint();
  EXPECT_EQ(Pixel(150, 119), C(312));
  EXPECT_EQ(Pixel(150, 118), C(308));
  EXPECT_EQ(Pixel(98, 40 + lh4 - t - 2 + 3), C(305));
  delete form;
}

TEST_F(FormPaint, TheHelpLineOnlyBelowTheLowestItem) {
  FormEditField fields[1];
  fields[0].x = 100;
  fields[0].width = 100;
  fields[0].helpText = u"Help for the field";
  FormPage page;
  page.editFieldCount = 1;
  page.editFields = fields;
  page.initialItemKind = FORM_ITEM_EDIT;
  struct Case {
    int32_t y;
    bool shown;
  } cases[] = {{60, true}, {FORM_HEIGHT - lh3 - lh4 - 2, true}, {FORM_HEIGHT - lh3 - lh4 - 1, false}};
  for (const Case& c : cases) {
    fields[0].y = c.y;
    HideView();
    Cdialog* form = CreateForm(&page, 0);
    Repaint();
    int32_t ink = 0;
    for (int32_t y = FORM_HEIGHT - lh3; y < FORM_HEIGHT; ++y)
      for (int32_t x = 0; x < 90; ++x) ink += Pixel(x, y) != C(308);
    EXPECT_EQ(ink > 0, c.shown) << c.y;
    delete form;
  }
}

TEST_F(FormPaint, AScrollBarOnlyForLabelsWithMoreLines) {
  FormLabel labels[2];
  for (FormLabel& l : labels) {
    l.x = 10;
    l.width = 150;
    l.visibleLines = 3;
  }
  labels[0].y = 30;
  labels[0].text.literal = u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10";
  labels[1].y = 120;
  labels[1].text.literal = u"1\n2\n3";
  FormPage page;
  page.labelCount = 2;
  page.labels = labels;
  HideView();
  Cdialog* form = CreateForm(&page, 0);
  Repaint();
  auto barInk = [&](int32_t top) {
    int32_t ink = 0;
    for (int32_t y = top; y < top + 3 * lh3; ++y)
      for (int32_t x = 10 + 150 - 5; x < 10 + 150; ++x) ink += Pixel(x, y) != C(308);
    return ink;
  };
  EXPECT_GT(barInk(30), 0);
  EXPECT_EQ(barInk(120), 0);
  delete form;
}

// ---- Pictures ----

class FormPictures : public FormPaint {
 protected:
  void BuildPages() {
    for (int i = 0; i < 3; ++i) {
      pages[i].flags = FORM_PAGE_POPUP;
      pages[i].titleTextId = 0;
      pages[i].title = [](Cdialog*, uint32_t, FormTitleRequest*) -> const char16_t* { return u"Plot Setup"; };
      pages[i].previousPage = i > 0 ? &pages[i - 1] : nullptr;
      pages[i].nextPage = i < 2 ? &pages[i + 1] : nullptr;
    }
    boxes[0].x = 110;
    boxes[0].y = 30;
    boxes[0].label.literal = u"Axes";
    boxes[0].defaultState = 1;
    boxes[1].x = 250;
    boxes[1].y = 30;
    boxes[1].label.literal = u"Grid";
    choices[0].x = 110;
    choices[0].y = 60;
    choices[0].width = 110;
    choices[0].entries = &ANGLES;
    choices[0].label.literal = u"Angle";
    fields[0].x = 110;
    fields[0].y = 90;
    fields[0].width = 120;
    fields[0].label.literal = u"X Tick";
    fields[0].defaultText = u"1";
    fields[0].helpText = u"Distance between the x ticks";
    pages[0].checkBoxCount = 2;
    pages[0].checkBoxes = boxes;
    pages[0].choiceCount = 1;
    pages[0].choices = choices;
    pages[0].editFieldCount = 1;
    pages[0].editFields = fields;
    pages[0].initialItemKind = FORM_ITEM_EDIT;
  }
  FormPage pages[3];
  FormCheckBox boxes[2];
  FormChoice choices[1];
  FormEditField fields[1];
};

TEST_F(FormPictures, APopupFormWhileAFieldIsEditedAndTheScreenAfterClosingAll) {
  BuildPages();
  Repaint();
  const uint32_t before = RootHash(desktop);
  Cdialog* form = CreateForm(&pages[0], 0);
  ASSERT_NE(form, nullptr);
  EditCurrentItem();
  FormLog().typed = u"0.5";
  Repaint();
  EXPECT_EQ(DumpPng(desktop, "u7-form.png"), "");
  // The page keys: no way back on the first page, a way forward and "Page 1/3".
  EXPECT_EQ(bar->KeySet().keys[3], FormSoftKeys()->keys[3]);
  // The edit ends first (Cancel in the entry line), then every pop-up closes.
  WindowEvent cancel = Key(46);
  line->keyHook(line, &cancel, 1);
  ASSERT_EQ(desktop->GetFocus(0), form);
  uint8_t flag = 0;
  EXPECT_EQ(CalcState::CloseAllPopups(core.get(), &flag), 1);
  EXPECT_EQ(GetFocusedDialog(), nullptr);
  Repaint();
  EXPECT_EQ(DumpPng(desktop, "u7-closed.png"), "");
  EXPECT_EQ(RootHash(desktop), before);
}

}  // namespace
