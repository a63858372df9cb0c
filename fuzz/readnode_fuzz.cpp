// Serialized formula trees as stored notes, the saved entry line, the clipboard and the links hand
// them over: the reader stays inside the units, answers null or a well-formed tree that reads back
// as itself and can be laid out, and keeps nothing when it fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5node.h"
// The tests' invariant checker, built into this program of its own.
#include "tests/eqw/support/tree_checker.cpp"
#include "tests/eqw/support/tree_dump.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Units in a block of their own size, so that a read past the end is caught.
  std::vector<char16_t> units(size / 2);
  for (size_t i = 0; i < units.size(); ++i) units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
  int64_t before = CEqw5Node::LiveNodeCount();
  const char16_t* start = units.data();
  const char16_t* end = start + units.size();
  const char16_t* p = start;
  CEqw5Node* tree = ReadNode(&p, end);
  if (p < start || p > end) std::abort();
  if (tree) {
    if (!eqwtest::CheckTree(tree).empty()) std::abort();
    // What was read reads back as itself.
    EqwTextBuffer out;
    out.Init();
    tree->Serialize(&out);
    const char16_t* q = out.Data();
    CEqw5Node* again = ReadNode(&q, out.Data() + out.length);
    if (!again || q != out.Data() + out.length) std::abort();
    EqwTextBuffer second;
    second.Init();
    again->Serialize(&second);
    if (second.length != out.length) std::abort();
    for (uint32_t i = 0; i < out.length; ++i)
      if (out.data[i] != second.data[i]) std::abort();
    second.Free();
    out.Free();
    delete again;
    // Laid out as an edited and as a display-only formula (which splits over-long runs of a
    // document), the tree stays well formed.
    for (uint8_t edited : {1, 0}) {
      LayoutContext context{edited, edited, edited, 1, 0, 0, 3};
      CEqw5Node::LayoutTree(tree, nullptr, &context);
      if (!eqwtest::CheckTree(tree).empty()) std::abort();
    }
    delete tree;
  }
  if (CEqw5Node::LiveNodeCount() != before) std::abort();
  return 0;
}
