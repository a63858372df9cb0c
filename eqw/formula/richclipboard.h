// The formula's clipboard forms: a copy of the selection as plain text, or, from a document whose
// mode enables it, as the rich object that carries the plain text and the serialized tree, so that
// pasting into another document keeps its formats.
#pragma once

#include <cstdint>

class CFormula;

// Clipboard object type of the rich form, and the document mode that makes and takes it.
inline constexpr uint32_t CLIPBOARD_KIND_RICH_DOCUMENT = 3;
inline constexpr int32_t RICH_CLIPBOARD_DOCUMENT_MODE = 2;

// The selection onto the core's clipboard; nothing without a selection.
void CopyToClipboard(CFormula* formula);
// The same, then the selection is deleted.
void CutToClipboard(CFormula* formula);
// 1 when the rich object was pasted with all its formats; 0 when the formula or the object does not
// take this form (the caller then pastes the plain text).
int PasteRich(CFormula* formula, const void* object);
