/*
 * Gives a key event its meaning in a fixed order: a user program's definition, a menu, an action
 * of its own, and last the text it types. UnhandledKeyFilter tries these in turn and stops at the
 * first that takes the key. It answers 1 when the message has been rewritten into another event to
 * deliver, and sets handled when a user key, menu or action used the key. A remapped key comes
 * through again, marked so that its definition is not looked up twice.
 */
#include "core/keyboard/unhandledkeys.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/keyboard/charkey.h"
#include "core/keyboard/keytable.h"
#include "core/keyboard/menukeys.h"
#include "core/keyboard/typedtext.h"
#include "core/keyboard/userkeys.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"

namespace {

constexpr int32_t KEY_CODE_ESCAPE = 4;
constexpr int32_t KEY_CODE_HOME_KEY = 5;
constexpr int32_t KEY_CODE_VIEW_MENU = 9;
constexpr int32_t KEY_CODE_CAS = 10;
constexpr int32_t KEY_CODE_CONTEXT_MENU = 13;
constexpr int32_t KEY_CODE_DEFINE = 68;
constexpr int32_t KEY_CODE_CHARACTERS = 100;  // Shift+space: the character chooser, our own key
constexpr int32_t KEY_CODE_REMOTE_PICK = 209;
constexpr int32_t CONTEXT_MENU_X = 5, CONTEXT_MENU_Y = 5;

// Keys that switch to a view of the system view table.
struct ViewKey {
  int32_t code;
  int32_t viewCode;
};
// A shifted key has the plain code plus 51, so 56 is the Home key (5) with shift and 61 the CAS
// key (10) with shift.
constexpr ViewKey VIEW_KEYS[] = {{0, 3}, {51, 4}, {56, 1}, {61, 13}, {66, 2}, {83, 7}, {88, 5}, {93, 9}, {98, 11}};

// Keys that open a view of the current app.
struct AppViewKey {
  int32_t code;
  int32_t view;
  const char16_t* name;
};
// The setup views are the same three keys with shift: 1 + 51 = 52, 6 + 51 = 57, 11 + 51 = 62.
constexpr AppViewKey APP_VIEW_KEYS[] = {{1, 0, u"Symb"},      {6, 1, u"Plot"},      {11, 2, u"Num"},
                                        {52, 3, u"SymbSetup"}, {57, 4, u"PlotSetup"}, {62, 5, u"NumSetup"}};

// A user key's text result, kept until the next one replaces it: the re-delivered text event
// points into it.
CalcValue* g_userText = nullptr;

Cwindow* Focus() { return Links().getFocus ? Links().getFocus() : nullptr; }

void SwitchToSystemView(int32_t viewCode) {
  const CoreLinks& links = Links();
  const StartupServices& services = Startup();
  auto* row = static_cast<const AppViewEntry*>(services.specialViewRecord ? services.specialViewRecord(viewCode) : nullptr);
  // A view that does not exist or has no open hook is refused before the switch, so the current
  // view stays.
  if (!row || !row->openHook || !links.switchViewAction) {
    FlashRefusal();
    return;
  }
  links.switchViewAction(row);
}

void SwitchHome(CalcState* core, uint8_t cas) {
  // Set before the switch, so that the view being opened already finds the right mode. Home and
  // CAS differ only in this flag.
  core->persistent.casFlag = cas;
  if (Links().switchViewAction) Links().switchViewAction(nullptr);
}

void EscapeKey(CalcState* core) {
  // The alpha state is cleared even when no window has the focus to be cancelled.
  core->alpha = 0;
  core->alphaLock = 0;
  core->lowerCase = 0;
  Cwindow* focus = Focus();
  if (focus && Links().cancel) Links().cancel(focus, focus);
}

void ContextMenu() {
  const CoreLinks& links = Links();
  Cwindow* focus = Focus();
  int32_t x = CONTEXT_MENU_X, y = CONTEXT_MENU_Y;
  if (links.contextMenuAnchor && !links.contextMenuAnchor(focus, &x, &y)) {
    // The failed call had the addresses of x and y and may have changed them, so the default place
    // is set again.
    x = CONTEXT_MENU_X;
    y = CONTEXT_MENU_Y;
  }
  if (!links.openContextMenu || !links.openContextMenu(focus, x, y)) FlashRefusal();
}

void StartPickedApp(CalcState* core) {
  // The first app whose key equals the picked one starts; with no match nothing happens, and no
  // refusal is shown.
  for (int32_t i = 0; i < core->persistent.appEntryCount; ++i)
    if (core->appKeys && core->appKeys[i] == core->remotePick) {
      CalcState::StartAppAt(core, i);
      return;
    }
}

void HoldUserText(CalcValue* text) {
  // The new text is referenced before the old one is released, so holding the same value again
  // cannot free it.
  ValueAddRef(text);
  if (g_userText) ValueRelease(g_userText);
  g_userText = text;
}

enum class UserKeyOutcome { None, Redeliver, Failed };

// Step 1: a key that a user program defines, in user-keyboard mode.
UserKeyOutcome UserKey(CalcState* core, QueueMessage* message, int32_t code) {
  uint8_t& mode = core->persistent.userKeyboard;
  // The mapped mark stops a key that a program maps to itself, or two mapped to each other, from
  // going round forever.
  if ((mode != 1 && mode != 2) || (message->event.words[1] & KEY_EVENT_USER_MAPPED)) return UserKeyOutcome::None;
  // Mode 1 lasts for one key and ends here even if that key has no definition; mode 2 stays on.
  if (mode == 1) mode = 0;
  CalcValue* result = RunUserKey(code);
  if (!result) return UserKeyOutcome::None;
  if (ValueIsError(result)) {
    ShowError(result->count);
    ValueDestroyIfUnused(result);
    return UserKeyOutcome::Failed;
  }
  if (ValueTypeOf(result) == VALUE_STRING) {
    // Held first, because the event below points into the string rather than carrying it.
    HoldUserText(result);
    message->event = MakeTextEvent(AsString(result)->text);
    return UserKeyOutcome::Redeliver;
  }
  int32_t mapped = -1;
  bool number = ValueTypeOf(result) == VALUE_REAL || ValueTypeOf(result) == VALUE_INTEGER;
  if (number && !ObjectToInt(result, &mapped, false)) mapped = -1;
  ValueDestroyIfUnused(result);
  // A result that is no usable key code, such as 204 or a list, lets the original key go on to its
  // usual meaning.
  if (mapped < 0 || mapped > KEY_CODE_LAST_TABLED) return UserKeyOutcome::None;
  // The message stays a key event and only its code changes, so it takes the normal path of the
  // new key.
  message->event.words[0] = uint32_t(mapped);
  message->event.words[1] |= KEY_EVENT_USER_MAPPED;
  return UserKeyOutcome::Redeliver;
}

// Step 2 for the keys with an action of their own → true when the code is one of them.
bool KeyAction(CalcState* core, int32_t code) {
  // Both tables are searched before the switch; no code stands in more than one of the three, so
  // their order does not matter.
  for (const ViewKey& v : VIEW_KEYS)
    if (v.code == code) {
      SwitchToSystemView(v.viewCode);
      return true;
    }
  for (const AppViewKey& v : APP_VIEW_KEYS)
    if (v.code == code) {
      CalcState::RunAppAction(core, v.view, v.name);
      return true;
    }
  switch (code) {
    case KEY_CODE_ESCAPE: EscapeKey(core); return true;
    case KEY_CODE_HOME_KEY: SwitchHome(core, 0); return true;
    case KEY_CODE_VIEW_MENU: OpenAppViewMenu(core); return true;
    case KEY_CODE_CAS:
      // In an exam without CAS the key is refused but still counts as used, so it types nothing.
      if (IsDisabledByExamMode(EXAM_FEATURE_CAS_GROUP))
        FlashRefusal();
      else
        SwitchHome(core, 1);
      return true;
    case KEY_CODE_CONTEXT_MENU: ContextMenu(); return true;
    case KEY_CODE_DEFINE:
      if (!Links().openDefineForm || !Links().openDefineForm()) FlashRefusal();
      return true;
    case KEY_CODE_CHARACTERS:
      if (!OpenCharChooser()) FlashRefusal();
      return true;
    case KEY_CODE_REMOTE_PICK: StartPickedApp(core); return true;
    default: return false;
  }
}

}  // namespace

int32_t UnhandledKeyFilter(QueueMessage* message, uint8_t* handled) {
  CalcState* core = gCalcState;
  if (!core || !message || message->event.type != EVENT_KEY) return 0;
  int32_t code = EventKeyCode(message->event);
  switch (UserKey(core, message, code)) {
    case UserKeyOutcome::Redeliver: *handled = 1; return 1;
    case UserKeyOutcome::Failed: return 0;
    case UserKeyOutcome::None: break;
  }
  if (IsMenuKeyCode(code)) {
    Cwindow* focus = Focus();
    // A window that takes no typed text gets no menu either, since a menu would have nowhere to
    // put its choice; the key is left unhandled.
    if (focus && Links().hasFlag && Links().hasFlag(focus, WINDOW_NO_TYPED_TEXT)) return 0;
    MenuKeyChooser(core, code);
    *handled = 1;
    return 0;
  }
  if (KeyAction(core, code)) {
    *handled = 1;
    return 0;
  }
  // Last resort: answers 1 if the key types something, else 0 with the message unchanged. The
  // handled mark is not touched here.
  return TypeKeyText(message, KeyTableEntry(code), code);
}
