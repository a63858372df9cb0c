// Changing the tree: inserting, removing and re-parenting bitmaps, and a root's pixel storage.
// Only roots own pixels: a bitmap that gains a parent loses its own.
#include <cstring>

#include "core/memory.h"
#include "ui/gfx/bitmap.h"

namespace {

// The child's predecessor's link (or the head) is rewritten; count − 1, parent null.
void Unlink(Cbitmap* parent, Cbitmap* child) {
  for (Cbitmap** link = &parent->firstChild; *link; link = &(*link)->nextSibling) {
    if (*link != child) continue;
    *link = child->nextSibling;
    --parent->childCount;
    break;
  }
  child->parent = nullptr;
  child->nextSibling = nullptr;
}

}  // namespace

void DropOwnPixels(Cbitmap* bitmap) {
  if (!bitmap->borrowed_) MemFree(bitmap->pixels);
  bitmap->pixels = nullptr;
  bitmap->borrowed_ = false;
}

int32_t InsertChild(Cbitmap* parent, Cbitmap* child, uint32_t position) {
  if (!child || !parent) return 0;
  if (child->parent) Unlink(child->parent, child);
  DropOwnPixels(child);
  int64_t after = int64_t(parent->childCount) - int64_t(position);
  Cbitmap** link = &parent->firstChild;
  for (int64_t i = 0; i < after && *link; ++i) link = &(*link)->nextSibling;
  child->nextSibling = *link;
  *link = child;
  child->parent = parent;
  ++parent->childCount;
  return 1;
}

int32_t RemoveChild(Cbitmap* parent, Cbitmap* child, int32_t keepWithoutPixels) {
  if (!child || !parent || child->parent != parent) return 0;
  Unlink(parent, child);
  return keepWithoutPixels ? 1 : ReallocPixels(child, child->width, child->height);
}

int32_t SetParent(Cbitmap* bitmap, Cbitmap* parent) {
  if (bitmap->parent == parent) return 1;
  if (!parent)
    RemoveChild(bitmap->parent, bitmap, 0);
  else
    InsertChild(parent, bitmap, 0xFFFFFFFF);
  return 1;
}

int32_t ReallocPixels(Cbitmap* root, int32_t width, int32_t height) {
  if (width < 0 || height < 0) return 0;
  int64_t bytes = 2 * int64_t(width) * int64_t(height);
  if (bytes > 0x7FFFFFFF) return 0;
  if (bytes == 0) {
    DropOwnPixels(root);
  } else {
    // Bytes the old block holds for the new one; whatever the new size adds starts black.
    int64_t kept = root->pixels ? int64_t(root->stride) * root->height : 0;
    if (kept > bytes) kept = bytes;
    uint16_t* block;
    if (root->pixels && !root->borrowed_) {
      block = static_cast<uint16_t*>(HeapRealloc(root->pixels, size_t(bytes)));
      if (!block) return 0;
    } else {
      block = static_cast<uint16_t*>(MemAlloc(size_t(bytes)));
      if (!block) return 0;
      if (kept > 0) std::memcpy(block, root->pixels, size_t(kept));
      root->borrowed_ = false;
    }
    if (kept < 0) kept = 0;
    std::memset(reinterpret_cast<uint8_t*>(block) + kept, 0, size_t(bytes - kept));
    root->pixels = block;
  }
  root->width = width;
  root->height = height;
  root->stride = 2 * int64_t(width) > 0x7FFFFFFF ? 0 : 2 * width;  // a wide 0-row root has no rows
  return 1;
}

Cbitmap* RootOffset(Cbitmap* bitmap, int32_t* x, int32_t* y) {
  int32_t sx = 0, sy = 0;
  for (; bitmap->parent; bitmap = bitmap->parent) {
    sx += bitmap->x;
    sy += bitmap->y;
  }
  *x = sx;
  *y = sy;
  return bitmap;
}

TBitmap* ToRootBitmap(TBitmap* bitmap, int32_t* x, int32_t* y) {
  for (; bitmap->parent; bitmap = bitmap->parent) {
    *x += bitmap->x;
    *y += bitmap->y;
  }
  return bitmap;
}
