/*
 * Gathers the current app's program, the user programs and the CAS functions into one vector of
 * entries, and keeps a second vector of pointers into it as the display order. Because those
 * pointers address the first vector's storage, a change to the entries has to be followed by
 * RebuildProgramOrder, as both building and removing do.
 */
#include "ui/catalogues/programlist.h"

#include <algorithm>

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
#include "ui/services/viewswitch.h"

namespace {

ProgramCatalogEntry MakeEntry(const char16_t* name, uint16_t kind, uint32_t size) {
  ProgramCatalogEntry e{};
  WideCopyN(e.name, name, PROGRAM_ENTRY_NAME_UNITS);  // cut to 31 units
  e.kind = kind;
  // Capped, not wrapped: 70000 bytes is stored as 65535, where a bare cast would give 4464.
  e.size = uint16_t(std::min<uint32_t>(size, 0xFFFF));
  return e;
}

}  // namespace

void BuildProgramList(ProgramCatalogList* list, CalcState* core, const std::vector<CasFunctionInfo>& casFunctions,
                      bool alphabetical) {
  list->entries.clear();
  if (core && core->currentApp) {
    CAppInstance* app = core->currentApp;
    list->entries.push_back(MakeEntry(AppInstanceDisplayName(app), PROGRAM_ENTRY_APP, ProgramStorageSize(&app->program)));
  }
  for (int32_t i = 0; core && i < core->programCount; ++i)
    if (ProgramRecord* p = core->programs[i])
      list->entries.push_back(MakeEntry(p->name, PROGRAM_ENTRY_USER, ProgramStorageSize(p)));
  for (const CasFunctionInfo& f : casFunctions)
    if (f.size > CAS_FUNCTION_LISTING_LIMIT) list->entries.push_back(MakeEntry(f.name.c_str(), PROGRAM_ENTRY_CAS, f.size));
  RebuildProgramOrder(list, alphabetical);
}

void RebuildProgramOrder(ProgramCatalogList* list, bool alphabetical) {
  list->order.clear();
  for (ProgramCatalogEntry& e : list->entries) list->order.push_back(&e);
  if (alphabetical)
    std::stable_sort(list->order.begin(), list->order.end(), [](const ProgramCatalogEntry* a, const ProgramCatalogEntry* b) {
      return CompareTextNoCase(a->name, b->name) > 0;
    });
}

void RemoveProgramListEntry(ProgramCatalogList* list, const ProgramCatalogEntry* entry, bool alphabetical) {
  for (size_t i = 0; i < list->entries.size(); ++i)
    if (&list->entries[i] == entry) {
      // The match is by address, so the entry must point into this list; after the erase that
      // pointer no longer denotes the removed entry.
      list->entries.erase(list->entries.begin() + std::ptrdiff_t(i));
      break;
    }
  RebuildProgramOrder(list, alphabetical);
}
