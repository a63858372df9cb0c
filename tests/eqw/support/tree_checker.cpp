/*
 * Walks a node tree depth first and answers the first broken rule in words, or an empty string.
 * CheckTree wants a root without links and gives it to CheckNode, which judges a node's links, row
 * shape, document nesting and child count before it enters the children. CheckFormula walks the
 * tree a second time to collect its nodes, then tests the caret, the selection's ends and its
 * range against them. The child counts sit in one table for the whole process, which
 * RequireChildCount changes.
 */
#include "tests/eqw/support/tree_checker.h"

#include <map>
#include <set>
#include <utility>

#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {

namespace {

// Each entry is the least and the greatest child count, both allowed. A kind without an entry is
// not counted at all. The table is built on the first call, so a static initializer in another
// source can register a kind whatever order the initializers run in.
std::map<int32_t, std::pair<int32_t, int32_t>>& ChildCounts() {
  static std::map<int32_t, std::pair<int32_t, int32_t>> counts = {
      {EQW_KIND_BRACKET, {0, 0}},
      {EQW_KIND_POWER, {1, 1}},          {EQW_KIND_ABS, {1, 1}},  {EQW_KIND_STRING, {1, 1}},
      {EQW_KIND_QUOTE, {1, 1}},          {EQW_KIND_UNIT, {1, 1}}, {EQW_KIND_BACK_QUOTE, {1, 1}},
      {EQW_KIND_CONTAINER, {1, 1}},
      {EQW_KIND_WHERE, {1, 1}},          {EQW_KIND_FRACTION, {2, 2}}, {EQW_KIND_ROOT, {1, 2}},
      {EQW_KIND_INTEGRAL, {4, 4}},       {EQW_KIND_SIGMA, {4, 4}},    {EQW_KIND_DERIVATIVE, {1, 2}},
      {EQW_KIND_PIECEWISE, {2, 100000}}, {EQW_KIND_LOGB, {2, 2}},     {EQW_KIND_LIMIT, {4, 4}},
      {EQW_KIND_POWER_TEXT, {0, 0}},
  };
  return counts;
}

std::string Where(const CEqw5Node* n) {
  return std::string(KindName(n->KindCode())) + " #" + std::to_string(n->IndexInParent());
}

// A document holds paragraphs, a paragraph at least one line, a line only runs and rows; each of
// them sits only in its container (a tree may be one of them alone).
std::string CheckDocumentShape(const CEqw5Node* n, int32_t count) {
  int32_t kind = n->KindCode();
  const int32_t parentKind = n->parent ? n->parent->KindCode() : -1;
  if (kind == EQW_KIND_DOCUMENT) {
    if (n->parent) return "document inside another node";
    if (count == 0) return "document without paragraphs";
  }
  if (kind == EQW_KIND_PARAGRAPH) {
    if (n->parent && parentKind != EQW_KIND_DOCUMENT) return "paragraph outside a document";
    if (count == 0) return "paragraph without lines";
    int32_t level = static_cast<const CEqw5NodeParagraph*>(n)->format.listLevel;
    if (level < 0 || level >= LIST_LEVEL_COUNT) return "list level " + std::to_string(level);
  }
  if (kind == EQW_KIND_PARAGRAPH_LINE && n->parent && parentKind != EQW_KIND_PARAGRAPH)
    return "paragraph line outside a paragraph";
  if (kind == EQW_KIND_FORMATTED_TEXT && n->parent && parentKind != EQW_KIND_PARAGRAPH_LINE)
    return "run outside a paragraph line";
  // Pairs of a container and the kind its children must have. The test below makes one exception,
  // a row inside a paragraph line.
  const int32_t allowed[][2] = {{EQW_KIND_DOCUMENT, EQW_KIND_PARAGRAPH},
                                {EQW_KIND_PARAGRAPH, EQW_KIND_PARAGRAPH_LINE},
                                {EQW_KIND_PARAGRAPH_LINE, EQW_KIND_FORMATTED_TEXT}};
  for (const auto& rule : allowed) {
    if (kind != rule[0]) continue;
    for (const CEqw5Node* c = n->firstChild; c; c = c->next) {
      int32_t k = c->KindCode();
      if (k != rule[1] && !(kind == EQW_KIND_PARAGRAPH_LINE && k == EQW_KIND_LINE))
        return std::string(KindName(k)) + " inside " + KindName(kind);
    }
  }
  return "";
}

std::string CheckNode(const CEqw5Node* n, std::set<const CEqw5Node*>* seen) {
  // The insertion fails for a node that two parents share or that is its own descendant. Stopping
  // here also keeps such a cycle from recursing without end.
  if (!seen->insert(n).second) return "node reached twice: " + Where(n);
  const CEqw5Node* prev = nullptr;
  int32_t count = 0;
  // prev stays one child behind c, so the first child must have a null previous link.
  for (const CEqw5Node* c = n->firstChild; c; prev = c, c = c->next, ++count) {
    if (c->parent != n) return "child's parent link is wrong under " + Where(n);
    if (c->previous != prev) return "previous link is wrong at " + Where(c);
    if (count > 100000) return "child list does not end";
  }
  if (n->IsTextNode() && n->firstChild) return "text node with children";
  if (n->KindCode() == EQW_KIND_LINE) {
    if (!n->firstChild) return "empty row";
    if (!AsText(n->firstChild) || !AsText(n->LastChild())) return "row does not begin and end with text";
    // Both ends of the row are known to be text here, so a structure has a neighbour on each side
    // and AsText gets no null pointer.
    for (const CEqw5Node* c = n->firstChild; c; c = c->next)
      if (!c->IsTextNode() && (!AsText(c->previous) || !AsText(c->next)))
        return "structure without text on both sides: " + Where(c);
  }
  std::string shape = CheckDocumentShape(n, count);
  if (!shape.empty()) return shape;
  auto rule = ChildCounts().find(n->KindCode());
  if (rule != ChildCounts().end()) {
    if (count < rule->second.first || count > rule->second.second)
      return std::string(KindName(n->KindCode())) + " with " + std::to_string(count) + " children";
    // The rows come as value and condition, so three rows lie within the table's range and still
    // fail.
    if (n->KindCode() == EQW_KIND_PIECEWISE && count % 2 != 0) return "piecewise with an unpaired row";
    for (const CEqw5Node* c = n->firstChild; c; c = c->next)
      if (c->KindCode() != EQW_KIND_LINE) return "template slot that is not a row under " + Where(n);
  }
  for (const CEqw5Node* c = n->firstChild; c; c = c->next) {
    std::string e = CheckNode(c, seen);
    if (!e.empty()) return e;
  }
  return "";
}

std::string CheckPosition(const char* what, const EqwCursor& p, const std::set<const CEqw5Node*>& live) {
  if (!p.node) return std::string(what) + " has no node";
  // Membership comes before the first access through the pointer: a caret left on a deleted node
  // is looked up by address and reported, not read.
  if (!live.count(p.node)) return std::string(what) + " names a node outside the tree";
  if (!p.node->IsTextNode()) return std::string(what) + " is not in a text node";
  // The offset equal to the count is the place after the last character, so a text of three
  // characters allows 0 to 3.
  if (p.offset > TextCount(p.node)) return std::string(what) + " offset beyond the characters";
  if (p.hold != 0) return std::string(what) + " still held";
  return "";
}

// What a range reports, for comparing two ranges.
std::string RangeSignature(const EqwRange* r) {
  if (!r) return "none";
  int32_t x, y, w, h;
  r->Extent(&x, &y, &w, &h);
  std::string s = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
  // The ends are added as node addresses, so two ranges that cover the same rectangle but start or
  // end in different nodes compare as different. Such strings have a meaning only within one run.
  if (auto* line = dynamic_cast<const LineRange*>(r))
    s += " " + std::to_string(reinterpret_cast<uintptr_t>(line->start.node)) + ":" +
         std::to_string(line->start.offset) + "-" + std::to_string(reinterpret_cast<uintptr_t>(line->end.node)) +
         ":" + std::to_string(line->end.offset);
  if (auto* doc = dynamic_cast<const DocumentRange*>(r))
    s += " " + std::to_string(reinterpret_cast<uintptr_t>(doc->start.node)) + ":" + std::to_string(doc->start.offset) +
         "-" + std::to_string(reinterpret_cast<uintptr_t>(doc->end.node)) + ":" + std::to_string(doc->end.offset);
  return s;
}

}  // namespace

