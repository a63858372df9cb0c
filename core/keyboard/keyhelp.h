// The key help table: for a key code, the record that names the key's help topic. The firmware
// carries no key help yet, so its table is empty and every key answers none; another table can be
// put in its place.
#pragma once

#include <cstddef>
#include <cstdint>

struct KeyHelpRecord {
  uint16_t keyCode;
  uint16_t topic;  // offset 2: the key's help topic
};
static_assert(sizeof(KeyHelpRecord) == 4);
static_assert(offsetof(KeyHelpRecord, topic) == 2);

// The record of the key code, or null.
const KeyHelpRecord* FindKeyHelp(uint32_t keyCode);
// Puts a table of count records in use; null: the firmware's own.
void UseKeyHelpTable(const KeyHelpRecord* table, int32_t count);
