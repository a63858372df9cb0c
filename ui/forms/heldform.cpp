/*
 * Builds dialog pages from the held document's records and shows them as a form. HeldFormOpen
 * rebuilds the pages when the document no longer matches the copy taken at the last build, opens
 * the dialog and steps to the saved page; the pages' event callback then loads the values. Labels
 * and choice entries are not stored in the pages: callbacks look them up in the document when
 * asked, and give empty text once it differs from the copy. The form reads the pages in place, so
 * it must be gone before they are rebuilt.
 */
#include "ui/forms/heldform.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/menus/heldform.h"
#include "core/stringutil.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/messagebox/messagebox.h"

namespace {

constexpr int32_t ITEM_X = 130, ITEM_WIDTH = 180, ROW_Y = 28, ROW_STEP = 24;

// One built page: the description the form reads and where its items come from.
struct HeldPage {
  // Points into the vectors below, which must not grow once BuildPage has set these pointers.
  FormPage page;
  uint32_t number = 0;  // the page of the document
  std::vector<FormCheckBox> boxes;
  std::vector<FormChoice> choices;
  std::vector<FormEditField> edits;
  std::vector<TChooseItem> entries;  // one list per choice; extra: its field
  std::vector<uint32_t> choiceFields, editFields;
};

// The pages and a copy of the document they were built from.
std::vector<std::unique_ptr<HeldPage>> g_pages;
// Empty until the first build; BuiltDocument takes that as having no pages.
std::vector<uint8_t> g_builtFrom;
// Set by HeldFormOpen and cleared by the dialog's own destructor, so it does not dangle whichever
// way the form is closed.
Cdialog* g_form = nullptr;

class HeldFormDialog : public Cdialog {
 public:
  using Cdialog::Cdialog;
  ~HeldFormDialog() override {
    if (g_form == this) g_form = nullptr;
  }
};

const uint8_t* Document() { return HeldFormDocument(gCalcState); }

// The built page behind a description, null for another form's.
const HeldPage* PageOf(const FormPage* page) {
  // Compares addresses, which stay valid while g_pages grows because each page is a separate heap
  // object.
  for (const auto& p : g_pages)
    if (&p->page == page) return p.get();
  return nullptr;
}

// The document the pages were built from, when it is still the core's.
const uint8_t* BuiltDocument() {
  const uint8_t* d = Document();
  if (!d || g_builtFrom.empty()) return nullptr;
  const uint32_t length = uint32_t(g_builtFrom.size());
  // The length fields are compared first: only when they agree is it right to read that many bytes
  // of the current document, which may be shorter than the copy.
  return std::memcmp(d + HELD_DOCUMENT_LENGTH_OFFSET, g_builtFrom.data() + HELD_DOCUMENT_LENGTH_OFFSET, 4) == 0 &&
                 std::memcmp(d, g_builtFrom.data(), length) == 0
             ? d
             : nullptr;
}

const char16_t* OrEmpty(const char16_t* text) { return text ? text : u""; }

// Runs when the form asks for the label. The page number kept in HeldPage leads back to the
// document's record.
const char16_t* CheckBoxLabel(Cdialog* form, int32_t i) {
  const HeldPage* p = PageOf(form ? form->page : nullptr);
  const uint8_t* d = BuiltDocument();
  return p && d ? OrEmpty(HeldFormCheckBoxLabel(d, p->number, uint32_t(i))) : u"";
}

// Shared by choices and edit fields, which the form numbers separately from 0. The member pointer
// picks the table that turns such a number into a document field: with choiceFields {3, 5}, choice
// 1 reads the label of field 5.
const char16_t* FieldLabel(const std::vector<uint32_t> HeldPage::*fields, Cdialog* form, int32_t i) {
  const HeldPage* p = PageOf(form ? form->page : nullptr);
  const uint8_t* d = BuiltDocument();
  if (!p || !d || i < 0 || size_t(i) >= (p->*fields).size()) return u"";
  return OrEmpty(HeldFormFieldLabel(d, (p->*fields)[size_t(i)]));
}
const char16_t* ChoiceLabel(Cdialog* form, int32_t i) { return FieldLabel(&HeldPage::choiceFields, form, i); }
const char16_t* EditLabel(Cdialog* form, int32_t i) { return FieldLabel(&HeldPage::editFields, form, i); }

const char16_t* FormTitle(Cdialog*, uint32_t, FormTitleRequest*) { return u""; }

// The entries of a choice: the count from the list's own field; the texts from the choice being
// drawn, or else the current one (a drop-down opens over the current item).
int32_t EntryCount(CChoose2*, const TChooseItem* list) {
  const uint8_t* d = BuiltDocument();
  return d && list ? int32_t(HeldFormChoiceCount(d, uint32_t(list->extra))) : 0;
}
// The chooser passes only the entry index, so the choice it belongs to has to come from the open
// form's state.
const char16_t* EntryText(CChoose2*, int32_t index, int32_t) {
  const uint8_t* d = BuiltDocument();
  const HeldPage* p = g_form ? PageOf(g_form->page) : nullptr;
  if (!d || !p || index < 0) return u"";
  const int32_t choice = g_form->drawnChoice >= 0 ? g_form->drawnChoice : int32_t(g_form->state->currentIndex);
  if (choice < 0 || size_t(choice) >= p->choiceFields.size()) return u"";
  return OrEmpty(HeldFormChoiceText(d, p->choiceFields[size_t(choice)], uint32_t(index)));
}
// One row serves for all entries of all lists, since the text depends on the index handed to
// EntryText and not on the row.
const TChooseItem ENTRY_ROW = [] {
  TChooseItem row;
  row.InitText();
  row.entryText = EntryText;
  return row;
}();
// The cast only fits the callback's signature. The row is a const object, so nobody may write
// through this pointer.
TChooseItem* EntryAt(CChoose2*, int32_t) { return const_cast<TChooseItem*>(&ENTRY_ROW); }

// Lays the items out in one column, first the fields in document order, then the check boxes. With
// leading 3 and two fields, fields 3 and 4 stand at y 28 and 52 and the first check box at y 76.
std::unique_ptr<HeldPage> BuildPage(const uint8_t* d, uint32_t number) {
  auto p = std::make_unique<HeldPage>();
  p->number = number;
  const uint32_t leading = HeldFormLeadingField(d, number);
  const uint32_t fields = HeldFormFieldCount(d, number);
  int32_t row = 0;
  for (uint32_t f = leading; f < leading + fields; ++f) {
    const int32_t y = ROW_Y + ROW_STEP * row++;
    if (HeldFormFieldKind(d, f) == HELD_FIELD_CHOICE) {
      p->choiceFields.push_back(f);
      FormChoice c;
      c.x = ITEM_X, c.y = y, c.width = ITEM_WIDTH;
      c.defaultEntry = int32_t(HeldFormFieldChoice(d, f));
      c.label.callback = ChoiceLabel;
      p->choices.push_back(c);
    } else {
      p->editFields.push_back(f);
      FormEditField e;
      e.x = ITEM_X, e.y = y, e.width = ITEM_WIDTH;
      e.defaultTextCallback = HeldFormFieldText;
      e.label.callback = EditLabel;
      p->edits.push_back(e);
    }
  }
  const uint32_t boxes = HeldFormCheckBoxCount(d, number), bits = HeldFormCheckBits(d, number);
  for (uint32_t b = 0; b < boxes; ++b) {
    FormCheckBox box;
    box.x = ITEM_X, box.y = ROW_Y + ROW_STEP * row++;
    // Bit b belongs to check box b: bits 5 (binary 101) checks boxes 0 and 2 and leaves box 1
    // clear.
    box.defaultState = int32_t((bits >> b) & 1);
    box.label.callback = CheckBoxLabel;
    p->boxes.push_back(box);
  }
  // The lists are filled in after the choices stopped moving.
  p->entries.resize(p->choices.size());
  for (size_t i = 0; i < p->choices.size(); ++i) {
    TChooseItem& list = p->entries[i];
    list.InitList();
    list.getEntry = EntryAt;
    list.getCount = EntryCount;
    // EntryCount finds the document field of a list through this number.
    list.extra = p->choiceFields[i];
    p->choices[i].entries = &list;
  }
  FormPage& page = p->page;
  page.checkBoxCount = uint32_t(p->boxes.size());
  page.checkBoxes = p->boxes.data();
  page.choiceCount = uint32_t(p->choices.size());
  page.choices = p->choices.data();
  page.editFieldCount = uint32_t(p->edits.size());
  page.editFields = p->edits.data();
  // The first item kind present in the order choice, edit field, check box; a page with no items
  // also gets the check box kind.
  page.initialItemKind = !p->choices.empty() ? FORM_ITEM_CHOICE : !p->edits.empty() ? FORM_ITEM_EDIT : FORM_ITEM_CHECK_BOX;
  page.event = HeldFormPageFill;
  page.title = FormTitle;
  page.helpTopic = HELP_TOPIC_GENERAL;
  return p;
}

// Destroys the old pages before building, so no form may still point at one. The copy is taken
// last, from the same document the pages were read from.
void BuildPages(const uint8_t* d) {
  g_pages.clear();
  const uint32_t pages = HeldFormPageCount(d);
  for (uint32_t n = 0; n < pages; ++n) g_pages.push_back(BuildPage(d, n));
  // Linked in a second pass because a page's successor does not exist yet while the page is being
  // built.
  for (size_t n = 0; n < g_pages.size(); ++n) {
    g_pages[n]->page.previousPage = n > 0 ? &g_pages[n - 1]->page : nullptr;
    g_pages[n]->page.nextPage = n + 1 < g_pages.size() ? &g_pages[n + 1]->page : nullptr;
  }
  const uint32_t length = ReadU32Le(d + HELD_DOCUMENT_LENGTH_OFFSET);
  g_builtFrom.assign(d, d + length);
}

// Here n counts text fields within the page, and HeldFormTextField turns it into the document's
// field number.
const char16_t* FieldText(const Cdialog* form, int32_t n) {
  const HeldPage* p = PageOf(form ? form->page : nullptr);
  const uint8_t* d = BuiltDocument();
  if (!p || !d || n < 0) return u"";
  const uint32_t field = HeldFormTextField(d, p->number, uint32_t(n));
  return field == HELD_FORM_NO_FIELD ? u"" : OrEmpty(HeldFormFieldValue(d, field));
}

// Puts the document's present values over whatever the form holds. The three loops use the same
// item order as BuildPage, so index i means the same item in both.
void FillPage(Cdialog* form, const HeldPage* p, const uint8_t* d) {
  const uint32_t bits = HeldFormCheckBits(d, p->number);
  for (uint32_t b = 0; b < p->boxes.size(); ++b) form->ForceCheck(b, int32_t((bits >> b) & 1));
  for (size_t i = 0; i < p->choiceFields.size(); ++i) form->state->choiceValues[i] = HeldFormFieldChoice(d, p->choiceFields[i]);
  for (size_t i = 0; i < p->editFields.size(); ++i) form->SetTextField(uint32_t(i), FieldText(form, int32_t(i)));
}

}  // namespace

