// The way collected data leaves the data-collection app: a marked run into whole data columns of
// a statistics app, or single events appended as one row. Columns are written through the
// language, by the variable's name, so that the statistics app's own column rules apply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/dcboperationsc.h"

class CStreamData;
struct CAppInstance;
struct CalcValue;
struct CSampleBuffer;

constexpr uint32_t EXPORT_ITEMS = 5;  // the time, then the channels of ports 1-4
constexpr uint8_t EXPORT_ITEM_EXCLUDED = 0x02;
constexpr uint8_t STREAMER_FLAG_OPEN_TARGET = 0x01, STREAMER_FLAG_WITH_ENTRY = 0x02;
constexpr uint32_t EXPORT_COUNT_MIN = 10, EXPORT_COUNT_MAX = 999;

// "Name_of_app.C1": the app's name with spaces as "_", "." and the column letter (D for the
// one-variable app, else C), then the column digit (index + 1) mod 10.
std::u16string StreamerColumnName(const std::u16string& appName, bool oneVariable, uint32_t columnIndex);

// Stores value into the variable the name text parses to (a call node); false when it does not
// parse to one or the store gives an error.
bool StoreToNamedVariable(CalcValue* value, const char16_t* name);

// An app's name as its variables are qualified with: a built-in app's own name without its mark.
std::u16string StreamerAppName(const CAppInstance* app);

// The installed statistics apps (one- and two-variable, copies included), in app-list order.
std::vector<CAppInstance*> StreamerTargetApps();
// The stored target, its name reset to the two-variable app's when no such app is installed.
CAppInstance* StreamerTargetApp();
// The target's column variable of an export item.
std::u16string StreamerItemColumnName(const uint8_t* state, uint32_t item);

// True when two export items name the same column.
bool StreamerDuplicateColumns(const uint8_t* state);

// The marked range [*start, *start + *span) within the stored samples; false when there is none.
bool StreamerMarkedRange(CStreamData& m, uint32_t* start, uint32_t* span);
// The export count for that range: the chosen count within 10 … 999, never more than the span.
uint32_t StreamerExportPoints(CStreamData& m, uint32_t span);
// Interval i (0 … n - 1) of a range cut into n: [*first, *end), and the position of its middle.
void ExportInterval(uint32_t start, uint32_t span, uint32_t n, uint32_t i, uint32_t* first, uint32_t* end,
                    uint32_t* middle);
// A channel's raw reading over [first, end) reduced with the export filter (modes 0-3; 4 the
// display filter; 5 the display filter over the plot column that holds the middle).
int32_t ExportReduce(CStreamData& m, CSampleBuffer* c, uint32_t first, uint32_t end, uint32_t middle);

// Export outcomes.
enum ExportResult : int32_t { EXPORT_DONE = 0, EXPORT_DUPLICATE = 1, EXPORT_STORE_FAILED = 2, EXPORT_NOTHING = 3 };
// Writes the marked run into the target's columns (the time and the channels not excluded).
ExportResult ExportRun(CStreamData& m, const uint8_t* state);
// Appends one row: the entry, then the live value of every included channel.
ExportResult CaptureEvent(CStreamData& m, const uint8_t* state, const BcdReal& entry);
// "Auto number": the size of the time item's column plus one.
BcdReal StreamerNextEventNumber(const uint8_t* state);
// The capture columns' sizes agree (true), or differ (false).
bool StreamerCaptureColumnsAgree(CStreamData* m, const uint8_t* state);
// Every included capture column becomes the empty list.
bool StreamerClearCaptureColumns(CStreamData* m, const uint8_t* state);
