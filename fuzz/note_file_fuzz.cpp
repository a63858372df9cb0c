// Note files: raw UTF-16 of any length and content, read at the earliest use, changed and written
// back, then read again the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/calcstate.h"
#include "core/programs/notes.h"
#include "core/stringutil.h"
#include "fuzz/fuzz_flash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CalcState* core = fuzzflash::Core();
  fuzzflash::PutInput("note_file", "N.kvnote", data, size);
  AddNoteFromFile(u"N", core);
  const char16_t* text = NoteLoadText(core, 0);
  std::u16string first = text ? std::u16string(text) : std::u16string();
  // A received note of the same text replaces it and is written; reading it gives the text again.
  if (text) fuzzflash::Check(StoreReceivedNote(core, u"N", first.c_str()) >= 0);
  SaveChangedNotes(core);
  ReleaseNoteList(core);
  AddNoteFromFile(u"N", core);
  const char16_t* again = NoteLoadText(core, 0);
  if (text) fuzzflash::Check(again && std::u16string(again) == first);
  ReleaseNoteList(core);
  return 0;
}
