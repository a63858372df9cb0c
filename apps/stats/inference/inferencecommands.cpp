// The Inference variables (the results, read only; Method, Type and AltHyp; the inputs with their
// validated stores and Pooled) and the commands DoInference, HypZ1mean … ConfT2mean.
#include <cstring>
#include <string>

#include "apps/framework/appvars.h"
#include "apps/stats/inference/inferenceapp.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/inference.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"

namespace inference {
namespace {

// Exposes the app's state block to the calculator's language as named variables, and its tests and
// intervals as commands. Inputs and results are recalled and stored by the word offset of their
// 16-byte slot, while Method, Type and AltHyp go through the flag bytes. HypZ1mean to ConfT2mean
// fill a fresh InferenceInputs from their arguments by way of SHAPES and return ComputeInference's
// values as a list, without using the state's inputs. DoInference computes from the state and
// writes the results back. The tables at the end must stay in step with the slots, Setting and
// SHAPES.
constexpr int32_t SlotWord(uint32_t slot) { return int32_t(4 * slot); }

// The entry's parameter is an offset in 32-bit words, four to a slot: SLOT_N1 is slot 2, so its
// parameter is 8. A null store makes the variable read only.
constexpr CommandEntry Var(const char16_t* name, StoreHandler store, uint32_t slot) {
  return AppVarEntry(name, RecallAppVar, store, SlotWord(slot), INFERENCE_FEATURE);
}

// ---- Method, Type, AltHyp ----
enum Setting : int32_t { SETTING_METHOD = 0, SETTING_TYPE, SETTING_ALTERNATIVE };
// Exclusive upper bounds, indexed by Setting: Method takes 0 to 1, Type 0 to 5, AltHyp 0 to 2.
constexpr uint32_t SETTING_LIMIT[3] = {2, KIND_COUNT, ALTERNATIVE_COUNT};

// Callers must test the error and not the returned app, which can be non-null when its state is
// missing. On success the error is null and State(app) may be read.
CAppInstance* StateApp(const CommandEntry* entry, CalcValue** error) {
  CAppInstance* app = AppOfEntry(entry);
  *error = nullptr;
  if (!app || !CAppInstance::State(app)) *error = MakeError(app ? ERROR_INSUFFICIENT_MEMORY : ERROR_INVALID_INPUT);
  return app;
}

uint32_t SettingOf(const void* state, int32_t which) {
  switch (which) {
    case SETTING_METHOD: return IsInterval(state) ? 1 : 0;
    case SETTING_TYPE: return KindOf(state);
    default: return AlternativeOf(state);
  }
}

// An interval of kind KIND_T1_MEAN recalls Method as 1 and Type as 4.
CalcValue* RecallSetting(const CommandEntry* entry, CalcValue**, int32_t) {
  CalcValue* error;
  CAppInstance* app = StateApp(entry, &error);
  if (error) return error;
  return IntToObject(int32_t(SettingOf(CAppInstance::State(app), entry->parameter)), 0);
}

CalcValue* StoreSetting(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  BcdReal x;
  const int32_t which = entry->parameter;
  // The value is fully checked before the state is asked for, so a refused store changes nothing.
  if (!value || !ObjectToBcd(value, &x) || !BcdIsNonNegativeInteger(&x) || !BcdIsFinite(&x))
    return MakeError(ERROR_INVALID_INPUT);
  const int32_t n = BcdToInt(&x);
  if (n < 0 || uint32_t(n) >= SETTING_LIMIT[which]) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* error;
  CAppInstance* app = StateApp(entry, &error);
  if (error) return error;
  void* state = CAppInstance::StateForWrite(app);
  if (!state) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  // The up-to-date bit stays: the results are the last computation's until one is asked for.
  if (which == SETTING_METHOD) SetMethodAndKind(state, n == 1, KindOf(state));
  // Method and kind are set by one call, so each store passes the other's present value along.
  // Storing Type 4 while Method is 1 gives the one-mean T interval, not the test.
  if (which == SETTING_TYPE) SetMethodAndKind(state, IsInterval(state), uint32_t(n));
  if (which == SETTING_ALTERNATIVE) static_cast<uint8_t*>(state)[ALTERNATIVE_BYTE] = uint8_t(n);
  return IntToObject(1, 0);
}

constexpr CommandEntry SettingVar(const char16_t* name, Setting which) {
  return AppVarEntry(name, RecallSetting, StoreSetting, which, INFERENCE_FEATURE);
}

// ---- The commands ----
struct CommandShape {
  bool interval;
  uint8_t kind;
  // The entries of fields past this count are zero, which reads as F_MEAN1, so a loop over fields
  // must stop here.
  uint8_t argumentCount;
  // Where each argument goes among the inputs; the test commands end with the alternative.
  uint8_t fields[9];
};
// F_MEAN1 to F_ALPHA are positions in InputField's pointer array and must keep its order. F_POOLED
// and F_ALTERNATIVE come after F_ALPHA because they are not BcdReal inputs; InputField returns
// null for them and the caller converts them itself.
enum Field : uint8_t { F_MEAN1, F_MEAN2, F_N1, F_N2, F_SIGMA1, F_SIGMA2, F_S1, F_S2, F_X1, F_X2, F_PI0, F_MU0,
                       F_CONF, F_ALPHA, F_POOLED, F_ALTERNATIVE };
// Indexed by the parameter of the command entries: 0 to 5 are the tests and 6 to 11 the intervals,
// each in InferenceKind order. ConfT1mean has parameter 10, which is 6 + KIND_T1_MEAN.
constexpr CommandShape SHAPES[12] = {
    {false, KIND_Z1_MEAN, 6, {F_MEAN1, F_N1, F_MU0, F_SIGMA1, F_ALPHA, F_ALTERNATIVE}},
    {false, KIND_Z2_MEAN, 8, {F_MEAN1, F_MEAN2, F_N1, F_N2, F_SIGMA1, F_SIGMA2, F_ALPHA, F_ALTERNATIVE}},
    {false, KIND_Z1_PROP, 5, {F_X1, F_N1, F_PI0, F_ALPHA, F_ALTERNATIVE}},
    {false, KIND_Z2_PROP, 6, {F_X1, F_X2, F_N1, F_N2, F_ALPHA, F_ALTERNATIVE}},
    {false, KIND_T1_MEAN, 6, {F_MEAN1, F_S1, F_N1, F_MU0, F_ALPHA, F_ALTERNATIVE}},
    {false, KIND_T2_MEAN, 9, {F_MEAN1, F_MEAN2, F_S1, F_S2, F_N1, F_N2, F_ALPHA, F_POOLED, F_ALTERNATIVE}},
    {true, KIND_Z1_MEAN, 4, {F_MEAN1, F_N1, F_SIGMA1, F_CONF}},
    {true, KIND_Z2_MEAN, 7, {F_MEAN1, F_MEAN2, F_N1, F_N2, F_SIGMA1, F_SIGMA2, F_CONF}},
    {true, KIND_Z1_PROP, 3, {F_X1, F_N1, F_CONF}},
    {true, KIND_Z2_PROP, 5, {F_X1, F_X2, F_N1, F_N2, F_CONF}},
    {true, KIND_T1_MEAN, 4, {F_MEAN1, F_S1, F_N1, F_CONF}},
    {true, KIND_T2_MEAN, 8, {F_MEAN1, F_MEAN2, F_S1, F_S2, F_N1, F_N2, F_CONF, F_POOLED}},
};

BcdReal* InputField(InferenceInputs* in, uint8_t field) {
  BcdReal* fields[F_ALPHA + 1] = {&in->mean1, &in->mean2, &in->n1, &in->n2, &in->sigma1, &in->sigma2, &in->s1,
                                  &in->s2,    &in->x1,    &in->x2, &in->pi0, &in->mu0,  &in->conf,   &in->alpha};
  return field <= F_ALPHA ? fields[field] : nullptr;
}

CalcValue* ValuesList(const BcdReal* values, int32_t n) {
  CalcValue* list = NewList(n);
  if (ValueIsError(list)) return list;
  for (int32_t i = 0; i < n; ++i) {
    CalcValue* item = BcdToObject(&values[i], 0, 1);
    if (ValueIsError(item)) {
      // The half-filled list has not been handed to anyone yet, so it is released here before the
      // item's error is returned in its place.
      ValueDestroyIfUnused(list);
      return item;
    }
    ListSetItem(list, uint32_t(i), item);
  }
  return list;
}

// Arguments are placed by the command's shape: the five of HypZ1prop go to x1, n1, pi0, alpha and
// the alternative. Inputs that the shape does not name keep their defaults.
CalcValue* RunInferenceCommand(const CommandEntry* entry, CalcValue** args, int32_t count) {
  const int32_t index = entry->parameter;
  if (index < 0 || index >= 12) return MakeError(ERROR_INVALID_INPUT);
  const CommandShape& shape = SHAPES[index];
  if (count != shape.argumentCount) return MakeError(ERROR_INVALID_INPUT);
  InferenceInputs in;
  for (int32_t i = 0; i < count; ++i) {
    BcdReal x;
    if (!args[i] || !ObjectToBcd(args[i], &x)) return MakeError(ERROR_INVALID_INPUT);
    const uint8_t field = shape.fields[i];
    if (BcdReal* slot = InputField(&in, field)) {
      *slot = x;
    } else if (field == F_POOLED) {
      in.pooled = BcdToInt(&x) != 0;
    } else {
      const int32_t alternative = BcdToInt(&x);
      if (alternative < 0 || alternative >= int32_t(ALTERNATIVE_COUNT)) return MakeError(ERROR_INVALID_INPUT);
      in.alternative = alternative;
    }
  }
  BcdReal values[T_TEST_RECORD_SIZE];
  const int status = ComputeInference(shape.interval, shape.kind, in, values);
  // Statuses 0 and 1 are both success; a higher one is itself the error number to report.
  if (status > 1) return MakeError(status);
  return ValuesList(values, MethodRow(shape.interval, shape.kind).valueCount);
}

constexpr CommandEntry Command(const char16_t* name, RunHandler run, int32_t parameter, uint8_t arguments) {
  CommandEntry e = AppVarEntry(name, run, nullptr, parameter, INFERENCE_FEATURE);
  // Equal minimum and maximum fix the argument count; it must match the command's argumentCount in
  // SHAPES, which RunInferenceCommand checks again.
  e.minArgs = arguments;
  e.maxArgs = arguments;
  e.kindFlags = APP_VAR_KIND_FLAGS & ~CMD_LISTWISE;  // a list argument is refused, not mapped
  return e;
}

// Units from 0x80 up count as part of a name because the app's own names use them, such as the
// subscript in Mean₁.
bool IdentifierUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c >= 0x80;
}

}  // namespace

