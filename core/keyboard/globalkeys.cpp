/*
 * Gives key messages their final codes and acts on system-wide keys before the windows see them.
 * GlobalKeyHandler offers the message to the view hook, then handles keys that act by their raw
 * code, and passes a remaining physical key through TranslateKey, which spends the latched Shift
 * and Alpha. The result is written back into the message, and only then are the shifted commands
 * and the ON combinations tested. Returning 1 ends the message here.
 */
#include "core/keyboard/globalkeys.h"

#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/filestore.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/touch.h"
#include "core/power/power.h"

namespace {

constexpr uint32_t BRIGHTNESS_MAX = 3;

bool IsNonLetter(int32_t key) {
  switch (key) {
    case 0: case 1: case 3: case 5: case 6: case 9: case 10: case 11: case 13: case 19: case 30: case 46: return true;
    default: return false;
  }
}

// Keys that have a letter but behave as non-letters under alpha lock and stop at their shifted
// meaning.
bool IsShiftFirst(int32_t key) { return key == 2 || key == 7 || key == 8 || key == 12; }

void FlagModifierChange() {
  const CoreLinks& links = Links();
  if (links.desktop && links.setFlags)
    if (Cwindow* d = links.desktop()) links.setFlags(d, DESKTOP_KEYS_REFRESH | DESKTOP_UNCHANGED, 1);
}

KeyModifiers ModifiersOf(const CalcState* core) {
  return KeyModifiers{core->shift, core->alpha, core->alphaLock, core->lowerCase};
}

void StoreModifiers(CalcState* core, const KeyModifiers& m) {
  core->shift = m.shift;
  core->alpha = m.alpha;
  core->alphaLock = m.alphaLock;
  core->lowerCase = m.lowerCase;
}

void SoftKeyTap(int32_t code) {
  const CoreLinks& links = Links();
  int32_t x = SoftKeyTapX(code), y = SOFT_KEY_Y;
  Cwindow* desktop = links.desktop ? links.desktop() : nullptr;
  // x and y go in by address, so the contact and the tap below both use whatever values windowAt
  // leaves in them.
  Cwindow* window = desktop && links.windowAt ? links.windowAt(desktop, &x, &y) : nullptr;
  if (!window || !gMessageQueue) return;
  TouchPressedContact(x, y, window, mirel::TickMs());
  WindowEvent e;
  e.type = EVENT_TAP;
  e.words[0] = PackPoint(x, y);
  MessageQueue::PostEvent(gMessageQueue, window, e);
}

// Escape to the home screen from wherever the user is.
void HomeWalk(CalcState* core) {
  const CoreLinks& links = Links();
  if (links.closePopupChain) links.closePopupChain();
  if (links.hideTerminal) links.hideTerminal();
  bool reached = false;
  // The walk runs only at loop depth 1. Each look that does not find the idle home list cancels
  // the focused window, for at most 20 looks; at another depth, or once nothing has the focus, the
  // refusal icon is flashed instead.
  if (core->loopDepth == 1 && links.focusIsIdleHomeList) {
    for (int i = 0; i < HOME_WALK_TRIES && !reached; ++i) {
      if (links.focusIsIdleHomeList()) {
        reached = true;
        break;
      }
      Cwindow* focus = links.getFocus ? links.getFocus() : nullptr;
      if (!focus || !links.cancel) break;
      links.cancel(focus, focus);
    }
  }
  if (reached) {
    CalcState::PostAndDispatch(core, KEY_CODE_HOME);
    if (links.isCurrentViewAction && links.isCurrentViewAction(1) && links.collapseFocusedTree) links.collapseFocusedTree(2);
  } else if (links.flashRefusalIcon) {
    links.flashRefusalIcon();
  }
}

int CollectName(const char16_t* baseName, void* user) {
  static_cast<std::vector<std::u16string>*>(user)->emplace_back(baseName);
  return 1;
}

// ON with keys 0 and 4: the user's data goes, the system files with it.
void EraseUserData() {
  FileDelete(FILE_SYSTEM, u"calc.settings");
  FileDelete(FILE_SYSTEM, u"cas.settings");
  for (uint32_t type : {FILE_APP, FILE_LIST, FILE_MATRIX, FILE_NOTE, FILE_APP_NOTE, FILE_APP_PROGRAM, FILE_EXAM_CONFIGS}) {
    std::vector<std::u16string> names;
    // The names are gathered before the first delete, so the enumeration does not run over files
    // that vanish under it.
    ForEachFileOfType(type, CollectName, &names);
    for (const std::u16string& n : names) FileDelete(type, n.c_str());
  }
  ArchiveDeviceRequest(ARCHIVE_REQUEST_RESET);
}

// One bit per key number; the one must be 64 bits wide because KEY_ON is bit 46.
constexpr uint64_t Keys(std::initializer_list<int> keys) {
  uint64_t m = 0;
  for (int k : keys) m |= uint64_t{1} << k;
  return m;
}

}  // namespace

