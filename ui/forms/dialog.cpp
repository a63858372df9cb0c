// The form's life and its values: construction over the page chain, the page states, and the
// operations that read and store the values of the current page.
#include "ui/forms/dialog.h"

#include <cassert>
#include <cstring>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "numbers/numbertext.h"
#include "ui/display/desktop.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"
#include "ui/titlebar/titlestrip.h"

namespace {

// Shifting a 32-bit value by 32 is undefined, so a full set is handled apart; a count of 5 gives
// 0x1F.
uint32_t MaskOf(uint32_t count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

// A page's state lives in fixed arrays and 32-bit masks, so no kind of item may exceed the common
// limit.
bool PageFits(const FormPage* p) {
  return p->labelCount <= FORM_ITEMS_PER_KIND && p->choiceCount <= FORM_ITEMS_PER_KIND &&
         p->checkBoxCount <= FORM_ITEMS_PER_KIND && p->editFieldCount <= FORM_ITEMS_PER_KIND;
}

// A callback wins over a text identifier, and that over a literal text. The result may be null,
// which SetTextField takes as an empty field.
const char16_t* DefaultText(const FormEditField& f, uint32_t index) {
  if (f.defaultTextCallback) return f.defaultTextCallback(int32_t(index));
  if (f.defaultTextId) return GetLangString(f.defaultTextId);
  return f.defaultText;
}

}  // namespace

// Follows nextPage only, so it has to start at the first page of the chain. A null chain does not
// fit.
bool Cdialog::DescriptionFits(const FormPage* first) {
  for (const FormPage* p = first; p; p = p->nextPage)
    if (!PageFits(p)) return false;
  return first != nullptr;
}

Cdialog::Cdialog(const WindowGeometry& g, const FormPage* first, uintptr_t userData)
    : Cwindow(gDesktop, g.x, g.y, g.width, g.height) {
  backgroundColour = DesktopThemeColour(308);
  page = first;
  firstPage = first;
  stateWord = userData;
  // page, stateWord and state have to be in place before the first event, because page handlers
  // read and write through them.
  state = &firstState;
  valid_ = DescriptionFits(first);
  assert(valid_ && "a form description holds more than 32 items of a kind");
  // A description that does not fit leaves a hidden window that has taken neither focus nor key
  // set; the destructor checks valid_ so as not to undo steps that were not taken.
  if (!valid_) {
    flags |= WINDOW_HIDDEN;
    return;
  }
  const FormServices& services = GetFormServices();
  if (IsPopup()) {
    if (Cmenu* bar = MenuBar()) bar->PushKeySet();
    // Has to be read before the form takes the focus below, or the form would remember itself.
    previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
    if (services.lendEntryLine) services.lendEntryLine(this, HELP_TOPIC_GENERAL, nullptr, nullptr);
    Raise();
  }
  if (gDesktop) gDesktop->SetFocus(this);
  SaveUnder();
  int32_t extra = 0;
  // Each page gets its own state: the first is a member, the others lie in one array. They are
  // linked in page order, so three pages give two extra states and ResetAllPages can step through
  // pages and states side by side.
  for (const FormPage* p = first->nextPage; p; p = p->nextPage) ++extra;
  if (extra > 0) {
    extraStates_ = new FormPageState[size_t(extra)];
    FormPageState* previous = &firstState;
    for (int32_t i = 0; i < extra; ++i) {
      previous->next = &extraStates_[i];
      extraStates_[i].previous = previous;
      previous = &extraStates_[i];
    }
    std::memset(firstState.labelScroll, 0, sizeof firstState.labelScroll);
  }
  if (Cwindow* line = GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr) line->SetFlags(WINDOW_HIDDEN, 1);
  SetSoftKeys(FormSoftKeys());
  // Comes after the standard keys, so that keys a page sets in answer are not overwritten.
  Event(FORM_EVENT_SOFT_KEYS, 0, 0);
  ResetAllPages(FORM_EVENT_BUILT);
  page = first;
  state = &firstState;
  // Depends on the current item, which the page reset has just chosen.
  UpdateTextFlag();
}

Cdialog::~Cdialog() {
  // Mirrors the constructor's popup branch, where the key set was pushed and the entry line
  // borrowed.
  if (valid_ && IsPopup()) {
    if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
    const FormServices& services = GetFormServices();
    if (services.endEntryLineLoan) services.endEntryLineLoan();
    // Only a form that holds the focus gives it back: one left open under a view switched to
    // since leaves the focus with that view.
    if (gDesktop && previousFocus && gDesktop->GetFocus(1) == this) gDesktop->SetFocus(previousFocus);
  }
  // The texts are the form's own copies. They are freed before the array below, because the links
  // from the first state lead into it.
  for (FormPageState* s = &firstState; s; s = s->next)
    for (char16_t*& t : s->editTexts) {
      MemFree(t);
      t = nullptr;
    }
  delete[] extraStates_;
}

Cdialog* CreateForm(const FormPage* page, uintptr_t userData) {
  // Checked ahead of construction so that a bad description gives null and does not reach the
  // constructor's assert.
  if (!Cdialog::DescriptionFits(page)) return nullptr;
  return new Cdialog(WindowGeometry{0, 0, FORM_WIDTH, FORM_HEIGHT}, page, userData);
}

Cdialog* GetFocusedDialog() { return FocusedAs<Cdialog>(); }

// A page without a handler answers 0, the same as a handler that ignores the event, and callers
// then carry on with the standard behaviour.
int32_t Cdialog::Event(int32_t event, intptr_t a, intptr_t b) {
  return page && page->event ? page->event(this, event, a, b) : 0;
}

int32_t Cdialog::PageNumber() const {
  int32_t n = 1;
  // Counts backwards, so the number is right only if the descriptions are linked through
  // previousPage as well as nextPage.
  for (const FormPage* p = page ? page->previousPage : nullptr; p; p = p->previousPage) ++n;
  return n;
}

int32_t Cdialog::PageCount() const {
  int32_t n = 0;
  for (const FormPage* p = firstPage; p; p = p->nextPage) ++n;
  return n;
}

// ResetPage, the setters and the handlers work on page and state, so both are pointed at each page
// in turn and put back at the end.
void Cdialog::ResetAllPages(int32_t reason) {
  const FormPage* keepPage = page;
  FormPageState* keepState = state;
  FormPageState* s = &firstState;
  for (const FormPage* p = firstPage; p && s; p = p->nextPage, s = s->next) {
    page = p;
    state = s;
    // Clears the complete slot array, whereas ResetPage renews only the fields its page describes.
    for (char16_t*& t : s->editTexts) {
      MemFree(t);
      t = nullptr;
    }
    ResetPage(reason);
  }
  page = keepPage;
  state = keepState;
}

// Puts the defaults in place for the current page. Numeric fields go through SetRealField, so a
// handler can receive the display-text event before it has seen the built event.
void Cdialog::ResetPage(int32_t reason) {
  FormPageState* s = state;
  s->visibleLabels = MaskOf(page->labelCount);
  s->visibleChoices = MaskOf(page->choiceCount);
  s->visibleCheckBoxes = MaskOf(page->checkBoxCount);
  s->visibleEditFields = MaskOf(page->editFieldCount);
  s->checked = 0;
  for (uint32_t i = 0; i < page->checkBoxCount; ++i)
    if (page->checkBoxes[i].defaultState) s->checked |= 1u << i;
  for (uint32_t i = 0; i < page->choiceCount; ++i) s->choiceValues[i] = uint32_t(page->choices[i].defaultEntry);
  std::memset(s->labelScroll, 0, sizeof s->labelScroll);
  for (uint32_t i = 0; i < page->editFieldCount; ++i) {
    const FormEditField& f = page->editFields[i];
    MemFree(s->editTexts[i]);
    s->editTexts[i] = nullptr;
    if (f.flags & FORM_EDIT_NUMERIC)
      SetRealField(i, f.defaultReal);
    else
      SetTextField(i, DefaultText(f, i));
  }
  s->currentKind = page->initialItemKind;
  s->currentIndex = page->initialItemIndex;
  // Sent last so that values the handler loads replace the defaults set above.
  Event(reason, 0, 0);
}

int32_t Cdialog::SetTextField(uint32_t index, const char16_t* text) {
  if (index >= FORM_ITEMS_PER_KIND) return 0;
  char16_t*& slot = state->editTexts[index];
  // The old text is freed before the new one is copied, so text must not be the pointer
  // GetTextField returned for this same field.
  MemFree(slot);
  slot = text ? WideDup(text) : nullptr;
  flags |= WINDOW_REDRAW;
  return 1;
}

// The text stays the form's property and is valid only until the field is set again; null means an
// empty field or an index out of range.
const char16_t* Cdialog::GetTextField(uint32_t index) const {
  return index < FORM_ITEMS_PER_KIND ? state->editTexts[index] : nullptr;
}

int32_t Cdialog::SetRealField(uint32_t index, const BcdReal& real) {
  if (index >= FORM_ITEMS_PER_KIND) return 0;
  state->editReals[index] = real;
  char16_t* supplied = nullptr;
  // A handler that answers non-zero provides the text through the pointer it receives. The form
  // copies that text and does not free it, unlike the one from FormRealText below. The index comes
  // without a kind.
  if (Event(FORM_EVENT_DISPLAY_TEXT, reinterpret_cast<intptr_t>(&supplied), intptr_t(index)))
    return SetTextField(index, supplied);
  char16_t* text = FormRealText(real);
  const int32_t done = SetTextField(index, text);
  MemFree(text);
  return done;
}

int32_t Cdialog::StoreText(const char16_t* text) {
  const uint32_t index = state->currentIndex;
  SetTextField(index, text);
  Event(FORM_EVENT_CHANGED, reinterpret_cast<intptr_t>(text), intptr_t(index | FORM_INDEX_EDIT));
  return 1;
}

int32_t Cdialog::StoreReal(const BcdReal& real) {
  const uint32_t index = state->currentIndex;
  // The handler may alter this copy, as CheckCasLimit does, but the value stored below is still
  // the original.
  BcdReal candidate = real;
  // An answer of 0 alone does not refuse the value, since a handler that does not know this event
  // returns 0 too; pendingRejection has to be set as well.
  if (!Event(FORM_EVENT_VALIDATE, reinterpret_cast<intptr_t>(&candidate), intptr_t(index | FORM_INDEX_EDIT)) &&
      pendingRejection && page->event)
    return 0;
  SetRealField(index, real);
  Event(FORM_EVENT_CHANGED, reinterpret_cast<intptr_t>(&state->editReals[index]), intptr_t(index | FORM_INDEX_EDIT));
  return 1;
}

void Cdialog::SetChoice(uint32_t value) {
  const uint32_t index = state->currentIndex;
  if (index < FORM_ITEMS_PER_KIND) state->choiceValues[index] = value;
  flags |= WINDOW_REDRAW;
  // Raised after the value is stored, because handlers such as CasSettingsPage1Events read it from
  // the state and not from the argument.
  Event(FORM_EVENT_CHANGED, intptr_t(value), intptr_t(index | FORM_INDEX_CHOICE));
}

void Cdialog::SetCheckBox(int32_t mode) {
  if (page->checkBoxCount == 0) return;
  const uint32_t index = state->currentIndex;
  if (index >= page->checkBoxCount) return;
  const uint32_t bit = 1u << index;
  // A negative mode toggles the box, 0 clears it and a positive one checks it.
  const bool now = mode < 0 ? !(state->checked & bit) : mode != 0;
  if (now)
    state->checked |= bit;
  else
    state->checked &= ~bit;
  const FormCheckBox& box = page->checkBoxes[index];
  if (now && (box.flags & FORM_CHECK_RADIO)) {
    // The two counts say how many boxes before and after this one share its group. Checking box 3
    // with 1 before and 2 after clears boxes 2, 4 and 5. Unchecking a radio box leaves the group
    // alone.
    const uint32_t before = (box.flags & FORM_CHECK_BEFORE_MASK) >> FORM_CHECK_BEFORE_SHIFT;
    const uint32_t after = box.after & 0x0F;
    for (uint32_t k = 1; k <= before && k <= index; ++k) state->checked &= ~(1u << (index - k));
    for (uint32_t k = 1; k <= after && index + k < FORM_ITEMS_PER_KIND; ++k) state->checked &= ~(1u << (index + k));
  }
  flags |= WINDOW_REDRAW;
  // This one event also covers neighbours cleared above, so a handler that mirrors the boxes has
  // to read the whole mask.
  Event(FORM_EVENT_CHANGED, now ? 1 : 0, intptr_t(index));
}

int32_t Cdialog::IsChecked(uint32_t index) const { return index < 32 && (state->checked >> index) & 1 ? 1 : 0; }

// Sets the bit without raising an event or clearing a radio group; a negative checkState changes
// nothing.
void Cdialog::ForceCheck(uint32_t index, int32_t checkState) {
  if (index >= 32 || checkState < 0) return;
  if (checkState)
    state->checked |= 1u << index;
  else
    state->checked &= ~(1u << index);
  flags |= WINDOW_REDRAW;
}

// The setters act on the item chosen here, so code that wants to change a particular item calls
// this first.
Cdialog* Cdialog::SelectItem(uint32_t kind, uint32_t index) {
  state->currentKind = kind;
  state->currentIndex = index;
  UpdateTextFlag();
  flags |= WINDOW_REDRAW;
  return this;
}

int32_t Cdialog::HasItems() const { return page->checkBoxCount + page->choiceCount + page->editFieldCount > 0; }

void Cdialog::ResetCurrentItem() {
  if (!HasItems()) return;
  const uint32_t kind = state->currentKind, index = state->currentIndex;
  // A page that answers non-zero has done the reset itself, as AppFlagsChoiceEvents does, and the
  // defaults of the description are not used.
  if (Event(FORM_EVENT_RESET_ITEM, 0, intptr_t(index | kind << 8))) return;
  // Handlers that run on the changed events below find this at 1.
  resetting = 1;
  if (kind == FORM_ITEM_CHECK_BOX && index < page->checkBoxCount) {
    const int32_t on = page->checkBoxes[index].defaultState ? 1 : 0;
    // SetCheckBox would also clear the rest of a radio group, so the bit is set directly and the
    // event raised by hand.
    ForceCheck(index, on);
    Event(FORM_EVENT_CHANGED, on, intptr_t(index));
  } else if (kind == FORM_ITEM_CHOICE && index < page->choiceCount) {
    SetChoice(uint32_t(page->choices[index].defaultEntry));
  } else if (kind == FORM_ITEM_EDIT && index < page->editFieldCount) {
    const FormEditField& f = page->editFields[index];
    if (f.flags & FORM_EDIT_NUMERIC)
      StoreReal(f.defaultReal);
    else
      StoreText(DefaultText(f, index));
  }
  resetting = 0;
}

void Cdialog::NextEditField() {
  if (state->currentKind != FORM_ITEM_EDIT || page->editFieldCount == 0) return;
  for (uint32_t step = 1; step <= page->editFieldCount; ++step) {
    // Wraps around and tries the current field last: from field 2 of 4 the order is 3, 0, 1, 2.
    // Hidden fields are skipped, and if none is visible the selection stays.
    const uint32_t i = (state->currentIndex + step) % page->editFieldCount;
    if (state->visibleEditFields & (1u << i)) {
      SelectItem(FORM_ITEM_EDIT, i);
      return;
    }
  }
}

// flag may be null and is written only when the answer is 1.
int32_t Cdialog::CurrentItemEditable(int32_t* flag) const {
  const uint32_t index = state->currentIndex;
  if (state->currentKind == FORM_ITEM_EDIT && index < page->editFieldCount) {
    if (flag) *flag = (page->editFields[index].flags & FORM_EDIT_ENTRY_FLAG) ? 1 : 0;
    return 1;
  }
  if (state->currentKind == FORM_ITEM_CHOICE && index < page->choiceCount && page->choices[index].typedValue) {
    if (flag) *flag = 1;
    return 1;
  }
  return 0;
}

// Has to run whenever the current item changes, since the window's flag is not worked out anew
// elsewhere in this class.
void Cdialog::UpdateTextFlag() { SetFlags(WINDOW_NO_TEXT, CurrentItemEditable(nullptr) ? 0 : 1); }

int32_t IsCurrentItemEditable(int32_t* flag) {
  Cdialog* form = GetFocusedDialog();
  return form ? form->CurrentItemEditable(flag) : 0;
}

int32_t Cdialog::GetHelpTopic() {
  if (state->currentKind == FORM_ITEM_CHOICE && state->currentIndex < page->choiceCount) {
    const TChooseItem* source = page->choices[state->currentIndex].entries;
    const int32_t topic = source ? int32_t(source->HelpTopic()) : HELP_TOPIC_GENERAL;
    // A list's own topic wins only if it is specific; 0 or the general topic falls through to the
    // page's topic.
    if (source && topic != HELP_TOPIC_GENERAL && topic != 0) return topic;
  }
  return int32_t(page->helpTopic);
}

int32_t Cdialog::Cancel(Cwindow* origin) {
  if (!IsPopup()) return Cwindow::Cancel(origin);
  if (GetFocusedDialog() == this) {
    FormCancel();
    return 1;
  }
  // Without the focus the page's close hook decides: 0 keeps the form open, and a page without a
  // hook lets it go. No member may be touched after the deletion.
  if (!page->close || page->close(this, 0)) delete this;
  return 1;
}

void Cdialog::RefreshTitleArea() { RefreshStatusArea(this); }
