// Sequence terms over a state block from outside: the ten flag bytes as the block holds them and
// up to thirty definition texts (U(1), U(2), general term of U1 … U0) in the slots as they were
// read, with no analysis since; every sequence's terms are then read as the plot and the table
// read them, once with the block's flags and once after the analysis. No input may crash, hang or
// leave a value behind: the second run of an input must leave the value count as it found it (the
// first may make values that are kept, a home list read at its first use, a variable a definition
// stores into).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/graphing/sequence/sequenceanalysis.h"
#include "apps/graphing/sequence/sequenceapp.h"
#include "apps/graphing/sequence/sequencecache.h"
#include "apps/graphing/sequence/sequencevariables.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "fuzz/fuzz_flash.h"
#include "language/languageservices.h"
#include "numbers/errorobject.h"
#include "language/parser/parser.h"
#include "numbers/values.h"

namespace {

using namespace sequenceapp;

CAppInstance* SequenceApp() {
  static CAppInstance* app = [] {
    CalcState* core = fuzzflash::Core();
    InstallAppsStartup();
    InstallLanguageServices();
    InstallAppVariables();
    InstallEquationTemplate();
    InstallSequenceApp();
    fuzzflash::PutInput("sequence_terms", "unused", nullptr, 0);
    RebuildAppList();
    CAppInstance* found = FindAppInstance(core, u"Sequence");
    if (found) CalcState::SetCurrentApp(core, found, 0);
    return found;
  }();
  return app;
}

void ClearAll(CAppInstance* app) {
  void* state = CAppInstance::StateForWrite(app);
  const EquationAppLayout* layout = EquationLayoutOf(app);
  for (int32_t k = 0; k < int32_t(SEQUENCE_COUNT); ++k)
    for (int32_t e = 0; e < 3; ++e) EquationEmptySlot(state, EquationSlotOffset(layout, k, e));
  EmptySequenceCache(state);
}

void ReadTerms() {
  for (int32_t k = 0; k < int32_t(SEQUENCE_COUNT); ++k)
    for (int32_t n : {1, 2, 3, 9, 40}) {
      BcdReal out;
      SequenceTermAt(&out, k, IntToBcdValue(n));
    }
}

void Run(CAppInstance* app, const uint8_t* data, size_t size) {
  ClearAll(app);
  // The texts: lines of ASCII after the flag bytes, slot after slot.
  std::vector<std::u16string> texts(1);
  for (size_t i = SEQUENCE_COUNT; i < size && texts.size() <= 3 * SEQUENCE_COUNT; ++i) {
    if (data[i] == '\n')
      texts.emplace_back();
    else if (data[i] >= 0x20 && data[i] < 0x7F)
      texts.back().push_back(char16_t(data[i]));
  }
  for (size_t s = 0; s < texts.size() && s < 3 * SEQUENCE_COUNT; ++s) {
    if (texts[s].empty()) continue;
    CalcValue* v = ParseText(texts[s].c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    if (!v || ValueIsError(v)) continue;
    ValueAddRef(v);
    SetSlotValue(app, int32_t(s / 3), int32_t(s % 3), v);
    ValueRelease(v);
  }
  auto* state = static_cast<uint8_t*>(CAppInstance::StateForWrite(app));
  for (uint32_t k = 0; k < SEQUENCE_COUNT; ++k) state[SEQUENCE_FLAG_BYTES + k] = data[k];
  SetStateWordAt(state, EQ_CHECK_WORD, 0x3FF);
  ReadTerms();
  AnalyseSequences(app);
  ReadTerms();
  ClearAll(app);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CAppInstance* app = SequenceApp();
  if (!app || size < SEQUENCE_COUNT) return 0;
  Run(app, data, size);
  const ValuePoolCounts before = GetValuePoolCounts();
  Run(app, data, size);
  const ValuePoolCounts after = GetValuePoolCounts();
  fuzzflash::Check(after.pool16InUse == before.pool16InUse && after.pool64InUse == before.pool64InUse);
  return 0;
}
