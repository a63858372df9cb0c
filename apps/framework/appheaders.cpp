// The built-in apps: their headers and records, and their views tables; writable so that an app library
// can install its hooks (apphooks.h).
#include "apps/framework/apprecord.h"

#include "apps/framework/appinstance_records.h"
#include "apps/framework/appvargroups.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/viewhooks.h"

namespace {

// The Dederizuzovo rows pass this explicitly, because Row would otherwise fill in VIEW_HELP_NONE.
constexpr uint32_t HELP_NONE_DEDERIZUZOVO = 0;  // its rows carry 0 where the others carry "none"

// A row of a view that is not (yet) there: its caption, its place and the default save hook.
constexpr AppViewEntry Row(int32_t app, int32_t view, uint32_t caption, uint32_t help = VIEW_HELP_NONE) {
  // The initializer is positional, so it must follow the member order of AppViewEntry. The open
  // hook starts null, and AppViewRecord refuses a row without one, so the view stays unavailable
  // until an open hook is put in. DefaultViewSaveHook later hands out app and view as they stand
  // here: Row(0, 6, 719) has caption 719 and saves the pair 0 and 6.
  return {nullptr, nullptr, DefaultViewSaveHook, app, view, nullptr, caption, help, nullptr, 0};
}

// ---- Default state blocks (zero: nothing defined, every mode word following Home) ----
alignas(16) const uint8_t INFERENCE_DEFAULT_BLOCK[376] = {};
// Same length as defaultStorageSize in FINANCE_RECORD, 328; the blocks of the other plain-state
// apps match their records in the same way.
alignas(16) const uint8_t FINANCE_DEFAULT_BLOCK[328] = {};
// The array is const, so writing to it through the header's state pointer would be undefined
// behaviour; the const_cast in LINEAR_SOLVER_HEADER only makes the types fit.
alignas(16) const uint8_t LINEAR_SOLVER_DEFAULT_BLOCK[112] = {};
// Growing this block means changing 104 in TRIANGLE_SOLVER_RECORD as well, and
// ReadPlainStateRecord then refuses stored records of the former length.
alignas(16) const uint8_t TRIANGLE_SOLVER_DEFAULT_BLOCK[104] = {};
alignas(16) const uint8_t DIZAZI_DEFAULT_BLOCK[32] = {};
alignas(16) const uint8_t RAVUVIREV_DEFAULT_BLOCK[40] = {};
// alignas(16) fixes only the start address. The array keeps its size of 52 bytes, which is no
// multiple of 16, and RUDI_RECORD states the same 52.
alignas(16) const uint8_t RUDI_DEFAULT_BLOCK[52] = {};
alignas(16) const uint8_t DEDERIZUZOVO_DEFAULT_BLOCK[120] = {};
// Defined without const, so GEOMETRY_HEADER takes its address without a cast and writes through
// the state pointer are well defined. The storage is static: what is written stays until it is
// overwritten.
alignas(16) uint8_t GEOMETRY_DEFAULT_BLOCK[352] = {};  // the app may write into it
// Adding const here would break the plain assignment of state in SPREADSHEET_HEADER.
alignas(16) uint8_t SPREADSHEET_DEFAULT_BLOCK[144] = {};  // the app may write into it

// ---- Views tables: rows 0 to 5 in every app, then the app's own views ----
}  // namespace

// The Function app's views: it puts the open hooks of its own views in place at start-up
// (apps/graphing/function); a row it has not filled is a view not offered.
AppViewEntry FUNCTION_VIEWS[FUNCTION_VIEW_COUNT] = {
    Row(0, 0, 1340), Row(0, 1, 1341), Row(0, 2, 1342), SymbolicSetupRow(0, 1343), Row(0, 4, 1344), Row(0, 5, 1345),
    Row(0, 6, 719), Row(0, 7, 720), Row(0, 8, 737), Row(0, 9, 738), Row(0, 10, 739), Row(0, 11, 740),
};

