// The home screen's own soft-key labels, which have no number in the language tables.
#pragma once

#include <cstdint>

namespace HomeScreen {

enum class HomeTextId : int32_t {
  StoreArrow = 0,
  Copy,
  Show,
  Stack,
  RollUp,
  RollDown,
  Pick,
  DropN,
  DupN,
  Echo,
  ToList,
  Simplify,
  HelpTopics,
  Search,
  Next,
  SearchText,
  FindInContent,
  EnterTextToFind,
  CheckToSearchContent,
  PressKeyForHelp,
  Views,
  Define,
  Name,
  Function,
  FunctionExists,
  UserFunctions,
  NameHelp,
  FunctionHelp,
  InputVariableHelp,
  EditIntegerTitle,
  Was,
  Out,
  Reset,
  Base,
  Signed,
  Not,
  Edit,
  EditOn,
  IntegerHelp,
  Cas,
  CasShown,
  // The matrix editor's.
  MatrixRow,
  MatrixWhole,
  SmallFont,
  MediumFont,
  LargeFont,
  Go,
  GoRight,
  GoDown,
  // The program editor's and the command catalogue's.
  Templates,
  Check,
  NoProgramErrors,
  Catalog,
};

const char16_t* HomeText(HomeTextId id);

}  // namespace HomeScreen
