#include "eqw/formula/insertcontent.h"

#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodetext.h"

void InsertText(CFormula* formula, const char16_t* text, int32_t count, int32_t adjust) {
  if (!text || !*text || count == 0 || !formula->cursor.node) return;
  formula->DropEmptySelection();
  CEqw5NodeText* node = AsText(formula->cursor.node);
  if (!node) return;
  uint32_t n = EqwTextBuffer::BoundedLength(text, count < 0 ? UINT32_MAX : static_cast<uint32_t>(count));
  if (CEqw5NodeFormattedText* run = AsRun(node)) {
    // Document text: spaces end runs and line breaks end paragraphs.
    EqwTextBuffer typed;
    typed.InitFromChars(text, n);
    EqwEditContext edit;
    edit.Init(&formula->cursor, formula->selection);
    run->InsertText(typed.Data(), &edit);
    typed.Free();
    if (adjust > 0) formula->cursor.Advance(static_cast<uint32_t>(adjust));
    if (adjust < 0) formula->cursor.Retreat(static_cast<uint32_t>(-int64_t(adjust)));
    return;
  }
  uint32_t at = formula->cursor.offset;
  uint32_t before = node->Count();
  node->text.InsertAt(at, text, n);
  if (node->Count() != before + n) return;  // the heap gave no room: nothing changed
  EqwEditContext edit;
  edit.Init(&formula->cursor, formula->selection);
  edit.TextChanged(node, at, false, static_cast<int32_t>(n), nullptr);
  if (adjust > 0) formula->cursor.Advance(static_cast<uint32_t>(adjust));
  if (adjust < 0) formula->cursor.Retreat(static_cast<uint32_t>(-int64_t(adjust)));
}
