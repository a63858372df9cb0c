// "cas.settings" read at start-up through the real CAS library: no input escapes as an exception,
// stalls or takes a heap beyond its size; a file the CAS cannot take is kept aside byte for byte,
// one it takes stays where it is; the history it held is printed and added to as the CAS home
// does; what was taken saves, and the saved file is taken again whole and saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/memory.h"
#include "fuzz/fuzz_flash.h"
#include "language/cas/casbridge.h"
#include "numbers/values.h"

namespace {

bool Exists(const char* file) { return std::filesystem::exists(fuzzflash::Folder("cas_settings") + "/C/DATA/" + file); }

// Every entry the history holds has an id and an expression the library prints; the count stays
// within the history's limit. Answers the newest entry's text.
std::u16string WalkHistory() {
  const int32_t count = CasHistoryCount();
  fuzzflash::Check(count >= 0 && count <= 128);
  std::u16string newest;
  for (int32_t i = 0; i < count; ++i) {
    CalcValue* entry = CasHistoryEntry(i);
    fuzzflash::Check(entry != nullptr);
    char16_t* text = CasExpressionText(entry, nullptr);
    if (i == 0 && text) newest = text;
    MemFree(text);
    ValueDestroyIfUnused(entry);
  }
  fuzzflash::Check(CasHistoryEntry(count) == nullptr && CasHistoryIdAt(count) == 0);
  (void)CasHistoryStorageSize();
  return newest;
}

// One input and its result added under the next entry number, as the CAS home adds an entry.
void AddEntry() {
  CalcValue* input = CasEvaluateText(u"x+x", true);
  CalcValue* result = CasEvaluateText(u"2*x", true);
  if (input && result) CasHistoryAdd(result, input, 2);
  if (input) ValueDestroyIfUnused(input);
  if (result) ValueDestroyIfUnused(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::PutInput("cas_settings", "cas.settings", data, size);
  std::filesystem::remove(fuzzflash::Folder("cas_settings") + "/C/DATA/cas.settings.bad");
  const std::string input(reinterpret_cast<const char*>(data), size);
  ForgetCasSettings();
  LoadCasSettingsOnce(nullptr);
  if (Exists("cas.settings.bad")) {
    fuzzflash::Check(!Exists("cas.settings") && fuzzflash::FileBytes("cas_settings", "cas.settings.bad") == input);
  } else {
    fuzzflash::Check(fuzzflash::FileBytes("cas_settings", "cas.settings") == input);
  }
  WalkHistory();
  const int32_t before = CasHistoryCount();
  AddEntry();
  const int32_t count = CasHistoryCount();
  fuzzflash::Check(count == (before + 2 < 128 ? before + 2 : 128));
  const std::u16string newest = WalkHistory();
  SaveCasSettings(nullptr);
  const std::string saved = fuzzflash::FileBytes("cas_settings", "cas.settings");
  std::filesystem::remove(fuzzflash::Folder("cas_settings") + "/C/DATA/cas.settings.bad");
  ForgetCasSettings();
  LoadCasSettingsOnce(nullptr);
  fuzzflash::Check(Exists("cas.settings") && !Exists("cas.settings.bad"));
  fuzzflash::Check(CasHistoryCount() == count && WalkHistory() == newest);
  SaveCasSettings(nullptr);
  fuzzflash::Check(fuzzflash::FileBytes("cas_settings", "cas.settings") == saved);
  ForgetCasSettings();
  return 0;
}
