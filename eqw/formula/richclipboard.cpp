#include "eqw/formula/richclipboard.h"

#include <cstring>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/nodes/eqw5node.h"

namespace {

// The rich object: type (4 bytes), a 0 byte, three bytes written as 0, the length L of the two
// strings (4 bytes), the plain text and its 0, the serialized tree and its 0.
constexpr size_t RICH_TYPE_OFFSET = 0;
constexpr size_t RICH_ZERO_OFFSET = 4;
constexpr size_t RICH_LENGTH_OFFSET = 8;
constexpr size_t RICH_STRINGS_OFFSET = 12;
static_assert(RICH_STRINGS_OFFSET == CLIPBOARD_HEAD_BYTES);

// A new rich object of the two strings (MemFree it); null when the heap is full.
uint8_t* NewRichObject(const EqwTextBuffer& text, const EqwTextBuffer& tree) {
  size_t textBytes = (size_t(text.length) + 1) * sizeof(char16_t);
  size_t treeBytes = (size_t(tree.length) + 1) * sizeof(char16_t);
  size_t length = textBytes + treeBytes;
  auto* block = static_cast<uint8_t*>(MemAlloc(RICH_STRINGS_OFFSET + length));
  if (!block) return nullptr;
  WriteU32Le(CLIPBOARD_KIND_RICH_DOCUMENT, block + RICH_TYPE_OFFSET);
  // Bytes 5 to 7 are 0 too: the clipboard is saved with the calculator's settings.
  WriteU32Le(0, block + RICH_ZERO_OFFSET);
  WriteU32Le(static_cast<uint32_t>(length), block + RICH_LENGTH_OFFSET);
  uint8_t* p = block + RICH_STRINGS_OFFSET;
  for (const EqwTextBuffer* b : {&text, &tree}) {
    for (uint32_t i = 0; i <= b->length; ++i) {
      char16_t u = i < b->length ? b->data[i] : 0;
      p[0] = uint8_t(u);
      p[1] = uint8_t(u >> 8);
      p += 2;
    }
  }
  return block;
}

}  // namespace

void CopyToClipboard(CFormula* formula) {
  if (!formula || formula->HasNoSelection() || !gCalcState) return;
  CEqw5Node* copy = formula->CopySelectionTree();
  if (!copy) return;
  EqwTextBuffer text;
  text.Init();
  copy->AppendText(&text, nullptr);
  if (copy->KindCode() == EQW_KIND_DOCUMENT && formula->context.documentMode == RICH_CLIPBOARD_DOCUMENT_MODE) {
    EqwTextBuffer tree;
    tree.Init();
    copy->Serialize(&tree);
    if (uint8_t* block = NewRichObject(text, tree)) ClipboardSetBlock(gCalcState, block, 1, 0);
    tree.Free();
  } else {
    ClipboardSetText(gCalcState, text.Data(), 0, 0);
  }
  text.Free();
  delete copy;
}

void CutToClipboard(CFormula* formula) {
  if (!formula || formula->HasNoSelection()) return;
  CopyToClipboard(formula);
  formula->DeleteSelection();
}

int PasteRich(CFormula* formula, const void* object) {
  if (!formula || !object || !formula->context.editing ||
      formula->context.documentMode != RICH_CLIPBOARD_DOCUMENT_MODE || formula->EntryKind() != 5)
    return 0;
  const auto* bytes = static_cast<const uint8_t*>(object);
  if (ReadU32Le(bytes + RICH_TYPE_OFFSET) != CLIPBOARD_KIND_RICH_DOCUMENT) return 0;
  uint32_t length = ReadU32Le(bytes + RICH_LENGTH_OFFSET);
  if (length % 2 != 0 || length < 4) return 0;
  // The strings as units; the block's end is the stream's end.
  size_t units = length / 2;
  char16_t* strings = static_cast<char16_t*>(MemAlloc(units * sizeof(char16_t)));
  if (!strings) return 0;
  for (size_t i = 0; i < units; ++i) {
    const uint8_t* p = bytes + RICH_STRINGS_OFFSET + 2 * i;
    strings[i] = char16_t(p[0] | p[1] << 8);
  }
  size_t textEnd = 0;
  while (textEnd < units && strings[textEnd] != 0) ++textEnd;
  int pasted = 0;
  if (textEnd < units) {
    EqwNodeStream stream{strings + textEnd + 1, strings + units, 0};
    CEqw5Node* tree = ReadNode(&stream);
    // The tree must end exactly at the final 0.
    if (tree && stream.position == strings + units - 1 && strings[units - 1] == 0) {
      InsertNodeAtCaret(formula, tree);
      pasted = 1;
    } else {
      delete tree;
    }
  }
  MemFree(strings);
  return pasted;
}