int32_t HeldFormPageFill(Cdialog* form, int32_t event, intptr_t, intptr_t) {
  // Other events are left to the form by answering 0, as are forms whose page was not built here
  // and a document changed since the build.
  if (event != FORM_EVENT_BUILT && event != FORM_EVENT_CLEARED) return 0;
  const HeldPage* p = PageOf(form ? form->page : nullptr);
  const uint8_t* d = BuiltDocument();
  if (!p || !d) return 0;
  FillPage(form, p, d);
  return 1;
}

const char16_t* HeldFormFieldText(int32_t n) { return FieldText(GetFocusedDialog(), n); }

// Without a document it asks for the view switch with a null argument and answers 0.
int32_t HeldFormOpen(const AppViewEntry*) {
  const uint8_t* d = Document();
  if (!d) {
    if (Links().switchViewAction) Links().switchViewAction(nullptr);
    return 0;
  }
  // The pages may be rebuilt: no form may be left over them.
  HeldFormLeave(nullptr);
  // An unchanged document keeps its pages, so opening the form again costs only the comparison.
  if (!BuiltDocument()) BuildPages(d);
  const WindowGeometry geometry{0, 0, FORM_WIDTH, FORM_HEIGHT};
  g_form = new HeldFormDialog(geometry, &g_pages.front()->page, 0);
  FormStepToPage(g_form, int32_t(HeldFormSavedPage(d)));
  return 1;
}

// Works from the top down: the drop-down, then a message box, then the form. The focus is asked
// again after the chooser is closed, since closing it can move the focus. Does nothing when no
// form is open.
void HeldFormLeave(const AppViewEntry*) {
  if (!g_form) return;
  if (auto* chooser = FocusedAs<CChoose2>()) CloseChoosers(chooser);
  if (auto* box = FocusedAs<CMessageBox>()) delete box;
  delete g_form;  // its destructor clears g_form
}

Cdialog* HeldFormWindow() { return g_form; }
