/*
 * Connects the chooser windows to the desktop, drawing, text and chat code by filling their
 * service table. Install takes the present table, overwrites the entries it owns and puts it back,
 * so the other entries are kept. Both public functions run it, and they may be called in either
 * order. The network list goes through a source of its own, whose count call must come before its
 * name calls.
 */
#include "ui/services/chooserwindows.h"

#include <vector>

#include "language/menucallbacks/chooserwindows.h"
#include "language/menucallbacks/menuproviders.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/popups.h"
#include "ui/forms/wirelessform.h"
#include "ui/gfx/icons.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/textservices.h"
#include "ui/windows/windowflags.h"

namespace {

ChatAccess g_chat;
std::vector<NetworkChoice> g_networks;  // the list last counted, whose names the popup shows

Cwindow* Focus() { return gDesktop ? gDesktop->GetFocus(0) : nullptr; }

// The object's real class decides, so null or another kind of window gives 0.
int32_t IsMessageBox(Cwindow* window) { return dynamic_cast<CMessageBox*>(window) ? 1 : 0; }

void CloseMessageBox(Cwindow* window, int32_t result) {
  if (auto* box = dynamic_cast<CMessageBox*>(window)) CMessageBox::Close(box, result);
}

void RedrawDesktop() {
  // Only marks the desktop for redrawing; nothing is drawn here.
  if (gDesktop) gDesktop->flags |= WINDOW_REDRAW;
}

void RowFill(CChoose2* chooser, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  FillRect(static_cast<Cbitmap*>(chooser), x, y, w, h, colour);
}

void RowLine(CChoose2* chooser, int32_t x1, int32_t x2, int32_t y, uint16_t colour) {
  static_cast<Cbitmap*>(chooser)->DrawHLine(x1, x2, y, colour);
}

int32_t RowText(CChoose2* chooser, const char16_t* text, int32_t x, int32_t y, int32_t width, uint32_t colours) {
  // A negative width becomes 0 before the mask, as its low bits would otherwise read as a large
  // width. RowTextWidth and RowLineHeight use the same default font size, so measured and drawn
  // text agree.
  const uint32_t attributes = uint32_t(GetDefaultFontSize()) << TEXT_SIZE_SHIFT |
                              (uint32_t(width > 0 ? width : 0) & TEXT_WIDTH_MASK) |
                              uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT | TEXT_CLIP;
  return DrawText(static_cast<Cbitmap*>(chooser), text, x, y, attributes, colours);
}

int32_t RowTextWidth(const char16_t* text) {
  int32_t width = 0;
  if (text) MeasureText(nullptr, text, &width, nullptr, GetDefaultFontSize(), 1 << 20, 1 << 20, 0, 0, 0);
  return width;
}

int32_t RowLineHeight() { return GetLineHeight(GetDefaultFontSize()); }

void SizeText(uint32_t bytes, char16_t* out, int32_t capacity) {
  // FormatKilobytes is not told the capacity, so a buffer below KILOBYTES_TEXT_UNITS gets an empty
  // text instead, and one without room is not touched.
  if (capacity < int32_t(KILOBYTES_TEXT_UNITS)) {
    if (capacity > 0) out[0] = 0;
    return;
  }
  FormatKilobytes(bytes, out);
}

Cwindow* ChatWindow() { return gChatWindow; }

// The wireless popup counts its items before it asks for their texts: the count takes the link
// manager's list afresh.
int32_t NetworkCount() {
  const WirelessLinkAccess& access = GetWirelessLinkAccess();
  // Emptied before the link is looked up, so without a link the count is 0 and no old names
  // remain.
  g_networks.clear();
  const void* link = access.currentLink ? access.currentLink() : nullptr;
  if (link && access.networkList) access.networkList(link, &g_networks);
  return int32_t(g_networks.size());
}

// The name points into g_networks and holds only until the next count; an index outside the list
// gives null.
const char16_t* NetworkName(int32_t index) {
  return index >= 0 && size_t(index) < g_networks.size() ? g_networks[size_t(index)].name.c_str() : nullptr;
}

void Install() {
  ChooserWindowServices s = GetChooserWindowServices();
  s.focus = Focus;
  s.isMessageBox = IsMessageBox;
  s.closeMessageBox = CloseMessageBox;
  s.flashErrorIcon = FlashErrorIcon;
  s.isDialogNavigationKey = IsDialogNavKey;
  s.redrawCoreWindow = RedrawDesktop;
  s.themeColour = DesktopThemeColour;
  s.fillRect = RowFill;
  s.horizontalLine = RowLine;
  s.drawText = RowText;
  s.textWidth = RowTextWidth;
  s.lineHeight = RowLineHeight;
  s.sizeText = SizeText;
  s.chatWindow = ChatWindow;
  s.openChatReply = OpenChatEntryLine;
  // The chat entries are copied from g_chat at this moment, so Install must run again whenever
  // g_chat changes. Until chat access is installed they hold the defaults of ChatAccess.
  s.chatAccept = g_chat.accept;
  s.chatState = g_chat.state;
  s.composedMessage = g_chat.composedMessage;
  s.transferPending = g_chat.transferPending;
  s.sendPollRecord = g_chat.sendPollRecord;
  InstallChooserWindowServices(s);
}

}  // namespace

void InstallChooserWindows() {
  Install();
  InstallNetworkListSource({NetworkCount, NetworkName});
}

void InstallChatAccess(const ChatAccess& access) {
  g_chat = access;
  Install();
}
