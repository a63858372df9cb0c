/*
 * Maps each CasEntry to its command-table entry, by built-in index except for Quote, which is
 * searched by name on every call.
 */
#include "language/cas/casentries.h"

#include "language/cmds/commandtable.h"

const CommandEntry* CasBuiltinEntry(CasEntry which) {
  switch (which) {
    case CasEntry::Plus: return BuiltinEntry(CMD_PLUS);
    case CasEntry::Minus: return BuiltinEntry(CMD_MINUS);
    case CasEntry::Times: return BuiltinEntry(CMD_TIMES);
    case CasEntry::Divide: return BuiltinEntry(CMD_DIVIDE);
    case CasEntry::Negate: return BuiltinEntry(CMD_NEG);
    case CasEntry::Paren: return BuiltinEntry(CMD_PAREN);
    case CasEntry::Assign: return BuiltinEntry(CMD_ASSIGN);
    case CasEntry::Range: return BuiltinEntry(KEYWORD_RANGE);
    case CasEntry::Quote: return FindCommandEntry(u"QUOTE", CommandTable());
    case CasEntry::Arrow: return BuiltinEntry(KEYWORD_ARROW);
  }
  // The switch handles every enumerator, so only a value cast from outside the enum gets here.
  return nullptr;
}
