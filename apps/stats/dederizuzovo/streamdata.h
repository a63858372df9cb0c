// The live collection model: reduces and stores the probe link's readings per channel in a fixed
// pool of sample pages, converts stored readings into physical values, keeps a smoothed live value
// per port for the meters and runs the experiment (start, pause, resume, stop at a set length). It
// owns the probe link and holds the view state of the trace plot.
#pragma once

#include <atomic>
#include <cstdint>

#include "apps/stats/dederizuzovo/probelink.h"
#include "apps/stats/dederizuzovo/samplebuffer.h"

struct BcdReal;

// Frees each allocated page of the pool and clears its pointer.
void StreamerFreeBuffers(Sample** pages);

enum : uint8_t {
  TICK_CONNECT = 0,
  TICK_PORT_RESCAN = 0x34,
  TICK_READINESS = 0x35,
  TICK_RUNNING = 1,
};
enum : uint16_t { STREAM_STATUS_NORMAL = 0, STREAM_STATUS_READY = 1, STREAM_STATUS_NO_CHANNEL = 6 };
enum : uint8_t { REDUCE_MEAN = 0, REDUCE_FIRST = 1, REDUCE_MINIMUM = 2, REDUCE_MAXIMUM = 3 };
enum : uint8_t { CURSOR_FREE = 0, CURSOR_TRACE = 1 };
enum : uint8_t { VIEW_GRAPH = 0, VIEW_METER = 1 };
constexpr uint32_t NO_MARK = 0xFFFFFFFFu;
constexpr int32_t TRIGGER_LEVEL_RESET = 511, TRIGGER_COLUMN_RESET = 20;

// What the trace plot shows; the window that draws it reads and sets these.
struct StreamPlotState {
  Shared<uint32_t> windowStart, windowLength;  // samples
  Shared<uint32_t> windowMs;
  Shared<uint32_t> bufferColumns{320};
  Shared<uint32_t> markFrom{NO_MARK}, markTo{NO_MARK};
  Shared<uint32_t> exportCount;
  Shared<uint8_t> markingMode, markingKeys;
  Shared<uint8_t> cursorMode;
  Shared<uint32_t> cursor;
  Shared<uint8_t> graphMode{1};
  // Scope mode's trigger: raw level, column of the crossing, the next column to search.
  Shared<int32_t> triggerLevel{TRIGGER_LEVEL_RESET}, triggerColumn{TRIGGER_COLUMN_RESET};
  Shared<uint32_t> triggerSearched;
};

class CStreamData {
 public:
  // The pool is allocated and cleared here; transport null = the link API.
  explicit CStreamData(CProbeTransport* transport = nullptr);
  ~CStreamData();
  CStreamData(const CStreamData&) = delete;
  CStreamData& operator=(const CStreamData&) = delete;

  // Link side (the receive handler).
  void AddSample(uint32_t port, uint32_t reading);
  // Conversion index, raw reading → value rounded to 4 decimals (0 below 1E-4).
  static void ConvertReading(uint32_t convIndex, int32_t reading, BcdReal* out);
  void ChannelValue(uint32_t channel, uint32_t position, BcdReal* out);
  void ValueDifference(uint32_t a, uint32_t b, BcdReal* out);
  const char16_t* UnitText(uint32_t port) const;
  uint32_t StoredCount();
  uint32_t MsToSamples(uint32_t ms) const;
  uint32_t SamplesToMs(uint32_t count) const;
  uint32_t SamplesToTenthsMs(uint32_t count) const;
  void ResetCollection(bool reconfigure);
  void AllocateChannels();
  void AssignChannels();
  void SetDefaultLength();
  void SetLength(uint32_t ms);
  void SetCapacity(uint32_t count);
  void ClearData();
  void RequestStop();
  void SyncRunState();
  // The service timer's callback: answers the next period in ms.
  uint32_t ServiceTick();
  void SetSelectedPort(uint32_t port);
  void SelectNextPort(int32_t step);
  void ResetLiveFilters(int32_t k, int32_t init, uint32_t refreshMs);
  void UpdateLiveValues();
  // Reads port i's filter (the value moves only when the accumulator left its band).
  int32_t ReadLiveFilter(uint32_t port);
  void FinishTimedRun();
  // The sampling the last configuration set.
  void SetTiming(uint32_t num, uint32_t den, uint8_t interleave);
  // The user's start: false (nothing started) when no probe is present; the user's stop.
  bool RequestStart();
  void RequestUserStop();
  // The channel of a port, 255 none.
  uint8_t ChannelOfPort(uint32_t port) const { return portChannel[port & 3]; }
  CSampleBuffer* CurrentChannel() const;
  bool TimedRunArmed() const { return timedRunSamples != 0; }
  void UpdateAnySensor();

  // Fields.
  Shared<uint8_t> tickPhase{TICK_CONNECT};
  Shared<uint16_t> status;
  int32_t timerId = 0;
  uint32_t tickPeriodMs = 50, numTickPeriodMs = 1000;
  CProbeLink link;
  Shared<uint8_t> channelCount;
  Shared<uint8_t> stopped{1}, linkAlive, collecting;
  Shared<uint8_t> anySensor;
  Shared<uint8_t> selectedPort, activePort;
  Shared<uint8_t> portChannelPlusOne[4], portChannel[4];
  Shared<int32_t> liveValue[4];
  Shared<uint32_t> liveRefreshSamples;
  std::atomic<uint32_t> sampleCounter{0};
  Shared<uint32_t> startTime, lastSampleTime;
  Shared<uint32_t> stopTime, lengthMs, timedRunSamples;
  Shared<uint8_t> timedRunOption;   // the user's timed-run option
  Shared<uint8_t> finishRequested;  // the handler saw a timed run's channel wrap
  Shared<uint8_t> fixedLength;
  Shared<uint8_t> reductionMode;
  Shared<uint32_t> averagingCount{1};
  Shared<uint8_t> interleave{1};
  Shared<uint32_t> periodNum{128}, periodDen{567}, periodNumInUse, periodDenInUse;
  Shared<uint32_t> capacity;
  Shared<uint32_t> pagesPerChannel;
  // Display settings that a fresh link start resets.
  Shared<uint8_t> exportFilter{4}, bandDisplay{1}, triggerMode;
  Shared<uint8_t> viewMode{VIEW_GRAPH};
  StreamPlotState plot;
  // Called at the end of each tick when the plot window is there to redraw.
  void (*redraw)(CStreamData* model) = nullptr;

 private:
  void StoreReduced(CSampleBuffer* channel, uint32_t value);
  uint32_t Now() const;

  Sample* pool_[SAMPLE_POOL_PAGES] = {};
};
