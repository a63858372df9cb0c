/*
 * Searches the table in use from its start, so the first record wins among duplicates; the table
 * is not copied and must stay alive.
 */
#include "core/keyboard/keyhelp.h"

namespace {

const KeyHelpRecord* g_table = nullptr;  // the firmware's table is empty
int32_t g_count = 0;

}  // namespace

const KeyHelpRecord* FindKeyHelp(uint32_t keyCode) {
  for (int32_t i = 0; i < g_count; ++i)
    if (g_table[i].keyCode == keyCode) return &g_table[i];
  return nullptr;
}

void UseKeyHelpTable(const KeyHelpRecord* table, int32_t count) {
  g_table = table;
  g_count = table ? count : 0;
}
