// The auto-run update package: a copy of the tool's own program file with the items' data
// (scrambled), an optional tutorial document and a trailer appended, the trailer's 128-byte header
// 16,384 bytes before the end, followed by the items' 562-byte records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/pcflasher/platform/win32.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/update_set.h"

// Payload data is scrambled in chunks of this size, each chunk's chain starting from the seed.
inline constexpr uint32_t PAYLOAD_CHUNK_SIZE = 16384;
inline constexpr uint32_t AUTO_RUN_HEADER_SIZE = 128;
inline constexpr uint32_t AUTO_RUN_TRAILER_SIZE = 16384;  // the header starts this far from the end
inline constexpr size_t AUTO_RUN_HEADER_TEXT_SIZE = 32;
inline constexpr const char* AUTO_RUN_HEADER_TEXT = "ZRW Auto Update Tool Header V03";  // and its NUL
inline constexpr const char* TUTORIAL_FILE_NAME = "Mirel Update Tutor.doc";
inline constexpr const char* SAVING_STATUS_FORMAT = "Saving : %s";
inline constexpr const char* CHECKING_STATUS_FORMAT = "Checking code : %s";
inline constexpr const char* PACKAGE_ITEM_NAME_FORMAT = "System Code Part%d";

struct AutoRunHeader {
  std::array<char, AUTO_RUN_HEADER_TEXT_SIZE> text{};
  uint32_t headerSize = AUTO_RUN_HEADER_SIZE;
  uint32_t itemCount = 0;
  uint64_t markerOffset = 0;
  std::array<char, MARKER_TEXT_SIZE> markerText{};
  uint32_t seed = 0;
  uint32_t markerGroup = 0;
  std::array<char, CODE_VERSION_SIZE> codeVersion{};
  uint64_t tutorialOffset = 0;
  uint64_t tutorialLength = 0;
};
using AutoRunHeaderBytes = std::array<uint8_t, AUTO_RUN_HEADER_SIZE>;
AutoRunHeaderBytes EncodeAutoRunHeader(const AutoRunHeader& header);
AutoRunHeader DecodeAutoRunHeader(const AutoRunHeaderBytes& bytes);
// The header text with its NUL and the size 128.
bool IsAutoRunHeader(const AutoRunHeader& header);

// The process-wide scrambling seed: its low byte is the seed, 0 means plain data. The writer
// threads read it while an update runs.
void SetScramblingSeed(uint32_t seed);
uint32_t GetScramblingSeed();

// One chunk in place with the current seed; nothing changes while the seed is 0.
void ScramblePayload(uint8_t* buffer, size_t n);
void UnscramblePayload(uint8_t* buffer, size_t n);

// The running CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR).
void Crc16Reset();
void Crc16Update(const uint8_t* bytes, size_t n);
uint16_t Crc16Get();

// Appends one source file, scrambled with the current seed, to the open package; its plain CRC
// goes to *crc. 0, 105, 109, 110 or 112.
int CopyPayload(HANDLE package, const char* sourcePath, uint16_t* crc);
// Writes a package of the current update set, marker and code version; 0 or a result code.
int CreateAutoRunPackage(const char* outputPath);
// True when the running program's file carries a package (and then takes its code version); the
// item count becomes 0 either way.
bool IsAutoRunPackage();
// Loads the item table, marker, seed and code version from the running program's package; 0 or a
// result code, kept for the auto-run update (PackageLoadResult).
int LoadPackage();
int PackageLoadResult();  // 0 until a package load failed
// Re-reads one item's data from the package and compares its CRC-16; 0 or a result code.
int CheckCodeCrc(const UpdateItem& item);
// Where the package's tutorial document goes: the private temporary directory and its name; empty
// when there is no such directory.
std::string TutorialPath();
// Writes the running program's tutorial document to TutorialPath(), replacing a file or a link
// there; the item count becomes 0. 0, 111, 113, 120, 131, 132 or 133.
int ExtractTutorial();
