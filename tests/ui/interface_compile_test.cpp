// The window system's interface: every alias resolves to exactly one declaration (taking the
// address of an overloaded name would not compile), every record type is complete, and the flag
// bits that core/ and ui/ both name are defined once (a second definition in any of these headers
// would not compile in this one unit).
#include <type_traits>

#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/keyboard/globalkeys.h"
#include "core/keyboard/keystate.h"
#include "core/startup/startup.h"
#include "core/uishared/bitmaprecord.h"
#include "core/uishared/chooseitem.h"
#include "home/commandline.h"
#include "ui/choosers/chooserflags.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textline.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/formrecords.h"
#include "ui/gfx/bitmap.h"
#include "ui/gfx/geometry.h"
#include "ui/menus/menugroup.h"
#include "ui/menubar/softkeys.h"
#include "ui/services/helptopic.h"
#include "ui/tree/treeitem.h"
#include "ui/uialiases.h"
#include "ui/windows/keycodes.h"
#include "ui/windows/recordstream.h"
#include "ui/windows/window.h"
#include "ui/windows/windowflags.h"

// Comparing pointers to non-virtual members in a constant expression draws a spurious warning.
#pragma GCC diagnostic ignored "-Waddress"

namespace {

static_assert(ui_alias::Cbitmap::AttachChild == &InsertChild);
static_assert(ui_alias::Cbitmap::DetachChild == &RemoveChild);
static_assert(ui_alias::Cbitmap::SetPixelSize == &ReallocPixels);
static_assert(ui_alias::Cbitmap::SetParent == &SetParent);
static_assert(ui_alias::Cwindow::FillRect == &Cwindow::XorRect);
static_assert(ui_alias::Cwindow::OnTimer == &Cwindow::OnText);
static_assert(ui_alias::Cwindow::OnActivate == &Cwindow::Cancel);
static_assert(ui_alias::Cwindow::BlitTo == &Cwindow::Notify);
static_assert(ui_alias::Cwindow::PointToScreen == &Cwindow::WindowToScreen);
static_assert(ui_alias::Cwindow::MoveTo == &Cwindow::SetGeometry);
static_assert(ui_alias::ScrollBitmap == &Cwindow::ScrollContent);
static_assert(ui_alias::CDesktop::StopCursorBlink == &CDesktop::HideCaret);
static_assert(ui_alias::CDesktop::ShowBlinkCursor == &CDesktop::ShowLineCaret);
static_assert(ui_alias::CDesktop::SetStateFlags == &CDesktop::SetIndicators);
static_assert(ui_alias::CDesktop::ClearStateFlags == &CDesktop::ClearIndicators);
static_assert(ui_alias::KeyRepeat == &RunKeyAction);
static_assert(ui_alias::HeadingTapTest == &TitleStripTap);
static_assert(ui_alias::TapPreHandler == &TitleStripTap);
static_assert(ui_alias::DrawTitleBar == &DrawViewTitleBar);
static_assert(ui_alias::Cwindow::DrawTitleBarById == &DrawTitleBarById);
static_assert(ui_alias::ViewTitleRefresh == &RefreshStatusArea);
static_assert(std::is_same_v<ChooserItemProvider, TChooseItem>);
static_assert(std::is_same_v<MenuItemRecord, TChooseItem>);
static_assert(std::is_same_v<ChooserDescriptor, TChooseItem>);
static_assert(std::is_same_v<SoftKeyMenu, SoftKeySet>);
static_assert(std::is_same_v<EventRecord, WindowEvent>);

// The records, complete and in their places in the class tree.
static_assert(std::is_base_of_v<TBitmap, Cbitmap> && std::is_base_of_v<Cbitmap, Cwindow>);
static_assert(std::is_polymorphic_v<Cbitmap>);
static_assert(std::is_same_v<decltype(CalcState::menuItem), TChooseItem>);
static_assert(std::is_same_v<decltype(CalcState::menuItemAction), MenuItemAction>);
template <class... T>
constexpr bool complete = ((sizeof(T) > 0) && ...);
static_assert(complete<TBitmap, Cbitmap, Cwindow, SpanOperation, TChooseItem, ChooseItemOps, SoftKey, SoftKeySet,
                       MenuGroup, FormText, FormLabel, FormCheckBox, FormChoice, FormEditField, FormPage, RecordStream,
                       TextLine, HelpTopic, TreeItem, TextStyle, FontSpec, Glyph, WindowStateRecord, IntPoint, IntRect>);

// The bits both sides name, and the values they stand for.
static_assert(WINDOW_HIDDEN == 0x2 && WINDOW_SKIP_HOOK == 0x20 && WINDOW_TAP_ON_PRESS == 0x100 &&
              WINDOW_WANTS_MOVES == 0x400);
static_assert(DESKTOP_STARTED == 0x10 && DESKTOP_UNCHANGED == 0x2000 && DESKTOP_KEYS_REFRESH == 0x8000 &&
              ENTRY_LINE_STARTED == 0x20000);
static_assert(KEY_HELP == 3 && KEY_ESCAPE == 4 && KEY_ON == 46 && KEY_SHIFT_UP == 53 && KEY_ALPHA_DOWN == 114);
static_assert(CHOOSE_PICK == 1 && CHOOSE_PAINT == 17 && CH_TAP_TWICE == 0x20000000);

TEST(Interface, SharedRecordStartsEmpty) {
  // The core object's shared record is value-initialised with the object: no kind, no links.
  TChooseItem item{};
  EXPECT_EQ(item.Kind(), ITEM_LIST);
  EXPECT_EQ(item.entries, nullptr);
  EXPECT_EQ(item.getEntry, nullptr);
  item.item = ITEM_TEXT | (65u << ITEM_TEXT_ID_SHIFT) | (ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT) | ITEM_DISABLED;
  EXPECT_EQ(item.Kind(), ITEM_TEXT);
  EXPECT_EQ(item.TextId(), 65u);
  EXPECT_EQ(item.HelpTopic(), ITEM_HELP_FROM_OWNER);
}

}  // namespace
