/*
 * Turns raw probe readings into per-channel sample buffers, physical values and smoothed live
 * values, and runs the experiment. AddSample feeds each reading to its port's filter, reduces
 * groups of readings to one and hands the result to StoreReduced, which advances the channel's
 * write index. ServiceTick follows the tick phase, brings collecting into line with the stopped
 * flag, ends timed runs and refreshes the live values. ResetCollection rebuilds the setup in a
 * fixed order: timing, page split, port assignment, clearing, then length. SetCapacity relies on
 * the averaging count being set before it.
 */
#include "apps/stats/dederizuzovo/streamdata.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "apps/stats/dederizuzovo/sensortable.h"
#include "core/memory.h"
#include "core/power/power.h"
#include "numbers/conversions.h"
#include "numbers/dcboperationsc.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr int32_t LIVE_WEIGHT = 5;
constexpr int32_t LIVE_INIT = 4095;
constexpr int32_t LIVE_BAND = 0xC000;
constexpr uint32_t TIMED_RUN_EXPORT = 100;
constexpr uint32_t TIMED_RUN_GRACE_MS = 100;

// a x b / c rounded half up; 0 for c = 0.
uint64_t MulDivRounded(uint64_t a, uint64_t b, uint64_t c) { return c ? (a * b + c / 2) / c : 0; }

}  // namespace

void StreamerFreeBuffers(Sample** pages) {
  for (uint32_t i = 0; i < SAMPLE_POOL_PAGES; ++i) {
    if (!pages[i]) continue;
    MemFree(pages[i]);
    pages[i] = nullptr;
  }
}

CStreamData::CStreamData(CProbeTransport* transport) : link(this, transport) {
  for (Sample*& page : pool_) {
    void* block = MemAlloc(SAMPLE_PAGE_BYTES);
    if (!block) continue;
    page = static_cast<Sample*>(block);
    for (uint32_t i = 0; i < SAMPLES_PER_PAGE; ++i) new (&page[i]) Sample(0);
  }
  for (int i = 0; i < 4; ++i) {
    portChannelPlusOne[i] = 0;
    portChannel[i] = 255;
  }
}

// The link is a member and still exists while the pages go, so no reading may arrive any more by
// now.
CStreamData::~CStreamData() { StreamerFreeBuffers(pool_); }

uint32_t CStreamData::Now() const { return GetTickMs(); }

CSampleBuffer* CStreamData::CurrentChannel() const { return link.ChannelForPort(activePort); }

void CStreamData::UpdateAnySensor() { anySensor = link.ActivePortCount() > 0 ? 1 : 0; }

// ---- Storing ----

void CStreamData::AddSample(uint32_t port, uint32_t reading) {
  port &= 3;
  LiveFilter& f = link.liveFilter[port];
  // With weight k the accumulator, a 16.16 number, moves 1/k of the way to the reading: from 4095
  // at k = 5, a reading of 0 brings it to 3276. Weight 0 keeps the plain reading in v.
  const int32_t k = f.k;
  if (k == 0)
    f.v = int32_t(reading);
  else
    f.a = int32_t(f.a - f.a / k + int32_t((int64_t(reading) * 65536) / k));
  // Counted before the gate below, so live values go on refreshing while nothing is stored.
  sampleCounter.fetch_add(1, std::memory_order_relaxed);

  CSampleBuffer* channel = link.ChannelForPort(port);
  if (!channel || channel->sensorType == 255 || status != 0 || !collecting) return;
  if (reading > 4095) reading = 4095;
  const uint32_t cap = capacity;
  if (fixedLength && channel->writeIndex.load(std::memory_order_relaxed) >= cap) return;
  // The first reading of an empty channel sets the start time, so with several channels the last
  // one to begin decides it. A timed run of 5000 ms gets its deadline 5100 ms after that.
  if (!channel->wrapped && channel->writeIndex.load(std::memory_order_relaxed) == 0 && channel->pendingCount == 0) {
    const uint32_t now = Now();
    startTime = now;
    if (timedRunSamples) stopTime = now + lengthMs + TIMED_RUN_GRACE_MS;
  }
  const uint32_t n = averagingCount;
  if (n > 1) {
    // The reduction's scratch area: the last N entries of the channel's pages.
    const uint32_t scratch = pagesPerChannel * SAMPLES_PER_PAGE - n;
    // SetCapacity holds the capacity to the page space less N, so this group lies above the stored
    // samples: with 1000 entries and N = 6 it gathers in 994 to 999. Until it is complete nothing
    // is stored.
    const uint32_t pending = channel->pendingCount;
    channel->At(scratch + pending).store(uint16_t(reading), std::memory_order_relaxed);
    channel->pendingCount = uint16_t(pending + 1);
    if (pending + 1 < n) return;
    uint32_t sum = 0, first = channel->Get(scratch), lo = first, hi = first;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t r = channel->Get(scratch + i);
      sum += r;
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
    switch (reductionMode) {
      case REDUCE_FIRST: reading = first; break;
      case REDUCE_MINIMUM: reading = lo; break;
      case REDUCE_MAXIMUM: reading = hi; break;
      default: reading = sum / n; break;
    }
    channel->pendingCount = 0;
  }
  StoreReduced(channel, reading);
}

