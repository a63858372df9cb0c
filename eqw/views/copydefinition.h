// The focused equation list's current definition with the app functions it calls written out,
// calls of the entry's own function kept.
#pragma once

// Nothing without a focused list; the error icon on a cell that is no formula or whose text does
// not parse. The descriptor's own copy action, when it has one, runs instead.
void CopyDefinitionWithRename();
