// The program catalogue's list: the current app's program, the user programs in the core's order
// and the CAS functions, with the display order that alphabetical sorting rearranges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CalcState;

constexpr uint16_t PROGRAM_ENTRY_CAS = 0;   // a CAS variable holding a CAS program
constexpr uint16_t PROGRAM_ENTRY_APP = 1;   // the current app's program
constexpr uint16_t PROGRAM_ENTRY_USER = 2;  // a user program
constexpr uint32_t PROGRAM_ENTRY_NAME_UNITS = 32;
// A CAS function is listed when its stored size is above this many bytes; counting and filling
// share it, so an empty CAS definition left behind by a purge is never shown.
constexpr uint32_t CAS_FUNCTION_LISTING_LIMIT = 0;

// 68 bytes: the name (zero-terminated), the kind (the low two bits) and the stored size.
struct ProgramCatalogEntry {
  char16_t name[PROGRAM_ENTRY_NAME_UNITS];
  uint16_t kind;
  uint16_t size;
};
static_assert(sizeof(ProgramCatalogEntry) == 68);

// A CAS function offered to the list: its name and stored size.
struct CasFunctionInfo {
  std::u16string name;
  uint32_t size;
};

struct ProgramCatalogList {
  std::vector<ProgramCatalogEntry> entries;
  std::vector<ProgramCatalogEntry*> order;  // the display order
};

// Fills the list from the core and the CAS functions given (those above the limit), then the
// display order (by name when alphabetical is set).
void BuildProgramList(ProgramCatalogList* list, CalcState* core, const std::vector<CasFunctionInfo>& casFunctions,
                      bool alphabetical);
// The display order again: list order, or sorted by name.
void RebuildProgramOrder(ProgramCatalogList* list, bool alphabetical);
// Removes the entry (the following ones move up) and rebuilds the display order.
void RemoveProgramListEntry(ProgramCatalogList* list, const ProgramCatalogEntry* entry, bool alphabetical);
