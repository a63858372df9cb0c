// The reference-counted base and its holder: the last release destroys the object, from any thread.
#include "core/refcount.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Counted : CRefCount {
  explicit Counted(int* destroyed) : destroyed_(destroyed) {}
  ~Counted() override { ++*destroyed_; }
  int* destroyed_;
};

TEST(RefCountTest, HoldersAddAndReleaseAndTheLastReleaseDestroys) {
  int destroyed = 0;
  auto* object = new Counted(&destroyed);
  EXPECT_EQ(object->Count(), 0);
  {
    RefHolder<Counted> a(object);
    RefHolder<Counted> b = a;
    EXPECT_EQ(object->Count(), 2);
    b = b.get();  // assigning an object to its own holder keeps it
    EXPECT_EQ(object->Count(), 2);
    b = nullptr;
    EXPECT_EQ(object->Count(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCountTest, ReferencesTakenAndDroppedOnManyThreadsDestroyOnce) {
  int destroyed = 0;
  auto* object = new Counted(&destroyed);
  object->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < 2000; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(object->Count(), 1);
  object->Release();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