int32_t InferenceNameHook(const char16_t* text, CommandEntry** outEntry, CAppInstance* instance) {
  if (outEntry) *outEntry = nullptr;
  // "Type" is also a command of the language: while this app is current, the name is its kind.
  static constexpr char16_t NAME[] = u"Type";
  constexpr int32_t UNITS = 4;
  // The unit after the four letters decides whether the name ends there: "Type:=1" matches, while
  // "Types" and "Type1" are left to the language. The return value is the number of units taken, 0
  // for no match.
  if (!text || std::char_traits<char16_t>::compare(text, NAME, UNITS) != 0 || IdentifierUnit(text[UNITS])) return 0;
  if (!outEntry) return UNITS;
  auto* entry = static_cast<CommandEntry*>(Alloc64());
  if (!entry) return 0;
  // The table entry is const and has no owner of its own, so the flag and the owner are set on a
  // copy placed in new storage.
  CommandEntry fresh = INFERENCE_SYMBOLIC_ENTRIES[SETTING_TYPE];
  fresh.kindFlags |= CMD_RUNTIME;
  fresh.owner = instance;
  *entry = fresh;
  *outEntry = entry;
  return UNITS;
}

CalcValue* RunDoInference(const CommandEntry* entry, CalcValue**, int32_t count) {
  if (count != 0) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* error;
  CAppInstance* app = StateApp(entry, &error);
  if (error) return error;
  // Computed on a copy, so that a failure leaves the block (and its bit) exactly as it was.
  uint8_t copy[INFERENCE_STATE_BYTES];
  std::memcpy(copy, CAppInstance::State(app), sizeof copy);
  const int status = RunInference(copy);
  if (status > 1) return MakeError(status);
  // Write access is asked for only once the computation has succeeded. The copy holds the whole
  // block, flag bytes included, and RunInference leaves the up-to-date bit as it found it.
  void* state = CAppInstance::StateForWrite(app);
  if (!state) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  std::memcpy(state, copy, sizeof copy);
  return IntToObject(1, 0);
}

