// The record stream: one transfer sequence measures, writes and reads the same bytes; overruns
// fail the stream for good; counts read from the data are checked before anything is allocated.
#include "ui/windows/recordstream.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"

namespace {

// Runs RecordStream through its three modes and compares what comes out: random field lists make a
// full round trip, then fixed bytes pin down the layout and short or damaged data shows how a
// stream fails. Measuring has to come first, as it gives the size of the buffer that writing must
// fill exactly and reading must use up. A stream's cursor and size move as it works, so each pass
// makes a new one. Texts come from MemAlloc because a read may release or replace the one it
// finds.
char16_t* NewText(const std::u16string& s) {
  auto* t = static_cast<char16_t*>(MemAlloc(2 * (s.size() + 1)));
  std::memcpy(t, s.c_str(), 2 * (s.size() + 1));
  return t;
}

// A view's state as a sequence of fields: word (0), text (1, null or not) or entry (2).
struct Field {
  // Selects the one member that TransferAll hands to the stream; the others may hold random values
  // that are not transferred. The text is owned but no destructor frees it, so each list needs one
  // call of Free.
  int kind = 0;
  uint32_t word = 0;
  char16_t* text = nullptr;
  StreamEntry entry;
};

// The stream holds no kind marks, just values one after another, so a reader must present the same
// kinds in the same order as the writer.
void TransferAll(RecordStream* s, std::vector<Field>& fields) {
  for (Field& f : fields) {
    if (f.kind == 0) RecordStream::TransferWord(s, &f.word);
    if (f.kind == 1) RecordStream::TransferText(s, &f.text);
    if (f.kind == 2) RecordStream::TransferEntry(s, &f.entry);
  }
}

void Free(std::vector<Field>& fields) {
  for (Field& f : fields) MemFree(f.text);
}

TEST(RecordStreamTest, RandomSequencesMeasureWriteAndReadBackTheSameValues) {
  const unsigned seed = std::random_device{}();
  // The seed differs between runs, so failure messages carry it to let a failing sequence be
  // repeated.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int round = 0; round < 200; ++round) {
    std::vector<Field> in(rng() % 12);
    for (Field& f : in) {
      f.kind = static_cast<int>(rng() % 3);
      f.word = rng();
      f.entry = {static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng()), static_cast<uint16_t>(rng())};
      // About one text field in four stays null. Null and empty are different values: null is
      // stored as count 0, empty as count 1 with just the terminator.
      if (f.kind == 1 && rng() % 4 != 0) {
        std::u16string s(rng() % 20, u'a');
        // Gives 1 to 0xfffe and never 0, since a zero unit would end the text early when it is
        // compared.
        for (char16_t& c : s) c = static_cast<char16_t>(1 + rng() % 0xfffe);
        f.text = NewText(s);
      }
    }
    RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
    TransferAll(&measure, in);
    std::vector<uint8_t> buffer(measure.size);
    RecordStream write = MakeRecordStream(STREAM_WRITE, buffer.data(), measure.size);
    TransferAll(&write, in);
    // Measuring counts size up, while writing and reading count it down as the bytes left, so 0
    // means an exact fit.
    ASSERT_EQ(write.size, 0u);
    ASSERT_EQ(write.cursor, buffer.data() + buffer.size());

    std::vector<Field> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) out[i].kind = in[i].kind;
    // A text read over an older one replaces it.
    if (!out.empty()) out[0].text = NewText(u"old");
    RecordStream read = MakeRecordStream(STREAM_READ, buffer.data(), measure.size);
    TransferAll(&read, out);
    EXPECT_EQ(read.size, 0u);
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i].kind == 0) EXPECT_EQ(out[i].word, in[i].word);
      if (in[i].kind == 1) {
        ASSERT_EQ(out[i].text == nullptr, in[i].text == nullptr) << i;
        if (in[i].text) EXPECT_EQ(std::u16string(out[i].text), std::u16string(in[i].text));
      }
      if (in[i].kind == 2) {
        EXPECT_EQ(out[i].entry.first, in[i].entry.first);
        EXPECT_EQ(out[i].entry.second, in[i].entry.second);
        EXPECT_EQ(out[i].entry.half, in[i].entry.half);
      }
    }
    Free(in);
    Free(out);
  }
}

