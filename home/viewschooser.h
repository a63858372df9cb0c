// The "Views" chooser of the current app: its further views (the rows of its views table from row
// 6 on, by caption), or the views its program declares, each run in the app's context.
#pragma once

#include <cstdint>

struct AppRecord;
struct AppViewEntry;
struct CAppInstance;

namespace HomeScreen {

constexpr int32_t FIRST_FURTHER_VIEW_ROW = 6;  // rows 0-5 are the standard views

// Opens the chooser over the app; 0 when it has nothing to offer.
int32_t OpenViewsChooser(CAppInstance* app);
// The rows the chooser offers and the one first highlighted.
int32_t ViewsChooserRowCount(const CAppInstance* app);
int32_t ViewsChooserFirstRow(const CAppInstance* app, const AppViewEntry* current);
// Row b chosen: the program's view function run, or view row 6 + b made current.
void ChooseView(CAppInstance* app, int32_t row);

}  // namespace HomeScreen
