/*
 * Extracts the version text byte by byte, so each byte becomes one UTF-16 unit.
 */
#include "link/rf_fw_version_marshal.h"

bool DecodeVersionText(const uint8_t* frame, size_t size, std::u16string* out) {
  if (size < 1 || frame[0] != RF_VERSION) return false;
  out->clear();
  for (size_t at = 1; at < size && frame[at] >= 32; ++at) out->push_back(static_cast<char16_t>(frame[at]));
  return true;
}