TEST(RecordStreamTest, MeasuredSizesAndByteLayout) {
  char16_t* abc = NewText(u"abc");
  char16_t* none = nullptr;
  RecordStream m = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  RecordStream::TransferText(&m, &abc);
  // A text takes a 4-byte count and 2 bytes a unit, terminator included: abc is 4 + 2 × 4 = 12. A
  // null text is the count alone, giving 16, and an entry adds 4 + 4 + 2 bytes without padding,
  // giving 26.
  EXPECT_EQ(m.size, 4u + 8u);
  RecordStream::TransferText(&m, &none);
  EXPECT_EQ(m.size, 16u);
  StreamEntry e{0x04030201, 0x08070605, 0x0a09};
  RecordStream::TransferEntry(&m, &e);
  EXPECT_EQ(m.size, 26u);

  uint8_t bytes[26] = {};
  RecordStream w = MakeRecordStream(STREAM_WRITE, bytes, sizeof bytes);
  RecordStream::TransferText(&w, &abc);
  RecordStream::TransferText(&w, &none);
  RecordStream::TransferEntry(&w, &e);
  const uint8_t expected[26] = {4, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0, 0, 0, 0, 0,
                                1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
  MemFree(abc);
}

TEST(RecordStreamTest, AnOverrunFailsTheStreamAndLaterTransfersLeaveEmptyValues) {
  uint8_t bytes[3] = {1, 2, 3};
  RecordStream r = MakeRecordStream(STREAM_READ, bytes, 3);
  // A word needs 4 bytes and 3 are there. The failed transfer leaves this at 77, while the text
  // tried afterwards is emptied in place and its memory stays the caller's to free.
  uint32_t word = 77;
  RecordStream::TransferWord(&r, &word);
  EXPECT_EQ(r.cursor, nullptr);
  EXPECT_EQ(r.size, 0u);
  EXPECT_EQ(word, 77u);
  EXPECT_TRUE(RecordStreamFailed(r));
  char16_t* text = NewText(u"kept?");
  RecordStream::TransferText(&r, &text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[0], 0);
  StreamEntry e{5, 6, 7};
  RecordStream::TransferEntry(&r, &e);
  EXPECT_EQ(e.half, 0);
  MemFree(text);

  uint8_t small[2];
  RecordStream w = MakeRecordStream(STREAM_WRITE, small, 2);
  RecordStream::TransferWord(&w, &word);
  EXPECT_TRUE(RecordStreamFailed(w));
}

TEST(RecordStreamTest, TextCountsBeyondTheDataFailWithoutAllocating) {
  struct Case {
    uint32_t count;
    size_t unitsPresent;
  };
  // 0x80000001 units would wrap 2 × n to 2 bytes; 0xffffffff asks for 8 GiB.
  for (const Case c : {Case{3, 2}, Case{0x80000001u, 1}, Case{0xffffffffu, 4}}) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(c.count), static_cast<uint8_t>(c.count >> 8),
                                  static_cast<uint8_t>(c.count >> 16), static_cast<uint8_t>(c.count >> 24)};
    // With count 0x80000001 the data holds just the 2 bytes that a wrapped product would ask for,
    // so a size check made on the wrapped value would pass.
    bytes.resize(4 + 2 * c.unitsPresent, 'x');
    char16_t* text = nullptr;
    RecordStream r = MakeRecordStream(STREAM_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
    RecordStream::TransferText(&r, &text);
    EXPECT_TRUE(RecordStreamFailed(r)) << c.count;
    EXPECT_EQ(text, nullptr) << c.count;
  }
  // Count 0 releases an existing text.
  uint8_t zero[4] = {};
  char16_t* text = NewText(u"gone");
  RecordStream r = MakeRecordStream(STREAM_READ, zero, 4);
  RecordStream::TransferText(&r, &text);
  EXPECT_EQ(text, nullptr);
  EXPECT_FALSE(RecordStreamFailed(r));
  // The last unit read becomes the terminator whatever the data held.
  uint8_t unterminated[8] = {2, 0, 0, 0, 'h', 0, 'i', 0};
  r = MakeRecordStream(STREAM_READ, unterminated, 8);
  RecordStream::TransferText(&r, &text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"h");
  MemFree(text);
}

}  // namespace
