// The formatting menus' view of the full-screen editor: the value of a field at the caret and
// the field applied to the caret's paragraph, word or selection.
#pragma once

void InstallEqw5FormatMenuLinks();