const CommandEntry INFERENCE_RESULT_ENTRIES[8] = {
    Var(u"Result", nullptr, SLOT_RESULT),       Var(u"TestScore", nullptr, SLOT_TEST_SCORE),
    Var(u"TestValue", nullptr, SLOT_TEST_VALUE), Var(u"CritScore", nullptr, SLOT_CRIT_SCORE),
    Var(u"CritVal1", nullptr, SLOT_CRIT_VAL1),   Var(u"CritVal2", nullptr, SLOT_CRIT_VAL2),
    Var(u"Prob", nullptr, SLOT_PROB),            Var(u"DF", nullptr, SLOT_DF),
};

// Must keep the order of Setting, since InferenceNameHook picks the entry at SETTING_TYPE.
const CommandEntry INFERENCE_SYMBOLIC_ENTRIES[3] = {
    SettingVar(u"Method", SETTING_METHOD),
    SettingVar(u"Type", SETTING_TYPE),
    SettingVar(u"AltHyp", SETTING_ALTERNATIVE),
};

// Each input's store handler sets the range it accepts. Pooled is a bit and not a slot: byte 368
// gives word 92 and bit 1, the bit of FLAG_POOLED.
const CommandEntry INFERENCE_NUMERIC_ENTRIES[15] = {
    Var(u"Alpha", StoreAppVarFraction, SLOT_ALPHA),
    Var(u"Conf", StoreAppVarFraction, SLOT_CONF),
    Var(u"Mean\u2081", StoreAppVar, SLOT_MEAN1),
    Var(u"Mean\u2082", StoreAppVar, SLOT_MEAN2),
    Var(u"\u03C3\u2081", StoreAppVarPositive, SLOT_SIGMA1),
    Var(u"\u03C3\u2082", StoreAppVarPositive, SLOT_SIGMA2),
    Var(u"s\u2081", StoreAppVarPositive, SLOT_S1),
    Var(u"s\u2082", StoreAppVarPositive, SLOT_S2),
    // A success count of 0 is a sample like any other.
    Var(u"x\u2081", StoreAppVarCount, SLOT_X1),
    Var(u"x\u2082", StoreAppVarCount, SLOT_X2),
    Var(u"n\u2081", StoreAppVarPositiveInteger, SLOT_N1),
    Var(u"n\u2082", StoreAppVarPositiveInteger, SLOT_N2),
    Var(u"\u00B5\u2080", StoreAppVar, SLOT_MU0),
    Var(u"\u03C0\u2080", StoreAppVar, SLOT_PI0),
    AppVarEntry(u"Pooled", RecallAppFlag, StoreAppFlag, AppFlagParameter(FLAGS_BYTE / 4, 8 * (FLAGS_BYTE % 4) + 1),
                INFERENCE_FEATURE),
};

// The number after the handler is the index into SHAPES and the last one the argument count.
// DoInference takes no arguments and does not use SHAPES.
const CommandEntry INFERENCE_COMMAND_ENTRIES[13] = {
    Command(u"DoInference", RunDoInference, 0, 0),
    Command(u"HypZ1mean", RunInferenceCommand, 0, 6),
    Command(u"HypZ2mean", RunInferenceCommand, 1, 8),
    Command(u"HypZ1prop", RunInferenceCommand, 2, 5),
    Command(u"HypZ2prop", RunInferenceCommand, 3, 6),
    Command(u"HypT1mean", RunInferenceCommand, 4, 6),
    Command(u"HypT2mean", RunInferenceCommand, 5, 9),
    Command(u"ConfZ1mean", RunInferenceCommand, 6, 4),
    Command(u"ConfZ2mean", RunInferenceCommand, 7, 7),
    Command(u"ConfZ1prop", RunInferenceCommand, 8, 3),
    Command(u"ConfZ2prop", RunInferenceCommand, 9, 5),
    Command(u"ConfT1mean", RunInferenceCommand, 10, 4),
    Command(u"ConfT2mean", RunInferenceCommand, 11, 8),
};

}  // namespace inference
