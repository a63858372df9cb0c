// The CAS command table: the CAS library's commands that the menus and the catalogue list, each
// with its category word, order and help. The menus number a row index + 0x4000 (+ 0x2000 for a
// function of the CAS library); the table ends with a row whose name is empty.
#pragma once

#include <cstdint>
#include <span>

#include "language/cas/casbridge.h"  // CasIsUpperCaseCommandName

struct CasCommandEntry {
  const char16_t* name;      // the CAS spelling
  uint16_t category;         // a command is in category c when c is its low or its high byte
  uint8_t sort;              // order within its menu group
  uint8_t argument;          // non-zero when the command takes arguments: "()" follows a pick
  uint16_t descriptiveText;  // language text of its descriptive name; 0 for none
  uint8_t casFunction;       // 1: a function of the CAS library (menu code bit 0x2000)
  uint8_t catalogueKey;      // order key of the catalogue
  uint16_t helpTopic;
  uint16_t extra;
};

// Categories of the CAS menu's groups that rows of the table fill.
constexpr uint16_t CAS_GROUP_ALGEBRA = 22;
constexpr uint16_t CAS_GROUP_SOLVE = 33;
// Geometry categories of the catalogue (the Geometry app's groups).
constexpr uint16_t CAS_GROUP_POINT = 0x2E;
constexpr uint16_t CAS_GROUP_LINE = 0x2F;
constexpr uint16_t CAS_GROUP_POLYGON = 0x30;
constexpr uint16_t CAS_GROUP_CURVE = 0x31;
constexpr uint16_t CAS_GROUP_TRANSFORM = 0x33;
constexpr uint16_t CAS_GROUP_TEST = 0x34;
constexpr uint16_t CAS_GROUP_MEASURE = 0x35;
constexpr uint16_t CAS_GROUP_MEASURE_PLOT = 0x36;

// Every row and the empty end row.
std::span<const CasCommandEntry> CasCommandTable();
// The named rows (without the end row).
std::span<const CasCommandEntry> CasCommandRows();
inline bool CasEntryInCategory(const CasCommandEntry& e, uint16_t c) {
  return (e.category & 0xFF) == c || (e.category >> 8) == c;
}