// From no latches, successive Alpha presses give one-key alpha, alpha lock, then off. Shift then
// Alpha leaves both latches set, so the next letter key gains 51 + 102 = 153; another Alpha press
// instead turns that into a small-letter lock. Under a lock, Shift then Alpha swaps the letter
// case.
void ApplyAlphaKey(KeyModifiers* m) {
  if (m->shift) {
    m->shift = 0;
    if (m->alphaLock) {
      m->lowerCase = !m->lowerCase;
    } else if (m->alpha) {
      m->alphaLock = 1;
      m->lowerCase = 1;
    } else {  // lower-case alpha for one key
      m->alpha = 1;
      m->shift = 1;
    }
  } else if (!m->alpha) {
    m->lowerCase = 0;
    m->alpha = 1;
  } else if (m->alphaLock) {
    m->lowerCase = 0;
    m->alphaLock = 0;
    m->alpha = 0;
  } else {
    m->alphaLock = 1;
  }
}

int32_t TranslateKey(KeyModifiers* m, int32_t key, bool shiftHeld, bool alphaHeld) {
  bool heldShift = shiftHeld || m->shift;
  bool heldAlpha = alphaHeld || m->alpha;
  int32_t code = key;
  if (IsNonLetter(key) || (m->alphaLock && IsShiftFirst(key))) {
    if (heldShift) code += KEY_SHIFTED;
  } else if (m->alphaLock) {
    code += KEY_ALPHA_PLANE;
    // Shift inverts the locked letter case: under the small-letter lock key 14 gives 14 + 102 + 51
    // = 167, and with Shift 14 + 102 = 116.
    if (heldShift != (m->lowerCase != 0)) code += KEY_SHIFTED;
  } else {
    if (heldShift) code += KEY_SHIFTED;
    // For keys 2, 7, 8 and 12 Shift cancels alpha: key 2 with both gives 53, not 155.
    if (!(heldShift && IsShiftFirst(key)) && heldAlpha) code += KEY_ALPHA_PLANE;
  }
  m->shift = 0;
  // Alpha falls back to the lock's state, so a one-key alpha ends here while a lock carries on to
  // the next key.
  m->alpha = m->alphaLock;
  return code;
}

int32_t GlobalKeyHandler(QueueMessage* message) {
  CalcState* core = gCalcState;
  const CoreLinks& links = Links();
  if (links.viewKeyHook && links.viewKeyHook(message)) return 1;
  if (message->event.type != EVENT_KEY || !core) return 0;
  int32_t code = EventKeyCode(message->event);
  bool onHeld = IsKeyDown(KEY_ON);
  switch (code) {
    case KEY_TERMINAL:
      if (!onHeld) break;
      if (links.showTerminal) links.showTerminal();
      return 1;
    case KEY_ALPHA: {
      FlagModifierChange();
      KeyModifiers m = ModifiersOf(core);
      ApplyAlphaKey(&m);
      StoreModifiers(core, m);
      return 1;
    }
    case KEY_SHIFT:
      core->shift = !core->shift;
      FlagModifierChange();
      return 1;
    case KEY_DIMMER:
    case KEY_BRIGHTER: {
      if (!onHeld) break;
      uint32_t& level = core->persistent.brightness;
      if (code == KEY_DIMMER && level > 0) --level;
      if (code == KEY_BRIGHTER && level < BRIGHTNESS_MAX) ++level;
      SetBrightness(level);
      return 1;
    }
    case KEY_CODE_NOTHING: return 1;
    case KEY_CODE_HOME_WALK: HomeWalk(core); return 1;
    default:
      if (code >= KEY_CODE_SOFT_FIRST && code <= KEY_CODE_SOFT_LAST) {
        SoftKeyTap(code);
        return 1;
      }
      break;
  }
  // Codes from 51 up, such as KEY_CODE_HOME, are already final: they skip translation and leave
  // the latches alone.
  if (code < KEY_COUNT) {
    const KeyModifiers before = ModifiersOf(core);
    KeyModifiers m = before;
    // The physical key state counts beside the latches, so a Shift kept down still shifts the
    // second key after the first has used up the latch.
    code = TranslateKey(&m, code, IsKeyDown(KEY_SHIFT), IsKeyDown(KEY_ALPHA));
    StoreModifiers(core, m);
    // A key that used up a latched Shift or Alpha takes its mark off the status area too.
    if (!(m == before) && links.desktop && links.setFlags)
      if (Cwindow* d = links.desktop()) links.setFlags(d, DESKTOP_KEYS_REFRESH, 1);
    message->event.words[0] = static_cast<uint32_t>(code);
  }
  if (code == KEY_CODE_USER_KEYS) {
    uint8_t& mode = core->persistent.userKeyboard;
    mode = static_cast<uint8_t>(mode >= 2 ? 0 : mode + 1);
    return 1;
  }
  if (code == KEY_CODE_POWER_OFF) {
    CalcState::PowerDown(core, 0);
    return 1;
  }
  // The mask is read now, not when the key was queued, and compared whole, so one more held key
  // defeats a combination. The erase returns 0, so its key message still goes on.
  uint64_t mask = GetKeyMask();
  if (mask == Keys({0, 4, KEY_ON})) {
    EraseUserData();
    return 0;
  }
  if (mask == Keys({4, KEY_ON}) || mask == Keys({18, KEY_ON})) {
    if (links.switchToSpecialView) links.switchToSpecialView();
    if (links.isCurrentViewAction && links.isCurrentViewAction(1) && links.collapseFocusedTree) links.collapseFocusedTree(2);
    return 1;
  }
  if (mask == Keys({3, KEY_ON})) return 1;
  return 0;
}
