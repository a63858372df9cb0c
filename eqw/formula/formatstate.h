// The record through which a formula's context and a document's formats are read and applied:
// the layout context, the wrap width, the paragraph and text formats and the mask of the fields
// that are valid or to be applied.
#pragma once

#include <cstdint>

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/textformat.h"

enum FormatStateMask : uint32_t {
  FORMAT_CARET_SHOWN = 0x1,
  FORMAT_SELECTION_ALLOWED = 0x2,
  FORMAT_EDITING = 0x4,
  FORMAT_DOCUMENT_MODE = 0x8,
  FORMAT_TEXT_FORM_MODE = 0x10,
  FORMAT_ALIGNMENT = 0x20,
  FORMAT_FONT_SIZE = 0x40,
  FORMAT_WRAP_WIDTH = 0x80,
  FORMAT_CONTEXT_FIELDS = 0x7F,
  FORMAT_STATE_FIELDS = 0xFF,
};

struct FormatState {
  LayoutContext context;
  int32_t wrapWidth;
  ParagraphFormat paragraph;
  TextFormat text;
  uint32_t mask;
};

// What a new note and the formatting menus start from: no wrapping, a left-aligned paragraph
// without list level, the menus' default text format, mask 0.
FormatState DefaultDocumentFormatState();
