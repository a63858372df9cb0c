// The held document as a form: without a whole document the default view, with one its pages
// built once and the form opened on the saved page, each page filled from the document (the clear
// key fills it again), a document replaced under the open form read as nothing, and the picture
// build/pictures/s1-heldform.png of the saved page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/calcsettings.h"
#include "core/linkobjects/linkcommands.h"
#include "core/memory.h"
#include "tests/support/helddocument.h"
#include "ui/forms/formentries.h"
#include "ui/forms/heldform.h"
#include "forms_test_support.h"

namespace {

constexpr uint8_t HELD_KEY_RESET_PAGE = 55, HELD_KEY_DELETE = 19;

class HeldFormTest : public FormTest {
 protected:
  void TearDown() override {
    HeldFormLeave(nullptr);
    MemFree(core->heldDocument);
    core->heldDocument = nullptr;
    FormTest::TearDown();
  }
  void Hold(const std::vector<uint8_t>& bytes) {
    auto* block = static_cast<uint8_t*>(MemAlloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    LinkHeldDocumentReceived(core.get(), block, uint32_t(bytes.size()));
  }
  Cdialog* Form() const { return HeldFormWindow(); }
  std::u16string Label(const FormText& text, uint32_t i) const { return text.callback(Form(), int32_t(i)); }
  std::u16string Text(uint32_t i) const {
    const char16_t* t = Form()->GetTextField(i);
    return t ? t : u"";
  }
  std::u16string Choice(uint32_t i) const {
    return ChoiceEntryText(Form()->page->choices[i].entries, Form()->state->choiceValues[i]);
  }
};

std::vector<uint8_t> HeldBytes(uint32_t saved = 1) { return helddoc::Bytes(helddoc::TwoPages(), saved); }

TEST_F(HeldFormTest, WithoutAWholeDocumentTheDefaultViewOpens) {
  std::vector<uint8_t> outside = HeldBytes();
  helddoc::Put32(outside, helddoc::FieldAt(2, 4) + 4, uint32_t(outside.size()));  // a text at the length
  std::vector<uint8_t> wrapping = HeldBytes();
  helddoc::Put32(wrapping, 4, 0xFFFFFFFF);
  for (const std::vector<uint8_t>* bytes : std::vector<const std::vector<uint8_t>*>{nullptr, &outside, &wrapping}) {
    Doubles().viewSwitches.clear();
    if (bytes) Hold(*bytes);
    EXPECT_EQ(HeldFormOpen(nullptr), 0);
    EXPECT_EQ(Doubles().viewSwitches, std::vector<const void*>{nullptr});
    EXPECT_EQ(HeldFormWindow(), nullptr);
    EXPECT_EQ(GetFocusedDialog(), nullptr);
  }
}

TEST_F(HeldFormTest, AGoodDocumentOpensOnTheSavedPageFilledFromIt) {
  Hold(HeldBytes());
  ASSERT_EQ(HeldFormOpen(nullptr), 1);
  ASSERT_NE(Form(), nullptr);
  EXPECT_TRUE(Doubles().viewSwitches.empty());
  EXPECT_EQ(GetFocusedDialog(), Form());
  EXPECT_EQ(Form()->PageCount(), 2);
  EXPECT_EQ(Form()->PageNumber(), 2);
  // Page 2: a text field without a label, then a choice of three on its last entry.
  const FormPage* p = Form()->page;
  ASSERT_EQ(p->editFieldCount, 1u);
  ASSERT_EQ(p->choiceCount, 1u);
  EXPECT_EQ(p->checkBoxCount, 0u);
  EXPECT_EQ(Text(0), u"plain");
  EXPECT_EQ(Label(p->editFields[0].label, 0), u"");
  EXPECT_EQ(Label(p->choices[0].label, 0), u"Size");
  EXPECT_EQ(Form()->state->choiceValues[0], 2u);
  EXPECT_EQ(Choice(0), u"L");
  EXPECT_EQ(ChoiceEntryCount(p->choices[0].entries), 3);
  EXPECT_EQ(std::u16string(HeldFormFieldText(0)), u"plain");

  // Page 1, by its key: a choice, two text fields and two check boxes, the second checked.
  Press(KEY_ALPHA_UP);
  ASSERT_EQ(Form()->PageNumber(), 1);
  p = Form()->page;
  ASSERT_EQ(p->editFieldCount, 2u);
  ASSERT_EQ(p->choiceCount, 1u);
  ASSERT_EQ(p->checkBoxCount, 2u);
  EXPECT_EQ(Label(p->choices[0].label, 0), u"Angle");
  EXPECT_EQ(Choice(0), u"Degrees");
  EXPECT_EQ(ChoiceEntryCount(p->choices[0].entries), 2);
  EXPECT_EQ(Label(p->editFields[0].label, 0), u"Name");
  EXPECT_EQ(Label(p->editFields[1].label, 1), u"Place");
  EXPECT_EQ(Text(0), u"Ann");
  EXPECT_EQ(Text(1), u"Oslo");
  EXPECT_EQ(Label(p->checkBoxes[0].label, 0), u"First");
  EXPECT_EQ(Label(p->checkBoxes[1].label, 1), u"Second");
  EXPECT_EQ(Form()->IsChecked(0), 0);
  EXPECT_EQ(Form()->IsChecked(1), 1);
  // The field text of the focused page steps over the choice; past the text fields, nothing.
  EXPECT_EQ(std::u16string(HeldFormFieldText(0)), u"Ann");
  EXPECT_EQ(std::u16string(HeldFormFieldText(1)), u"Oslo");
  EXPECT_EQ(std::u16string(HeldFormFieldText(2)), u"");

  // What the user changed goes back to the document's values by the clear key, or item by item.
  Form()->SetTextField(0, u"Bo");
  Form()->ForceCheck(1, 0);
  Form()->state->choiceValues[0] = 0;
  Press(HELD_KEY_RESET_PAGE);
  EXPECT_EQ(Text(0), u"Ann");
  EXPECT_EQ(Form()->IsChecked(1), 1);
  EXPECT_EQ(Choice(0), u"Degrees");
  Form()->SelectItem(FORM_ITEM_EDIT, 1);
  Form()->SetTextField(1, u"Rome");
  Press(HELD_KEY_DELETE);
  EXPECT_EQ(Text(1), u"Oslo");

  HeldFormLeave(nullptr);
  EXPECT_EQ(HeldFormWindow(), nullptr);
  EXPECT_EQ(GetFocusedDialog(), nullptr);
}

TEST_F(HeldFormTest, PagesAreBuiltOnceAndAgainForAnotherDocument) {
  Hold(HeldBytes(0));
  ASSERT_EQ(HeldFormOpen(nullptr), 1);
  EXPECT_EQ(Form()->PageNumber(), 1);
  const FormPage* first = Form()->firstPage;
  ASSERT_EQ(HeldFormOpen(nullptr), 1);  // the open form gives way to the new one
  EXPECT_EQ(Form()->firstPage, first);

  // Another document replaces the held one under the open form: the form reads nothing of it.
  std::vector<helddoc::Page> other = helddoc::TwoPages();
  other[0].fields[1].values[0] = u"Eve";
  other[0].boxes.clear();
  Hold(helddoc::Bytes(other, 0));
  EXPECT_EQ(Label(Form()->page->editFields[0].label, 0), u"");
  EXPECT_EQ(Choice(0), u"");
  MarkWindowTreeForRedraw(desktop);
  desktop->PaintTree();

  ASSERT_EQ(HeldFormOpen(nullptr), 1);
  EXPECT_EQ(Text(0), u"Eve");
  EXPECT_EQ(Form()->page->checkBoxCount, 0u);
}

TEST_F(HeldFormTest, PictureOfTheSavedPage) {
  view->SetFlags(WINDOW_HIDDEN, 1);
  Hold(HeldBytes(0));
  ASSERT_EQ(HeldFormOpen(nullptr), 1);
  MarkWindowTreeForRedraw(desktop);
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "s1-heldform.png"), "");
}

}  // namespace
