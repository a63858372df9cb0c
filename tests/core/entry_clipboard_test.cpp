// The clipboard block, the count of paste sources and the paste chooser.
#include <gtest/gtest.h>

#include <cstring>

#include "core/calcsettings.h"
#include "core/entry/clipboard.h"
#include "core/entry/pastechooser.h"
#include "tests/core/entry_fixture.h"

namespace coretest {
namespace {

// A heap block: the 12-byte head (little-endian words) and the contents.
void* Block(uint32_t kind, uint32_t subKind, const std::vector<uint8_t>& contents) {
  // The block comes from MemAlloc so that it can either be freed by the test with MemFree or be
  // handed over to the clipboard for good.
  auto* b = static_cast<uint8_t*>(MemAlloc(CLIPBOARD_HEAD_BYTES + contents.size()));
  WriteU32Le(kind, b);
  WriteU32Le(subKind, b + 4);
  // The size word counts the contents only, not the head; Bytes depends on it to know where a
  // block ends.
  WriteU32Le(uint32_t(contents.size()), b + 8);
  if (!contents.empty()) std::memcpy(b + CLIPBOARD_HEAD_BYTES, contents.data(), contents.size());
  return b;
}
// Low byte first, with a zero unit at the end: u"1,2" becomes 3 units and the terminator, 8 bytes.
std::vector<uint8_t> Utf16Z(const std::u16string& s) {
  std::vector<uint8_t> out;
  for (char16_t u : s) out.push_back(uint8_t(u)), out.push_back(uint8_t(u >> 8));
  out.push_back(0), out.push_back(0);
  return out;
}
// Copies the head and as many content bytes as its size word tells, so comparing two results
// covers kind, sub-kind, size and contents at once. The block must not be null.
std::vector<uint8_t> Bytes(const void* block) {
  const auto* b = static_cast<const uint8_t*>(block);
  return std::vector<uint8_t>(b, b + CLIPBOARD_HEAD_BYTES + ReadU32Le(b + 8));
}

using Clipboard = EntryTest;

TEST_F(Clipboard, SetTextWritesTheHeadAndFlashes) {
  ClipboardSetText(core_.get(), u"π+1", 0, 0);
  // π is U+03C0, stored as C0 03. Three units and the terminator take 8 bytes, which is the size
  // word; kind and sub-kind are both 0.
  std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0xC0, 0x03, '+', 0, '1', 0, 0, 0};
  EXPECT_EQ(Bytes(core_->clipboard), expected);
  EXPECT_EQ(Entry().copyIcons, 1);
  ClipboardSetText(core_.get(), u"2", 0, 1);  // quiet
  EXPECT_EQ(Entry().copyIcons, 1);
  EXPECT_EQ(ReadU32Le(static_cast<uint8_t*>(core_->clipboard) + 8), 4u);
}

// Allocation is made to fail only around the second call. The first text was set quietly, so an
// icon count of 0 shows that the failed call did not flash either.
TEST_F(Clipboard, FullHeapKeepsThePreviousContentsAndDoesNotFlash) {
  ClipboardSetText(core_.get(), u"kept", 0, 1);
  mirel::host::FailHeapAfter(0);
  ClipboardSetText(core_.get(), u"a much longer text than before", 0, 0);
  mirel::host::FailHeapAfter(-1);
  bool made = false;
  EXPECT_EQ(std::u16string(ClipboardTextForm(core_->clipboard, &made)), u"kept");
  EXPECT_EQ(Entry().copyIcons, 0);
}

TEST_F(Clipboard, EmptyTextEmptiesAndCountsOnlyRecentEntries) {
  core_->textSlots[1] = WideDup(u"1+1");
  core_->textSlots[2] = WideDup(u"");
  core_->textSlots[3] = WideDup(u"x");
  ClipboardSetText(core_.get(), u"abc", 0, 0);
  // The clipboard, slot 1 and slot 3 count; the empty text in slot 2 does not.
  EXPECT_EQ(CountPasteSources(core_.get()), 3);
  ClipboardSetText(core_.get(), WideDup(u""), 1, 0);  // the freed text is checked by the heap
  EXPECT_EQ(core_->clipboard, nullptr);
  EXPECT_EQ(CountPasteSources(core_.get()), 2);
  ClipboardSetText(core_.get(), nullptr, 0, 0);
  // Only the "abc" call flashed: emptying the clipboard, by an empty text or by null, adds nothing
  // to the count.
  EXPECT_EQ(Entry().copyIcons, 1);
}

TEST_F(Clipboard, SetBlockTakesOrCopies) {
  void* mine = Block(CLIPBOARD_KIND_CELLS, 0, Utf16Z(u"1,2"));
  ClipboardSetBlock(core_.get(), mine, 0, 0);  // copied
  ASSERT_NE(core_->clipboard, mine);
  EXPECT_EQ(Bytes(core_->clipboard), Bytes(mine));
  EXPECT_EQ(ClipboardKind(core_.get()), int32_t(CLIPBOARD_KIND_CELLS));
  // From here the block belongs to the clipboard, so the test must not free it.
  ClipboardSetBlock(core_.get(), mine, 1, 1);  // taken, quietly
  EXPECT_EQ(core_->clipboard, mine);
  EXPECT_EQ(Entry().copyIcons, 1);
  ClipboardSetBlock(core_.get(), nullptr, 0, 0);
  EXPECT_EQ(core_->clipboard, nullptr);
  // An empty clipboard answers -1 instead of a kind.
  EXPECT_EQ(ClipboardKind(core_.get()), -1);
}

TEST_F(Clipboard, BlockWithEmptyTextFormEmptiesAndIsFreedWhenTaken) {
  ClipboardSetText(core_.get(), u"old", 0, 1);
  // Kind 1 makes its text on demand: here its owner makes an empty one.
  Entry().blockText = [](const void*) { return WideDup(u""); };
  // The test keeps no pointer to this block: ownership passes with the call even though the
  // clipboard ends up empty. The text "old" must go too, not stay as it does when the heap is
  // full.
  ClipboardSetBlock(core_.get(), Block(CLIPBOARD_KIND_FORMULA, 0, {1, 2, 3, 4}), 1, 0);
  EXPECT_EQ(core_->clipboard, nullptr);
  // A text block that is no text (no terminator inside it) has no text form either.
  ClipboardSetBlock(core_.get(), Block(CLIPBOARD_KIND_TEXT, 0, {'a', 0, 'b', 0}), 1, 0);
  EXPECT_EQ(core_->clipboard, nullptr);
  EXPECT_EQ(Entry().copyIcons, 0);
  // Not taken: the caller keeps its block.
  void* mine = Block(CLIPBOARD_KIND_TEXT, 0, {0, 0});
  // The contents are a lone terminator, so the text form is empty and the clipboard stays empty.
  ClipboardSetBlock(core_.get(), mine, 0, 0);
  EXPECT_EQ(core_->clipboard, nullptr);
  MemFree(mine);
}

TEST_F(Clipboard, TextFormOfTheOwnersKinds) {
  Entry().blockText = [](const void*) { return WideDup(u"made"); };
  struct Case {
    uint32_t kind, subKind;
    const char16_t* text;
  };
  // The owner's function makes the text for a formula and for cells of sub-kind 1; the other two
  // rows must give the block's own contents.
  const Case cases[] = {
      {CLIPBOARD_KIND_FORMULA, 0, u"made"},
      {CLIPBOARD_KIND_CELLS, 1, u"made"},
      {CLIPBOARD_KIND_CELLS, 0, u"own"},
      {CLIPBOARD_KIND_TEXT, 0, u"own"},
  };
  for (const Case& c : cases) {
    void* b = Block(c.kind, c.subKind, Utf16Z(u"own"));
    bool made = false;
    // The flag tells who owns the text: when set, the caller frees it; otherwise it is not the
    // caller's to free, so it is compared before the block is released.
    const char16_t* t = ClipboardTextForm(b, &made);
    EXPECT_EQ(std::u16string(t), c.text);
    if (made) MemFree(const_cast<char16_t*>(t));
    MemFree(b);
  }
}

TEST_F(Clipboard, PasteChooserListsTheClipboardAndRecentEntries) {
  PasteChooser(core_.get());
  EXPECT_TRUE(Entry().chooser.empty());  // nothing to paste: it does not open
  core_->textSlots[1] = WideDup(u"3+4");
  core_->textSlots[3] = WideDup(u"sin(2)");
  Entry().focus = false;
  // Two recent entries are there by now, so only the missing focus can keep the chooser shut.
  EXPECT_EQ(PasteChooser(core_.get()), 0);  // no focus
  Entry().focus = true;
  ClipboardSetText(core_.get(), u"clip", 0, 1);
  EXPECT_EQ(PasteChooser(core_.get()), 1);
  // The clipboard comes first, then the slots in rising order; slot 2 holds nothing and leaves no
  // gap, so index 1 picks "3+4".
  EXPECT_EQ(Entry().chooser, (std::vector<std::u16string>{u"clip", u"3+4", u"sin(2)"}));
  PastePick(core_.get(), 1);
  EXPECT_EQ(Entry().typed, std::vector<std::u16string>{u"3+4"});
  PastePick(core_.get(), 3);  // past the end: nothing
  EXPECT_EQ(Entry().typed.size(), 1u);
  PasteClose(core_.get());
  int32_t n = -1;
  // Closing gives up the list: the getter then answers null and also sets the count, which started
  // at -1, to 0.
  EXPECT_EQ(PasteChooserTexts(&n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(Clipboard, PastedTextIsCutAt256Units) {
  std::u16string longText(300, u'7');
  ClipboardSetText(core_.get(), longText.c_str(), 0, 1);
  ASSERT_EQ(PasteChooser(core_.get()), 1);
  PastePick(core_.get(), 0);
  ASSERT_EQ(Entry().typed.size(), 1u);
  EXPECT_EQ(Entry().typed[0], std::u16string(256, u'7'));
  PasteClose(core_.get());
}

// PasteClose is not called here: when the chooser is refused, PasteChooser itself must leave no
// texts behind.
TEST_F(Clipboard, RefusedChooserFreesItsTexts) {
  core_->textSlots[1] = WideDup(u"1");
  Entry().chooserAnswer = 0;
  EXPECT_EQ(PasteChooser(core_.get()), 0);
  int32_t n = -1;
  EXPECT_EQ(PasteChooserTexts(&n), nullptr);
}

}  // namespace
}  // namespace coretest
