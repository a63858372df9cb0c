// The paste chooser's window: a centred list of the texts the core offers (the clipboard and the
// recent entries); a pick goes back to the core, which types the text.
#pragma once

#include <cstdint>

class CChoose2;

CChoose2* OpenPasteList(const char16_t* const* texts, int32_t count);
// The open paste chooser, null while none is open.
CChoose2* PasteListChooser();
// The core's paste chooser opens and closes through these.
void InstallPasteListLinks();
