// Entry sources of form choices: a list of rows that show language texts by identifier, and a
// list of rows whose texts come from one callback.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/uishared/chooseitem.h"

constexpr uint32_t CHOICE_ENTRIES_MAX = 16;

struct StringChoices {
  TChooseItem rows[CHOICE_ENTRIES_MAX];
  const TChooseItem* pointers[CHOICE_ENTRIES_MAX] = {};
  TChooseItem list;
  StringChoices(std::initializer_list<uint32_t> textIds);
  StringChoices(const StringChoices&) = delete;
};

struct NumberedChoices {
  TChooseItem row;
  const TChooseItem* pointers[CHOICE_ENTRIES_MAX] = {};
  TChooseItem list;
  NumberedChoices(ChooseTextCallback text, uint32_t count);
  NumberedChoices(const NumberedChoices&) = delete;
};
