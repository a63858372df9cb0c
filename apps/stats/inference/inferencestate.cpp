// The Inference state block, its defaults, the names of the kinds and alternatives, the twelve
// method rows with their result maps, and the one computation that the commands, "Calc" and the
// plot share.
#include <cstring>
#include <utility>

#include "apps/framework/plotsetup.h"
#include "apps/stats/inference/inferenceapp.h"
#include "apps/stats/inference/inferencetexts.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/inference.h"
#include "numbers/numbertext.h"
#include "ui/gfx/imageset.h"
#include "ui/messagebox/messagebox.h"

namespace inference {
namespace {

// Keeps a calculator app's inputs, choices and results in one state block and fills the results
// from the statistics routines. Getters decode the block's slots and its flag and alternative
// bytes, and InputsOf gathers them into a snapshot. ComputeInference runs the routine for the
// chosen method and kind, and RunInference writes the values back through that method's row table.
// EnsureInferenceResults does this on demand, guarded by the up-to-date flag, so code that changes
// an input has to clear that flag before new results appear. A status of 0 or 1 counts as success
// throughout, and anything above 1 is an error.
constexpr uint32_t SLOT_BYTES = 16;
// Added to a status to get its message text: status 2 gives text 649.
constexpr uint32_t TEXT_ERROR_BASE = 647;

// The inputs' defaults, slots 0 to 13; the results start at 0.
constexpr const char* DEFAULT_INPUTS[SLOT_ALPHA + 1] = {
    "0.461368", "0.522851", "50", "50", "0.2887", "0.2887", "0.2776", "0.2943", "21", "26", "0.5", "0.5",
    "0.99",     "0.05",
};

constexpr uint8_t PLAIN = INFERENCE_ROW_PLAIN, SCORE = INFERENCE_ROW_CRITICAL_SCORE, LOWER = INFERENCE_ROW_LOWER,
                  UPPER = INFERENCE_ROW_UPPER;
// A text of 0 makes an entry without a label. Its value is still stored in the slot, which is how
// the scale is kept.
constexpr InferenceRow Entry(uint32_t text, uint8_t slot, uint8_t role = PLAIN) { return {text, slot, role}; }
// Row 0 names the level's slot, not a place for a result: the storing loops in RunInference start
// at entry 1, so the user's level is never overwritten.
constexpr InferenceRow HEADER_TEST = Entry(TEXT_REJECT, SLOT_ALPHA);
constexpr InferenceRow HEADER_INTERVAL = Entry(TEXT_INTERVAL_HEADER, SLOT_CONF);
constexpr InferenceRow UPPER_ENTRY = Entry(TEXT_UPPER, SLOT_CRIT_VAL2, UPPER);
// Comes last in each table, so its index differs by method: 7 in the Z tests and 8 in the T tests.
constexpr InferenceRow SCALE_ENTRY = Entry(0, SLOT_SCALE);

// Tests: the routine's value i goes to entry i's slot (value 0 to Result).
constexpr InferenceRow TEST_Z1_MEAN[8] = {HEADER_TEST, Entry(TEXT_TEST_Z, SLOT_TEST_SCORE),
    Entry(TEXT_TEST_XBAR, SLOT_TEST_VALUE), Entry(TEXT_P, SLOT_PROB), Entry(TEXT_CRIT_Z, SLOT_CRIT_SCORE, SCORE),
    Entry(TEXT_CRIT_XBAR, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY, SCALE_ENTRY};
constexpr InferenceRow TEST_Z2_MEAN[8] = {HEADER_TEST, Entry(TEXT_TEST_Z, SLOT_TEST_SCORE),
    Entry(TEXT_TEST_DELTA, SLOT_TEST_VALUE), Entry(TEXT_P, SLOT_PROB), Entry(TEXT_CRIT_Z, SLOT_CRIT_SCORE, SCORE),
    Entry(TEXT_CRIT_DELTA, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY, SCALE_ENTRY};
constexpr InferenceRow TEST_Z1_PROP[8] = {HEADER_TEST, Entry(TEXT_TEST_Z, SLOT_TEST_SCORE),
    Entry(TEXT_TEST_PHAT, SLOT_TEST_VALUE), Entry(TEXT_P, SLOT_PROB), Entry(TEXT_CRIT_Z, SLOT_CRIT_SCORE, SCORE),
    Entry(TEXT_CRIT_PHAT, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY, SCALE_ENTRY};
// The degrees of freedom sit between P and the critical score, so the critical score is value 5
// here but value 4 in a Z test. Reordering entries would send values to the wrong slots.
constexpr InferenceRow TEST_T1_MEAN[9] = {HEADER_TEST, Entry(TEXT_TEST_T, SLOT_TEST_SCORE),
    Entry(TEXT_TEST_XBAR, SLOT_TEST_VALUE), Entry(TEXT_P, SLOT_PROB), Entry(TEXT_DF, SLOT_DF),
    Entry(TEXT_CRIT_T, SLOT_CRIT_SCORE, SCORE), Entry(TEXT_CRIT_XBAR, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY,
    SCALE_ENTRY};
constexpr InferenceRow TEST_T2_MEAN[9] = {HEADER_TEST, Entry(TEXT_TEST_T, SLOT_TEST_SCORE),
    Entry(TEXT_TEST_DELTA, SLOT_TEST_VALUE), Entry(TEXT_P, SLOT_PROB), Entry(TEXT_DF, SLOT_DF),
    Entry(TEXT_CRIT_T, SLOT_CRIT_SCORE, SCORE), Entry(TEXT_CRIT_DELTA, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY,
    SCALE_ENTRY};

// Intervals: the routine's value i-1 goes to entry i's slot.
constexpr InferenceRow INT_Z1_MEAN[5] = {HEADER_INTERVAL, Entry(TEXT_CRIT_Z, SLOT_CRIT_SCORE, SCORE),
    Entry(TEXT_CRIT_XBAR, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY, SCALE_ENTRY};
// Value 3 goes to the test score's slot without a label. The two proportion intervals below put
// their value 3 in the test value's slot instead.
constexpr InferenceRow INT_Z2_MEAN[6] = {HEADER_INTERVAL, Entry(TEXT_CRIT_Z, SLOT_CRIT_SCORE, SCORE),
    Entry(TEXT_CRIT_DELTA, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY, Entry(0, SLOT_TEST_SCORE), SCALE_ENTRY};
constexpr InferenceRow INT_Z1_PROP[6] = {HEADER_INTERVAL, Entry(TEXT_CRIT_Z, SLOT_CRIT_SCORE, SCORE),
    Entry(TEXT_CRIT_PHAT, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY, Entry(0, SLOT_TEST_VALUE), SCALE_ENTRY};
constexpr InferenceRow INT_Z2_PROP[6] = {HEADER_INTERVAL, Entry(TEXT_CRIT_Z, SLOT_CRIT_SCORE, SCORE),
    Entry(TEXT_CRIT_DELTA, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY, Entry(0, SLOT_TEST_VALUE), SCALE_ENTRY};
// The T intervals return the degrees of freedom first, so t* is value 1 and the bounds are values
// 2 and 3.
constexpr InferenceRow INT_T1_MEAN[6] = {HEADER_INTERVAL, Entry(TEXT_DF, SLOT_DF),
    Entry(TEXT_CRIT_T, SLOT_CRIT_SCORE, SCORE), Entry(TEXT_CRIT_XBAR, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY,
    SCALE_ENTRY};
constexpr InferenceRow INT_T2_MEAN[7] = {HEADER_INTERVAL, Entry(TEXT_DF, SLOT_DF),
    Entry(TEXT_CRIT_T, SLOT_CRIT_SCORE, SCORE), Entry(TEXT_CRIT_DELTA, SLOT_CRIT_VAL1, LOWER), UPPER_ENTRY,
    Entry(0, SLOT_TEST_SCORE), SCALE_ENTRY};

// Takes the entry count from the array itself, so it cannot drift from the table. The value count
// is given separately and must cover every stored entry: at least N for a test and N − 1 for an
// interval, because ComputeInference copies no more than that.
template <size_t N>
constexpr InferenceMethodRow Method(const InferenceRow (&rows)[N], uint8_t values) {
  return {uint8_t(N), {0, uint8_t(N), rows, nullptr}, values};
}

// Indexed by kind, in the same order as the interval and name tables. The two-proportion test
// shares the rows of the two-mean Z test, since both are labelled as a difference.
const InferenceMethodRow TESTS[KIND_COUNT] = {
    Method(TEST_Z1_MEAN, Z_TEST_RECORD_SIZE), Method(TEST_Z2_MEAN, Z_TEST_RECORD_SIZE),
    Method(TEST_Z1_PROP, Z_TEST_RECORD_SIZE), Method(TEST_Z2_MEAN, Z_TEST_RECORD_SIZE),
    Method(TEST_T1_MEAN, T_TEST_RECORD_SIZE), Method(TEST_T2_MEAN, T_TEST_RECORD_SIZE),
};
const InferenceMethodRow INTERVALS[KIND_COUNT] = {
    Method(INT_Z1_MEAN, Z1_MEAN_INTERVAL_SIZE), Method(INT_Z2_MEAN, Z2_INTERVAL_SIZE),
    Method(INT_Z1_PROP, Z1_PROP_INTERVAL_SIZE), Method(INT_Z2_PROP, Z2_INTERVAL_SIZE),
    Method(INT_T1_MEAN, T1_INTERVAL_SIZE), Method(INT_T2_MEAN, T2_INTERVAL_SIZE),
};

const char16_t* const TEST_NAMES[KIND_COUNT] = {u"Z-Test: 1 \u00B5", u"Z-Test: \u00B5\u2081-\u00B5\u2082",
    u"Z-Test: 1 \u03C0", u"Z-Test: \u03C0\u2081-\u03C0\u2082", u"T-Test: 1 \u00B5",
    u"T-Test: \u00B5\u2081-\u00B5\u2082"};
const char16_t* const INTERVAL_NAMES[KIND_COUNT] = {u"Z-Int: 1 \u00B5", u"Z-Int: \u00B5\u2081-\u00B5\u2082",
    u"Z-Int: 1 \u03C0", u"Z-Int: \u03C0\u2081-\u03C0\u2082", u"T-Int: 1 \u00B5", u"T-Int: \u00B5\u2081-\u00B5\u2082"};
const char16_t* const ALTERNATIVES[4][ALTERNATIVE_COUNT] = {
    {u"\u00B5<\u00B5\u2080", u"\u00B5>\u00B5\u2080", u"\u00B5\u2260\u00B5\u2080"},
    {u"\u00B5\u2081<\u00B5\u2082", u"\u00B5\u2081>\u00B5\u2082", u"\u00B5\u2081\u2260\u00B5\u2082"},
    {u"\u03C0<\u03C0\u2080", u"\u03C0>\u03C0\u2080", u"\u03C0\u2260\u03C0\u2080"},
    {u"\u03C0\u2081<\u03C0\u2082", u"\u03C0\u2081>\u03C0\u2082", u"\u03C0\u2081\u2260\u03C0\u2082"},
};
// Maps a kind to its row of ALTERNATIVES. The T kinds reuse the mean rows: kind 5 with alternative
// 2 reads row 1 and gives µ₁≠µ₂.
constexpr uint8_t ALTERNATIVE_ROW[KIND_COUNT] = {0, 1, 2, 3, 0, 1};

// The routine writes its whole record to r, so r needs room for the method's valueCount. Any kind
// not listed runs the two-sample T test, the only test that uses the pooled choice.
int RunTest(uint32_t kind, const InferenceInputs& v, BcdReal* r) {
  const int a = v.alternative;
  switch (kind) {
    case KIND_Z1_MEAN: return TestZ1Mean(&v.mean1, &v.n1, &v.mu0, &v.sigma1, &v.alpha, a, r);
    case KIND_Z2_MEAN:
      return TestZ2Mean(&v.mean1, &v.mean2, &v.n1, &v.n2, &v.sigma1, &v.sigma2, &v.alpha, a, r);
    case KIND_Z1_PROP: return TestZ1Prop(&v.x1, &v.n1, &v.pi0, &v.alpha, a, r);
    case KIND_Z2_PROP: return TestZ2Prop(&v.x1, &v.x2, &v.n1, &v.n2, &v.alpha, a, r);
    case KIND_T1_MEAN: return TestT1Mean(&v.mean1, &v.s1, &v.n1, &v.mu0, &v.alpha, a, r);
    default: return TestT2Mean(&v.mean1, &v.mean2, &v.s1, &v.s2, &v.n1, &v.n2, &v.alpha, v.pooled, a, r);
  }
}

int RunInterval(uint32_t kind, const InferenceInputs& v, BcdReal* r) {
  switch (kind) {
    case KIND_Z1_MEAN: return IntervalZ1Mean(&v.mean1, &v.n1, &v.sigma1, &v.conf, r);
    case KIND_Z2_MEAN: return IntervalZ2Mean(&v.mean1, &v.mean2, &v.n1, &v.n2, &v.sigma1, &v.sigma2, &v.conf, r);
    case KIND_Z1_PROP: return IntervalZ1Prop(&v.x1, &v.n1, &v.conf, r);
    case KIND_Z2_PROP: return IntervalZ2Prop(&v.x1, &v.x2, &v.n1, &v.n2, &v.conf, r);
    case KIND_T1_MEAN: return IntervalT1Mean(&v.mean1, &v.s1, &v.n1, &v.conf, r);
    default: return IntervalT2Mean(&v.mean1, &v.mean2, &v.s1, &v.s2, &v.n1, &v.n2, &v.conf, v.pooled, r);
  }
}

}  // namespace

// Slots past the level's, which hold results, give 0. Slot 12 gives 0.99 and slot 13 gives 0.05.
BcdReal DefaultSlotValue(uint32_t slot) {
  BcdReal x = kBcdZero;
  if (slot <= SLOT_ALPHA) ParseBcdText(DEFAULT_INPUTS[slot], &x, nullptr, 1, '.', 0);
  return x;
}

const uint8_t* InferenceDefaultBlock() {
  // Built on the first call, not at load time: the firmware installs from a static constructor.
  alignas(16) static uint8_t block[INFERENCE_STATE_BYTES] = {};
  static const bool built = [] {
    // Only slots are written here. The flag byte keeps its initial 0, which reads as a test of
    // kind 0 whose results are not up to date, so the first request computes them.
    for (uint32_t s = 0; s < INFERENCE_SLOT_COUNT; ++s) SetSlot(block, s, DefaultSlotValue(s));
    return true;
  }();
  (void)built;
  return block;
}

// The state accessors take a quarter of the byte offset: slot 13 starts at byte 208 and is passed
// as 52.
BcdReal SlotValue(const void* state, uint32_t slot) { return StateReal(state, slot * SLOT_BYTES / 4); }
void SetSlot(void* state, uint32_t slot, const BcdReal& x) { SetStateReal(state, slot * SLOT_BYTES / 4, x); }

static uint8_t Byte(const void* state, uint32_t offset) { return static_cast<const uint8_t*>(state)[offset]; }
bool IsInterval(const void* state) { return Byte(state, FLAGS_BYTE) & FLAG_INTERVAL; }
uint32_t KindOf(const void* state) {
  const uint32_t kind = (Byte(state, FLAGS_BYTE) & KIND_MASK) >> KIND_SHIFT;
  // A stored kind outside the tables reads as kind 0, so a damaged block still selects a valid
  // row. SetMethodAndKind wraps instead: 7 is stored as 1.
  return kind < KIND_COUNT ? kind : 0;
}
uint32_t AlternativeOf(const void* state) {
  const uint32_t a = Byte(state, ALTERNATIVE_BYTE);
  return a < ALTERNATIVE_COUNT ? a : 0;
}
bool IsPooled(const void* state) { return Byte(state, FLAGS_BYTE) & FLAG_POOLED; }
bool IsUpToDate(const void* state) { return Byte(state, FLAGS_BYTE) & FLAG_UP_TO_DATE; }
void SetFlagBits(void* state, uint8_t bits, bool on) {
  uint8_t& flags = static_cast<uint8_t*>(state)[FLAGS_BYTE];
  flags = on ? uint8_t(flags | bits) : uint8_t(flags & ~bits);
}
// Changes the method and kind bits together and keeps the others, including the up-to-date bit.
// The caller must clear that one for the new method to be computed.
void SetMethodAndKind(void* state, bool interval, uint32_t kind) {
  uint8_t& flags = static_cast<uint8_t*>(state)[FLAGS_BYTE];
  flags = uint8_t((flags & ~(FLAG_INTERVAL | KIND_MASK)) | (interval ? FLAG_INTERVAL : 0) |
                  ((kind % KIND_COUNT) << KIND_SHIFT));
}

const char16_t* KindName(bool interval, uint32_t kind) {
  const char16_t* const* names = interval ? INTERVAL_NAMES : TEST_NAMES;  // see MethodRow
  return names[kind % KIND_COUNT];
}
const char16_t* AlternativeText(uint32_t kind, uint32_t alternative) {
  return ALTERNATIVES[ALTERNATIVE_ROW[kind % KIND_COUNT]][alternative % ALTERNATIVE_COUNT];
}

const InferenceMethodRow& MethodRow(bool interval, uint32_t kind) {
  // The table through a pointer: indexing the conditional of two arrays directly was compiled to
  // the wrong row in unoptimised sanitizer builds.
  const InferenceMethodRow* table = interval ? INTERVALS : TESTS;
  return table[kind % KIND_COUNT];
}
const InferenceMethodRow& CurrentMethodRow(const void* state) { return MethodRow(IsInterval(state), KindOf(state)); }

InferenceInputs InputsOf(const void* state) {
  InferenceInputs in;
  // The order must match the slot numbers and DEFAULT_INPUTS, because the loop pairs them by
  // position: slot 2 is n1 and slot 8 is x1.
  BcdReal* fields[SLOT_ALPHA + 1] = {&in.mean1, &in.mean2, &in.n1, &in.n2, &in.sigma1, &in.sigma2, &in.s1,
                                     &in.s2,    &in.x1,    &in.x2, &in.pi0, &in.mu0,  &in.conf,   &in.alpha};
  for (uint32_t s = 0; s <= SLOT_ALPHA; ++s) *fields[s] = SlotValue(state, s);
  in.alternative = int(AlternativeOf(state));
  in.pooled = IsPooled(state);
  return in;
}

// Works on plain inputs without touching a state block. On failure values is left as it was; on
// success the method's valueCount values are written, at most T_TEST_RECORD_SIZE.
int ComputeInference(bool interval, uint32_t kind, const InferenceInputs& in, BcdReal* values) {
  BcdReal record[T_TEST_RECORD_SIZE]{};
  const int status = interval ? RunInterval(kind, in, record) : RunTest(kind, in, record);
  if (status > 1) return status;
  const int n = MethodRow(interval, kind).valueCount;
  // Rounds before anything is stored or returned, so all callers see the same figures.
  BcdRoundArray(0, record, n);
  // The Z intervals return z*, the upper bound, then the lower one: kept by role, lower first.
  if (interval && !IsTKind(kind)) std::swap(record[1], record[2]);
  std::memcpy(static_cast<void*>(values), record, sizeof(BcdReal) * size_t(n));
  return status;
}

// Stores results only after success, so a failed run leaves the earlier ones in place. It does not
// set the up-to-date flag; EnsureInferenceResults does that.
int RunInference(void* state) {
  if (!state) return ERROR_INVALID_INPUT;
  const bool interval = IsInterval(state);
  const uint32_t kind = KindOf(state);
  BcdReal values[T_TEST_RECORD_SIZE];
  const int status = ComputeInference(interval, kind, InputsOf(state), values);
  if (status > 1) return status;
  const InferenceMethodRow& row = MethodRow(interval, kind);
  if (interval) {
    // Shifted by one because an interval has no outcome value: entry 1 takes values[0].
    for (uint32_t i = 1; i < row.entryCount; ++i) SetSlot(state, row.map.rows[i].slot, values[i - 1]);
  } else {
    // A test's value 0 is its outcome and goes to the result slot, not to entry 0's slot, which
    // holds the level. From entry 1 on the indexes agree: P is entry 3 and values[3].
    SetSlot(state, SLOT_RESULT, values[0]);
    for (uint32_t i = 1; i < row.entryCount; ++i) SetSlot(state, row.map.rows[i].slot, values[i]);
  }
  return status;
}

void ShowInferenceError(int status) {
  const char16_t* text = GetLangString(TEXT_ERROR_BASE + uint32_t(status));
  CMessageBox::ShowText(text ? text : u"", &IMAGE_ERROR_ICON, nullptr, 0);
}

// Returns true only when the stored results match the inputs. After an error the flag stays clear,
// so the next call computes again and shows the message again.
bool EnsureInferenceResults(CAppInstance* app) {
  if (!app || !CAppInstance::State(app)) return false;
  if (IsUpToDate(CAppInstance::State(app))) return true;
  // Write access is requested only once a computation is needed; current results are served from
  // the read access above.
  void* state = CAppInstance::StateForWrite(app);
  if (!state) return false;
  const int status = RunInference(state);
  if (status > 1) {
    ShowInferenceError(status);
    return false;
  }
  SetFlagBits(state, FLAG_UP_TO_DATE, true);
  return true;
}

// Gives null when there is no calculator state, no current app, or the current app has another
// index. The two state getters below pass that null on, so their callers must check for it.
CAppInstance* InferenceApp() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == INFERENCE_APP_INDEX ? app : nullptr;
}
const void* InferenceState() {
  CAppInstance* app = InferenceApp();
  return app ? CAppInstance::State(app) : nullptr;
}
void* InferenceStateForWrite() {
  CAppInstance* app = InferenceApp();
  return app ? CAppInstance::StateForWrite(app) : nullptr;
}

}  // namespace inference
