// English interface texts of the application library and of the program and note catalogues.
#include "core/langtext/ranges.h"

namespace {
// Position in the list carries no meaning: 640 stands before 605, yet each text lands at its own
// index when the tables are built. An index must not be used again in another English range, since
// the entry read later would replace the earlier one. Each question is a whole sentence with its
// own index, 640 for one app and 1315 for all apps, so a rewording has to be made in both.
constexpr LangTextEntry TEXTS[] = {
    {2, u"Program Catalog"},
    {115, u"Save"},
    {117, u"Reset"},
    {119, u"Send"},
    {120, u"Run"},
    {122, u"Start"},
    {123, u"Application Library"},
    {187, u"Alphabetically"},
    {188, u"Chronologically"},
    {189, u"Fixed"},
    {190, u"Sort Apps"},
    {496, u"Delete"},
    {541, u"Note Catalog"},
    {548, u"New"},
    {574, u"Enter name for new note"},
    {575, u"Name"},
    {578, u"New Note"},
    {579, u"New Program"},
    {640, u"Are you sure you want to delete this app?"},
    {605, u"Memory Manager"},
    {606, u"View"},
    {642, u"Are you sure you want to delete all programs?"},
    {643, u"Are you sure you want to delete all matrices?"},
    {1315, u"Are you sure you want to delete all apps?"},
    {1328, u"Are you sure you want to delete all lists?"},
    {1329, u"Are you sure you want to delete this program?"},
    {1332, u"A program with same name already exists"},
    {1336, u"Save Program As"},
    {1351, u"Name already in use"},
    {1364, u"Clone"},
    {1367, u"Are you sure you want to reset this app?"},
    {1383, u"Program Parameters"},
    {1392, u"Clear"},
    {1393, u"Debug"},
    {1421, u"Rename"},
    {1422, u"Rename Note As"},
    {1434, u"Enter new name"},
    {1435, u"Rename Program As"},
};
}  // namespace

const LangTextRange LANG_TEXTS_CATALOGUES_EN{LANG_ENGLISH, TEXTS};
