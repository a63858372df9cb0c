/*
 * Builds reproducible random bitmap trees and decides from geometry alone whether a root pixel
 * belongs to a given bitmap. VisibleThrough tests containment with InsideAbsolute, which gets its
 * position from AbsoluteOrigin, and then looks for covering children and siblings; a sibling later
 * in the list lies on top. RandomTree deletes its nodes itself, before its root member goes.
 */
#include "gfx_trees.h"

namespace {

// Right and bottom edges are exclusive, so a bitmap of width 0 contains no pixel.
bool InsideAbsolute(const Cbitmap* b, int64_t rx, int64_t ry) {
  int64_t ox, oy;
  AbsoluteOrigin(b, &ox, &oy);
  return rx >= ox && ry >= oy && rx < ox + b->width && ry < oy + b->height;
}

// The siblings that follow b in its parent's list.
std::vector<const Cbitmap*> LaterSiblings(const Cbitmap* b) {
  std::vector<const Cbitmap*> out;
  bool seen = false;
  for (const Cbitmap* s = b->parent->firstChild; s; s = s->nextSibling) {
    if (seen) out.push_back(s);
    if (s == b) seen = true;
  }
  return out;
}

}  // namespace

void AbsoluteOrigin(const Cbitmap* b, int64_t* x, int64_t* y) {
  *x = 0, *y = 0;
  for (; b->parent; b = b->parent) *x += b->x, *y += b->y;
}

bool VisibleThrough(const Cbitmap* target, int64_t rx, int64_t ry) {
  for (const Cbitmap* a = target; a; a = a->parent)
    if (!InsideAbsolute(a, rx, ry)) return false;
  for (const Cbitmap* c = target->firstChild; c; c = c->nextSibling)
    if (!c->IsHidden() && InsideAbsolute(c, rx, ry)) return false;
  // Stops at the root, because LaterSiblings needs a parent.
  for (const Cbitmap* a = target; a->parent; a = a->parent)
    for (const Cbitmap* s : LaterSiblings(a))
      if (!s->IsHidden() && InsideAbsolute(s, rx, ry)) return false;
  return true;
}

RandomTree::RandomTree(uint32_t seed, int32_t width, int32_t height) : root(new Cbitmap(width, height)) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  int32_t count = pick(1, 8);
  for (int32_t i = 0; i < count; ++i) {
    // The empty test comes first: pick(0, -1) would be an invalid range.
    Cbitmap* parent = nodes.empty() || pick(0, 2) == 0 ? root.get() : nodes[size_t(pick(0, int32_t(nodes.size()) - 1))];
    int32_t w = pick(0, parent->width + 8), h = pick(0, parent->height + 8);
    auto* b = new Cbitmap(parent, pick(-8, parent->width), pick(-8, parent->height), w, h);
    if (pick(0, 4) == 0) b->Hide();
    nodes.push_back(b);
  }
  // Reordering leaves nodes in creation order, which the destructor relies on.
  for (Cbitmap* b : nodes)
    if (pick(0, 1)) Cbitmap::MoveInZOrder(b->parent, b, uint32_t(pick(0, 4)));
}

RandomTree::~RandomTree() {
  // Children before their parents, as views destroy them.
  for (size_t i = nodes.size(); i-- > 0;) delete nodes[i];
}

std::vector<Cbitmap*> RandomTree::All() const {
  std::vector<Cbitmap*> all{root.get()};
  all.insert(all.end(), nodes.begin(), nodes.end());
  return all;
}