// In a ring run with capacity 100, the sample at 99 is followed by index 0 and wrapped is set, so
// later samples overwrite the oldest. With a fixed length the index stays at 100 and AddSample
// turns further readings away.
void CStreamData::StoreReduced(CSampleBuffer* channel, uint32_t value) {
  const uint32_t cap = capacity;
  uint32_t at = channel->writeIndex.load(std::memory_order_relaxed);
  channel->At(at).store(uint16_t(value), std::memory_order_relaxed);
  ++at;
  if (at >= cap && !fixedLength) {
    channel->wrapped = 1;
    at %= cap;
    // The tick finishes the run: stopping sends a command, which is the main thread's work.
    if (timedRunSamples) finishRequested = 1;
  } else if (at >= cap) {
    // A fixed length never writes past the capacity: the run ends here.
    stopped = 1;
  }
  // Released after the sample is written, pairing with the acquire in StoredCount: a reader that
  // sees the new index also sees the sample.
  channel->writeIndex.store(at, std::memory_order_release);
}

// Channel 0 speaks for all channels. Once it has wrapped, the whole capacity holds samples and the
// write index no longer tells the count.
uint32_t CStreamData::StoredCount() {
  CSampleBuffer* channel = link.Channel(0);
  if (!channel || channelCount == 0) return 0;
  const uint32_t at = channel->writeIndex.load(std::memory_order_acquire);
  return channel->wrapped ? uint32_t(capacity) : at;
}

// ---- Values ----

void CStreamData::ConvertReading(uint32_t convIndex, int32_t reading, BcdReal* out) {
  // Kinds other than positive and negative pass through unrounded. Tiny values become zero before
  // the rounding, so 0.00006 gives 0 and not 0.0001.
  ConvertRaw(convIndex, reading, out);
  if (out->kind != BCD_KIND_POSITIVE && out->kind != BCD_KIND_NEGATIVE) return;
  if (BcdIsZero(out)) return;
  if (out->exponent < -4) {
    *out = kBcdZero;
    return;
  }
  RoundToDigits(out, 4, out, 0);
  if (!BcdIsZero(out) && out->exponent < -4) *out = kBcdZero;
}

void CStreamData::ChannelValue(uint32_t channel, uint32_t position, BcdReal* out) {
  CSampleBuffer* c = channel < channelCount ? link.Channel(channel) : nullptr;
  const SensorInfo* info = c ? SensorInfoOf(c->sensorType) : nullptr;
  if (!info || position >= c->pageCount * SAMPLES_PER_PAGE) {
    *out = kBcdZero;
    return;
  }
  ConvertReading(info->conversion, c->Get(position), out);
}

void CStreamData::ValueDifference(uint32_t a, uint32_t b, BcdReal* out) {
  const uint8_t channel = ChannelOfPort(activePort);
  BcdReal va, vb;
  ChannelValue(channel == 255 ? 0 : channel, a, &va);
  ChannelValue(channel == 255 ? 0 : channel, b, &vb);
  BcdRound12(BcdSub(&va, &vb, out), out, 0);
}

