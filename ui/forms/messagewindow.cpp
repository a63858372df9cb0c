#include "ui/forms/messagewindow.h"

#include <new>

#include "core/langtext.h"
#include "core/memory.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/services/uilinks.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint8_t KEY_ENTER_CODE = 30;
constexpr int32_t TEXT_MARGIN = 4;

Cwindow* EntryLine() { return GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr; }

uint32_t Attributes(int32_t size, int32_t width) {
  const int32_t w = width < 0 ? 0 : (width > int32_t(TEXT_WIDTH_TO_EDGE) ? int32_t(TEXT_WIDTH_TO_EDGE) : width);
  return uint32_t(size) << TEXT_SIZE_SHIFT | uint32_t(w) | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
}

uint32_t Colours(uint16_t text, uint16_t background) { return uint32_t(text) | uint32_t(background) << 16; }

// The chooser of a chooser field: the field's owner hears every event first; a new item is the
// window's change event; when the chooser goes, so does its window.
int32_t FieldChooserOwner(CChoose2* chooser, int32_t code, intptr_t argument) {
  auto* window = static_cast<CMessageWindow*>(ChooserData(chooser));
  MessageFieldNode* node = nullptr;
  uint32_t index = 0;
  if (window)
    for (uint32_t i = 0; i < window->description->fieldCount; ++i)
      if (window->Field(i)->chooser == chooser) node = window->Field(i), index = i;
  if (!node) return 1;
  // The owner may close the chooser, and with it the window: nothing of either is read after it.
  // A pick the owner leaves to the window closes the chooser here, so that no picked text goes to
  // a window that is gone.
  const ChooserOwnerCallback owner = node->field->chooserOwner;
  if (code == CHOOSE_PICK) {
    if (chooser->Selection() < 0) return 0;
    node->item = chooser->Selection();
    window->Event(MESSAGE_EVENT_CHANGED, intptr_t(index));
    if (!owner || owner(chooser, code, argument)) CloseChoosers(chooser);
    return 0;
  }
  const int32_t answer = owner ? owner(chooser, code, argument) : 1;
  if (code == CHOOSE_CLOSING) {
    node->chooser = nullptr;
    delete window;  // not the chooser's parent: it stands beside the window on the desktop
  }
  return answer;
}

}  // namespace

CMessageWindow::CMessageWindow(const BitmapTemplate& placement, const MessageWindowDescription* d, uintptr_t data)
    : Cwindow(placement, WINDOW_HIDDEN) {
  backgroundColour = DesktopThemeColour(MESSAGE_BACKGROUND_COLOUR);
  description = d;
  ownerData = data;
  if (d && (d->flags & MESSAGE_WINDOW_MODAL)) {
    previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
    const FormServices& services = GetFormServices();
    if (services.lendEntryLine) {
      services.lendEntryLine(this, d->helpTopic, nullptr, nullptr);
      entryLineTied = 1;
    }
  }
  MessageFieldNode* last = nullptr;
  for (uint32_t i = 0; d && i < d->fieldCount; ++i) {
    auto* node = static_cast<MessageFieldNode*>(MemAlloc(sizeof(MessageFieldNode)));
    if (!node) break;
    new (node) MessageFieldNode{};
    node->field = &d->fields[i];
    if (last)
      last->next = node;
    else
      fields = node;
    last = node;
  }
  if (last) last->next = fields;
  if (Cwindow* line = EntryLine()) {
    // Hidden without losing the focus: the window shown next records the focus to give back.
    entryLineWasShown = line->IsVisible() ? 1 : 0;
    line->SetFlags(WINDOW_HIDDEN, 1);
  }
  if (gDesktop) SetFlags(WINDOW_NO_TEXT, gDesktop->HasFlag(WINDOW_NO_TEXT));
}

CMessageWindow::~CMessageWindow() {
  for (uint32_t i = 0; description && i < description->fieldCount; ++i)
    if (MessageFieldNode* node = Field(i); node && node->chooser) {
      CChoose2* chooser = node->chooser;
      node->chooser = nullptr;
      chooser->ownedBuffer = nullptr;  // the chooser outlives the window: it must not find it
    }
  if (fields) {
    MessageFieldNode* node = fields;
    do {
      MessageFieldNode* next = node->next;
      MemFree(node);
      node = next;
    } while (node && node != fields);
  }
  fields = nullptr;
  const FormServices& services = GetFormServices();
  if (entryLineTied && services.endEntryLineLoan) services.endEntryLineLoan();
  if (Cwindow* line = EntryLine(); line && entryLineWasShown) line->Unhide();
  if (gDesktop) {
    if (gDesktop->GetFocus(0) == this) gDesktop->SetFocus(previousFocus);
    MarkWindowTreeForRedraw(gDesktop);
  }
}

