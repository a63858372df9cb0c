/*
 * Shows the language names in a message window and tells the core how the choice ended: moved,
 * chosen or closed. The core opens it through the link that InstallLanguageChooserLink sets; the
 * position travels as the window's owner data and becomes the list's highlighted item on the load
 * event. LanguageOwner then turns chooser codes into calls to the core. The flag g_reported ties
 * opening and closing together, so it must be cleared before a window is created and set before
 * one is closed.
 */
#include "ui/choosers/languagelist.h"

#include "core/eventloop/corelinks.h"
#include "core/persistance.h"
#include "core/startup/languagechooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/forms/messagewindow.h"

namespace {

// In the chooser's list order. The names stay English until translations of them exist.
constexpr const char16_t* LANGUAGE_NAMES[LANGUAGE_CHOOSER_COUNT] = {u"German", u"English",    u"Spanish", u"French",
                                                                    u"Dutch",  u"Portuguese", u"Chinese"};

const char16_t* LanguageText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && uint32_t(index) < LANGUAGE_CHOOSER_COUNT ? LANGUAGE_NAMES[index] : nullptr;
}

// One entry serves every row, since LanguageText picks the name by the row's index.
TChooseItem g_languageEntry = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = LanguageText;
  return e;
}();

TChooseItem* LanguageEntry(CChoose2*, int32_t index) {
  return index >= 0 && uint32_t(index) < LANGUAGE_CHOOSER_COUNT ? &g_languageEntry : nullptr;
}

const TChooseItem LANGUAGE_LIST = [] {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.count = LANGUAGE_CHOOSER_COUNT;
  d.getEntry = LanguageEntry;
  return d;
}();

// Whether the chooser already reported (a move or a choice), so that closing reports nothing more.
bool g_reported = false;

// Returns 0 for the codes it deals with itself and 1 for the rest. A move does not shift the
// highlight here: it is reported with the old position and the chooser closes, so Down on entry 2
// reports (2, 1).
int32_t LanguageOwner(CChoose2* chooser, int32_t code, intptr_t) {
  const int32_t at = chooser->Selection();
  switch (code) {
    case CHOOSE_UP:
    case CHOOSE_DOWN: {
      const int32_t delta = code == CHOOSE_UP ? -1 : 1;
      // Up on the first entry or Down on the last (index 6 of seven) is swallowed, and the chooser
      // stays open.
      if ((delta < 0 && at <= 0) || (delta > 0 && at >= int32_t(LANGUAGE_CHOOSER_COUNT) - 1)) return 0;
      g_reported = true;
      LanguageChooserMoved(uint32_t(at), delta);
      CloseChoosers(chooser);
      return 0;
    }
    case CHOOSE_PICK:
      if (at < 0) return 0;
      g_reported = true;
      LanguageChooserChosen(uint32_t(at));
      CloseChoosers(chooser);
      return 0;
    case CHOOSE_CLOSING:
      if (!g_reported) LanguageChooserClosed();
      return 1;
    default:
      return 1;
  }
}

void OpenFromCore(uint32_t position) { OpenLanguageChooser(position); }

// The window's one field is the list; the owner data is the position to highlight.
int32_t LanguageWindowEvent(CMessageWindow* window, int32_t event, intptr_t) {
  if (MessageFieldNode* list = window->Field(0); list && event == MESSAGE_EVENT_LOAD) list->item = int32_t(window->ownerData);
  return 0;
}

const MessageField LANGUAGE_FIELD = [] {
  MessageField f;
  f.kind = MESSAGE_FIELD_CHOOSER;
  f.chooser = &LANGUAGE_LIST;
  f.chooserOwner = LanguageOwner;
  return f;
}();

const MessageWindowDescription LANGUAGE_WINDOW = [] {
  MessageWindowDescription d;
  d.fieldCount = 1;
  d.fields = &LANGUAGE_FIELD;
  d.callback = LanguageWindowEvent;
  return d;
}();

}  // namespace

CChoose2* OpenLanguageChooser(unsigned position) {
  if (!gDesktop) return nullptr;
  g_reported = false;
  CMessageWindow* window = CreateMessageWindow(&LANGUAGE_WINDOW, position);
  MessageFieldNode* field = window ? window->Field(0) : nullptr;
  return field ? field->chooser : nullptr;
}

void InstallLanguageChooserLink() {
  // The whole set is read, changed in one place and put back, so the other links keep their
  // values.
  CoreLinks links = Links();
  links.openLanguageChooser = OpenFromCore;
  InstallCoreLinks(links);
}
