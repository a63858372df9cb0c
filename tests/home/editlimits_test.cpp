// The entry line's name limits of the plot views' choosers, and the character left of the cursor
// at the start of the line and after a pair of surrogates.
#include <gtest/gtest.h>

#include "tests/home/entryline_fixture.h"
#include "home/commandline.h"
#include "home/editlimits.h"
#include "ui/forms/dialog.h"

namespace hometest {
namespace {

TEST_F(EntryLineTest, NamesAreHeldToTheirLimits) {
  struct {
    int32_t (*limit)(CCommandLine*);
    std::u16string text, kept;
    int32_t result;
  } cases[] = {
      {LimitEditText10, u"ABCDEFGHIJK", u"ABCDEFGHIJ", 1},
      {LimitEditText10, u"ABCDEFGHIJ", u"ABCDEFGHIJ", 1},
      {LimitEditText10, u"ABCDEFGHI", u"ABCDEFGHI", 0},
      {LimitEditText32, std::u16string(33, u'Q'), std::u16string(32, u'Q'), 1},
      {LimitEditText32, std::u16string(32, u'Q'), std::u16string(32, u'Q'), 1},
      {LimitEditText32, std::u16string(31, u'Q'), std::u16string(31, u'Q'), 0},
      {LimitEditText10, u"", u"", 0},
  };
  for (const auto& c : cases) {
    line_->SetText(c.text.c_str());
    EXPECT_EQ(c.result, c.limit(line_)) << c.text.size();
    EXPECT_EQ(c.kept, Text()) << c.text.size();
  }
  EXPECT_EQ(0, LimitEditText10(nullptr));
}

TEST_F(EntryLineTest, CharacterBeforeTheCursorAtTheStartAndAfterASurrogatePair) {
  line_->UsePlainText(u"a\U0001D465");
  line_->SetPlainCursor(0);
  EXPECT_EQ(0, EntryLineCharBeforeCursor());
  line_->SetPlainCursor(3);
  EXPECT_EQ(char16_t(0xDC65), EntryLineCharBeforeCursor()) << "the unit left of the cursor";
  line_->SetPlainCursor(1);
  EXPECT_EQ(u'a', EntryLineCharBeforeCursor());
}

// The setup view's event hook builds the fields of the form that borrowed the line from its
// description: defaults back, the build event sent once; a non-form owner builds nothing.
int32_t g_builds = 0;
int32_t CountBuilds(Cdialog*, int32_t event, intptr_t, intptr_t) {
  if (event == FORM_EVENT_BUILT) ++g_builds;
  return 0;
}

TEST_F(EntryLineTest, SetupViewEventBuildsTheFieldsOfTheFormOwningTheLine) {
  FormEditField field;
  field.x = 10, field.y = 30, field.width = 80;
  field.defaultText = u"X";
  FormCheckBox box;
  box.x = 10, box.y = 60;
  box.defaultState = 1;
  FormPage page;
  page.editFieldCount = 1;
  page.editFields = &field;
  page.checkBoxCount = 1;
  page.checkBoxes = &box;
  page.event = CountBuilds;
  Cdialog* form = CreateForm(&page, 0);
  ASSERT_NE(form, nullptr);
  form->SetTextField(0, u"Y+1");
  form->state->checked = 0;
  line_->BeginFieldEdit(form, nullptr, nullptr, nullptr, 1, 0, nullptr, 0, 0);
  ASSERT_EQ(line_->Owner(), form);
  g_builds = 0;
  EXPECT_EQ(SetupViewEvent(form), 1);
  EXPECT_EQ(g_builds, 1);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"X");
  EXPECT_EQ(form->IsChecked(0), 1);
  line_->EndFieldEdit(form);

  Cwindow view(gDesktop, 0, 0, 320, 100);
  line_->BeginFieldEdit(&view, nullptr, nullptr, nullptr, 1, 0, nullptr, 0, 0);
  g_builds = 0;
  EXPECT_EQ(SetupViewEvent(&view), 0);
  EXPECT_EQ(g_builds, 0);
  line_->EndFieldEdit(&view);
  delete form;
}

}  // namespace
}  // namespace hometest
