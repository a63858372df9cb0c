// A flash folder of the fuzz program's own, made once and removed at exit; each input starts with
// the file store set up anew. It lives in memory (tmpfs) where the host has one: on disk every
// input would wait on the file system.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/calcstate.h"
#include "core/filestore.h"
#include "platform/mirel/mirel_host.h"

namespace fuzzflash {

inline std::filesystem::path MemoryFolder() {
  std::error_code e;
  if (std::filesystem::is_directory("/dev/shm", e) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

inline const std::string& Folder(const char* name) {
  // Never destroyed: the exit handler below still needs it.
  static const std::string* folder = [name] {
    auto* f = new std::string((MemoryFolder() /
                               ("devicefw-fuzz-" + std::string(name) + "-" + std::to_string(::getpid())))
                                  .string());
    std::filesystem::remove_all(*f);
    mirel::host::SetFlashFolder(*f);
    mirel::host::Reset();
    std::atexit([] { std::filesystem::remove_all(Folder(nullptr)); });
    return f;
  }();
  return *folder;
}

// Puts the input as the data file `file` ("calc.settings", "M0.kvmat", ...).
inline void PutInput(const char* fuzzName, const char* file, const uint8_t* data, size_t size) {
  const std::string& flash = Folder(fuzzName);
  FileStoreReset();
  EnsureDataFolders();
  std::ofstream f(flash + "/C/DATA/" + file, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A property of the target that does not hold stops the run, as a crash would.
inline void Check(bool ok) {
  if (!ok) std::abort();
}

// The one core object of the program, as on the device (it holds lists and the CAS context).
inline CalcState* Core() {
  static CalcState* core = [] {
    auto* c = new CalcState();
    gCalcState = c;
    return c;
  }();
  return core;
}

inline std::string FileBytes(const char* fuzzName, const char* file) {
  std::ifstream f(Folder(fuzzName) + "/C/DATA/" + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace fuzzflash
