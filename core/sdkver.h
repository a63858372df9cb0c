// The version of the OS library "sdklib.dll", read from its version resource: it decides whether
// the resource data is opened by UTF-16 or by 8-bit name.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* SDK_LIBRARY_NAME = "sdklib.dll";
constexpr size_t SDK_VERSION_TEXT_BYTES = 32;
constexpr size_t SDK_VERSION_KEY_COUNT = 9;
constexpr size_t SDK_VERSION_VALUE_UNITS = 64;

// What a version-information block holds that the system looks at.
struct VersionInfo {
  uint32_t fixed[4] = {};  // the fixed part's four version words
  // Values of the standard string keys (in SdkVersionKeys() order); empty when absent, cut to 63 units.
  char16_t values[SDK_VERSION_KEY_COUNT][SDK_VERSION_VALUE_UNITS] = {};
};

// The nine standard string keys; FileVersion is the one used.
const char* const* SdkVersionKeys();
constexpr size_t SDK_KEY_FILE_VERSION = 3;

// Parses a version-information block: root "VS_VERSION_INFO" (any letter case), fixed part, then
// "StringFileInfo" and "VarFileInfo" children aligned to 4 bytes. False for any other child or a
// length that does not fit.
bool ParseVersionInfo(const uint8_t* data, size_t size, VersionInfo* out);
// "a, b, c, d" (each as %i reads it) → a × 65536 + b × 256 + c; 0 unless four numbers are read.
uint32_t VersionFromText(const char* text);

// Major × 65536 + minor × 256 + third of the library's FileVersion; 0 when it cannot be read. The
// first call's result is kept for later calls.
uint32_t GetSdkVersion();
// Forgets the kept result, so the next call reads the library again (tests).
void SdkVersionReset();
