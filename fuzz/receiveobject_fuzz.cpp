// Received file messages: any bytes, with the check word made right so that the type handlers are
// reached. Nothing may be written outside the data folder, and no length may lead a read astray.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/calcstate.h"
#include "core/linkobjects/filemessage.h"
#include "core/linkobjects/receiveobject.h"
#include "core/programs/notes.h"
#include "core/programs/programstore.h"
#include "fuzz/fuzz_flash.h"
#include "numbers/values.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Only C/DATA and C/UPDATE and the files inside C/DATA may exist.
void CheckFlashHoldsOnlyData(const std::string& flash) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::recursive_directory_iterator(flash)) {
    fs::path rel = fs::relative(e.path(), flash);
    auto it = rel.begin();
    Check(it != rel.end() && *it == "C");
    if (++it == rel.end()) continue;
    Check(*it == "DATA" || *it == "UPDATE");
    if (*it == "UPDATE") Check(++it == rel.end());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& flash = fuzzflash::Folder("receiveobject");
  std::filesystem::remove_all(flash + "/C");
  FileStoreReset();
  static CalcState* core = [] {
    auto* c = new CalcState();
    gCalcState = c;
    return c;
  }();
  std::vector<uint8_t> message(data, data + size);
  if (size >= FILE_MESSAGE_NAME && LinkMessageLength(message.data()) + LINK_HEADER_BYTES <= size) StoreCheckWord(message.data());
  int32_t result = ReceiveObject(core, message.data(), message.size());
  Check(result == 0 || result == 1);
  CheckFlashHoldsOnlyData(flash);
  ReleaseProgramList(core);
  ReleaseNoteList(core);
  for (auto*& v : core->lists) ValueSlotRelease(&v), v = nullptr;
  for (auto*& v : core->matrices) ValueSlotRelease(&v), v = nullptr;
  for (int i = 0; i < VALUE_SLOT_HOME_HISTORY; ++i) ValueSlotRelease(&core->valueTable[i]), core->valueTable[i] = nullptr;
  return 0;
}
