// The editor's lists: opening over the list variables, lengths and element texts, inserting,
// deleting, emptying and storing elements of calculator and CAS lists.
#include "home/listedit/listedit.h"

#include <algorithm>

#include "core/calcstate.h"
#include "core/memory.h"
#include "language/cas/casbridge.h"
#include "language/indexed/indexed.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/vars.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/titlebar/titlestrip.h"

namespace listview {
namespace {

CListEdit* g_current = nullptr;

// The result belongs to the editor, whose destructor frees it.
VariableList* NewListList() {
  const int32_t kinds[1] = {VALUE_LIST};
  return CasHomeVariable(1, kinds, true, true);
}

// Copies at most capacity - 1 units, ends the buffer with a zero and frees text; a null text gives
// an empty string. The capacity must be at least 1, which ElementText checks first.
void TakeText(char16_t* text, char16_t* buffer, int32_t capacity) {
  int32_t n = 0;
  while (text && n < capacity - 1 && text[n]) {
    buffer[n] = text[n];
    ++n;
  }
  buffer[n] = 0;
  MemFree(text);
}

}  // namespace

CListEdit* CurrentListEditor() { return g_current; }

// Takes ownership of the list in either case: the destructor frees one that was passed in just
// like one made here.
CListEdit::CListEdit(int32_t first, VariableList* givenList, int32_t topic)
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->Width() : 320, matedit::EditorWindowHeight()),
      helpTopic(topic),
      list(givenList ? givenList : NewListList()) {
  flags &= ~WINDOW_NO_TEXT;
  backgroundColour = GetThemeColor();
  fontIndex = matedit::EditorFontIndex();
  // Without any list the upper limit is held at 0, so firstList never becomes negative.
  firstList = std::clamp(first, 0, std::max(0, ListCount() - 1));
  previousFocus_ = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  Raise();
  Show();
  if (gDesktop) gDesktop->SetFocus(this);
  InstallSoftKeys();
  g_current = this;
}

CListEdit::~CListEdit() {
  // Cleared only if it still points here, since a later editor may have registered itself in the
  // meantime.
  if (g_current == this) g_current = nullptr;
  FreeVariableList(list);
  list = nullptr;
}

int32_t CListEdit::GetHelpTopic() { return helpTopic; }

void CListEdit::RefreshTitleArea() { RefreshStatusArea(this); }

int32_t CListEdit::ListCount() const { return list ? int32_t(list->count) : 0; }

// Slot and CasList split the records by kind: for one index at most one of them is non-null, and
// outside the list both are null. Callers tell the two kinds apart this way.
CalcValue** CListEdit::Slot(int32_t k) const {
  if (!list || k < 0 || k >= ListCount()) return nullptr;
  const VariableListEntry& e = list->entries[k];
  return e.kind == VARIABLE_KIND_CAS ? nullptr : static_cast<CalcValue**>(e.value);
}

void* CListEdit::CasList(int32_t k) const {
  if (!list || k < 0 || k >= ListCount()) return nullptr;
  const VariableListEntry& e = list->entries[k];
  return e.kind == VARIABLE_KIND_CAS ? e.value : nullptr;
}

// A slot that is empty or holds something other than a list counts as length 0, which keeps the
// element functions from reading it as a list.
int32_t CListEdit::Length(int32_t k) const {
  if (void* cas = CasList(k)) return std::max(0, CasVectorCount(cas));
  CalcValue** slot = Slot(k);
  const CalcValue* v = slot ? *slot : nullptr;
  return v && ValueTypeOf(v) == VALUE_LIST ? AsList(v)->itemCount : 0;
}

const char16_t* CListEdit::ListName(int32_t k) const {
  if (!list || k < 0 || k >= ListCount()) return u"";
  return list->entries[k].name ? list->entries[k].name : u"";
}

int32_t CListEdit::LineHeight() const { return GetLineHeight(FontSize()); }
int32_t CListEdit::HeaderHeight() const { return GetLineHeight(LIST_EDIT_HEADER_FONT); }

int32_t CListEdit::PageRows() const {
  // The default font's line height is used here, not that of the chosen font. With lines of 20 and
  // a height of 200, a page is (200 - 40 - 2) / 20 = 7 rows.
  const int32_t lh = std::max(1, GetLineHeight(GetDefaultFontSize()));
  return std::max(0, (height - 2 * lh - 2) / lh);
}

void CListEdit::ElementText(int32_t k, int32_t i, char16_t* buffer, int32_t capacity) const {
  if (!buffer || capacity <= 0) return;
  buffer[0] = 0;
  if (i < 0 || i >= Length(k)) return;
  if (void* cas = CasList(k)) {
    // The element is handed out with a reference that must be released once its text is made.
    void* element = CasVectorElement(cas, i);
    char16_t* text = CasValueText(element);
    CasValueRelease(element);
    TakeText(text, buffer, capacity);
    return;
  }
  // An index below Length, with no CAS list, means that the slot holds a list, so it is read
  // without another check.
  TakeText(ObjectToText(AsList(*Slot(k))->items[i], -1, -1, -1), buffer, capacity);
}