// The length comes from SOLVE_VIEW_COUNT and is not counted from the rows. Eleven rows are given:
// a larger constant would append zeroed rows and a smaller one would not compile. Caption 720 is
// absent, so 737 stands at view 7 here but at view 8 in the Function table.
AppViewEntry SOLVE_VIEWS[SOLVE_VIEW_COUNT] = {
    Row(1, 0, 1340), Row(1, 1, 1341), Row(1, 2, 1342), SymbolicSetupRow(1, 1343), Row(1, 4, 1344), Row(1, 5, 1345),
    Row(1, 6, 719), Row(1, 7, 737), Row(1, 8, 738), Row(1, 9, 739), Row(1, 10, 740),
};

namespace {

// An element's position must equal the view number stored in it: AppViewRecord and WritableRow
// index the table by view, while the save hook reports the stored number. Views 0 to 7 make eight
// rows here.
AppViewEntry ONEVAR_VIEWS[] = {
    Row(2, 0, 1340), Row(2, 1, 1341), Row(2, 2, 1342), SymbolicSetupRow(2, 1343), Row(2, 4, 1344), Row(2, 5, 1345),
    Row(2, 6, 719), Row(2, 7, 737),
};
// Same views and captions as ONEVAR_VIEWS, but each row carries app index 3. A 2 left behind in a
// copied row would make the default save hook report the view under the wrong app.
AppViewEntry TWOVAR_VIEWS[] = {
    Row(3, 0, 1340), Row(3, 1, 1341), Row(3, 2, 1342), SymbolicSetupRow(3, 1343), Row(3, 4, 1344), Row(3, 5, 1345),
    Row(3, 6, 719), Row(3, 7, 737),
};
// Only the six common views. View 3 is a plain Row here, unlike in the tables that use
// SymbolicSetupRow, so it starts without an open hook.
AppViewEntry INFERENCE_VIEWS[] = {
    Row(4, 0, 1340), Row(4, 1, 1341), Row(4, 2, 1342), Row(4, 3, 1343), Row(4, 4, 1344), Row(4, 5, 1345),
};
// Captions and places match the Function table row for row, so views 6 to 11 carry the same
// captions in both apps.
AppViewEntry PARAMETRIC_VIEWS[] = {
    Row(5, 0, 1340), Row(5, 1, 1341), Row(5, 2, 1342), SymbolicSetupRow(5, 1343), Row(5, 4, 1344), Row(5, 5, 1345),
    Row(5, 6, 719), Row(5, 7, 720), Row(5, 8, 737), Row(5, 9, 738), Row(5, 10, 739), Row(5, 11, 740),
};
// Ends at view 9, so SetViewRowHooks returns false for view 10, although the Function and
// Parametric tables have one.
AppViewEntry POLAR_VIEWS[] = {
    Row(6, 0, 1340), Row(6, 1, 1341), Row(6, 2, 1342), SymbolicSetupRow(6, 1343), Row(6, 4, 1344), Row(6, 5, 1345),
    Row(6, 6, 719), Row(6, 7, 720), Row(6, 8, 737), Row(6, 9, 738),
};
// Nine rows: view 8 carries 737 as in Function, while 738 to 740 have no counterpart, and a
// request for view 9 is refused.
AppViewEntry SEQUENCE_VIEWS[] = {
    Row(7, 0, 1340), Row(7, 1, 1341), Row(7, 2, 1342), SymbolicSetupRow(7, 1343), Row(7, 4, 1344), Row(7, 5, 1345),
    Row(7, 6, 719), Row(7, 7, 720), Row(7, 8, 737),
};
// A further view belongs at the end, as view 6. Inserting it earlier would shift the rows behind
// it away from the numbers they store.
AppViewEntry FINANCE_VIEWS[] = {
    Row(8, 0, 1340), Row(8, 1, 1341), Row(8, 2, 1342), Row(8, 3, 1343), Row(8, 4, 1344), Row(8, 5, 1345),
};
// All six rows come from Row, so AppViewRecord gives null for each view of this app until open
// hooks are installed.
AppViewEntry LINEAR_SOLVER_VIEWS[] = {
    Row(9, 0, 1340), Row(9, 1, 1341), Row(9, 2, 1342), Row(9, 3, 1343), Row(9, 4, 1344), Row(9, 5, 1345),
};
// The hooks are written into this table at start-up through a cast, so it must not be made const.
AppViewEntry TRIANGLE_SOLVER_VIEWS[] = {
    Row(10, 0, 1340), Row(10, 1, 1341), Row(10, 2, 1342), Row(10, 3, 1343), Row(10, 4, 1344),
    Row(10, 5, 1345),
};
// The trailing 12 is an extra argument to SymbolicSetupRow that only the tables of apps 11, 12 and
// 13 pass; the other calls rely on its default.
AppViewEntry DIZAZI_VIEWS[] = {
    Row(11, 0, 1340), Row(11, 1, 1341), Row(11, 2, 1342), SymbolicSetupRow(11, 1343, 12), Row(11, 4, 1344),
    Row(11, 5, 1345),
};
// The number 12 has two separate roles here: the app index in each row, and the last argument of
// SymbolicSetupRow. A change of app index must leave the latter alone.
AppViewEntry RAVUVIREV_VIEWS[] = {
    Row(12, 0, 1340), Row(12, 1, 1341), Row(12, 2, 1342), SymbolicSetupRow(12, 1343, 12), Row(12, 4, 1344),
    Row(12, 5, 1345),
};
AppViewEntry RUDI_VIEWS[] = {
    Row(13, 0, 1340), Row(13, 1, 1341), Row(13, 2, 1342), SymbolicSetupRow(13, 1343, 12), Row(13, 4, 1344),
    Row(13, 5, 1345),
};
// View 6, caption 926, is the one view beyond the common six, which makes viewCount 7 in the
// record.
AppViewEntry DEDERIZUZOVO_VIEWS[] = {
    Row(14, 0, 1340, HELP_NONE_DEDERIZUZOVO), Row(14, 1, 1341, HELP_NONE_DEDERIZUZOVO),
    Row(14, 2, 1342, HELP_NONE_DEDERIZUZOVO), Row(14, 3, 1343, HELP_NONE_DEDERIZUZOVO),
    Row(14, 4, 1344, HELP_NONE_DEDERIZUZOVO), Row(14, 5, 1345, HELP_NONE_DEDERIZUZOVO),
    Row(14, 6, 926, HELP_NONE_DEDERIZUZOVO),
};
// View 3 leaves the last argument of SymbolicSetupRow at its default, as the Function table does.
AppViewEntry GEOMETRY_VIEWS[] = {
    Row(15, 0, 1340), Row(15, 1, 1341), Row(15, 2, 1342), SymbolicSetupRow(15, 1343), Row(15, 4, 1344),
    Row(15, 5, 1345),
};
AppViewEntry SPREADSHEET_VIEWS[] = {
    Row(16, 0, 1340), Row(16, 1, 1341), Row(16, 2, 1342), Row(16, 3, 1343), Row(16, 4, 1344),
    Row(16, 5, 1345),
};
// The app's own views skip captions 720 and 737, so 738 stands at view 7 here and at view 9 in
// Function; a view number cannot be carried over from one app to another. View 10 is the one row
// in these tables with caption 0.
AppViewEntry RAZEDEVI_VIEWS[] = {
    Row(17, 0, 1340), Row(17, 1, 1341), Row(17, 2, 1342), SymbolicSetupRow(17, 1343), Row(17, 4, 1344),
    Row(17, 5, 1345), Row(17, 6, 719), Row(17, 7, 738), Row(17, 8, 739), Row(17, 9, 740), Row(17, 10, 0),
};

// ---- Records ----
AppRecord FUNCTION_RECORD = {
    .appIndex = 0, .examFeature = 11, .nameTextId = 250, .helpTopic = 55,  // Function
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = EquationReadRecord, .writeRecordHook = EquationWriteRecord,
    .viewCount = sizeof FUNCTION_VIEWS / sizeof FUNCTION_VIEWS[0], .views = FUNCTION_VIEWS,
    .varGroupCount = FUNCTION_VAR_GROUP_COUNT, .varGroups = FUNCTION_VAR_GROUPS, .commandGroupCount = 1,
    .commandGroup = &FUNCTION_COMMAND_GROUP,
    .releaseHook = EquationRelease, .defaultStorageSize = 492, .nameHook = nullptr, .catalogueHook = nullptr,
};
// The start and leave hooks are null in each record until InstallAppHooks stores those a library
// brings. The Equation hooks come as a set: a record with EquationReadRecord also has
// EquationWriteRecord, EquationRelease and one command group.
AppRecord SOLVE_RECORD = {
    .appIndex = 1, .examFeature = 33, .nameTextId = 756, .helpTopic = 348,  // Solve
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = EquationReadRecord, .writeRecordHook = EquationWriteRecord,
    .viewCount = sizeof SOLVE_VIEWS / sizeof SOLVE_VIEWS[0], .views = SOLVE_VIEWS,
    .varGroupCount = SOLVE_VAR_GROUP_COUNT, .varGroups = SOLVE_VAR_GROUPS, .commandGroupCount = 1,
    .commandGroup = &SOLVE_COMMAND_GROUP,
    .releaseHook = EquationRelease, .defaultStorageSize = 456, .nameHook = nullptr, .catalogueHook = nullptr,
};
// viewCount is computed from the table, here 8, so a row added to ONEVAR_VIEWS widens the range
// that AppViewRecord and WritableRow accept without a change here.
AppRecord ONEVAR_RECORD = {
    .appIndex = 2, .examFeature = 44, .nameTextId = 410, .helpTopic = 235,  // Zevuruzuro 1Riv
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = EquationReadRecord, .writeRecordHook = EquationWriteRecord,
    .viewCount = sizeof ONEVAR_VIEWS / sizeof ONEVAR_VIEWS[0], .views = ONEVAR_VIEWS,
    .varGroupCount = ONEVAR_VAR_GROUP_COUNT, .varGroups = ONEVAR_VAR_GROUPS, .commandGroupCount = 1,
    .commandGroup = &ONEVAR_COMMAND_GROUP,
    .releaseHook = EquationRelease, .defaultStorageSize = 632, .nameHook = nullptr, .catalogueHook = nullptr,
};
// varGroupCount and varGroups describe one array and must change together, and so must the command
// group's count and pointer. InstallAppHooks replaces either pair as a unit.
AppRecord TWOVAR_RECORD = {
    .appIndex = 3, .examFeature = 75, .nameTextId = 409, .helpTopic = 267,  // Zirudurozi 2Rev
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = EquationReadRecord, .writeRecordHook = EquationWriteRecord,
    .viewCount = sizeof TWOVAR_VIEWS / sizeof TWOVAR_VIEWS[0], .views = TWOVAR_VIEWS,
    .varGroupCount = TWOVAR_VAR_GROUP_COUNT, .varGroups = TWOVAR_VAR_GROUPS, .commandGroupCount = 1,
    .commandGroup = &TWOVAR_COMMAND_GROUP,
    .releaseHook = EquationRelease, .defaultStorageSize = 740, .nameHook = nullptr, .catalogueHook = nullptr,
};
// The plain hooks treat the state as one block, and defaultStorageSize is the exact length they
// require on reading: a record 0 of 376 bytes is accepted, one of 375 or 377 is refused. The
// command group count of 0 goes with the null pointer.
AppRecord INFERENCE_RECORD = {
    .appIndex = 4, .examFeature = 106, .nameTextId = 248, .helpTopic = 301,  // Inference
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof INFERENCE_VIEWS / sizeof INFERENCE_VIEWS[0], .views = INFERENCE_VIEWS,
    .varGroupCount = INFERENCE_VAR_GROUP_COUNT, .varGroups = INFERENCE_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 376, .nameHook = nullptr, .catalogueHook = nullptr,
};
// AddAppInstance recognises an app by nameTextId and not by appIndex, so 402 must stay unique
// among the records. If two shared an id, the header that comes later in BUILT_IN_APP_HEADERS
// would be taken as already listed.
AppRecord PARAMETRIC_RECORD = {
    .appIndex = 5, .examFeature = 117, .nameTextId = 402, .helpTopic = 417,  // Parametric
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = EquationReadRecord, .writeRecordHook = EquationWriteRecord,
    .viewCount = sizeof PARAMETRIC_VIEWS / sizeof PARAMETRIC_VIEWS[0], .views = PARAMETRIC_VIEWS,
    .varGroupCount = PARAMETRIC_VAR_GROUP_COUNT, .varGroups = PARAMETRIC_VAR_GROUPS, .commandGroupCount = 1,
    .commandGroup = &PARAMETRIC_COMMAND_GROUP,
    .releaseHook = EquationRelease, .defaultStorageSize = 580, .nameHook = nullptr, .catalogueHook = nullptr,
};
// Designated initializers must keep the declaration order of AppRecord, so a new member goes in at
// its declared place in each record; one left out would take its default or zero.
AppRecord POLAR_RECORD = {
    .appIndex = 6, .examFeature = 128, .nameTextId = 403, .helpTopic = 424,  // Polar
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = EquationReadRecord, .writeRecordHook = EquationWriteRecord,
    .viewCount = sizeof POLAR_VIEWS / sizeof POLAR_VIEWS[0], .views = POLAR_VIEWS,
    .varGroupCount = POLAR_VAR_GROUP_COUNT, .varGroups = POLAR_VAR_GROUPS, .commandGroupCount = 1,
    .commandGroup = &POLAR_COMMAND_GROUP,
    .releaseHook = EquationRelease, .defaultStorageSize = 460, .nameHook = nullptr, .catalogueHook = nullptr,
};
// InstallAppHooks takes a default state as a bare pointer with no length, so a library replacing
// this app's default has to provide the full 756 bytes itself.
AppRecord SEQUENCE_RECORD = {
    .appIndex = 7, .examFeature = 139, .nameTextId = 404, .helpTopic = 431,  // Sequence
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = EquationReadRecord, .writeRecordHook = EquationWriteRecord,
    .viewCount = sizeof SEQUENCE_VIEWS / sizeof SEQUENCE_VIEWS[0], .views = SEQUENCE_VIEWS,
    .varGroupCount = SEQUENCE_VAR_GROUP_COUNT, .varGroups = SEQUENCE_VAR_GROUPS, .commandGroupCount = 1,
    .commandGroup = &SEQUENCE_COMMAND_GROUP,
    .releaseHook = EquationRelease, .defaultStorageSize = 756, .nameHook = nullptr, .catalogueHook = nullptr,
};
// The plain hooks consult only this 328 and never see the size of FINANCE_DEFAULT_BLOCK. The two
// are kept equal by hand: a larger number here would let the writer hand out bytes past the end of
// the array.
AppRecord FINANCE_RECORD = {
    .appIndex = 8, .examFeature = 150, .nameTextId = 251, .helpTopic = 391,  // Finance
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof FINANCE_VIEWS / sizeof FINANCE_VIEWS[0], .views = FINANCE_VIEWS,
    .varGroupCount = FINANCE_VAR_GROUP_COUNT, .varGroups = FINANCE_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 328, .nameHook = nullptr, .catalogueHook = nullptr,
};
// The app index is repeated in the record, the header and each view row, and it is also the
// header's place in BUILT_IN_APP_HEADERS. For this app all of them say 9; a header at another
// place would receive hooks meant for a different app.
AppRecord LINEAR_SOLVER_RECORD = {
    .appIndex = 9, .examFeature = 161, .nameTextId = 407, .helpTopic = 355,  // Linear Solver
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof LINEAR_SOLVER_VIEWS / sizeof LINEAR_SOLVER_VIEWS[0], .views = LINEAR_SOLVER_VIEWS,
    .varGroupCount = LINEAR_SOLVER_VAR_GROUP_COUNT, .varGroups = LINEAR_SOLVER_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 112, .nameHook = nullptr, .catalogueHook = nullptr,
};
// The plain hooks store the bytes as they lie. A state block that came to hold heap pointers would
// need other read and write hooks and a release hook.
AppRecord TRIANGLE_SOLVER_RECORD = {
    .appIndex = 10, .examFeature = 172, .nameTextId = 408, .helpTopic = 374,  // Triangle Solver
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof TRIANGLE_SOLVER_VIEWS / sizeof TRIANGLE_SOLVER_VIEWS[0], .views = TRIANGLE_SOLVER_VIEWS,
    .varGroupCount = TRIANGLE_SOLVER_VAR_GROUP_COUNT, .varGroups = TRIANGLE_SOLVER_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 104, .nameHook = nullptr, .catalogueHook = nullptr,
};
// One state record per file: the writer gives the 32-byte block for record 0 and APP_RECORD_END
// for record 1, and the reader frees data that arrives under another number.
AppRecord DIZAZI_RECORD = {
    .appIndex = 11, .examFeature = 183, .nameTextId = 249, .helpTopic = 412,  // Dizazi Vodadoze
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof DIZAZI_VIEWS / sizeof DIZAZI_VIEWS[0], .views = DIZAZI_VIEWS,
    .varGroupCount = DIZAZI_VAR_GROUP_COUNT, .varGroups = DIZAZI_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 32, .nameHook = nullptr, .catalogueHook = nullptr,
};
// Headers point to records, and records to views, through const pointers that apphooks.cpp casts
// away. That is valid only because the objects themselves are defined without const.
AppRecord RAVUVIREV_RECORD = {
    .appIndex = 12, .examFeature = 194, .nameTextId = 247, .helpTopic = 364,  // Ravuvirev Aravedid
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof RAVUVIREV_VIEWS / sizeof RAVUVIREV_VIEWS[0], .views = RAVUVIREV_VIEWS,
    .varGroupCount = RAVUVIREV_VAR_GROUP_COUNT, .varGroups = RAVUVIREV_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 40, .nameHook = nullptr, .catalogueHook = nullptr,
};
AppRecord RUDI_RECORD = {
    .appIndex = 13, .examFeature = 205, .nameTextId = 411, .helpTopic = 369,  // Rudi Zudivide
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof RUDI_VIEWS / sizeof RUDI_VIEWS[0], .views = RUDI_VIEWS,
    .varGroupCount = RUDI_VAR_GROUP_COUNT, .varGroups = RUDI_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 52, .nameHook = nullptr, .catalogueHook = nullptr,
};
// helpTopic 345 belongs to the app as a whole and is separate from the 0 that its view rows carry.
AppRecord DEDERIZUZOVO_RECORD = {
    .appIndex = 14, .examFeature = 216, .nameTextId = 406, .helpTopic = 345,  // DedeRizuzovo
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof DEDERIZUZOVO_VIEWS / sizeof DEDERIZUZOVO_VIEWS[0], .views = DEDERIZUZOVO_VIEWS,
    .varGroupCount = DEDERIZUZOVO_VAR_GROUP_COUNT, .varGroups = DEDERIZUZOVO_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 120, .nameHook = nullptr, .catalogueHook = nullptr,
};
// WritePlainStateRecord hands out the state pointer itself and not a copy, so what the app has
// written into the block by then is what the caller gets.
AppRecord GEOMETRY_RECORD = {
    .appIndex = 15, .examFeature = 227, .nameTextId = 412, .helpTopic = 96,  // Geometry
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof GEOMETRY_VIEWS / sizeof GEOMETRY_VIEWS[0], .views = GEOMETRY_VIEWS,
    .varGroupCount = GEOMETRY_VAR_GROUP_COUNT, .varGroups = GEOMETRY_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 352, .nameHook = nullptr, .catalogueHook = nullptr,
};
AppRecord SPREADSHEET_RECORD = {
    .appIndex = 16, .examFeature = 328, .nameTextId = 1436, .helpTopic = 196,  // Spreadsheet
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = ReadPlainStateRecord, .writeRecordHook = WritePlainStateRecord,
    .viewCount = sizeof SPREADSHEET_VIEWS / sizeof SPREADSHEET_VIEWS[0], .views = SPREADSHEET_VIEWS,
    .varGroupCount = SPREADSHEET_VAR_GROUP_COUNT, .varGroups = SPREADSHEET_VAR_GROUPS, .commandGroupCount = 0,
    .commandGroup = nullptr,
    .releaseHook = nullptr, .defaultStorageSize = 144, .nameHook = nullptr, .catalogueHook = nullptr,
};
// Numbered last, yet set up like the other Equation apps, 0 to 3 and 5 to 7. examFeature does not
// follow from appIndex: app 17 has 22 while app 1 has 33, so a new record needs a value of its
// own.
AppRecord RAZEDEVI_RECORD = {
    .appIndex = 17, .examFeature = 22, .nameTextId = 1724, .helpTopic = 75,  // Razedevi Vivoduzo
    .startHook = nullptr, .leaveHook = nullptr,
    .readRecordHook = EquationReadRecord, .writeRecordHook = EquationWriteRecord,
    .viewCount = sizeof RAZEDEVI_VIEWS / sizeof RAZEDEVI_VIEWS[0], .views = RAZEDEVI_VIEWS,
    .varGroupCount = RAZEDEVI_VAR_GROUP_COUNT, .varGroups = RAZEDEVI_VAR_GROUPS, .commandGroupCount = 1,
    .commandGroup = &RAZEDEVI_COMMAND_GROUP,
    .releaseHook = EquationRelease, .defaultStorageSize = 500, .nameHook = nullptr, .catalogueHook = nullptr,
};

// ---- Headers ----
AppHeader FUNCTION_HEADER = {
    .appIndex = 0, .version = 28, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(FUNCTION_DEFAULT_STATE.data()), .note = nullptr, .record = &FUNCTION_RECORD,
};
// The Equation apps start from a default state object defined elsewhere and not from a zero block
// above. InstallAppHooks can still replace the pointer, and it does so in this header, not in the
// record.
AppHeader SOLVE_HEADER = {
    .appIndex = 1, .version = 32, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(SOLVE_DEFAULT_STATE.data()), .note = nullptr, .record = &SOLVE_RECORD,
};
// A header must point to the record of its own app. AddAppInstance takes the name id from the
// record but the order key from the header's appIndex, so a crossed pointer would give one app the
// key of another.
AppHeader ONEVAR_HEADER = {
    .appIndex = 2, .version = 47, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(ONEVAR_DEFAULT_STATE.data()), .note = nullptr, .record = &ONEVAR_RECORD,
};
AppHeader TWOVAR_HEADER = {
    .appIndex = 3, .version = 45, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(TWOVAR_DEFAULT_STATE.data()), .note = nullptr, .record = &TWOVAR_RECORD,
};
// With a null state WritePlainStateRecord would answer APP_RECORD_END at once and store nothing;
// the zero block gives it 376 bytes to write even when the app has set nothing.
AppHeader INFERENCE_HEADER = {
    .appIndex = 4, .version = 14, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(INFERENCE_DEFAULT_BLOCK), .note = nullptr, .record = &INFERENCE_RECORD,
};
AppHeader PARAMETRIC_HEADER = {
    .appIndex = 5, .version = 23, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(PARAMETRIC_DEFAULT_STATE.data()), .note = nullptr, .record = &PARAMETRIC_RECORD,
};
AppHeader POLAR_HEADER = {
    .appIndex = 6, .version = 22, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(POLAR_DEFAULT_STATE.data()), .note = nullptr, .record = &POLAR_RECORD,
};
// Internal linkage leaves BUILT_IN_APP_HEADERS as the way other files reach this header; without
// its entry there, app 7 would get neither an instance nor hooks.
AppHeader SEQUENCE_HEADER = {
    .appIndex = 7, .version = 28, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(SEQUENCE_DEFAULT_STATE.data()), .note = nullptr, .record = &SEQUENCE_RECORD,
};
// The one header with numberFormat 2 and digits 2; the others have 0 and 4.
AppHeader FINANCE_HEADER = {
    .appIndex = 8, .version = 11, .angleMode = 0, .numberFormat = 2, .digits = 2, .complexMode = 0,
    .state = const_cast<uint8_t*>(FINANCE_DEFAULT_BLOCK), .note = nullptr, .record = &FINANCE_RECORD,
};
AppHeader LINEAR_SOLVER_HEADER = {
    .appIndex = 9, .version = 7, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(LINEAR_SOLVER_DEFAULT_BLOCK), .note = nullptr, .record = &LINEAR_SOLVER_RECORD,
};
// angleMode is 2 here and 1 in RUDI_HEADER; the remaining headers have 0.
AppHeader TRIANGLE_SOLVER_HEADER = {
    .appIndex = 10, .version = 9, .angleMode = 2, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(TRIANGLE_SOLVER_DEFAULT_BLOCK), .note = nullptr, .record = &TRIANGLE_SOLVER_RECORD,
};
AppHeader DIZAZI_HEADER = {
    .appIndex = 11, .version = 14, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(DIZAZI_DEFAULT_BLOCK), .note = nullptr, .record = &DIZAZI_RECORD,
};
AppHeader RAVUVIREV_HEADER = {
    .appIndex = 12, .version = 11, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(RAVUVIREV_DEFAULT_BLOCK), .note = nullptr, .record = &RAVUVIREV_RECORD,
};
AppHeader RUDI_HEADER = {
    .appIndex = 13, .version = 16, .angleMode = 1, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(RUDI_DEFAULT_BLOCK), .note = nullptr, .record = &RUDI_RECORD,
};
AppHeader DEDERIZUZOVO_HEADER = {
    .appIndex = 14, .version = 17, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(DEDERIZUZOVO_DEFAULT_BLOCK), .note = nullptr, .record = &DEDERIZUZOVO_RECORD,
};
AppHeader GEOMETRY_HEADER = {
    .appIndex = 15, .version = 8, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = GEOMETRY_DEFAULT_BLOCK, .note = nullptr, .record = &GEOMETRY_RECORD,
};
AppHeader SPREADSHEET_HEADER = {
    .appIndex = 16, .version = 3, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = SPREADSHEET_DEFAULT_BLOCK, .note = nullptr, .record = &SPREADSHEET_RECORD,
};
AppHeader RAZEDEVI_HEADER = {
    .appIndex = 17, .version = 5, .angleMode = 0, .numberFormat = 0, .digits = 4, .complexMode = 0,
    .state = const_cast<uint8_t*>(RAZEDEVI_DEFAULT_STATE.data()), .note = nullptr, .record = &RAZEDEVI_RECORD,
};

}  // namespace