const char16_t* CStreamData::UnitText(uint32_t port) const {
  const SensorInfo* info = port < 4 ? SensorInfoOf(uint32_t(link.usedType[port])) : nullptr;
  return info ? info->unit : u"";
}

// ---- Timing ----

uint32_t CStreamData::MsToSamples(uint32_t ms) const {
  return uint32_t(MulDivRounded(ms, periodDenInUse, periodNumInUse));
}

uint32_t CStreamData::SamplesToMs(uint32_t count) const {
  return uint32_t(MulDivRounded(uint64_t(count) * averagingCount * interleave, periodNumInUse, periodDenInUse));
}

uint32_t CStreamData::SamplesToTenthsMs(uint32_t count) const {
  return uint32_t(MulDivRounded(uint64_t(count) * averagingCount * interleave, uint64_t(periodNumInUse) * 10, periodDenInUse));
}

// The period waits here until ResetCollection copies it into use, while the interleave counts at
// once. It is a factor in SetLength's divisor, so 0 becomes 1.
void CStreamData::SetTiming(uint32_t num, uint32_t den, uint8_t m) {
  periodNum = num;
  periodDen = den;
  interleave = m ? m : 1;
}

// ---- Channels ----

void CStreamData::ResetCollection(bool) {
  Guard guard(link.Lock());
  // Worked out first, because the steps below overwrite the averaging count and the capacity it
  // comes from.
  uint32_t oldLengthMs = 0;
  const bool hadPeriod = periodNumInUse != 0;
  if (hadPeriod)
    oldLengthMs = uint32_t(MulDivRounded(uint64_t(capacity) * averagingCount * interleave, periodNum, periodDen));
  periodNumInUse = uint32_t(periodNum);
  periodDenInUse = uint32_t(periodDen);
  activePort = 0;
  selectedPort = 0;
  UpdateAnySensor();
  fixedLength = 0;
  averagingCount = 1;
  // SetCapacity and SetDefaultLength, reached through the calls below, overwrite the window; these
  // copies bring it back.
  const uint32_t windowStart = plot.windowStart, windowLength = plot.windowLength, windowMs = plot.windowMs;
  AllocateChannels();
  AssignChannels();
  ClearData();
  plot.triggerLevel = TRIGGER_LEVEL_RESET;
  plot.triggerColumn = TRIGGER_COLUMN_RESET;
  if (hadPeriod && !fixedLength) SetLength(oldLengthMs);
  if (hadPeriod) {
    plot.windowStart = windowStart;
    plot.windowLength = windowLength;
    plot.windowMs = windowMs;
  }
}

// Splits the pool into equal runs of pages: of 8 pages, 3 channels would get 2 each and 2 stay
// unused. With no active port one channel still gets the whole pool.
void CStreamData::AllocateChannels() {
  Guard guard(link.Lock());
  link.CreateChannels();
  const uint32_t n = std::max<uint32_t>(1, link.ActivePortCount());
  channelCount = uint8_t(n);
  const uint32_t p = SAMPLE_POOL_PAGES / n;
  pagesPerChannel = p;
  capacity = p * SAMPLES_PER_PAGE;
  for (uint32_t i = 0; i < CHANNEL_MAX; ++i) {
    CSampleBuffer* c = link.Channel(i);
    const uint32_t pages = i < n ? p : 0;
    for (uint32_t j = 0; j < SAMPLE_POOL_PAGES; ++j) {
      Sample* page = j < pages ? pool_[i * p + j] : nullptr;
      c->pages[j].store(page, std::memory_order_relaxed);
      if (page)
        for (uint32_t s = 0; s < SAMPLES_PER_PAGE; ++s) page[s].store(0, std::memory_order_relaxed);
    }
    c->pageCount = pages;
  }
}

