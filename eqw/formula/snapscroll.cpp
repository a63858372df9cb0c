/*
 * Scrolls a document so that its top edge stops cutting through a paragraph line.
 */
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5node.h"

namespace {

// The paragraph line that the top edge cuts through, or null.
CEqw5Node* LineCutByTop(CEqw5Node* root) {
  if (!root || root->KindCode() != EQW_KIND_DOCUMENT) return nullptr;
  int32_t top = -root->y;
  for (CEqw5Node* paragraph = root->firstChild; paragraph; paragraph = paragraph->next) {
    for (CEqw5Node* line = paragraph->firstChild; line; line = line->next) {
      if (line->KindCode() != EQW_KIND_PARAGRAPH_LINE) continue;
      int32_t y = CEqw5Node::YInRoot(line);
      // Both tests are strict, so a line that starts or ends exactly at the edge is not cut.
      if (y < top && top < y + line->height) return line;
    }
  }
  return nullptr;
}

}  // namespace

// With a line from 20 to 35 cut at 30, snapping up gives y = -20 and snapping down -35.
void CFormula::SnapScrollUp() {
  if (CEqw5Node* line = LineCutByTop(root)) root->y = -CEqw5Node::YInRoot(line);
}

void CFormula::SnapScrollDown() {
  if (CEqw5Node* line = LineCutByTop(root)) root->y = -(CEqw5Node::YInRoot(line) + line->height);
}
