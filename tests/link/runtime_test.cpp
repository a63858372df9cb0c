// The actor runtime: reference counts released from two threads, the queue under four posting
// threads, pointer parameters, and the byte cursor with its two converters.
#include <atomic>
#include <barrier>
#include <cstring>
#include <thread>

#include "link/serial_buffer.h"
#include "link_fixture.h"

namespace linktest {
namespace {

// Global and atomic, as the last release, and with it the destructor, may run on either thread.
std::atomic<int> g_destroyed{0};

class CountedBuffer : public CSerialBuffer {
 public:
  CountedBuffer() : CSerialBuffer(8) {}
  ~CountedBuffer() override { g_destroyed.fetch_add(1); }
};

class Runtime : public LinkTest {};

TEST_F(Runtime, TheLastTwoReleasesFromTwoThreadsDestroyOnce) {
  constexpr int ROUNDS = 100000;
  g_destroyed.store(0);
  std::atomic<CountedBuffer*> shared{nullptr};
  // Both threads meet twice a round: first when the new buffer is published, then when both
  // releases are done. The count can thus be read without a race.
  std::barrier sync(2);
  std::thread other([&] {
    for (int i = 0; i < ROUNDS; ++i) {
      sync.arrive_and_wait();
      shared.load()->Release();
      sync.arrive_and_wait();
    }
  });
  // Mismatches are counted and not asserted: leaving the loop early would strand the other thread
  // at the barrier and destroy it unjoined.
  int wrong = 0;
  for (int i = 0; i < ROUNDS; ++i) {
    auto* buffer = new CountedBuffer;
    // One reference for each thread, so whichever releases second must destroy the buffer.
    buffer->AddRef();
    buffer->AddRef();
    shared.store(buffer);
    sync.arrive_and_wait();
    buffer->Release();
    sync.arrive_and_wait();
    // The count must be exactly i + 1: lower means a leaked buffer, higher one destroyed twice.
    if (g_destroyed.load() != i + 1) ++wrong;
  }
  other.join();
  EXPECT_EQ(0, wrong);
  EXPECT_EQ(ROUNDS, g_destroyed.load());
}

TEST_F(Runtime, FourPostingThreadsLoseNothingAndKeepTheirOrder) {
  constexpr int THREADS = 4, EACH = 10000;
  CMessageQueue queue;
  std::vector<std::thread> posters;
  for (int t = 0; t < THREADS; ++t)
    posters.emplace_back([&queue, t] {
      // The id names the posting thread and the parameter counts its messages, so the order can be
      // checked for each thread alone; between threads no order is expected.
      for (int i = 0; i < EACH; ++i) queue.Post(0x1000 + t, static_cast<uintptr_t>(i));
    });
  std::vector<uintptr_t> next(THREADS, 0);
  int outOfOrder = 0;
  for (int n = 0; n < THREADS * EACH; ++n) {
    uint32_t id = 0;
    uintptr_t param = 0;
    // The posters may still be at work, so the loop depends on Get waiting while the queue is
    // empty.
    queue.Get(&id, &param);
    ASSERT_GE(id, 0x1000u);
    ASSERT_LT(id, 0x1000u + THREADS);
    if (param != next[id - 0x1000]) ++outOfOrder;
    // Continuing from the value received makes one gap count once, not for each message after it.
    next[id - 0x1000] = param + 1;
  }
  for (auto& t : posters) t.join();
  uint32_t id;
  uintptr_t param;
  EXPECT_FALSE(queue.TryGet(&id, &param));
  EXPECT_EQ(0, outOfOrder);
  for (int t = 0; t < THREADS; ++t) EXPECT_EQ(static_cast<uintptr_t>(EACH), next[t]);
}

TEST_F(Runtime, APointerParameterCrossesTheQueueWhole) {
  CSerialBuffer* buffer = NewSerialBuffer(16);
  ASSERT_NE(buffer, nullptr);
  buffer->AddRef();
  auto address = reinterpret_cast<uintptr_t>(buffer);
  // An address that fits in 32 bits would survive being cut to 32 bits, and the test would prove
  // nothing.
  ASSERT_GT(address, uintptr_t{0xFFFFFFFF});  // this host's heap lies above 4 GiB
  CMessageQueue queue;
  queue.Post(MSG_LINK_SEND, address);
  uint32_t id = 0;
  uintptr_t param = 0;
  ASSERT_TRUE(queue.TryGet(&id, &param));
  EXPECT_EQ(MSG_LINK_SEND, id);
  EXPECT_EQ(address, param);
  // Taking the message passes its reference to the taker, who has to give it back.
  ReleaseMessageReference(id, param);
}

// An actor that notes each message it takes, on its own thread.
class NotingActor : public CActor {
 public:
  // Counted on the actor's thread and read on the test's.
  std::atomic<int> taken{0};

