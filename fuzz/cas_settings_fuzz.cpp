// "cas.settings" read at start-up through the real CAS library: no input escapes as an exception,
// stalls or takes a heap beyond its size; a file the CAS cannot take is kept aside byte for byte,
// one it takes stays where it is; what was taken saves, and the saved file is taken again whole
// and saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_flash.h"
#include "language/cas/casbridge.h"

namespace {

bool Exists(const char* file) { return std::filesystem::exists(fuzzflash::Folder("cas_settings") + "/C/DATA/" + file); }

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
  SaveCasSettings(nullptr);
  const std::string saved = fuzzflash::FileBytes("cas_settings", "cas.settings");
  ForgetCasSettings();
  LoadCasSettingsOnce(nullptr);
  fuzzflash::Check(Exists("cas.settings"));
  SaveCasSettings(nullptr);
  fuzzflash::Check(fuzzflash::FileBytes("cas_settings", "cas.settings") == saved);
  ForgetCasSettings();
  return 0;
}
