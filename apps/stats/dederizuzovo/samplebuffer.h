// A channel of the collection: its probe, its raw range and its place in the shared sample pool.
// The receive handler (the link manager's thread) writes samples while the main thread reads
// them: every field the two share is atomic, and a sample is stored before the write position that
// covers it is published.
#pragma once

#include <atomic>
#include <cstdint>

constexpr uint32_t SAMPLE_POOL_PAGES = 120;
constexpr uint32_t SAMPLES_PER_PAGE = 1024;
constexpr uint32_t SAMPLE_PAGE_BYTES = SAMPLES_PER_PAGE * 2;
constexpr uint32_t CHANNEL_MAX = 4;

// A raw reading 0 to 4095.
using Sample = std::atomic<uint16_t>;
static_assert(sizeof(Sample) == 2 && Sample::is_always_lock_free);

// A field that both threads may touch at any time; each access is whole, and nothing more is
// promised about its order with other fields.
template <typename T>
class Shared {
 public:
  constexpr Shared(T value = T()) : value_(value) {}
  Shared(const Shared&) = delete;
  // a = b = v reads like a chain of stores.
  Shared& operator=(const Shared& other) { return *this = T(other); }
  operator T() const { return value_.load(std::memory_order_relaxed); }
  Shared& operator=(T value) {
    value_.store(value, std::memory_order_relaxed);
    return *this;
  }

 private:
  std::atomic<T> value_;
};

struct CSampleBuffer {
  Shared<uint8_t> inverted;  // drawn as 4095 - reading (probe types 16, 17, 18, 29)
  Shared<uint8_t> wrapped;   // the write position wrapped at least once
  Shared<uint16_t> sensorType{255};
  Shared<uint16_t> pendingCount;  // readings gathered for the next reduced sample
  std::atomic<uint32_t> writeIndex{0};
  Shared<int32_t> yOffset;
  Shared<int32_t> rawMin, rawMax{4095};
  Shared<int32_t> viewMin, viewMax{4095};
  Shared<int32_t> port{-1};
  std::atomic<Sample*> pages[SAMPLE_POOL_PAGES] = {};
  Shared<uint32_t> pageCount;

  Sample& At(uint32_t position) {
    return pages[position / SAMPLES_PER_PAGE].load(std::memory_order_relaxed)[position % SAMPLES_PER_PAGE];
  }
  uint16_t Get(uint32_t position) { return At(position).load(std::memory_order_relaxed); }
};

// The smoothed value of a port for the meters: weight k, accumulator a in 16.16, value v.
struct LiveFilter {
  Shared<int32_t> k, a, v;
};