 protected:
  void Dispatch(uint32_t, uintptr_t) override { taken.fetch_add(1); }
};

TEST_F(Runtime, AnActorTakesItsMessagesOnItsThreadAndCanBeSuspended) {
  NotingActor actor;
  EXPECT_FALSE(actor.Suspend());  // not started
  ASSERT_TRUE(actor.Start());
  EXPECT_TRUE(actor.SetPriority(40));
  for (int i = 0; i < 3; ++i) actor.Post(MSG_LINK_FLUSH, 0);
  Settle();
  EXPECT_EQ(3, actor.taken.load());
  EXPECT_TRUE(actor.Suspend());
  EXPECT_TRUE(actor.Resume());
  actor.Post(MSG_LINK_FLUSH, 0);
  Settle();
  EXPECT_EQ(4, actor.taken.load());
  // Stopped: a buffer posted after the stop is released, not handled.
  auto* buffer = new CountedBuffer;
  buffer->AddRef();
  // Cleared before the stop, so the count of 1 below can come just from the buffer posted
  // afterwards.
  g_destroyed.store(0);
  actor.StopAndWait();
  actor.Post(MSG_LINK_SEND, reinterpret_cast<uintptr_t>(buffer));
  actor.StopAndWait();
  EXPECT_EQ(1, g_destroyed.load());
  EXPECT_EQ(4, actor.taken.load());
}

const ByteOrder* BigEndian() {
  const ByteOrder* order = nullptr;
  GetBigEndianOrder(&order);
  return order;
}

TEST_F(Runtime, CursorReadsAndWritesWithBothConverters) {
  struct Case {
    const char* name;
    bool bigEndian;
    int width;
    std::vector<uint8_t> bytes;
    uint32_t value;
  } cases[] = {
      {"16 big-endian", true, 16, {0x12, 0x34}, 0x1234},
      {"16 identity", false, 16, {0x12, 0x34}, 0x3412},
      {"32 big-endian", true, 32, {0x12, 0x34, 0x56, 0x78}, 0x12345678},
      {"32 identity", false, 32, {0x12, 0x34, 0x56, 0x78}, 0x78563412},
      {"16 big-endian high bit", true, 16, {0xFE, 0x01}, 0xFE01},
      {"32 big-endian high bit", true, 32, {0x80, 0x00, 0x00, 0xFF}, 0x800000FF},
  };
  for (const Case& c : cases) {
    // A copy, so the reader works on memory of its own while c.bytes stays as the expected result
    // for the writer. The identity converter keeps the host's byte order; 12 34 read as 0x3412
    // holds on a little-endian host.
    std::vector<uint8_t> memory = c.bytes;
    SerialCursor reader(memory.data(), memory.size());
    if (c.bigEndian) reader.SetOrder(BigEndian());
    uint32_t got = c.width == 16 ? reader.ReadU16() : reader.ReadU32();
    EXPECT_EQ(c.value, got) << c.name;
    // Size() is what remains after the position, so 0 means the whole width was consumed.
    EXPECT_EQ(0u, reader.Size()) << c.name;

    SerialCursor writer(c.bytes.size());
    if (c.bigEndian) writer.SetOrder(BigEndian());
    EXPECT_TRUE(c.width == 16 ? writer.WriteU16(static_cast<uint16_t>(c.value)) : writer.WriteU32(c.value)) << c.name;
    EXPECT_EQ(c.bytes, std::vector<uint8_t>(writer.Data(), writer.Data() + c.bytes.size())) << c.name;
  }
}

TEST_F(Runtime, EveryStepPastTheEndChangesNothingAndFails) {
  SerialCursor cursor(4);  // owning: ASan sees a step over its end
  const uint8_t four[4] = {1, 2, 3, 4};
  ASSERT_TRUE(cursor.Write(four, 4));
  // Position 2 of 4 leaves two bytes, so every step below asks for more than there is.
  ASSERT_TRUE(cursor.Seek(2));
  struct Step {
    const char* name;
    std::function<bool()> run;
  } steps[] = {
      {"Seek 5", [&] { return cursor.Seek(5); }},
      {"Skip 3", [&] { return cursor.Skip(3); }},
      {"Write 3", [&] {
         const uint8_t three[3] = {9, 9, 9};
         return cursor.Write(three, 3);
       }},
      {"Read 3", [&] {
         uint8_t into[3] = {7, 7, 7};
         bool ok = cursor.Read(into, 3);
         // A failed read must leave the target alone too. Returning true here marks the step as
         // wrong, like a call that succeeded.
         return ok || into[0] != 7;
       }},
      {"WriteU32", [&] { return cursor.WriteU32(0xAABBCCDD); }},
      {"ReadU32", [&] { return cursor.ReadU32() != 0; }},
  };
  for (const Step& s : steps) {
    // Each step starts from the state the one before left, which works because none of them may
    // change it.
    EXPECT_FALSE(s.run()) << s.name;
    EXPECT_EQ(2u, cursor.Position()) << s.name;
    EXPECT_EQ(2u, cursor.Size()) << s.name;
    EXPECT_EQ(0, std::memcmp(cursor.Data(), four, 4)) << s.name;
  }
  // Up to the end is inside.
  EXPECT_TRUE(cursor.Skip(2));
  EXPECT_EQ(0u, cursor.Size());
  // The position may stand right behind the last byte, but nothing can be written there.
  EXPECT_TRUE(cursor.Seek(4));
  EXPECT_FALSE(cursor.WriteU8(1));
}

}  // namespace
}  // namespace linktest