void CListEdit::MarkChanged(int32_t k) {
  CalcState* core = gCalcState;
  CalcValue** slot = Slot(k);
  // A home list is recognised by the address of its slot; lists held in other variables match no
  // record and are left unmarked.
  for (int32_t n = 0; core && slot && n < LIST_EDIT_HOME_RECORDS; ++n)
    if (slot == &core->lists[n]) CalcState::MarkListChanged(core, n);
}

int32_t CListEdit::ReplaceList(CalcValue* made) {
  const int32_t k = CurrentList();
  CalcValue** slot = Slot(k);
  // Takes charge of made even when refusing it: a value nobody holds is destroyed, so callers can
  // pass the result of a list function straight in.
  if (!made || ValueIsError(made) || !slot) {
    if (made) ValueDestroyIfUnused(made);
    return 0;
  }
  // Referenced before the old list is released, so that made survives even if it is the value
  // already in the slot.
  ValueAddRef(made);
  if (*slot) ValueRelease(*slot);
  *slot = made;
  MarkChanged(k);
  return 1;
}

int32_t CListEdit::ReplaceCas(int32_t k, void* fresh) { return matedit::ReplaceCasRecord(list, k, fresh); }

int32_t CListEdit::InsertZero() {
  const int32_t k = CurrentList(), at = CurrentElement();
  if (void* cas = CasList(k)) return ReplaceCas(k, CasVectorWithZero(cas, std::min(at, Length(k))));
  CalcValue** slot = Slot(k);
  if (!slot || !*slot || ValueTypeOf(*slot) != VALUE_LIST) return 0;
  // Places count from 1; one past the end appends.
  return ReplaceList(ListInsertZeros(*slot, at + 1, 1));
}

int32_t CListEdit::DeleteElement() {
  const int32_t k = CurrentList(), at = CurrentElement();
  // Refuses the extra row below the list, and also rules out an empty slot or one holding no list
  // before it is read below.
  if (at >= Length(k)) return 0;
  if (void* cas = CasList(k)) return ReplaceCas(k, CasVectorWithout(cas, at));
  return ReplaceList(ListRemoveRange(*Slot(k), at, at + 1));
}

int32_t CListEdit::ClearList() {
  const int32_t k = CurrentList();
  int32_t ok = 0;
  if (void* cas = CasList(k)) {
    // Element by element, so that the copy keeps the list kind of the vector.
    void* fresh = CasVectorBuild(0, nullptr, false);
    // The empty vector made above serves only when the list has no elements already. Otherwise the
    // first element is dropped again and again, each shorter copy being made before the previous
    // one is released.
    if (CasVectorCount(cas) > 0) {
      CasValueRelease(fresh);
      fresh = CasVectorWithout(cas, 0);
      while (fresh && CasVectorCount(fresh) > 0) {
        void* shorter = CasVectorWithout(fresh, 0);
        CasValueRelease(fresh);
        fresh = shorter;
      }
    }
    ok = ReplaceCas(k, fresh);
  } else if (Slot(k)) {
    ok = ReplaceList(NewList(0));
  }
  // The cursor and view move only when the list was really emptied; after a refusal they stay.
  if (ok) firstRow = cursorRow = 0;
  return ok;
}

int32_t CListEdit::StoreValue(CalcValue* value) {
  const int32_t k = CurrentList(), at = CurrentElement();
  CalcValue** slot = Slot(k);
  // at may equal the length, which is the extra row, but not exceed it.
  if (!value || !slot || !*slot || ValueTypeOf(*slot) != VALUE_LIST || at > Length(k)) return 0;
  ValueAddRef(value);
  // The list is changed in a copy of our own: a list shared with another holder stays as it was.
  CalcValue* made = ListInsertZeros(*slot, at + 1, at == Length(k) ? 1 : 0);
  if (!made || ValueIsError(made)) {
    if (made) ValueDestroyIfUnused(made);
    ValueRelease(value);
    return 0;
  }
  ListSetItemUnshared(made, uint32_t(at), value);
  ValueRelease(value);
  return ReplaceList(made);
}

int32_t CListEdit::StoreCasText(const char16_t* text) {
  const int32_t k = CurrentList(), at = CurrentElement();
  void* value = matedit::EvaluateCasCellText(text);
  if (!value) return 0;
  void* cas = CasList(k);
  // The record's copy is ours to change; appending makes a longer copy first.
  void* fresh = at >= Length(k) ? CasVectorWithZero(cas, Length(k)) : cas;
  const bool ok = fresh && CasVectorSet(fresh, at, value);
  CasValueRelease(value);
  if (!ok) {
    if (fresh != cas) CasValueRelease(fresh);
    return 0;
  }
  return ReplaceCas(k, fresh);
}

// The fields editing and caret, which concern the entry line, keep their default of 0 here.
ListEditState CListEdit::SaveState() const {
  ListEditState s;
  s.firstList = firstList;
  s.firstRow = firstRow;
  s.cursorRow = cursorRow;
  s.cursorColumn = cursorColumn;
  s.visibleRows = visibleRows;
  s.listsIndex = listsIndex;
  s.fontIndex = fontIndex;
  return s;
}

}  // namespace listview
