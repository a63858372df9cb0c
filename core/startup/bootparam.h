// Boot parameters: the keys of section "ENV" of "C:\SYSTEM\MYSET.INI", and the start-progress
// marker PBITS that lets a start recover from one that did not finish.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* BOOT_PARAM_FILE = "C:\\SYSTEM\\MYSET.INI";
constexpr const char* BOOT_PARAM_SECTION = "ENV";
constexpr const char* BOOT_MODE_KEY = "PBITS";
constexpr size_t BOOT_PARAM_BYTES = 100;

// PBITS values, as the next start reads them.
constexpr int32_t BOOT_MODE_NORMAL = 0;       // the last start completed
constexpr int32_t BOOT_MODE_MEMORY_FULL = 1;  // set by the platform: "Warning: Memory full!"
constexpr int32_t BOOT_MODE_CLEARING = 2;     // set by the platform: "Clearing memory…"
constexpr int32_t BOOT_MODE_LOADING = 3;      // stopped while loading state: load again
constexpr int32_t BOOT_MODE_LOADED = 4;       // stopped after loading state: load again
// Written instead of 3 and 4 by a start that follows a cut-off one (the retry, and the clean start
// after it): stopped there too, the state files are taken for the cause and the next start loads
// clean, setting them aside.
constexpr int32_t BOOT_MODE_RELOADING = 5;
constexpr int32_t BOOT_MODE_RELOADED = 6;

// The key's value in one static 100-byte buffer that every read overwrites; "" when missing.
const char* GetBootParam(const char* key);
// Writes key = value; with overwrite 0 a key that already holds a non-empty value is kept.
// Always 0: a failing write is not reported.
int32_t SetBootParam(const char* key, const char* value, int32_t overwrite);
// The leading decimal digits of PBITS as a number, 0 when there are none.
int32_t GetBootMode();
// Writes n in decimal to PBITS, overwriting.
void SetBootMode(int32_t n);
