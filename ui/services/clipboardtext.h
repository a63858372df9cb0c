// The text of the clipboard entry as the windows paste it.
#pragma once

#include <cstdint>

class CalcState;

struct ClipboardEntry {
  // Kind 1: a new copy of its text; kind 2 with sub-kind 1: the new list text; both owned (1).
  // Any other kind: its own text, not owned (0). Null when the entry holds no readable text.
  static const char16_t* GetText(const void* entry, int32_t* owned);
};

// The values of a copied list as "{ a, b }" (a new text), or null after showing the error message
// when one of them is an error. Reading stops at the entry's end.
char16_t* ClipboardListText(const void* entry);

// 1 when the clipboard holds a non-empty text. With text the caller gets it and frees it when
// *owned is set; without, an owned text is freed here.
int32_t GetClipboardText(const char16_t** text, int32_t* owned);

// The text forms of the entry kinds the clipboard does not read itself.
void InstallClipboardText();
