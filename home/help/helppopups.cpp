/*
 * Builds the help viewer's pop-ups from static records: a form for the search text and two
 * choosers over the current topic's lists. The records hold callbacks, and those that need the
 * viewer fetch it through CHelp::Instance() when they run and test it for null. A pick in a
 * chooser is read first, then the choosers are closed, and then the viewer is told to show a topic
 * or insert an example. The form's close callback hands the typed text and the check box to
 * CHelp::Search.
 */
#include "home/help/helppopups.h"

#include <algorithm>

#include "core/calcstate.h"
#include "home/help/helpviewer.h"
#include "home/hometexts.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"

namespace _help {
namespace {

using HomeScreen::HomeText;
using HomeScreen::HomeTextId;

// Both are 0 because check boxes and edit fields are numbered separately, by their places in
// SEARCH_BOXES and SEARCH_FIELDS.
constexpr uint32_t FIND_IN_CONTENT_BOX = 0;
constexpr uint32_t SEARCH_TEXT_FIELD = 0;

// ---- "Search" ----

const char16_t* SearchTitle(Cdialog*, uint32_t, FormTitleRequest*) { return HomeText(HomeTextId::Search); }
const char16_t* TextLabel(Cdialog*, int32_t) { return HomeText(HomeTextId::SearchText); }
const char16_t* ContentLabel(Cdialog*, int32_t) { return HomeText(HomeTextId::FindInContent); }
const char16_t* LastSearchText(int32_t) {
  CHelp* viewer = CHelp::Instance();
  return viewer ? viewer->searchText : u"";
}

// A cancelled form leaves the viewer's stored search text and flag as they were. The answer is 1
// whether or not the search found a topic.
int32_t SearchClosed(Cdialog* form, int32_t accepted) {
  CHelp* viewer = CHelp::Instance();
  if (accepted && viewer) viewer->Search(form->GetTextField(SEARCH_TEXT_FIELD), form->IsChecked(FIND_IN_CONTENT_BOX));
  return 1;
}

int32_t SearchEvent(Cdialog* form, int32_t event, intptr_t, intptr_t) {
  if (event == FORM_EVENT_BUILT) {
    CHelp* viewer = CHelp::Instance();
    // The text field gets its last value from a callback in its record, but the box record sets no
    // such callback, so the box is set once the form is built.
    form->ForceCheck(FIND_IN_CONTENT_BOX, viewer && viewer->searchContent ? 1 : 0);
  }
  return 0;
}

FormEditField MakeTextField() {
  FormEditField f;
  f.x = 70;
  f.y = 30;
  f.width = 240;
  f.defaultTextCallback = LastSearchText;
  f.label.callback = TextLabel;
  f.helpText = HomeText(HomeTextId::EnterTextToFind);
  return f;
}

FormCheckBox MakeContentBox() {
  FormCheckBox b;
  b.x = 120;  // the label stands to the box's left: "Find in content:" needs the room
  b.y = 60;
  b.label.callback = ContentLabel;
  return b;
}

// SEARCH_PAGE keeps pointers to these two arrays, so they must outlive it and must not become
// locals.
const FormEditField SEARCH_FIELDS[] = {MakeTextField()};
const FormCheckBox SEARCH_BOXES[] = {MakeContentBox()};

FormPage MakeSearchPage() {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  // The counts are written by hand and must follow the lengths of SEARCH_BOXES and SEARCH_FIELDS.
  p.checkBoxCount = 1;
  p.checkBoxes = SEARCH_BOXES;
  p.editFieldCount = 1;
  p.editFields = SEARCH_FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.close = SearchClosed;
  p.event = SearchEvent;
  p.title = SearchTitle;
  return p;
}

const FormPage SEARCH_PAGE = MakeSearchPage();

// ---- The choosers ----

int32_t RelatedCountOfViewer(CChoose2*, const TChooseItem*) {
  CHelp* viewer = CHelp::Instance();
  return viewer ? RelatedCount(viewer->currentTopic) : 0;
}

// A related topic's title, cut to the core's text buffer (33 units and a zero).
const char16_t* RelatedTitle(CChoose2*, int32_t index, int32_t) {
  CHelp* viewer = CHelp::Instance();
  if (!viewer || !gCalcState) return u"";
  char16_t title[HELP_TITLE_UNITS];
  TopicTitle(RelatedTopic(viewer->currentTopic, index), title);
  // A title can hold 39 characters, but at most 33 go to the buffer: with 36 characters the loop
  // stops at n = 33 and the zero goes to out[33]. The text lasts until the core's buffer is next
  // written.
  char16_t* out = gCalcState->textBuffer;
  int32_t n = 0;
  for (; title[n] && n < HELP_RELATED_TITLE_UNITS; ++n) out[n] = title[n];
  out[n] = 0;
  return out;
}

int32_t ExampleCountOfViewer(CChoose2*, const TChooseItem*) {
  CHelp* viewer = CHelp::Instance();
  return viewer ? ExampleCount(viewer->currentTopic) : 0;
}

const char16_t* ExampleText(CChoose2*, int32_t index, int32_t) {
  CHelp* viewer = CHelp::Instance();
  // The text lies in the readers' one example buffer, so the next call of Example replaces it.
  return viewer ? Example(viewer->currentTopic, index) : u"";
}

TChooseItem MakeEntry(ChooseTextCallback text) {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = text;
  return e;
}

// One entry record serves all rows of its list, since the callback finds the row's text by index.
TChooseItem g_relatedEntry = MakeEntry(RelatedTitle);
TChooseItem g_exampleEntry = MakeEntry(ExampleText);

TChooseItem* RelatedEntry(CChoose2* c, int32_t index) {
  // With 3 related topics, indexes 0 to 2 get the entry and 3 gets null.
  return index >= 0 && index < RelatedCountOfViewer(c, nullptr) ? &g_relatedEntry : nullptr;
}
TChooseItem* ExampleEntry(CChoose2* c, int32_t index) {
  return index >= 0 && index < ExampleCountOfViewer(c, nullptr) ? &g_exampleEntry : nullptr;
}

TChooseItem MakeList(ChooseEntryCallback entry, ChooseCountCallback count) {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.getEntry = entry;
  d.getCount = count;
  return d;
}

const TChooseItem RELATED_LIST = MakeList(RelatedEntry, RelatedCountOfViewer);
const TChooseItem EXAMPLE_LIST = MakeList(ExampleEntry, ExampleCountOfViewer);

int32_t RelatedOwner(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  CHelp* viewer = CHelp::Instance();
  const int32_t k = chooser->Selection();
  if (!viewer || k < 0) return 0;
  // Looked up before the close, while both the selection and the current topic still belong
  // together.
  const int32_t topic = RelatedTopic(viewer->currentTopic, k);
  CloseChoosers(chooser);  // the chooser is gone from here on
  if (topic >= 0) CHelp::ShowTopic(viewer, topic);
  return 0;
}

int32_t ExampleOwner(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  CHelp* viewer = CHelp::Instance();
  const int32_t k = chooser->Selection();
  if (!viewer || k < 0) return 0;
  const int32_t topic = viewer->currentTopic;
  CloseChoosers(chooser);
  // InsertExample closes the viewer, so the viewer pointer must not be used from here on.
  CHelp::InsertExample(topic, k);
  return 0;
}

CChoose2* OpenList(const TChooseItem* list, ChooserOwnerCallback owner, int32_t count) {
  if (!gDesktop || count <= 0) return nullptr;
  return CChoose2Centered::CreatePopup(gDesktop, list, owner, 0, nullptr, 0);
}

}  // namespace

Cdialog* OpenSearchForm() { return CHelp::Instance() ? CreateForm(&SEARCH_PAGE, 0) : nullptr; }

CChoose2* OpenRelatedChooser() {
  CHelp* viewer = CHelp::Instance();
  return viewer ? OpenList(&RELATED_LIST, RelatedOwner, RelatedCount(viewer->currentTopic)) : nullptr;
}

CChoose2* OpenExampleChooser() {
  CHelp* viewer = CHelp::Instance();
  return viewer ? OpenList(&EXAMPLE_LIST, ExampleOwner, ExampleCount(viewer->currentTopic)) : nullptr;
}

}  // namespace _help
