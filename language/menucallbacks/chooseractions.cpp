/*
 * Draws chooser rows and carries out soft-key actions, reaching the windows through the table of
 * GetChooserWindowServices. The table is looked up at use, so a later installation takes effect at
 * once. Entries are tested for null before they are called: a missing one drops its piece of
 * drawing or action, and a missing sender makes ChatSendKey refuse.
 */
#include "language/menucallbacks/chooseractions.h"

#include <string>

#include "language/cas/casbridge.h"
#include "language/menucallbacks/chooserwindows.h"

namespace {

const ChooserWindowServices& S() { return GetChooserWindowServices(); }

Cwindow* Focus() { return S().focus ? S().focus() : nullptr; }

// The focused window when it is the chat window.
Cwindow* FocusedChat() {
  Cwindow* focus = Focus();
  return focus && S().chatWindow && focus == S().chatWindow() ? focus : nullptr;
}

uint16_t Colour(uint32_t id) { return S().themeColour ? S().themeColour(id) : 0; }

}  // namespace

int32_t MemoryManagerRow(CChoose2* chooser, const VariableListEntry& variable, int32_t x, int32_t y, int32_t width,
                         int32_t height, uint32_t paintFlags, int32_t index) {
  const ChooserWindowServices& s = S();
  const uint16_t ink = Colour(ROW_COLOUR_TEXT);
  const uint16_t paper = Colour((paintFlags & ROW_PAINT_SELECTED) ? ROW_COLOUR_SELECTED : ROW_COLOUR_BACKGROUND);
  // The background goes first, since it covers the whole row and would wipe the separator and the
  // texts.
  if (s.fillRect) s.fillRect(chooser, x, y, width, height, paper);
  if (index > 0 && s.horizontalLine) s.horizontalLine(chooser, x, x + width, y, Colour(ROW_COLOUR_SEPARATOR));
  if (!s.drawText) return 1;
  const uint32_t colours = uint32_t(ink) | uint32_t(paper) << 16;
  // Centres the line: height 20 with a line height of 14 starts the text 3 pixels down.
  const int32_t ty = y + (height - (s.lineHeight ? s.lineHeight() : 0)) / 2;
  char16_t size[MEMORY_ROW_SIZE_UNITS] = {};
  if (s.sizeText) s.sizeText(variable.size, size, MEMORY_ROW_SIZE_UNITS);
  const int32_t sizeWidth = s.textWidth ? s.textWidth(size) : 0;
  // The size is placed from the right edge before the name is drawn, because it limits the name's
  // width. With x 0, width 320 and a 40-pixel size, sizeX is 278 and the name gets 276 pixels.
  const int32_t sizeX = x + width - MEMORY_ROW_NAME_X - sizeWidth;
  const int32_t nameX = x + MEMORY_ROW_NAME_X;
  const int32_t nameEnd = s.drawText(chooser, variable.name, nameX, ty, sizeX - nameX, colours);
  std::u16string type = u"(";
  if (const char16_t* name = CasValueTypeName(variable.value)) type += name;
  type += u")";
  const int32_t typeX = nameEnd + MEMORY_ROW_TYPE_GAP;
  // A long name pushes the type out: one ending at 270 puts typeX at 285, past a sizeX of 278, and
  // the type is left out.
  if (typeX < sizeX) s.drawText(chooser, type.c_str(), typeX, ty, sizeX - typeX, colours);
  s.drawText(chooser, size, sizeX, ty, sizeWidth, colours);
  return 1;
}

uint32_t ListItemMarker(CChoose2* chooser, const char16_t* text, uint32_t flags, int32_t x, int32_t y,
                        uint32_t colours) {
  const ChooserWindowServices& s = S();
  // Flags 3 give the field 1 and are marked; 5 gives 2 and 1 gives 0, and neither is.
  const bool marked = (flags & LIST_ITEM_MARKED) && ((flags & LIST_ITEM_MARK_MASK) >> LIST_ITEM_MARK_SHIFT) == 1;
  if (!marked || !s.drawText) return flags;
  const int32_t width = s.textWidth ? s.textWidth(text) : 0;
  s.drawText(chooser, text, x, y, width, colours);
  const int32_t under = y + (s.lineHeight ? s.lineHeight() : 0) - 1;
  if (s.horizontalLine) s.horizontalLine(chooser, x, x + width, under, uint16_t(colours & 0xFFFF));
  return flags;
}

void RedrawHook(RefreshNode* node) {
  if (S().redrawCoreWindow) S().redrawCoreWindow();
  if (node && node->refresh) node->refresh(node);
}

int32_t NavigationKeyGuard(Cwindow*, WindowEvent* event) {
  if (!event || !S().isDialogNavigationKey || !S().isDialogNavigationKey(event)) return 0;
  ChooserFlashError();
  return 1;
}

void MessageBoxAccept(const SoftKey*, int32_t) {
  Cwindow* focus = Focus();
  if (focus && S().isMessageBox && S().isMessageBox(focus) && S().closeMessageBox) S().closeMessageBox(focus, 1);
}

void ChatOkKey(const SoftKey*, int32_t) {
  if (Cwindow* chat = FocusedChat(); chat && S().chatAccept) S().chatAccept(chat);
}

void ChatReplyKey(const SoftKey*, int32_t) {
  if (FocusedChat() && S().openChatReply) S().openChatReply();
}

void ChatSendKey(const SoftKey*, int32_t) {
  const ChooserWindowServices& s = S();
  Cwindow* chat = s.chatWindow ? s.chatWindow() : nullptr;
  uint32_t* state = chat && s.chatState ? s.chatState(chat) : nullptr;
  ChatMessage* message = chat && s.composedMessage ? s.composedMessage(chat) : nullptr;
  const uint32_t busy = CHAT_STATE_SENDING | CHAT_STATE_SENT;
  const bool pending = s.transferPending && s.transferPending();
  // State 2 or 4 alone lets the message go; 6 is refused. The tests come before the first write,
  // so a refusal leaves message and state as they were.
  if (!state || !message || !s.sendPollRecord || (*state & busy) == busy || pending) {
    ChooserFlashError();
    return;
  }
  // Marked before the hand-over, so that sendPollRecord gets the message with the flag already
  // set.
  message->flags |= CHAT_MESSAGE_SENT;
  s.sendPollRecord(message);
  *state |= CHAT_STATE_SENT;
}

void ResetSketchState(SketchStates* states) {
  if (!states) return;
  if (!states->saved[0] && !states->saved[1]) {
    if (states->loadBlocks) states->loadBlocks(states);
    states->flags |= SKETCH_REBUILD;
  }
  // The one-shot bit is traded for the refresh bit. Flags 2 with nothing saved become 3, then 5,
  // if the loader leaves them alone.
  if (states->flags & SKETCH_ONE_SHOT) {
    states->flags &= ~SKETCH_ONE_SHOT;
    states->flags |= SKETCH_REFRESH;
  }
}

int32_t PlotModelQuery(const void*) { return 1; }
int32_t AppCallbackSetQuery(const void*) { return 0; }
