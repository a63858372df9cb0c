// Random keys, taps, drags and collapses on a tree control: the selection stays a shown item that is
// not the hidden root, the rows hold shown items in display order, and painting never fails.
#include <cstdint>
#include <cstdlib>

#include "core/memory.h"
#include "ui/display/desktop.h"
#include "ui/tree/treecontrol.h"

namespace {

TreeItem* Add(TreeItem* parent, int16_t id, int32_t state) {
  auto* item = static_cast<TreeItem*>(MemAlloc(sizeof(TreeItem)));
  if (!item) std::abort();
  TreeItem::Init(item, u"item", parent, id, state);
  return item;
}

// A hidden root over three branches of mixed depth, some items with check boxes.
TreeItem* MakeTree() {
  TreeItem* root = Add(nullptr, -1, TREE_NO_CHECK_BOX);
  // Shown() counts an item as hidden when any ancestor is collapsed, so a root left collapsed
  // would hide the whole tree.
  root->flags &= ~TREE_ITEM_COLLAPSED;
  root->depth = -1;
  int16_t id = 0;
  // Ids run on in creation order, 12 to a branch: branch 0 has leaves 1 to 4, the five children 5
  // to 9 under leaf 4, then leaves 10 and 11; the next branch is 12.
  for (int b = 0; b < 3; ++b) {
    TreeItem* branch = Add(root, id++, b == 1 ? TREE_UNCHECKED : TREE_NO_CHECK_BOX);
    for (int i = 0; i < 6; ++i) {
      TreeItem* leaf = Add(branch, id++, i % 2 ? TREE_CHECKED : TREE_NO_CHECK_BOX);
      if (i == 3) {
        for (int j = 0; j < 5; ++j) Add(leaf, id++, TREE_UNCHECKED);
      }
    }
  }
  return root;
}

// Walks from the parent upwards, so an item's own collapsed flag does not matter; the root has no
// parent and is refused by the last test.
bool Shown(const CTreeControl* c, const TreeItem* item) {
  for (const TreeItem* a = item->parent; a; a = a->parent) {
    if (TreeItem::IsCollapsed(a)) return false;
  }
  return item != c->Root();
}

int32_t Toggle(TreeItem* item, int32_t kind) {
  if (kind == TREE_CALLBACK_CHECK && TreeItem::HasCheckBox(item)) TreeItem::SetCheck(item, TREE_TOGGLE, nullptr);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CDesktop desktop(320, 240);
  gDesktop = &desktop;
  {
    CTreeControl* control = CTreeControl::Create(&desktop, size % 2 ? u"Tree" : nullptr, Toggle, MakeTree(), 0);
    if (!control) std::abort();
    // Events are byte pairs, kind then value; the last byte of an odd-sized input is not read,
    // though the size's parity has already chosen the title.
    for (size_t i = 0; i + 1 < size; i += 2) {
      const uint8_t kind = data[i] % 5, value = data[i + 1];
      WindowEvent e;
      switch (kind) {
        case 0:
          e.type = EVENT_KEY;
          e.words[0] = value;
          control->OnKey(&e);
          desktop.StopKeyRepeat();
          break;
        case 1:
          e.type = EVENT_TAP;
          e.words[0] = PackPoint(value % 64, value);
          control->OnPointer(&e, 0);
          break;
        case 2:
          e.type = EVENT_DRAG;
          e.words[0] = PackPoint(100, 100);
          // The byte is taken as signed and tripled, so drags go both ways: 0xF0 is -16 and gives
          // -48.
          e.words[1] = uint32_t(int32_t(int8_t(value)) * 3);
          control->OnPointer(&e, 0);
          break;
        case 3:
          control->CollapseToLevel(value % 4);
          break;
        default:
          control->Paint();
          break;
      }
      TreeItem* selected = control->Selected();
      if (!selected || !Shown(control, selected)) std::abort();
      const TreeItem* previous = nullptr;
      for (int32_t r = 0; r < control->RowCount() && control->Rows()[r].item; ++r) {
        const TreeItem* item = control->Rows()[r].item;
        if (!Shown(control, item)) std::abort();
        // Each row must directly follow the one before it, which catches skipped, repeated or
        // swapped rows; the first row is only tested for being shown.
        if (previous && TreeItem::NextVisible(previous) != item) std::abort();
        previous = item;
      }
    }
    delete control;
  }
  // The desktop lives on this call's stack, so the global must not keep its address after the
  // return.
  gDesktop = nullptr;
  return 0;
}
