// Resetting and deleting the entries of the list and matrix catalogues: a built-in value is
// emptied in place, a user variable is deleted and a CAS variable removed by name.
#pragma once

#include <cstdint>

struct VariableList;

// Entry index reset: a built-in value becomes the empty value of the entry's kind (an empty list
// for 6, an empty matrix for 4, a zero for 3, an empty string otherwise) with its size recomputed;
// a user variable is deleted and a CAS variable removed, and their entries leave the list. 0 for
// an index outside the list.
int32_t ResetCatalogEntry(VariableList* list, int32_t index);
// The same, except that a built-in value always becomes an empty list.
int32_t DeleteCatalogEntry(VariableList* list, int32_t index);
// Every entry deleted, from the last one to the first.
void DeleteAllCatalogEntries(VariableList* list);
// 1 when the entry's value is one of the user variables (its key then reads "Delete").
int32_t CatalogEntryIsUserVariable(const VariableList* list, int32_t index);
// "Reset" for a built-in value, "Delete" for the others.
const char16_t* CatalogResetLabel(const VariableList* list, int32_t index);
