// The held document read as a form: what the accessors give for a two-page document, the saved
// page clamped to the pages, and documents whose offsets or counts reach outside: each is no form,
// and no accessor reads past the document's length (the document ends at an inaccessible page).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/linkobjects/linkcommands.h"
#include "core/memory.h"
#include "core/menus/heldform.h"
#include "tests/support/helddocument.h"

namespace {

using helddoc::FieldAt;
using helddoc::PageAt;
using helddoc::Put16;
using helddoc::Put32;

// The document's bytes up to its length word (when it can hold one) placed so that the byte after
// the last is on a page that may not be read.
class Guarded {
 public:
  // The bytes must reach at least past the length word, which is read before anything else. The
  // copy is cut to that length only when the length covers the word itself and is shorter than the
  // bytes given; otherwise all bytes are kept, so a document with an absurd length can still be
  // placed.
  explicit Guarded(std::vector<uint8_t> bytes) {
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + HELD_DOCUMENT_LENGTH_OFFSET, 4);
    if (length >= HELD_DOCUMENT_LENGTH_OFFSET + 4 && length < bytes.size()) bytes.resize(length);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // The size is rounded up to whole pages and one more page is added as the barrier. With
    // 4096-byte pages, 100 bytes give 4096 + 4096 = 8192.
    span_ = (bytes.size() + page - 1) / page * page + page;
    base_ = static_cast<uint8_t*>(mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_ + span_ - page, page, PROT_NONE);
    // The copy is pushed against the barrier, so reading a single byte too many faults at once. In
    // the 100-byte example it starts at offset 3996 and ends at 4096.
    data_ = base_ + span_ - page - bytes.size();
    std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~Guarded() { munmap(base_, span_); }
  const uint8_t* data() const { return data_; }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t span_ = 0;
};

// A null text becomes a visible marker, so that a missing text and an empty one compare as
// different.
std::u16string Str(const char16_t* t) { return t ? std::u16string(t) : u"<null>"; }

// Every accessor over pages, fields and entries beyond those the document declares.
void Sweep(const uint8_t* d) {
  // The cap keeps the loop short when a damaged document declares a huge count. The answers are
  // ignored here: the sweep passes if no read touches the barrier page.
  const uint32_t pages = std::min<uint32_t>(HeldFormPageCount(d), 300);
  for (uint32_t p = 0; p <= pages + 1; ++p) {
    HeldFormFieldCount(d, p);
    HeldFormCheckBits(d, p);
    // A page may have at most 32 check boxes, so indexes 32 and 33 are out of range for any
    // document.
    for (uint32_t b = 0; b < 34; ++b) HeldFormCheckBoxLabel(d, p, b);
    HeldFormLeadingField(d, p);
    for (uint32_t n = 0; n < 4; ++n) HeldFormTextField(d, p, n);
  }
  for (uint32_t f = 0; f < 12; ++f) {
    HeldFormFieldLabel(d, f);
    HeldFormFieldValue(d, f);
    HeldFormChoiceCount(d, f);
    for (uint32_t n = 0; n < 5; ++n) HeldFormChoiceText(d, f, n);
  }
  HeldFormSavedPage(d);
}

std::vector<uint8_t> Good() { return helddoc::Bytes(helddoc::TwoPages(), 1); }

TEST(HeldForm, AccessorsReadTheTwoPageDocument) {
  const std::vector<uint8_t> bytes = Good();
  Guarded g(bytes);
  const uint8_t* d = g.data();
  ASSERT_TRUE(HeldFormValid(d));
  EXPECT_EQ(HeldFormPageCount(d), 2u);
  EXPECT_EQ(HeldFormSavedPage(d), 1u);
  EXPECT_EQ(HeldFormLeadingField(d, 0), 0u);
  // Fields are numbered through the whole document: page 0 holds fields 0 to 2, so page 1 starts
  // at 3.
  EXPECT_EQ(HeldFormLeadingField(d, 1), 3u);
  EXPECT_EQ(HeldFormCheckBoxCount(d, 0), 2u);
  // Bit n stands for check box n, so 0x2 means that only the second box is checked.
  EXPECT_EQ(HeldFormCheckBits(d, 0), 0x2u);
  EXPECT_EQ(Str(HeldFormCheckBoxLabel(d, 0, 1)), u"Second");
  EXPECT_EQ(Str(HeldFormCheckBoxLabel(d, 0, 2)), u"<null>");
  struct Row {
    uint32_t field;
    uint16_t kind;
    std::u16string label, value;
    uint32_t entries;
  };
  // A text field counts as one entry, and a field without a label gives null and not an empty
  // text.
  const Row rows[] = {
      {0, HELD_FIELD_CHOICE, u"Angle", u"Degrees", 2}, {1, HELD_FIELD_TEXT, u"Name", u"Ann", 1},
      {2, HELD_FIELD_TEXT, u"Place", u"Oslo", 1},      {3, HELD_FIELD_TEXT, u"<null>", u"plain", 1},
      {4, HELD_FIELD_CHOICE, u"Size", u"L", 3},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(HeldFormFieldKind(d, r.field), r.kind) << r.field;
    EXPECT_EQ(Str(HeldFormFieldLabel(d, r.field)), r.label) << r.field;
    EXPECT_EQ(Str(HeldFormFieldValue(d, r.field)), r.value) << r.field;
    EXPECT_EQ(HeldFormChoiceCount(d, r.field), r.entries) << r.field;
  }
  EXPECT_EQ(Str(HeldFormChoiceText(d, 4, 0)), u"S");
  EXPECT_EQ(Str(HeldFormChoiceText(d, 4, 1)), u"M");
  EXPECT_EQ(Str(HeldFormChoiceText(d, 4, 3)), u"<null>");
  EXPECT_EQ(Str(HeldFormChoiceText(d, 1, 1)), u"<null>");  // a single text has no second
  // Text fields counted over the page, the choices stepped over.
  EXPECT_EQ(HeldFormTextField(d, 0, 0), 1u);
  // The result is a document-wide field number: field 0 is a choice, so the page's second text is
  // field 2.
  EXPECT_EQ(HeldFormTextField(d, 0, 1), 2u);
  EXPECT_EQ(HeldFormTextField(d, 0, 2), HELD_FORM_NO_FIELD);
  EXPECT_EQ(HeldFormTextField(d, 1, 0), 3u);
  EXPECT_EQ(HeldFormTextField(d, 1, 1), HELD_FORM_NO_FIELD);
}

TEST(HeldForm, SavedPageIsClampedToThePages) {
  // With two pages the last index is 1, so 2 and 0xFFFFFFFF both come back as 1 while 0 and 1
  // stay.
  for (uint32_t saved : {0u, 1u, 2u, 0xFFFFFFFFu}) {
    const std::vector<uint8_t> bytes = helddoc::Bytes(helddoc::TwoPages(), saved);
    Guarded g(bytes);
    ASSERT_TRUE(HeldFormValid(g.data()));
    EXPECT_EQ(HeldFormSavedPage(g.data()), saved == 0 ? 0u : 1u) << saved;
  }
}

// Documents of n pages, each with one text field.
std::vector<uint8_t> PagesOf(size_t n) {
  std::vector<helddoc::Page> pages(n);
  for (auto& p : pages) p.fields.push_back(helddoc::Field{2, false, u"", {u"x"}, true, 0});
  return helddoc::Bytes(pages, 0);
}

// One page with n fields of the same kind, used to probe the limit per page from both sides.
std::vector<uint8_t> FieldsOnAPage(uint16_t kind, size_t n) {
  helddoc::Page page;
  for (size_t i = 0; i < n; ++i) page.fields.push_back(helddoc::Field{kind, false, u"", {u"x"}, true, 0});
  return helddoc::Bytes({page}, 0);
}

TEST(HeldForm, DocumentsThatReachOutsideAreNoForm) {
  // The good document's places: 2 pages, 5 fields; its texts start after the field records.
  const size_t fields = FieldAt(2, 0);
  const size_t length = Good().size();
  // Each edit starts from a fresh good document, so a case fails for its own change and not for an
  // earlier one.
  auto edit = [](std::function<void(std::vector<uint8_t>&)> change) {
    std::vector<uint8_t> b = Good();
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool valid;
  };
  // Several values are picked to defeat 32-bit sums or to sit just over an edge. Page 0 has 3
  // fields, so a count of 0xFFFFFFFE on page 1 would make the total wrap to 1. The first field has
  // two entries, numbered 0 and 1, which makes 2 the first chosen entry out of range.
  const std::vector<Case> cases = {
      {"the good document", Good(), true},
      {"leading word 0", edit([](auto& b) { Put32(b, 0, 0); }), false},
      {"no pages", edit([](auto& b) { Put32(b, 4, 0); }), false},
      {"more pages than fit", edit([](auto& b) { Put32(b, 4, 1000); }), false},
      {"a page count that wraps", edit([](auto& b) { Put32(b, 4, 0x10000001); }), false},
      {"256 pages", PagesOf(256), true},
      {"257 pages", PagesOf(257), false},
      {"length below the page table", edit([](auto& b) { Put32(b, 72, 79); }), false},
      {"a field count past the length", edit([](auto& b) { Put32(b, PageAt(0), 1000); }), false},
      {"a field count that wraps the sum", edit([](auto& b) { Put32(b, PageAt(1), 0xFFFFFFFE); }), false},
      {"a text offset at the length", edit([&](auto& b) { Put32(b, fields + 4, uint32_t(length)); }), false},
      {"a text offset past 4 GB", edit([&](auto& b) { Put32(b, fields + 4, 0xFFFFFFFE); }), false},
      {"an odd text offset", edit([&](auto& b) { Put32(b, fields + 4, uint32_t(length - 3)); }), false},
      {"a text offset into the header", edit([&](auto& b) { Put32(b, fields + 4, 4); }), false},
      {"the last list's end cut off", edit([&](auto& b) { Put32(b, 72, uint32_t(length - 2)); }), false},
      {"the last text's zero unit cut off", edit([&](auto& b) { Put32(b, 72, uint32_t(length - 4)); }), false},
      {"a chosen entry past the entries", edit([&](auto& b) { Put16(b, fields + 2, 2); }), false},
      {"a field of kind 0", edit([&](auto& b) { Put16(b, fields, 0x300); }), false},
      {"a field of kind 3", edit([&](auto& b) { Put16(b, fields, 0x303); }), false},
      {"33 check boxes", edit([](auto& b) { Put32(b, PageAt(0) + 4, 33); }), false},
      {"check-box labels past the length", edit([&](auto& b) { Put32(b, PageAt(0) + 12, uint32_t(length)); }), false},
      {"32 text fields", FieldsOnAPage(2, 32), true},
      {"33 text fields", FieldsOnAPage(2, 33), false},
      {"33 choices", FieldsOnAPage(1, 33), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Guarded g(c.bytes);
    EXPECT_EQ(HeldFormValid(g.data()), c.valid);
    // The sweep also runs on documents just found invalid, so the accessors have to check bounds
    // themselves and can't rely on the caller having asked HeldFormValid first.
    Sweep(g.data());
    // The same through the core: what the link keeps is a form or nothing.
    CalcState core;
    // The link gets a heap block of its own instead of the guarded copy, because the core may keep
    // it. Afterwards the test frees only what core.heldDocument points to.
    auto* block = static_cast<uint8_t*>(MemAlloc(c.bytes.size()));
    std::memcpy(block, c.bytes.data(), c.bytes.size());
    LinkHeldDocumentReceived(&core, block, uint32_t(c.bytes.size()));
    EXPECT_EQ(HeldFormDocument(&core) != nullptr, c.valid);
    MemFree(core.heldDocument);
    // Cleared so that the core holds no pointer to the freed block when it goes out of scope.
    core.heldDocument = nullptr;
  }
  // A core that has received no document gives null as well.
  CalcState none;
  EXPECT_EQ(HeldFormDocument(&none), nullptr);
}

}  // namespace
