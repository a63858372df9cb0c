// "calc.settings" reader: cut files, flipped bits and huge counts restore whole records only,
// allocate nothing larger than the file, and what was restored saves and reloads unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/calcsettings.h"
#include "fuzz/fuzz_flash.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Run on both outcomes of a load, so a refused file too must leave counts and sizes that its own
// length could have paid for.
void CheckBounds(const CalcSettingsContent& c, size_t size) {
  // Emptiness has a single form: size 0 goes with a null pointer and no other size does, so either
  // test alone tells whether a blob holds bytes.
  auto blob = [size](const Blob& b) { Check(b.size <= size && (b.size == 0) == (b.bytes == nullptr)); };
  Check(c.homeCount <= HISTORY_SLOTS && c.rpnCount <= HISTORY_SLOTS);
  for (uint32_t i = 0; i < c.homeCount; ++i) blob(c.home[i]);
  for (uint32_t i = 0; i < c.rpnCount; ++i) blob(c.rpn[i]);
  // Six bytes a record is the floor: a 60-byte file may claim 10 apps, while 11 would need 66.
  // Widening before the multiplication keeps a huge count from wrapping round to a small product.
  Check(uint64_t(c.appCount) * 6 <= size && c.appCapacity <= c.appCount + APP_SLOT_STEP);
  Check(uint64_t(c.userCount) * USER_VARIABLE_RECORD_BYTES <= size);
  for (uint32_t i = 0; i < c.userCount; ++i) blob(c.userValues[i]);
  blob(c.clipboard);
  blob(c.ans);
  blob(c.rpnAns);
  blob(c.programOrder);
  blob(c.noteOrder);
  blob(c.heldDocument);
  Check(uint64_t(c.listPart.valueCount) * 4 <= size && uint64_t(c.listPart.textCount) * 2 <= size);
  for (uint32_t i = 0; i < c.appCount; ++i) Check(c.apps[i].name[APP_NAME_UNITS - 1] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::PutInput("calc_settings", "calc.settings", data, size);
  CalcSettingsContent content;
  CalcSettingsContentInit(&content);
  content.heldLayout = {{0, 8, 76}, 3};
  PersistentBlock block = DefaultPersistentBlock();
  CalcSettingsLoad result = LoadCalcSettings(&block, &content);
  CheckBounds(content, size);
  if (result == CalcSettingsLoad::Loaded) {
    Check(uint32_t(block.appEntryCount) == content.appCount);
    Check(WriteCalcSettingsFile(block, content) == 0);
    // Taken before the second save, which goes to the same path and replaces these bytes.
    std::string first = fuzzflash::FileBytes("calc_settings", "calc.settings");
    CalcSettingsContent again;
    CalcSettingsContentInit(&again);
    // The second content starts from the same held layout as the first, so that a difference
    // between the two saves can't come from the starting values.
    again.heldLayout = content.heldLayout;
    PersistentBlock block2 = DefaultPersistentBlock();
    Check(LoadCalcSettings(&block2, &again) == CalcSettingsLoad::Loaded);
    Check(WriteCalcSettingsFile(block2, again) == 0);
    Check(fuzzflash::FileBytes("calc_settings", "calc.settings") == first);
    CalcSettingsContentFree(&again);
  } else {
    Check(content.recordsRestored == 0);
  }
  CalcSettingsContentFree(&content);
  return 0;
}
