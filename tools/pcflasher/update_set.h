// The update set: up to ten update items (source file, drive group, drive address), the marker an
// auto-run update checks first and the code version, read from ".\pcflasher.ini".
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr uint32_t UPDATE_ITEM_SIZE = 562;
inline constexpr int MAX_UPDATE_ITEMS = 10;
inline constexpr size_t UPDATE_ITEM_PATH_SIZE = 261;  // 260 characters and a NUL
inline constexpr size_t MARKER_TEXT_SIZE = 16;
inline constexpr size_t CODE_VERSION_SIZE = 8;
inline constexpr const char* SETTINGS_FILE = ".\\pcflasher.ini";
inline constexpr const char* BOOT_CODE_FILE_NAME = "ZRWBOOT0.BIN";

struct UpdateItem {
  uint32_t recordSize = UPDATE_ITEM_SIZE;
  uint32_t driveGroup = 0;
  uint64_t driveAddress = 0;
  uint64_t fileOffset = 0;
  uint64_t length = 0;
  std::array<char, UPDATE_ITEM_PATH_SIZE> filePath{};
  std::array<char, UPDATE_ITEM_PATH_SIZE> displayName{};
  uint32_t bootCodeFlag = 0;
  uint16_t crc = 0;
};

using UpdateItemBytes = std::array<uint8_t, UPDATE_ITEM_SIZE>;
UpdateItemBytes EncodeUpdateItem(const UpdateItem& item);
// The texts are cut at 260 characters when a stored record has no NUL in its field.
UpdateItem DecodeUpdateItem(const UpdateItemBytes& bytes);

struct UpdateMarker {
  uint32_t driveGroup = 0;
  uint64_t offset = 0;
  std::array<char, MARKER_TEXT_SIZE> text{};
};

// The whole set; one lives for the run (CurrentUpdateSet), the functions below work on it.
struct UpdateSet {
  std::array<UpdateItem, MAX_UPDATE_ITEMS> items{};
  int count = 0;
  int scanItems = 0;
  UpdateMarker marker;
  std::array<char, CODE_VERSION_SIZE> codeVersion{};
  int loadResult = 0;  // what loading the package gave; an auto-run update stops with it
};
UpdateSet& CurrentUpdateSet();
void ResetUpdateSet();

// Reads the settings file; with the auto-run flag set loads the running program's package instead.
void LoadSettings(bool autoRun);

int GetUpdateItemCount();
void SetUpdateItemCount(int n);  // above 9 is 10, below 0 is 0
bool GetUpdateItem(int i, std::string* path, uint32_t* group, uint64_t* address);
// Fills item i (0 to 9) and measures its file now; false for another i or a path over 260 characters.
bool SetUpdateItem(int i, const char* path, uint32_t group, uint64_t address);
// The first item whose path ends with `name` (without regard to case).
bool FindUpdateItemByFileName(const char* name, uint32_t* group, uint64_t* address);
bool IsBootCodeFile(const char* path);
uint64_t GetFileSize64(const char* path);  // 0 when the file can't be opened

void SetMarker(uint32_t group, uint64_t offset, const char* text);  // keeps 15 characters
void GetMarker(uint32_t* group, uint64_t* offset, std::string* text);
void SetCodeVersion(const char* text);  // keeps 7 characters
std::string GetCodeVersion();