// Hands out channels in port order: probes on ports 1 and 3 get channels 0 and 1. A port without
// one has 255 in portChannel and 0 in portChannelPlusOne.
void CStreamData::AssignChannels() {
  Guard guard(link.Lock());
  for (int i = 0; i < 4; ++i) {
    portChannelPlusOne[i] = 0;
    portChannel[i] = 255;
  }
  uint32_t assigned = 0;
  for (uint32_t port = 0; port < 4 && assigned < channelCount; ++port) {
    if (!link.PortHasSensor(port)) continue;
    CSampleBuffer* c = link.Channel(assigned);
    portChannel[port] = uint8_t(assigned);
    portChannelPlusOne[port] = uint8_t(assigned + 1);
    c->port = int32_t(port);
    c->sensorType = link.reportedType[port];
    ++assigned;
  }
  // With no probe, channel 0 still goes to the first active port, or to port 0 if none is active.
  if (assigned == 0) {
    const int32_t first = link.NthActivePort(0);
    const uint32_t port = first < 0 ? 0 : uint32_t(first);
    CSampleBuffer* c = link.Channel(0);
    portChannel[port] = 0;
    portChannelPlusOne[port] = 1;
    c->port = int32_t(port);
    c->sensorType = link.reportedType[port];
  }
  for (uint32_t i = 0; i < CHANNEL_MAX; ++i) {
    CSampleBuffer* c = link.Channel(i);
    if (i >= channelCount) {
      c->sensorType = 255;
      c->port = -1;
    }
    c->inverted = 0;
    c->pendingCount = 0;
    c->yOffset = 0;
    c->wrapped = 0;
    c->writeIndex.store(0, std::memory_order_release);
    CProbeLink::SetRawRange(c);
    c->inverted = CProbeLink::IsInvertedSensor(c->sensorType) ? 1 : 0;
  }
  averagingCount = 1;
  const int32_t port0 = link.Channel(0)->port;
  activePort = selectedPort = uint8_t(port0 < 0 ? 0 : port0);
  ResetLiveFilters(LIVE_WEIGHT, LIVE_INIT, numTickPeriodMs);
  SetDefaultLength();
}

// Takes the longest default among the channels' probes, at least 100 ms. A buffer that already
// lasts that long keeps its capacity; only the window and run length change.
void CStreamData::SetDefaultLength() {
  Guard guard(link.Lock());
  uint32_t d = 100;
  for (uint32_t i = 0; i < channelCount; ++i) {
    CSampleBuffer* c = link.Channel(i);
    if (const SensorInfo* info = c ? SensorInfoOf(c->sensorType) : nullptr) d = std::max(d, info->defaultLengthMs);
  }
  if (SamplesToMs(capacity) < d && !fixedLength) SetLength(d);
  plot.windowMs = d;
  lengthMs = d;
  timedRunSamples = timedRunOption ? TIMED_RUN_EXPORT : 0;
}

// Raises the averaging count until the length fits the pages, then sets the capacity. With 1000
// entries, a 1 ms period and averaging 1 in use, 5000 ms give (5000 - 1) / 999 = 5, plus 1 makes
// 6, and 5000 / 6 rounds to 833 samples. Subtracting one step keeps an exact fit, such as 999 ms,
// at averaging 1.
void CStreamData::SetLength(uint32_t ms) {
  Guard guard(link.Lock());
  const uint64_t full = uint64_t(pagesPerChannel) * SAMPLES_PER_PAGE;
  if (periodNumInUse == 0 || periodDenInUse == 0) {
    // No period in use yet: nothing to measure the length with.
    averagingCount = 1;
    SetCapacity(uint32_t(full - 1));
    SetCapacity(1);
    return;
  }
  const int64_t step = int64_t(interleave) * periodNumInUse;
  const int64_t usable = int64_t(full) - int64_t(averagingCount);
  int64_t n = 1;
  if (usable > 0) {
    const int64_t numerator = int64_t(ms) * periodDenInUse - step;
    const int64_t denominator = step * usable;
    int64_t q = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --q;  // floor
    n = std::max<int64_t>(1, q + 1);
  }
  averagingCount = uint32_t(std::min<int64_t>(n, int64_t(full) - 1));
  // The full size goes in first because SetCapacity ignores 0, which a very short length can round
  // to.
  SetCapacity(uint32_t(full - averagingCount));
  SetCapacity(uint32_t(MulDivRounded(ms, periodDenInUse, uint64_t(averagingCount) * uint64_t(step))));
}

