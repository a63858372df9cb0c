/*
 * Writes a text form when out_ is set and otherwise counts its length towards target_, each step
 * doing nothing more once found_ is set.
 */
#include "eqw/nodes/textformsink.h"

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/mathnode.h"

void TextFormSink::Literal(const char16_t* text) {
  if (out_) {
    out_->AppendString(text);
    return;
  }
  if (found_) return;
  int32_t n = 0;
  while (text[n]) ++n;
  *count_ += n;
}

void TextFormSink::Separator() { Literal(ArgumentSeparator()); }

void TextFormSink::Node(CEqw5Node* node) {
  if (!node) return;
  if (out_) {
    node->AppendText(out_, mark_);
    return;
  }
  if (!found_ && node->LocateTextOffset(target_, count_, cursor_)) found_ = true;
}

void TextFormSink::Node(CEqw5Node* node, const NodeTextScratch& known) {
  // The known text was written without a mark, so it cannot stand in for a node that holds the
  // mark's cursor: that one is written again with mark_.
  if (node && out_ && !(mark_ && mark_->cursor.IsInSubtree(node))) {
    out_->AppendBuffer(known.Buffer());
    return;
  }
  Node(node);
}

void TextFormSink::StopIfReached() {
  if (!out_ && !found_ && *count_ >= static_cast<int64_t>(target_)) found_ = true;
}

NodeTextScratch::NodeTextScratch(CEqw5Node* node) {
  buffer_.Init();
  if (node) node->AppendText(&buffer_, nullptr);
}
