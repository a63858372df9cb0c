// The text of a copied list of values, over entries written by tests/tools/clipboard_list_entry.py
// with Python's struct; and the clipboard text as the windows take it.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/calcsettings.h"
#include "core/entry/clipboard.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/languageservices.h"
#include "numbers/values.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/clipboardtext.h"
#include "window_fixture.h"

namespace {

std::map<std::string, std::vector<uint8_t>> Entries() {
  const std::string out = RunToolScript("clipboard_list_entry.py", "");
  std::map<std::string, std::vector<uint8_t>> entries;
  std::istringstream lines(out);
  for (std::string name, hex; lines >> name >> hex;) {
    std::vector<uint8_t>& b = entries[name];
    for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return entries;
}

bool SameCounts(const ValuePoolCounts& a, const ValuePoolCounts& b) {
  return a.pool16InUse == b.pool16InUse && a.pool64InUse == b.pool64InUse && a.heapValues == b.heapValues &&
         a.heap64 == b.heap64;
}

class ClipboardText : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    InstallLanguageServices();
  }
  void TearDown() override {
    MemFree(core->clipboard);
    core->clipboard = nullptr;
    WindowTest::TearDown();
  }
  // The message box on top, closed; null when none.
  bool TakeMessageBox() {
    Cwindow* focus = desktop->GetFocus(0);
    if (!focus || typeid(*focus) != typeid(CMessageBox)) return false;
    delete focus;
    return true;
  }
};

TEST_F(ClipboardText, ListsOfValuesInTheDefaultFormat) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 9u);
  struct Case {
    const char* name;
    const char16_t* want;  // null: the error message and no text
  } cases[] = {
      {"two", u"{ 1, 2 }"},
      {"empty", u"{ }"},
      {"last_computed_only", u"{ 1 }"},
      {"content_and_computed", u"{ 1, 2 }"},
      {"error", nullptr},
      {"computed_error", nullptr},
      {"count_past_end", u"{ 1 }"},
      {"value_cut", u"{ 1 }"},
      {"item_cut", u"{ 1 }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t>& bytes = entries.at(c.name);
    // An exact copy: a read past the entry is a read past the block.
    auto* block = static_cast<uint8_t*>(MemAlloc(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), block);
    const ValuePoolCounts before = GetValuePoolCounts();
    char16_t* text = ClipboardListText(block);
    EXPECT_TRUE(SameCounts(GetValuePoolCounts(), before));
    if (c.want) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::u16string(text), c.want);
      EXPECT_FALSE(TakeMessageBox());
    } else {
      EXPECT_EQ(text, nullptr);
      EXPECT_TRUE(TakeMessageBox());
    }
    MemFree(text);
    MemFree(block);
  }
}

TEST_F(ClipboardText, EachKindHandsOutItsText) {
  const auto entries = Entries();
  int32_t owned = -1;
  // Kind 2, sub-kind 1: the list text, owned.
  core->clipboard = MemAlloc(entries.at("two").size());
  std::copy(entries.at("two").begin(), entries.at("two").end(), static_cast<uint8_t*>(core->clipboard));
  const char16_t* text = ClipboardEntry::GetText(core->clipboard, &owned);
  EXPECT_EQ(std::u16string(text), u"{ 1, 2 }");
  EXPECT_EQ(owned, 1);
  MemFree(const_cast<char16_t*>(text));
  // Kind 0: its own text, not owned; kind 1: a copy, owned.
  ClipboardSetText(core.get(), u"abc", 0, 1);
  text = ClipboardEntry::GetText(core->clipboard, &owned);
  EXPECT_EQ(std::u16string(text), u"abc");
  EXPECT_EQ(owned, 0);
  EXPECT_EQ(text, reinterpret_cast<const char16_t*>(static_cast<uint8_t*>(core->clipboard) + CLIPBOARD_HEAD_BYTES));
  WriteU32Le(CLIPBOARD_KIND_FORMULA, static_cast<uint8_t*>(core->clipboard));
  text = ClipboardEntry::GetText(core->clipboard, &owned);
  EXPECT_EQ(std::u16string(text), u"abc");
  EXPECT_EQ(owned, 1);
  EXPECT_NE(text, reinterpret_cast<const char16_t*>(static_cast<uint8_t*>(core->clipboard) + CLIPBOARD_HEAD_BYTES));
  MemFree(const_cast<char16_t*>(text));
}

TEST_F(ClipboardText, GetClipboardTextAnswersForNonEmptyTextsOnly) {
  const char16_t* text = u"untouched";
  int32_t owned = 7;
  EXPECT_EQ(GetClipboardText(&text, &owned), 0);  // no clipboard entry
  EXPECT_EQ(text, nullptr);
  // A kind-0 entry holding just the terminator: empty, and not ours to free.
  core->clipboard = MemAlloc(CLIPBOARD_HEAD_BYTES + 2);
  auto* head = static_cast<uint8_t*>(core->clipboard);
  WriteU32Le(CLIPBOARD_KIND_TEXT, head);
  WriteU32Le(0, head + 4);
  WriteU32Le(2, head + 8);
  head[12] = head[13] = 0;
  EXPECT_EQ(GetClipboardText(&text, &owned), 0);
  EXPECT_EQ(GetClipboardText(nullptr, nullptr), 0);
  EXPECT_EQ(core->clipboard, head);  // still there
  // An empty formula text is a copy: freed here (LSan would see it otherwise).
  WriteU32Le(CLIPBOARD_KIND_FORMULA, head);
  EXPECT_EQ(GetClipboardText(&text, &owned), 0);
  ClipboardSetText(core.get(), u"x", 0, 1);
  EXPECT_EQ(GetClipboardText(&text, &owned), 1);
  EXPECT_EQ(std::u16string(text), u"x");
  EXPECT_EQ(owned, 0);
  WriteU32Le(CLIPBOARD_KIND_FORMULA, static_cast<uint8_t*>(core->clipboard));
  EXPECT_EQ(GetClipboardText(nullptr, nullptr), 1);  // the owned copy freed here
  EXPECT_EQ(GetClipboardText(&text, &owned), 1);
  EXPECT_EQ(owned, 1);
  MemFree(const_cast<char16_t*>(text));
}

}  // namespace