MessageFieldNode* CMessageWindow::Field(uint32_t index) const {
  if (!description || index >= description->fieldCount || !fields) return nullptr;
  MessageFieldNode* node = fields;
  for (uint32_t i = 0; i < index && node; ++i) node = node->next;
  return node;
}

int32_t CMessageWindow::Event(int32_t event, intptr_t value) {
  return description && description->callback ? description->callback(this, event, value) : 0;
}

void CMessageWindow::Close(int32_t accepted) {
  if (description && description->close && description->close(this, accepted) == 0) return;
  delete this;
}

int32_t CMessageWindow::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 1;
  const char16_t* t = description && description->titleTextId ? GetLangString(description->titleTextId) : nullptr;
  int32_t i = 0;
  for (; t && t[i] && i < capacity - 1; ++i) buffer[i] = t[i];
  buffer[i] = 0;
  return 1;
}

int32_t CMessageWindow::GetHelpTopic() { return description ? description->helpTopic : HELP_TOPIC_GENERAL; }

void CMessageWindow::Paint() {
  Clear(backgroundColour);
  int32_t top = 0;
  if (description && description->titleTextId) {
    DrawTitleBarById(this, description->titleTextId, nullptr, 1);
    top = TITLE_STRIP_HEIGHT + 2;
  }
  const uint16_t ink = GetThemeTextColour();
  if (description && description->text)
    DrawText(this, description->text, TEXT_MARGIN, top + TEXT_MARGIN, Attributes(FORM_SMALL_FONT, width - 2 * TEXT_MARGIN),
             Colours(ink, COLOUR_NONE));
  for (uint32_t i = 0; description && i < description->fieldCount; ++i) {
    const MessageFieldNode* node = Field(i);
    if (!node) break;
    const MessageField& f = *node->field;
    int32_t x = f.x;
    if (f.labelTextId) x = DrawText(this, GetLangString(f.labelTextId), f.x, f.y, Attributes(FORM_SMALL_FONT, f.width),
                                    Colours(ink, COLOUR_NONE));
    if (f.kind == MESSAGE_FIELD_NUMBER) {
      char16_t* text = FormRealText(node->value);
      DrawText(this, text, x, f.y, Attributes(FORM_SMALL_FONT, f.x + f.width - x) | TEXT_ELLIPSIS,
               Colours(ink, COLOUR_NONE));
      MemFree(text);
    }
  }
  Event(MESSAGE_EVENT_PAINTED, 0);
}

int32_t CMessageWindow::OnKey(WindowEvent* event) {
  if (Event(MESSAGE_EVENT_KEY, reinterpret_cast<intptr_t>(event))) return 1;
  const uint8_t key = EventKeyCode(*event);
  if (key == KEY_ESCAPE || key == KEY_ENTER_CODE) {
    Close(key == KEY_ENTER_CODE ? 1 : 0);
    return 1;
  }
  return Cwindow::OnKey(event);
}

CChoose2* CMessageWindow::OpenFieldChooser(uint32_t index) {
  MessageFieldNode* node = Field(index);
  if (!node || node->field->kind != MESSAGE_FIELD_CHOOSER || node->chooser || !gDesktop) return nullptr;
  node->chooser = CChoose2Centered::CreatePopup(gDesktop, node->field->chooser, FieldChooserOwner, node->item, this, 0);
  return node->chooser;
}

BitmapTemplate MessageWindowRecord() {
  static Cbitmap* desktop = nullptr;
  desktop = gDesktop;
  return BitmapTemplate{&desktop, 0, 0, FORM_WIDTH, FORM_HEIGHT};
}

CMessageWindow* ConstructMessageWindow(const BitmapTemplate& placement, const MessageWindowDescription* description,
                                       uintptr_t ownerData) {
  auto* window = new (std::nothrow) CMessageWindow(placement, description, ownerData);
  if (window) window->Event(MESSAGE_EVENT_LOAD, 0);
  return window;
}

CMessageWindow* CreateMessageWindow(const MessageWindowDescription* description, uintptr_t ownerData) {
  if (!gDesktop || !description) return nullptr;
  CMessageWindow* window = ConstructMessageWindow(MessageWindowRecord(), description, ownerData);
  if (!window) return nullptr;
  window->Show();
  MarkWindowTreeForRedraw(window);
  for (uint32_t i = 0; i < description->fieldCount; ++i)
    if (description->fields[i].kind == MESSAGE_FIELD_CHOOSER) {
      window->OpenFieldChooser(i);
      break;
    }
  return window;
}
