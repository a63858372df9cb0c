/*
 * Defines a node that takes no part in editing, navigation or display. Its methods answer 0 or
 * null, or do nothing, apart from the kind code and a layout of zero size.
 */
#include "eqw/build/eqw5nodeparser.h"

namespace CEqw5Parser {

int32_t CEqw5NodeParser::KindCode() const { return EQW_KIND_PARSER; }
// The buffer is left as it was, so the node adds nothing to the formula's text.
void CEqw5NodeParser::AppendText(EqwTextBuffer*, TextMark*) {}
int CEqw5NodeParser::LocateTextOffset(uint32_t, int32_t*, EqwCursor*) { return 0; }
void CEqw5NodeParser::Serialize(EqwTextBuffer*) {}
int32_t CEqw5NodeParser::PlaceholderKind(CEqw5Node*) { return 0; }
// Neither the cursor nor the last argument is written, so both keep the values the caller put in.
void CEqw5NodeParser::FindNearestPosition(int32_t, int32_t, EqwCursor*, int32_t*) {}
int CEqw5NodeParser::LeaveLeft(CEqw5Node*, int32_t, int32_t, EqwCursor*) { return 0; }
int CEqw5NodeParser::EnterFromRight(int32_t, int32_t, EqwCursor*) { return 0; }
int CEqw5NodeParser::LeaveRight(CEqw5Node*, int32_t, int32_t, EqwCursor*) { return 0; }
int CEqw5NodeParser::EnterFromLeft(int32_t, int32_t, EqwCursor*) { return 0; }
int CEqw5NodeParser::LeaveDown(CEqw5Node*, int32_t, int32_t, EqwCursor*) { return 0; }
int CEqw5NodeParser::EnterFromAbove(int32_t, int32_t, EqwCursor*) { return 0; }
int CEqw5NodeParser::LeaveUp(CEqw5Node*, int32_t, int32_t, EqwCursor*) { return 0; }
int CEqw5NodeParser::EnterFromBelow(int32_t, int32_t, EqwCursor*) { return 0; }
EqwRange* CEqw5NodeParser::CreateRange(EqwSelection*) { return nullptr; }
int CEqw5NodeParser::InsertText(const char16_t*, EqwEditContext*) { return 0; }
int CEqw5NodeParser::DeleteBackward(CEqw5Node*, EqwEditContext*) { return 0; }
int CEqw5NodeParser::DeleteForward(CEqw5Node*, EqwEditContext*) { return 0; }
// Yields no copy, so the result must be tested before it is used as a node.
CEqw5Node* CEqw5NodeParser::CloneShallow() const { return nullptr; }
// All three measures are set to zero, without laying out any children.
void CEqw5NodeParser::Layout(Cwindow*, LayoutContext*) {
  width = height = baseline = 0;
}
void CEqw5NodeParser::PaintDecoration(Cwindow*, int32_t, int32_t, uint32_t, uint32_t, LayoutContext*) {}
void CEqw5NodeParser::MergeAdjacentText(EqwEditContext*) {}

}  // namespace CEqw5Parser
