// App files as start-up reads them: the header chooses the app, the state block and every record
// go to that app's reader; the state is then used (modes read), written back and read again. No
// input may crash, hang or allocate beyond what its bytes hold.
#include <cstdint>
#include <cstdlib>

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "fuzz/fuzz_flash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::Core();
  fuzzflash::PutInput("app_file", "A.kvapp", data, size);
  for (int round = 0; round < 2; ++round) {
    CAppInstance* app = NewAppInstanceFromFile(u"A");
    if (!app) return 0;
    CAppInstance::State(app);
    CAppInstance::ModeSetting(app);
    CAppInstance::ModeSetting2(app);
    CAppInstance::AngleSetting(app);
    CAppInstance::ComplexSetting(app);
    CAppInstance::StorageSize(app);
    // Written back on the first round (what start-up would save), read back on the second.
    if (round == 0) CAppInstance::StateForChange(app);
    DestroyAppInstance(app);
  }
  return 0;
}
