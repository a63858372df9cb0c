// Other spellings of the window system's names, each mapped to the one name the code uses, so that
// a search for either finds the other. Member spellings live in ui_alias::<class>.
#pragma once

#include "core/eventloop/windowevent.h"
#include "core/uishared/chooseitem.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/choosers/choosers.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/window.h"

// Records.
using ChooserItemProvider = TChooseItem;  // the core object's shared record
using MenuItemRecord = TChooseItem;
using ChooserDescriptor = TChooseItem;
using SoftKeyMenu = SoftKeySet;
using EventRecord = WindowEvent;

namespace ui_alias {

namespace Cbitmap {
inline constexpr auto AttachChild = &::InsertChild;
inline constexpr auto DetachChild = &::RemoveChild;
inline constexpr auto SetPixelSize = &::ReallocPixels;
inline constexpr auto SetParent = &::SetParent;
}  // namespace Cbitmap

namespace Cwindow {
inline constexpr auto FillRect = &::Cbitmap::XorRect;  // the exclusive-or fill; plain filling is FillRect
inline constexpr auto OnTimer = &::Cwindow::OnText;    // type-10 events are text events
inline constexpr auto OnActivate = &::Cwindow::Cancel;
inline constexpr auto BlitTo = &::Cbitmap::Notify;  // the plot windows' override of the slot
inline constexpr auto PointToScreen = &::Cwindow::WindowToScreen;
inline constexpr auto MoveTo = &::Cwindow::SetGeometry;  // (width, height, x, y)
inline constexpr auto DrawTitleBarById = &::DrawTitleBarById;  // the window is its first argument
}  // namespace Cwindow

namespace CDesktop {
inline constexpr auto StopCursorBlink = &::CDesktop::HideCaret;
inline constexpr auto ShowBlinkCursor = &::CDesktop::ShowLineCaret;
inline constexpr auto SetStateFlags = &::CDesktop::SetIndicators;  // the link bits 0x60
inline constexpr auto ClearStateFlags = &::CDesktop::ClearIndicators;
}  // namespace CDesktop

namespace Cmenu {
inline constexpr auto SetDrawState = &::Cmenu::SetKeySet;
inline constexpr auto PushDrawState = &::Cmenu::PushKeySet;
inline constexpr auto PopDrawState = &::Cmenu::PopKeySet;
}  // namespace Cmenu

namespace CChoose2 {
inline constexpr auto CreatePopup = &::CChoose2Centered::CreatePopup;
inline constexpr auto ChooserRefresh = &::CChoose2::Reload;
}  // namespace CChoose2

inline constexpr auto PaintSoftKeyBar = &::Cmenu::Paint;
inline constexpr auto PaintSoftKeyFace = &::DrawKeyFace;
inline constexpr auto SoftKeyLabel = &::SoftKey::Label;
inline constexpr auto SetSoftMenu = &::SetSoftKeys;
inline constexpr auto KeyRepeat = &::RunKeyAction;
inline constexpr auto ScrollBitmap = &::Cwindow::ScrollContent;
inline constexpr auto HeadingTapTest = &::TitleStripTap;
inline constexpr auto TapPreHandler = &::TitleStripTap;
inline constexpr auto DrawTitleBar = &::DrawViewTitleBar;
inline constexpr auto ViewTitleRefresh = &::RefreshStatusArea;

}  // namespace ui_alias

// Spellings whose names come with the units that build them (other spelling → name in code):
//   Cbitmap::Cbitmap (bitmap, pixel description, flags) → Cbitmap::CbitmapWithData
//   SetDrawState, PushDrawState, PopDrawState, SetSoftMenu → Cmenu::SetKeySet, PushKeySet, PopKeySet
//   DynamicCastWindow → FocusedAs<T> for the focus window, dynamic_cast for any other
//   FillSector → Cwindow::FillEllipse; PlotToPixel → MapToPixel
//   ReadPoint → ReadPointArgument; DecomposeDouble → SplitDouble; ReportLine → DrawBitCompareRows
//   RunRemoteActions → RemoteKeyBuffer; SendScreenCapture → CaptureScreen; SendFocusedText → SendFocusText
//   ApplyRemoteMode → RemoteResetSettings; CChoose2::CreatePopup → CChoose2Centered::CreatePopup
// Names of other owners that the same lists carry:
//   SetEditLineCursor, SetEditFormulaText, IsEditTextEmpty, GetEditBuffer: the entry line (home/, eqw/)
//   ViewActionRecord → AppViewEntry (core/, apps/framework/); CalcState::FilterInput → GlobalKeyHandler (core/)
// Plot and numeric views (ui/plotviews/):
//   CNumView::Create, Grapher::CBaseCaption::Create, Grapher::ABCFramebufferSketch::Create,
//   Grapher::CStat1VarSketch::Create, Grapher::CCaption::New → the classes' constructors;
//   NumViewCellPainter → NumCellPainter
//   Grapher::CPolarPlotModel::CreateTable → Grapher::CreatePolarTable (the Polar model's table slot)
//   Grapher::CTable::CTableView creator → InstallTableViewCreator (apps/framework)
//   NormaliseAutoViewKind → NormalisePoiKind, installed as AutoNumViewServices::normaliseKind
//   StatFormatNumber → FormatRealForDisplay and WriteRealFull, installed as StatCellServices entries
//   BuildStatDataSources, OpenImportStatsForm → BuildImportSources, OpenImportDialog (apps/stats)
//   Grapher::CStat1VarBarModel, Grapher::CStat1VarBoxWhiskModel → StatBarModel, StatBoxWhiskerModel (apps/stats)