// The position is the app index: WritableHeader looks up element appIndex, so the order must
// follow the headers' own numbers. RebuildAppList walks the table from front to back and appends
// missing apps in this order, each with its own key. Were the count larger than the list, the rest
// would be null pointers, which AddAppInstance skips.
const AppHeader* const BUILT_IN_APP_HEADERS[BUILT_IN_APP_COUNT] = {
    &FUNCTION_HEADER, &SOLVE_HEADER, &ONEVAR_HEADER,
    &TWOVAR_HEADER, &INFERENCE_HEADER, &PARAMETRIC_HEADER,
    &POLAR_HEADER, &SEQUENCE_HEADER, &FINANCE_HEADER,
    &LINEAR_SOLVER_HEADER, &TRIANGLE_SOLVER_HEADER, &DIZAZI_HEADER,
    &RAVUVIREV_HEADER, &RUDI_HEADER, &DEDERIZUZOVO_HEADER,
    &GEOMETRY_HEADER, &SPREADSHEET_HEADER, &RAZEDEVI_HEADER,
};

// Indexed by appIndex and handed to AppendAppInstance as the new instance's key. The values use
// each number from 0 to 17 once, so there are no ties: app 0 has key 0, app 17 has 1, app 15 has
// 2, app 16 has 3 and app 1 has 8. A different default order means changing these keys, not the
// order of the headers.
const uint8_t APP_ORDER_KEYS[BUILT_IN_APP_COUNT] = {0, 8, 4, 5, 6, 15, 16, 17, 13, 9, 12, 14, 10, 11, 7, 2, 3, 1};
