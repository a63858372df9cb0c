// The program editor's "Prgm. Commands" menu: five groups of program templates; a pick types the
// template with the caret left inside it.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

extern const TChooseItem PROGRAM_COMMANDS_MENU;  // text 1316, help 1240
// The text event a pick of record sends: the template, cursor adjustment minus its caret offset.
WindowEvent ProgramCommandEvent(int32_t record);
CChoose2* OpenProgramCommandsMenu(int32_t softKey);
