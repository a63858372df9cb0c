// The pop-ups of the help viewer: the "Search" form and the choosers of the current topic's
// related topics ("Other") and examples ("Example").
#pragma once

#include <cstdint>

class CChoose2;
class Cdialog;

namespace _help {

// Each answers the window it opened, or null (nothing to show or no open viewer).
Cdialog* OpenSearchForm();
CChoose2* OpenRelatedChooser();
CChoose2* OpenExampleChooser();

}  // namespace _help
