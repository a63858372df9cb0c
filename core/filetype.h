// File types of the typed file store: the type selects the extension of a file's name.
#pragma once

#include <cstddef>
#include <cstdint>

enum FileType : uint32_t {
  FILE_SYSTEM = 0,
  FILE_GRAPH = 1,
  FILE_APP = 2,
  FILE_LIST = 3,
  FILE_MATRIX = 4,
  FILE_NOTE = 5,
  FILE_PROGRAM = 6,
  FILE_APP_NOTE = 7,
  FILE_APP_PROGRAM = 8,
  FILE_COMPLEX_VARIABLE = 9,  // link object kinds only, never a file
  FILE_REAL_VARIABLE = 10,    // link object kinds only, never a file
  FILE_EXAM_CONFIGS = 11,
};
constexpr uint32_t FILE_TYPE_COUNT = 12;

// A full name is at most FILE_NAME_MAX units plus the terminator, in a FILE_NAME_BUFFER buffer.
constexpr size_t FILE_NAME_MAX = 64;
constexpr size_t FILE_NAME_BUFFER = 66;

// The extension of a type ("" for FILE_SYSTEM); null for types that have no entry.
const char16_t* FileExtensionText(uint32_t type);

// One of " \ / : * ? < > |, which a file name cannot hold.
bool FileNameUnitReserved(char16_t unit);
// Base name cut to 64 units minus the extension, then the extension, into a 66-unit buffer.
// Answers 0 (and an empty name) for a null base name, a type that has no extension entry, or a
// base name whose kept units hold a control character or one of " \ / : * ? < > |.
int TypedFileName(uint32_t type, const char16_t* baseName, char16_t* name);