// Replaces an entry that the kind already has.
void RequireChildCount(int32_t kind, int32_t minimum, int32_t maximum) { ChildCounts()[kind] = {minimum, maximum}; }

std::string CheckTree(const CEqw5Node* root) {
  if (!root) return "no root";
  if (root->parent || root->previous || root->next) return "root is linked";
  std::set<const CEqw5Node*> seen;
  return CheckNode(root, &seen);
}

std::string CheckFormula(const CFormula& f) {
  std::string e = CheckTree(f.root);
  if (!e.empty()) return e;
  std::set<const CEqw5Node*> live;
  // The result is not needed, since the same walk has just passed; this call only fills the set.
  CheckNode(f.root, &live);
  e = CheckPosition("caret", f.cursor, live);
  if (!e.empty()) return e;
  if (f.selection) {
    if (f.selection->lock != 0) return "selection still locked";
    e = CheckPosition("anchor", f.selection->anchor, live);
    if (e.empty()) e = CheckPosition("selection end", f.selection->end, live);
    if (!e.empty()) return e;
    // A selection made from the same two ends works out its range afresh, which exposes a stored
    // range that was not renewed when an end moved. Both ends have been checked first, so it
    // starts from live text nodes.
    EqwSelection fresh(f.selection->anchor, f.selection->end);
    if (RangeSignature(fresh.range) != RangeSignature(f.selection->range))
      return "selection range " + RangeSignature(f.selection->range) + " is not the recomputed " +
             RangeSignature(fresh.range);
  }
  return "";
}

}  // namespace eqwtest
