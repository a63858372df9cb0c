// State shared by the parts of the host OS. Not for firmware code.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/mirel/mirel.h"

namespace mirel::detail {

// Services call this with their number and a short account of the call when the trace is on.
bool Tracing();
void Trace(uint32_t service, const std::string& text);
bool TraceOn();  // the trace itself, not the kill that counts the traced calls

std::string WideToUtf8(const char16_t* text);
std::u16string Utf8ToWide(const std::string& text);

// The flash side of file names: device path → host path, letter case resolved. "" when the
// name cannot be a file (device paths, "..", empty).
std::string ResolvePath(const std::string& name);
std::string CurrentFolder();
// The program file, or a file beside it named like it with another extension (its resource data).
bool IsProgramFile(const std::string& hostPath);  // the current folder as a device path, "C:\" at start

void ResetScheduler();
void ResetFiles();

}  // namespace mirel::detail
