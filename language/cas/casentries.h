// The built-in entries the CAS conversion builds calls of, for the bridge's sources that cannot
// read the command table's header themselves.
#pragma once

#include <cstdint>

struct CommandEntry;

enum class CasEntry : uint8_t { Plus, Minus, Times, Divide, Negate, Paren, Assign, Range, Quote, Arrow };
const CommandEntry* CasBuiltinEntry(CasEntry which);
