// A form's state through a state stream, and the form position record with which views reopen a
// form where the user left it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/stringutil.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"
#include "ui/windows/recordstream.h"

namespace {

// One page's values as they cross the stream.
struct PageImage {
  // The zero defaults matter: after a read that fails midway, text slots not reached are still
  // null and can go through the same release loop as the others.
  uint32_t checked = 0;
  char16_t* texts[FORM_ITEMS_PER_KIND] = {};
  uint8_t reals[FORM_ITEMS_PER_KIND][16] = {};
  uint32_t choices[FORM_ITEMS_PER_KIND] = {};
  uint32_t scroll[FORM_ITEMS_PER_KIND] = {};  // largest | current << 16
  uint32_t kind = 0, index = 0;
};

// Text pointers are borrowed from the page state, not copied, so an image filled here must not
// release them and is good only while the state is unchanged.
void Capture(const FormPage* p, const FormPageState* s, PageImage* image) {
  image->checked = s->checked;
  for (uint32_t i = 0; i < p->editFieldCount; ++i) {
    image->texts[i] = s->editTexts[i];
    BcdRealToBytes(&s->editReals[i], image->reals[i]);
  }
  for (uint32_t i = 0; i < p->choiceCount; ++i) image->choices[i] = s->choiceValues[i];
  // Both offsets share one word: largest 90 and current 20 become 90 + 20 * 65536 = 1310810. Apply
  // splits them the same way.
  for (uint32_t i = 0; i < p->labelCount; ++i) image->scroll[i] = s->labelScroll[i][0] | uint32_t(s->labelScroll[i][1]) << 16;
  image->kind = s->currentKind;
  image->index = s->currentIndex;
}

// One routine serves reading and writing, which keeps both in the same order. Items go from last
// to first, and a real is present only for numeric fields, so the reading page needs the same
// counts and flags as the page that was written.
void Exchange(RecordStream* stream, const FormPage* p, PageImage* image) {
  RecordStream::TransferWord(stream, &image->checked);
  for (uint32_t i = p->editFieldCount; i-- > 0;) {
    RecordStream::TransferText(stream, &image->texts[i]);
    if (p->editFields[i].flags & FORM_EDIT_NUMERIC) RecordStream::Transfer(stream, 16, image->reals[i]);
  }
  for (uint32_t i = p->choiceCount; i-- > 0;) RecordStream::TransferWord(stream, &image->choices[i]);
  for (uint32_t i = p->labelCount; i-- > 0;) RecordStream::TransferWord(stream, &image->scroll[i]);
  RecordStream::TransferWord(stream, &image->kind);
  RecordStream::TransferWord(stream, &image->index);
}

// An unknown kind counts as 0 items, so the usual test of index < count rejects it without a
// separate check.
uint32_t CountOfKind(const FormPage* p, uint32_t kind) {
  return kind == FORM_ITEM_CHECK_BOX ? p->checkBoxCount
         : kind == FORM_ITEM_CHOICE  ? p->choiceCount
         : kind == FORM_ITEM_EDIT    ? p->editFieldCount
                                     : 0;
}

// Takes a read image into the page's state; an item read back that the page lacks gives way to
// the page's initial item.
void Apply(const FormPage* p, FormPageState* s, PageImage* image) {
  s->checked = image->checked;
  for (uint32_t i = 0; i < p->editFieldCount; ++i) {
    // The old text is released and the image's text taken over; clearing the image's pointer
    // leaves the state as sole owner.
    MemFree(s->editTexts[i]);
    s->editTexts[i] = image->texts[i];
    image->texts[i] = nullptr;
    if (p->editFields[i].flags & FORM_EDIT_NUMERIC) s->editReals[i] = BcdRealFromBytes(image->reals[i]);
  }
  for (uint32_t i = 0; i < p->choiceCount; ++i) s->choiceValues[i] = image->choices[i];
  for (uint32_t i = 0; i < p->labelCount; ++i) {
    s->labelScroll[i][0] = uint16_t(image->scroll[i]);
    s->labelScroll[i][1] = uint16_t(image->scroll[i] >> 16);
  }
  const bool exists = image->index < CountOfKind(p, image->kind);
  s->currentKind = exists ? image->kind : p->initialItemKind;
  s->currentIndex = exists ? image->index : p->initialItemIndex;
}

// Hands the key straight to the form's own handler, so it takes effect before this returns.
void SendKey(Cdialog* form, uint8_t code) {
  WindowEvent key;
  key.type = EVENT_KEY;
  key.words[0] = code;
  form->OnKey(&key);
}

// Pages forward or back until `after` pages follow the current one (within the chain).
void MoveToPagesAfter(Cdialog* form, int32_t after) {
  // Turns pages after into an index from 0: with 5 pages, 1 after gives index 3, and a value of 9
  // is cut to 4 and gives the first page.
  const int32_t count = form->PageCount();
  FormStepToPage(form, count - 1 - std::clamp(after, 0, count - 1));
}

// A focused chooser counts only if this form had the focus before it; one opened from elsewhere is
// ignored.
CChoose2* OpenDropDownOf(const Cdialog* form) {
  CChoose2* chooser = GetFocusedChooser();
  return chooser && chooser->previousFocus == form ? chooser : nullptr;
}

void PutWord(uint8_t* at, uint32_t v) { WriteU32Le(v, at); }
uint32_t GetWord(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }

}  // namespace

