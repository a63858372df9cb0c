// Reading private-profile files; the Win32 entry points are in win32.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace winhost {

// The host path of a Win32 file name, each part matched without regard to case where the exact
// name does not exist (".\pcflasher.ini" finds PCFLASHER.INI).
std::string ResolvePathIgnoringCase(const char* path);

// The value of `key` in `section` of the file, blanks around it removed; nullopt when the file,
// section or key is missing.
std::optional<std::string> ReadProfileValue(const char* section, const char* key, const char* file);

// The leading signed number of a value: decimal, or hexadecimal after "0x"; 0 when there is none;
// held to the 64-bit range.
int64_t ParseProfileInteger(const std::string& value);

}  // namespace winhost
