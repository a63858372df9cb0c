// The command catalogue: every command of the catalogue list in its order (the built-in commands
// by name, then the CAS commands), each shown by its menu label where it has one, else its name.
// A pick types the command as the command menus do; the Help key opens the entry's topic.
#pragma once

#include <cstdint>
#include <vector>

class CChoose2;
struct CommandMenuTables;

// The list the catalogue shows: BuildCatalogueList of every category with the CAS commands.
std::vector<uint32_t> CommandCatalogueCodes();
// The row text of a code: the menu label's text, else the name; null for a code of no entry.
const char16_t* CommandCatalogueText(uint32_t code, const CommandMenuTables& tables);
// The entry's help topic (0 when it has none).
uint32_t CommandCatalogueHelpTopic(uint32_t code, const CommandMenuTables& tables);

// Opens the catalogue above the soft key at that row, over the codes and tables given (the
// firmware's when null); null when it cannot.
CChoose2* OpenCommandCatalogue(int32_t softKey, uint32_t row, const std::vector<uint32_t>* codes = nullptr,
                               const CommandMenuTables* tables = nullptr);
// The catalogue open now, or null.
CChoose2* CommandCatalogueChooser();

// A code of the catalogue's list typed as its pick types it into the window that opened chooser
// (the choosers closed first) → false when the code gives no text. casEntry: the text goes to a
// line the CAS parses, so its commands need no "CAS." prefix.
bool CommandCatalogueTypeCode(CChoose2* chooser, uint32_t code, bool casEntry);

// The catalogue and the toolbox's keys lent to the key menus.
void InstallCommandCatalogue();