// Also empties the channels: write index, wrap flag and half-gathered group start over, and marks
// and window are reset. The limit leaves the last averagingCount entries to AddSample's scratch
// area, so that count must have its new value before this call.
void CStreamData::SetCapacity(uint32_t count) {
  Guard guard(link.Lock());
  if (count == 0) return;
  const uint32_t most = pagesPerChannel * SAMPLES_PER_PAGE - averagingCount;
  count = std::min(count, most);
  capacity = count;
  for (uint32_t i = 0; i < CHANNEL_MAX; ++i) {
    CSampleBuffer* c = link.Channel(i);
    if (!c) continue;
    c->pendingCount = 0;
    c->wrapped = 0;
    c->writeIndex.store(0, std::memory_order_release);
  }
  startTime = 0;
  lastSampleTime = 0;
  plot.markFrom = plot.markTo = NO_MARK;
  plot.markingMode = 0;
  plot.windowStart = 0;
  plot.bufferColumns = 320;
  plot.windowLength = capacity;
}

// Sends no stop command itself. It goes back to the largest capacity, so a length set earlier must
// be set again, as ResetCollection does.
void CStreamData::ClearData() {
  Guard guard(link.Lock());
  plot.triggerSearched = 0;
  link.triggerFound = 0;
  collecting = 0;
  stopped = 1;
  for (uint32_t i = 0; i < channelCount; ++i) {
    CSampleBuffer* c = link.Channel(i);
    for (uint32_t j = 0; j < c->pageCount; ++j)
      if (Sample* page = c->pages[j].load(std::memory_order_relaxed))
        for (uint32_t s = 0; s < SAMPLES_PER_PAGE; ++s) page[s].store(0, std::memory_order_relaxed);
    c->writeIndex.store(0, std::memory_order_release);
    c->wrapped = 0;
    c->pendingCount = 0;
  }
  SetCapacity(pagesPerChannel * SAMPLES_PER_PAGE - averagingCount);
  ResetLiveFilters(LIVE_WEIGHT, LIVE_INIT, 50);
}

// ---- Running ----

bool CStreamData::RequestStart() {
  Guard guard(link.Lock());
  if (!anySensor) {
    if (StoredCount() > 0) stopped = 1;
    return false;
  }
  stopped = 0;
  link.ApplyPortChanges(false);
  return true;
}

void CStreamData::RequestUserStop() { stopped = 1; }

// The stopped flag says what is wanted, collecting what is going on. A run whose startTime is
// still 0 is not switched on here.
void CStreamData::SyncRunState() {
  Guard guard(link.Lock());
  const uint8_t running = stopped ? 0 : 1;
  if (collecting == running) return;
  if (!running) {
    plot.cursor = plot.windowStart;
    plot.cursorMode = CURSOR_TRACE;
    link.StopStreaming(true);
    collecting = 0;
  } else if (startTime) {
    // A resumed run moves its start by the pause: start 1000, last sample 4000 and resume at 9000
    // give 6000, so 3000 ms have still elapsed.
    startTime = startTime + (Now() - lastSampleTime);
    collecting = 1;
  }
}

void CStreamData::RequestStop() {
  Guard guard(link.Lock());
  const bool was = collecting;
  stopped = 1;
  SyncRunState();
  if (was) plot.cursorMode = CURSOR_TRACE;
}

void CStreamData::FinishTimedRun() {
  Guard guard(link.Lock());
  finishRequested = 0;
  if (StoredCount() > 0 && timedRunSamples && lengthMs && collecting) {
    plot.windowMs = lengthMs;
    const uint64_t step = uint64_t(averagingCount) * interleave * periodNumInUse;
    const uint32_t length = std::min<uint32_t>(uint32_t(MulDivRounded(lengthMs, periodDenInUse, step)), capacity);
    plot.markFrom = 0;
    plot.markTo = length;
    plot.exportCount = timedRunSamples;
    link.StopStreaming(true);
    plot.graphMode = 1;
    plot.cursorMode = CURSOR_TRACE;
    plot.markingKeys = 1;
    timedRunOption = 0;
  }
  timedRunSamples = 0;
  stopTime = 0;
  lengthMs = 0;
}

