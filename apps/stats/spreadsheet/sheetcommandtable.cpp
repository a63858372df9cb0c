// The Spreadsheet's variable groups and command group, as its app record lists them.
#include "apps/framework/appvargroups.h"
#include "apps/framework/appvars.h"
#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/sheetcommands.h"
#include "apps/framework/apphooks.h"

namespace spreadsheet {

namespace {

constexpr uint16_t FEATURE_SPREADSHEET = 328;
constexpr uint32_t SPREADSHEET_APP = 16;
constexpr uint16_t ALL_BUT_FIRST = 0xFFFE;

// A data argument is a list taken whole: nothing here is mapped over lists, except SUM and
// AVERAGE, whose several list arguments add item by item as the language adds lists.
constexpr CommandEntry Row(const char16_t* name, RunHandler run, StoreHandler store, uint8_t minArgs, uint8_t maxArgs,
                           int32_t parameter = 0, uint32_t extraFlags = 0, uint16_t mask = 0xFFFF) {
  CommandEntry e = AppVarEntry(name, run, store, parameter, FEATURE_SPREADSHEET);
  e.minArgs = minArgs;
  e.maxArgs = maxArgs;
  e.evaluateMask = mask;
  e.kindFlags = (e.kindFlags & ~CMD_LISTWISE) | extraFlags;
  return e;
}

constexpr uint32_t MAPPED = CMD_LISTWISE | CMD_SINGLE_NOT_MAPPED;

// Cell(row, column[, attribute]): the getter hands a cell's formula to the interpreter and is
// called back on errors too.
const CommandEntry kNumeric[5] = {
    Row(u"ColWidth", RecallColWidth, StoreColWidth, 0, 1),
    Row(u"RowHeight", RecallRowHeight, StoreRowHeight, 0, 1),
    Row(u"Row", RecallEvaluatingCell, nullptr, 0, 0, 0),
    Row(u"Col", RecallEvaluatingCell, nullptr, 0, 0, 1),
    Row(u"Cell", CellGetter, CellSetter, 2, 3, 0, CMD_CONTROL),
};

const CommandEntry kCommands[19] = {
    Row(u"SUM", SumCommand, nullptr, 0, 16, 0, MAPPED),
    Row(u"AVERAGE", SumCommand, nullptr, 0, 16, 1, MAPPED),
    Row(u"AMORT", AmortCommand, nullptr, 5, 11, 0, 0, ALL_BUT_FIRST),
    Row(u"STAT1", Stat1Command, nullptr, 1, 4),
    Row(u"REGRS", RegressionCommand, nullptr, 1, 3),
    Row(u"PredY", PredictCommand, nullptr, 2, 7, 0),
    Row(u"PredX", PredictCommand, nullptr, 2, 7, 1),
    Row(u"HypZ1mean", TestCommand, nullptr, 1, 7, 0),
    Row(u"HypZ2mean", TestCommand, nullptr, 1, 9, 1),
    Row(u"HypZ1prop", TestCommand, nullptr, 1, 6, 2),
    Row(u"HypZ2prop", TestCommand, nullptr, 1, 7, 3),
    Row(u"HypT1mean", TestCommand, nullptr, 1, 7, 4),
    Row(u"HypT2mean", TestCommand, nullptr, 1, 10, 5),
    Row(u"ConfZ1mean", IntervalCommand, nullptr, 1, 5, 0),
    Row(u"ConfZ2mean", IntervalCommand, nullptr, 1, 8, 1),
    Row(u"ConfZ1prop", IntervalCommand, nullptr, 1, 4, 2),
    Row(u"ConfZ2prop", IntervalCommand, nullptr, 1, 6, 3),
    Row(u"ConfT1mean", IntervalCommand, nullptr, 1, 5, 4),
    Row(u"ConfT2mean", IntervalCommand, nullptr, 1, 9, 5),
};

}  // namespace

void InstallSpreadsheetCommands() {
  // Built on the first call, not at load time: the firmware installs from a static constructor.
  static const AppVarGroup groups[2] = {{APP_GROUP_NUMERIC, 5, kNumeric, 0}, APP_MODES_GROUP};
  static const AppVarGroup commands = {APP_GROUP_COMMANDS, 19, kCommands, 0};
  AppHooks hooks;
  hooks.varGroupCount = 2;
  hooks.varGroups = groups;
  hooks.commandGroup = &commands;
  InstallAppHooks(SPREADSHEET_APP, hooks);
}

}  // namespace spreadsheet
