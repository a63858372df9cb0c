// The view position record that apps save and restore for the view they show: a numeric view's
// selection, rows, paint state and flags, or a form's page and item, each with the entry line's
// text while the line is open over the view. Little-endian, 152 bytes and then the text.
#pragma once

#include <cstddef>
#include <cstdint>

class ABCNumView;
class Cwindow;

constexpr uint32_t VIEW_POSITION_HEAD = 152;
constexpr uint8_t VIEW_POSITION_FORM = 0, VIEW_POSITION_NUMERIC = 1;
constexpr int32_t NUMVIEW_PAINT_WORDS = 20;
// The view flags that the record packs into bits 0, 1 and 2 of its word at 108.
constexpr uint32_t NUMVIEW_POSITION_FLAGS[3] = {0x10000, 0x20000, 0x40000};

// A numeric view's position as the record carries it.
struct NumViewPosition {
  int32_t selectedRow = 0;  // from the first visible row
  int32_t selectedColumn = 0;
  int32_t firstVisibleRow = 0;
  uint32_t paintWords[NUMVIEW_PAINT_WORDS] = {};
  int32_t sourceKind = 0;
  uint32_t packedFlags = 0;
  uint32_t firstDataColumn = 0;
  int32_t visibleDataColumns = 0;
  uint32_t paintWordAfter = 0;
  uint8_t entryOpen = 0;
  int32_t entryCursor = 0;
  uint32_t entryUnits = 0;        // the text's length + 1, 0 when the line is not open
  char16_t* entryText = nullptr;  // owned (MemAlloc)
};
void NumViewPositionClear(NumViewPosition* position);

// The numeric view's snapshot: selection, rows, the paint state's words, source kind, the flags of
// the list, the visible data columns and the entry line found over the view.
void NumViewSavePosition(ABCNumView* view, NumViewPosition* snapshot, const uint32_t (&flagList)[3]);
// The snapshot given back to the view (its selection, rows, paint state and flags) and the entry
// line's text and cursor when it was open.
void NumViewRestorePosition(ABCNumView* view, const NumViewPosition& snapshot);
// The numeric view's snapshot names: NumViewSnapshot is the position record, RestoreSnapshot its
// restore.
using NumViewSnapshot = NumViewPosition;
inline void RestoreSnapshot(ABCNumView* view, const NumViewSnapshot& snapshot) { NumViewRestorePosition(view, snapshot); }

// The record of the focused view (the focused window, or the window a chooser, character chooser,
// message box or the entry line serves): a numeric-view record from its snapshot, else a form
// record; nothing (null, size 0) otherwise. The record is the caller's (MemFree).
void FillViewPositionRecord(const uint32_t* request, uint32_t* size, uint8_t** record, uint8_t reopen, uint8_t form);

using ReopenCallback = void (*)(uint8_t reopen, uintptr_t argument, const uint8_t* record);
using FormByteCallback = void (*)(uint8_t formByte);
// The record given back: numeric (the reopen callback first when its byte is set, then the
// snapshot to the focused view) or form (the page, item and entry-line edit, then the form
// callback with its byte). A record of another kind, or one too short for its head, is ignored;
// the page count stops at the form's last page and a text running past the record is left out.
void ApplyViewPosition(Cwindow* view, uintptr_t argument, const uint8_t* record, size_t size, ReopenCallback reopen,
                       FormByteCallback formCallback);

// The byte images themselves.
uint8_t* EncodeNumViewPosition(const uint32_t* request, const NumViewPosition& p, uint8_t reopen, uint32_t* size);
int32_t DecodeNumViewPosition(const uint8_t* record, size_t size, NumViewPosition* p);

// The names the apps' view rows use: the save-state and restore hooks of form views.
inline void SaveFormViewState(const uint32_t* request, uint32_t* size, uint8_t** record, uint8_t reopen, uint8_t form) {
  FillViewPositionRecord(request, size, record, reopen, form);
}
inline void RestoreFormViewState(Cwindow* view, uintptr_t argument, const uint8_t* record, size_t size,
                                 ReopenCallback reopen, FormByteCallback formCallback) {
  ApplyViewPosition(view, argument, record, size, reopen, formCallback);
}