// Pages change through the same keys a user would press, so the form's own key handling does the
// work. PageNumber counts from 1, the index from 0. The guard ends the loop after as many keys as
// there are pages, in case the form does not move.
void FormStepToPage(Cdialog* form, int32_t index) {
  if (!form || !form->Valid()) return;
  const int32_t count = form->PageCount();
  const int32_t target = std::clamp(index, 0, count - 1);
  for (int32_t guard = 0; guard < count && form->PageNumber() - 1 != target; ++guard)
    SendKey(form, form->PageNumber() - 1 < target ? KEY_ALPHA_DOWN : KEY_ALPHA_UP);
}

int32_t Cdialog::SerializeState(RecordStream* stream) {
  if (!valid_ || !stream) return 0;
  const bool reading = stream->mode == STREAM_READ;
  // On reading, all pages are first collected here and applied only when the stream has proved
  // good, so a failed read leaves the form as it was.
  std::vector<PageImage> images(static_cast<size_t>(PageCount()));
  size_t n = 0;
  FormPageState* s = &firstState;
  for (const FormPage* p = firstPage; p && s; p = p->nextPage, s = s->next, ++n) {
    if (!reading) Capture(p, s, &images[n]);
    Exchange(stream, p, &images[n]);
  }
  uint8_t after = uint8_t(PageCount() - PageNumber());
  RecordStream::Transfer(stream, 1, &after);
  CChoose2* dropDown = OpenDropDownOf(this);
  uint8_t open = dropDown ? 1 : 0;
  RecordStream::Transfer(stream, 1, &open);
  if (reading) {
    if (RecordStreamFailed(*stream)) {
      for (PageImage& image : images)
        for (char16_t*& t : image.texts) MemFree(t);
      return 0;
    }
    n = 0;
    s = &firstState;
    // State goes in before the page moves, and the drop-down comes last, since it depends on the
    // current page and its current item.
    for (const FormPage* p = firstPage; p && s; p = p->nextPage, s = s->next, ++n) Apply(p, s, &images[n]);
    MoveToPagesAfter(this, after);
    UpdateTextFlag();
    flags |= WINDOW_REDRAW;
    // A chooser must exist before it can take its state from the stream, so activating the current
    // choice opens it first. The form must have the focus for this.
    if (open && state->currentKind == FORM_ITEM_CHOICE && GetFocusedDialog() == this) {
      ActivateCurrentItem();
      if (CChoose2* reopened = OpenDropDownOf(this)) reopened->ExchangeState(stream);
    }
  } else if (dropDown) {
    dropDown->ExchangeState(stream);
  }
  const FormServices& services = GetFormServices();
  if (services.exchangeFieldEdit) services.exchangeFieldEdit(stream, this);
  return RecordStreamFailed(*stream) ? 0 : 1;
}

