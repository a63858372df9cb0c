// Seeded random bitmap trees and the independent visibility predicate that the clipping tests
// compare the walk and the hit search with.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "ui/gfx/bitmap.h"

struct RandomTree {
  std::unique_ptr<Cbitmap> root;
  std::vector<Cbitmap*> nodes;  // every bitmap but the root, in creation order

  // Up to 8 bitmaps under a root of the given size: nesting, overlaps, hidden bitmaps, children that
  // stick out of their parents, sibling orders shuffled.
  RandomTree(uint32_t seed, int32_t width = 64, int32_t height = 48);
  ~RandomTree();
  // The root and every node.
  std::vector<Cbitmap*> All() const;
};

// Root position of a bitmap's origin, summed along its ancestors.
void AbsoluteOrigin(const Cbitmap* b, int64_t* x, int64_t* y);
// Whether root pixel (rx, ry) shows target: inside the target and every ancestor, not under a
// visible child of the target, nor under a visible later sibling of the target or an ancestor.
bool VisibleThrough(const Cbitmap* target, int64_t rx, int64_t ry);
