// The list editor's saved view state as the view framework hands it back: any record decodes or
// is refused, reads nothing outside it, and a decoded record encodes again to the same head and a
// text that is a prefix of what the record held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "home/listedit/listedit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> record(data, data + size);  // an exact-size copy, so overreads show
  listview::ListEditState state;
  char16_t text[64];
  if (!listview::DecodeListEditState(record.data(), uint32_t(record.size()), &state, text, 64)) return 0;
  std::vector<uint8_t> again(listview::EncodeListEditState(state, text, nullptr, 0));
  const uint32_t written = listview::EncodeListEditState(state, text, again.data(), uint32_t(again.size()));
  if (written != again.size() || written < listview::LIST_EDIT_STATE_HEAD) std::abort();
  // Head words 0-10 come back; word 11 is reserved and written as 0.
  if (std::memcmp(again.data(), record.data(), 44) != 0) std::abort();
  for (uint32_t i = listview::LIST_EDIT_STATE_HEAD; i + 2 < written; ++i)
    if (i >= record.size() || again[i] != record[i]) std::abort();
  return 0;
}
