// The "CAS Vars" menu: one submenu per group of CAS variable names; a picked name is typed.
#pragma once

#include <cstdint>

#include "language/cas/casbridge.h"
#include "ui/choosers/chooser.h"

// The menu's data list; it must outlive the menu.
struct CasVarsData {
  const CasNameGroup* groups = nullptr;
  int32_t groupCount = 0;
};

// The menu above the soft key, or null.
CChoose2* OpenCasVarsMenu(const CasVarsData* data, int32_t softKey, int32_t selection);
// The text a pick of name types: the name cut to the core's text buffer (33 units and a zero),
// in the core's text buffer.
const char16_t* CasVarPickText(const char16_t* name);
