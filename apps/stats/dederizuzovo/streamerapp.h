// The data-collection app: its record's hooks, its views (traces, meters, the experiment form),
// their soft keys and the collection model's life from the first view opened to leaving the app.
#pragma once

#include <cstdint>

class CStreamData;
class CStreamerPlot;
struct SoftKeySet;

// Fills the app's record.
void InstallStreamerApp();
// Chains the sensor interface's plug watch behind the installed notice listener.
void InstallStreamerPlugWatch();

// The model while a view of the app has made one, else null (main thread).
CStreamData* StreamerModel();
// The model, made (and its receive handler set) when there is none.
CStreamData* StreamerEnsureModel();
CStreamerPlot* StreamerPlot();

// The Start/Stop key: with no interface or no probe known the message (false, nothing started),
// else the run toggles.
bool StreamerStartCheck();

class Cwindow;
constexpr uint32_t STREAMER_WINDOW_RUNNING = 0x1000;  // the window's flag while the service timer runs
// On: sets the window's flag and arms the model's service timer; off: clears both. → 1.
int32_t StreamerRunToggle(Cwindow* window, bool on);
// The export count stepped by s within 10 … 320; → ms until the next repeat (250 for ±1, else 500).
int32_t StreamerCountStep(int32_t s);
int32_t StreamerCountDown();

// Marking: the marking menu's start (the window's samples as the range when none is marked), the
// end that the cursor moves (0 left, 1 right), and the second page's "Mark".
void StreamerBeginMarking(CStreamData* m);
void StreamerSelectMark(CStreamData* m, uint8_t end);
void StreamerToggleMarking(CStreamData* m);

// The label of key 0-5 of the Plot menu for that model (null: the key is hidden).
const char16_t* StreamerPlotKeyLabel(CStreamData* model, int32_t key);
// The channel menu's key of port 0-3: "CH n" while the port has a channel, dotted when selected.
const char16_t* StreamerChannelKeyLabel(CStreamData* model, uint32_t port);

// The soft-key sets by menu: 0 Plot, 1 second page, 2 trigger page, 3 Numeric, 4 marking, 5 export page,
// 6 the channel menu.
const SoftKeySet* StreamerMenu(int32_t which);
