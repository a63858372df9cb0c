// The paste chooser: the clipboard's text and the non-empty recent entries, newest first; a pick
// types the chosen text into the focused window.
#pragma once

#include <cstdint>

class CalcState;

constexpr uint32_t PASTE_TEXT_MAX_UNITS = 256;

// Opens it over the focused window when there is something to paste and a window has the focus →
// 1 when it opened; its texts stay in one block until PasteClose.
int32_t PasteChooser(CalcState* core);
// The pick: the chooser closed, then the chosen text, cut at 256 units, typed into the window that
// has the focus again.
void PastePick(CalcState* core, int32_t index);
// The chooser's close: its text block freed.
void PasteClose(CalcState* core);
// The clipboard list's deletes. Entry index of the open chooser: the clipboard itself for its row,
// else that recent entry, the later ones moving up → how many texts the chooser lists now (its
// texts listed again; 0 when none is open).
int32_t PasteDelete(CalcState* core, int32_t index);
// Every text the chooser lists: the clipboard emptied, the recent entries freed → 0.
int32_t PasteDeleteAll(CalcState* core);
// The texts the open chooser lists (null when none is open), for its owner and tests.
const char16_t* const* PasteChooserTexts(int32_t* count);