uint32_t CStreamData::ServiceTick() {
  Guard guard(link.Lock());
  status = STREAM_STATUS_NORMAL;
  if (channelCount == 0 && tickPhase != TICK_CONNECT) {
    status = STREAM_STATUS_NO_CHANNEL;
    return tickPeriodMs;
  }
  switch (tickPhase) {
    case TICK_CONNECT: link.Connect(); break;
    case TICK_PORT_RESCAN:
      link.RefreshPortMap();
      if (link.ActivePortCount() > 0) {
        link.ApplyPortChanges(false);
      } else {
        ResetCollection(true);
        link.StopStreaming(false);
      }
      link.state = 3;
      break;
    case TICK_READINESS:
      SyncRunState();
      if (linkAlive && anySensor && !collecting && StoredCount() == 0) status = STREAM_STATUS_READY;
      break;
    default: {
      SyncRunState();
      const uint32_t stored = StoredCount();
      if (plot.markTo != NO_MARK && plot.markTo > stored) plot.markTo = stored;
      if (plot.markFrom != NO_MARK && plot.markFrom > stored) plot.markFrom = stored;
      link.ServiceTimeouts();
      const uint32_t now = Now();
      // The signed difference survives the tick counter's wrap: now 0xFFFFFFF0 and deadline 0x10
      // differ by -32, so it is not due yet. A stopTime of 0 means no deadline.
      if (finishRequested || (stopTime && int32_t(now - stopTime) >= 0)) FinishTimedRun();
      activePort = uint8_t(selectedPort);
      const bool graph = viewMode == VIEW_GRAPH;
      // A stopped graph with the trace cursor keeps its live values. Otherwise they refresh after
      // 100 ms worth of readings, or 200 ms in the meter view, counted over all ports together.
      const bool frozen = graph && !collecting && plot.cursorMode == CURSOR_TRACE;
      if (!frozen && sampleCounter.load(std::memory_order_relaxed) > MsToSamples(graph ? 100 : 200)) UpdateLiveValues();
      break;
    }
  }
  if (redraw) redraw(this);
  return tickPeriodMs;
}

void CStreamData::SetSelectedPort(uint32_t port) {
  if (port < 4 && link.PortHasSensor(port) && portChannel[port] != 255) selectedPort = uint8_t(port);
}

void CStreamData::SelectNextPort(int32_t step) {
  if (step == 0) return;
  // A positive step goes down the port numbers, from 0 round to 3. Ports without a channel are
  // passed over, and the fourth try is the starting port itself.
  const int32_t dir = step > 0 ? -1 : 1;
  int32_t port = selectedPort;
  for (int i = 0; i < 4; ++i) {
    port = (port + dir + 4) % 4;
    if (portChannel[port] != 255) {
      selectedPort = uint8_t(port);
      return;
    }
  }
}

// ---- Live values ----

void CStreamData::ResetLiveFilters(int32_t k, int32_t init, uint32_t refreshMs) {
  liveRefreshSamples = MsToSamples(refreshMs);
  sampleCounter.store(liveRefreshSamples - MsToSamples(refreshMs / 2), std::memory_order_relaxed);
  for (int i = 0; i < 4; ++i) {
    LiveFilter& f = link.liveFilter[i];
    f.k = k;
    f.a = int32_t(int64_t(init) * 65536);
    f.v = init;
    liveValue[i] = init;
  }
}

int32_t CStreamData::ReadLiveFilter(uint32_t port) {
  LiveFilter& f = link.liveFilter[port & 3];
  if (f.k == 0) return f.v;
  const int64_t a = f.a;
  const int64_t v = f.v;
  const int64_t gap = v * 65536 - a;
  // The value holds while the accumulator is less than 0.75 away: from 100, 100.5 still reads 100
  // and 100.8 reads 101. Beyond that, adding bit 15 rounds half up.
  if ((gap < 0 ? -gap : gap) < LIVE_BAND) return int32_t(v);
  const int32_t value = int32_t((a >> 16) + ((a >> 15) & 1));
  f.v = value;
  return value;
}

void CStreamData::UpdateLiveValues() {
  sampleCounter.store(0, std::memory_order_relaxed);
  for (uint32_t i = 0; i < 4; ++i) liveValue[i] = ReadLiveFilter(i);
}
