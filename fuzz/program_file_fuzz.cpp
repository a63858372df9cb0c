// Program files as the start-up walk and the earliest use read them: the name table, the variable
// values and the source compiled; an export looked up; the program written back and read again.
// No input may crash, hang or allocate beyond what its bytes hold.
#include <cstdint>
#include <cstdlib>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/programstore.h"
#include "fuzz/fuzz_flash.h"

namespace {

// Reads the program "P" as a use does and answers its size.
uint32_t LoadProgram(ProgramRecord* program) {
  ProgramInitFromFile(program, u"P", 1);
  ProgramLoad(program);
  ProgramFindExport(program, u"P");
  return ProgramStorageSize(program);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::Core();
  fuzzflash::PutInput("program_file", "P.kvprgm", data, size);
  ProgramRecord program;
  LoadProgram(&program);
  // Written back as the power-down save does, the file reads again to the same size.
  program.flags |= PROGRAM_FLAG_CHANGED;
  ProgramSave(&program);
  uint32_t saved = ProgramStorageSize(&program);
  ProgramDestroy(&program);
  ProgramRecord again;
  LoadProgram(&again);
  again.cachedSize = -1;
  fuzzflash::Check(ProgramStorageSize(&again) == saved);
  ProgramDestroy(&again);
  return 0;
}