// Reads the record that FormPositionQuery builds: page index at 8, item index at 12, kind at 16,
// editing flag at 20, cursor at 24, text units at 28 and text from 36. The record must be as long
// as its unit count says.
void Cdialog::RestorePosition(const uint8_t* record) {
  if (!valid_ || !record) return;
  const int32_t pages = int32_t(std::min<uint32_t>(GetWord(record + 8), uint32_t(PageCount() - 1)));
  // Steps are counted from the page now shown, so the stored index is reached only if the form is
  // on its first page.
  for (int32_t i = 0; i < pages && page->nextPage; ++i) SendKey(this, KEY_ALPHA_DOWN);
  const uint32_t index = GetWord(record + 12), kind = GetWord(record + 16);
  if (index < CountOfKind(page, kind)) SelectItem(kind, index);
  if (record[20]) {
    const uint32_t units = GetWord(record + 28);
    // The count includes the terminator, which is not copied: 4 units bring over 3 and leave the
    // last at zero. A count of 0 still gives one zero unit, hence an empty text.
    std::vector<char16_t> text(std::max<uint32_t>(units, 1), 0);
    for (uint32_t i = 0; i + 1 < units; ++i) text[i] = char16_t(record[36 + 2 * i] | record[37 + 2 * i] << 8);
    WindowEvent e = MakeTextEvent(text.data());
    OnText(&e);
    const FormServices& services = GetFormServices();
    if (services.setEntryCursor) services.setEntryCursor(int32_t(GetWord(record + 24)));
  }
}

// Choosers, message boxes and the entry line hold the focus on behalf of another window, so the
// window focused before them is the answer. Only one step back is taken, and the result can be
// null.
Cwindow* FormQueryWindow() {
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (!focus) return nullptr;
  const FormServices& services = GetFormServices();
  Cwindow* line = GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr;
  const bool serves = dynamic_cast<CChoose2*>(focus) || dynamic_cast<CMessageBox*>(focus) || focus == line ||
                      (services.isCharChooser && services.isCharChooser(focus));
  return serves ? focus->previousFocus : focus;
}

// Help is closed before the focus is read. On success the caller owns the record; if allocation
// fails, the result is 0 and neither output is touched.
int32_t FormPositionQuery(Cwindow*, const uint32_t* request, int32_t* size, uint8_t** record) {
  CloseHelp();
  const FormServices& services = GetFormServices();
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  Cdialog* form = dynamic_cast<Cdialog*>(FormQueryWindow());
  CChoose2* chooser = dynamic_cast<CChoose2*>(focus);
  const bool editing = form && services.fieldEditOwner && services.fieldEditOwner() == form;
  char16_t* text = editing && services.entryText ? services.entryText() : nullptr;
  const uint32_t length = uint32_t(WideLengthSafe(text));
  // Without a form only the two request words are returned, 8 bytes. With one, a text of 5 units
  // adds 12 bytes to the head, terminator included; the clearing below supplies that terminator.
  const int32_t bytes = form ? FORM_POSITION_HEAD + 2 * int32_t(length + 1) : 8;
  uint8_t* out = static_cast<uint8_t*>(MemAlloc(size_t(bytes)));
  if (!out) {
    MemFree(text);
    return 0;
  }
  std::memset(out, 0, size_t(bytes));
  PutWord(out, request ? request[0] : 0);
  PutWord(out + 4, request ? request[1] : 0);
  if (form) {
    PutWord(out + 8, uint32_t(form->PageNumber() - 1));
    PutWord(out + 12, form->state->currentIndex);
    PutWord(out + 16, form->state->currentKind);
    out[20] = editing ? 1 : 0;
    PutWord(out + 24, uint32_t(editing && services.entryCursor ? services.entryCursor() : 0));
    PutWord(out + 28, editing ? length + 1 : 0);
    PutWord(out + 32, uint32_t(chooser && chooser->Selection() > 0 ? chooser->Selection() : 0));
    // Low byte first, the order in which RestorePosition puts the units together again. When there
    // is no text, length is 0 and the pointer is not used.
    for (uint32_t i = 0; i < length; ++i) {
      out[36 + 2 * i] = uint8_t(text[i]);
      out[37 + 2 * i] = uint8_t(text[i] >> 8);
    }
  }
  MemFree(text);
  *size = bytes;
  *record = out;
  return 1;
}
