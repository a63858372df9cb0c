/*
 * Small helpers for building, testing and reading math nodes. They work on the generic child list
 * and on the text a node appends, so they need no knowledge of the concrete class.
 */
#include "eqw/nodes/mathnode.h"

#include "core/stringutil.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodetext.h"

// Collects the text of the whole node just to see whether there is some, so the cost grows with
// its content; node must not be null.
bool IsNodeTextEmpty(CEqw5Node* node) {
  EqwTextBuffer scratch;
  scratch.Init();
  node->AppendText(&scratch, nullptr);
  bool empty = scratch.length == 0;
  scratch.Free();
  return empty;
}

const char16_t* ArgumentSeparator() { return ListSeparatorText(0); }

void AppendArgumentSeparator(EqwTextBuffer* out) { out->AppendString(ArgumentSeparator()); }

void WrapInParentheses(CEqw5Node* row) {
  CEqw5Node::AddChild(new CEqw5NodeBracket(BRACKET_OPEN_PAREN), row, 0);
  // Inserted at 0 after the bracket, which pushes the bracket to second place: a row holding a
  // becomes text, (, a, ), text.
  CEqw5Node::AddChild(new CEqw5NodeText(), row, 0);
  CEqw5Node::AddChild(new CEqw5NodeBracket(BRACKET_CLOSE_PAREN), row, -1);
  CEqw5Node::AddChild(new CEqw5NodeText(), row, -1);
}

CEqw5Node* ReadOneRowNode(CEqw5Node* node, EqwNodeStream* stream) {
  // The order matters: firstChild is read only once the count is known to be 1. The caller must
  // drop its own pointer when null comes back.
  if (!ReadChildren(node, stream) || node->ChildCount() != 1 || node->firstChild->KindCode() != EQW_KIND_LINE) {
    delete node;
    return nullptr;
  }
  return node;
}
