// The editor's soft keys and pop-up menus.
#pragma once

struct SoftKeySet;

namespace matedit {

class CMatrixEdit;

// The error icon through the window system's link (what a refused key shows).
void FlashRefusal();
// "Cancel" and "OK" while a cell value is typed (of the editor that lent the entry line).
const SoftKeySet* TypingKeys();
// "Delete" (Row, Column, Matrix) over the editor, centred.
void OpenDeleteMenu(CMatrixEdit* editor);

}  // namespace matedit
