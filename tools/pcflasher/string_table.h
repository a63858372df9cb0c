// The tool's string table: every message, filter and name the tool shows, under its identifier
// (result codes are message identifiers, result_codes.h).
#pragma once

#include <string>

inline constexpr int IDS_ABOUTBOX = 101;           // the system-menu entry of the About box
inline constexpr int MESSAGE_QUIT_UPDATE = 102;
inline constexpr int IDS_UPDATE_FILE_FILTER = 103;
inline constexpr int IDS_EXE_FILE_FILTER = 121;
inline constexpr int MESSAGE_UPDATE_DONE = 128;
inline constexpr int MESSAGE_UPDATE_CRITICAL = 129;
inline constexpr int MESSAGE_SYSTEM_VERSION = 130;
inline constexpr int IDS_TUTORIAL_NAME = 134;

// The text of string `id`; empty when the table has none.
std::string LoadToolString(int id);
