// The view state header: 10 bytes {app, view, marker 36} before a view's own fields, which are read
// only when the marker matched.
#include "ui/windows/viewstaterecord.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"

namespace {

// A view with an n-byte field, saved and restored the way the shared rows do it.
struct TestView {
  int32_t app = 0;
  int32_t view = 0;
  std::vector<uint8_t> field;
  int transfers = 0;
};

void ExchangeTestView(void* object, RecordStream* stream) {
  auto* v = static_cast<TestView*>(object);
  if (!TransferViewStateHeader(stream, &v->app, &v->view)) return;
  ++v->transfers;
  RecordStream::Transfer(stream, static_cast<uint32_t>(v->field.size()), v->field.data());
}

TEST(ViewStateRecordTest, TheHeaderMeasuresTenBytesAndIsWrittenLittleEndian) {
  int32_t app = -1, view = 0x0102;
  RecordStream m = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  EXPECT_TRUE(TransferViewStateHeader(&m, &app, &view));
  EXPECT_EQ(m.size, 10u);

  uint8_t bytes[10] = {};
  RecordStream w = MakeRecordStream(STREAM_WRITE, bytes, sizeof bytes);
  EXPECT_TRUE(TransferViewStateHeader(&w, &app, &view));
  const uint8_t expected[10] = {0xff, 0xff, 0xff, 0xff, 0x02, 0x01, 0, 0, 36, 0};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));

  uint8_t small[9] = {};
  RecordStream tooSmall = MakeRecordStream(STREAM_WRITE, small, sizeof small);
  EXPECT_FALSE(TransferViewStateHeader(&tooSmall, &app, &view));
}

TEST(ViewStateRecordTest, RecordsOfEveryLengthRestoreWhatTheyHold) {
  struct Case {
    const char* name;
    size_t fieldBytes;  // the view's own field
    int cut;            // bytes taken off the saved record before restoring
    bool fieldBack;     // the field comes back
    bool headerBack;    // app and view come back
  };
  const Case cases[] = {
      {"no field", 0, 0, true, true},
      {"one byte", 1, 0, true, true},
      {"a long field", 300, 0, true, true},
      {"ends after the header", 16, 16, false, true},
      {"ends inside the marker", 16, 17, false, false},
      {"empty", 16, 26, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestView in;
    in.app = 4;
    in.view = 7;
    for (size_t i = 0; i < c.fieldBytes; ++i) in.field.push_back(static_cast<uint8_t>(i * 7 + 1));
    uint32_t length = 0;
    const void* buffer = nullptr;
    SaveStreamedState(ExchangeTestView, &in, &length, &buffer);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(length, 10 + c.fieldBytes);

    TestView out;
    out.app = -5;
    out.view = -6;
    out.field.assign(c.fieldBytes, 0xee);
    const uint32_t kept = length - static_cast<uint32_t>(c.cut);
    // An empty record still needs a buffer to read from.
    uint8_t none = 0;
    RestoreStreamedState(ExchangeTestView, &out, kept ? buffer : &none, kept);
    EXPECT_EQ(out.transfers, kept >= 10 ? 1 : 0);
    if (c.fieldBack) {
      EXPECT_EQ(out.field, in.field);
    } else {
      EXPECT_EQ(out.field, std::vector<uint8_t>(c.fieldBytes, 0xee));
    }
    if (c.headerBack) {
      EXPECT_EQ(out.app, 4);
      EXPECT_EQ(out.view, 7);
    } else {
      EXPECT_EQ(out.app, -5);
      EXPECT_EQ(out.view, -6);
    }
    MemFree(const_cast<void*>(buffer));
  }
}

TEST(ViewStateRecordTest, AnotherMarkerIsNotReadAsAViewState) {
  uint8_t bytes[12] = {1, 0, 0, 0, 2, 0, 0, 0, 35, 0, 9, 9};
  RecordStream r = MakeRecordStream(STREAM_READ, bytes, sizeof bytes);
  int32_t app = 0, view = 0;
  EXPECT_FALSE(TransferViewStateHeader(&r, &app, &view));
  EXPECT_EQ(app, 1);
  EXPECT_EQ(view, 2);
}

}  // namespace
