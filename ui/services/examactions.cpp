/*
 * Connects the keys of two exam screens to their actions. The password form leads both Enter and
 * its accepting close to LeaveExamMode, which compares the typed text with the active exam's
 * password and goes to the home screen on a match. The configuration side opens a feature tree for
 * the focused form and remembers both in g_screen. The tree's OK key uses that pair to write the
 * tree back, so opening must come before saving.
 */
#include "ui/services/examactions.h"

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/testmodeconfiguration.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/services/viewswitch.h"
#include "ui/tree/examconfigtree.h"

namespace {

constexpr uint8_t KEY_ENTER = 30;
constexpr uint32_t TEXT_CHECK = 15, TEXT_OK = 6, TEXT_RANDOM = 1893;
constexpr int32_t RANDOM_MODE = 2;

// The open feature tree and the configuration form it edits.
struct ExamTreeScreen {
  // The form whose configuration the tree was built from. It is kept because the focus is no
  // longer a way to find it once the tree is open.
  const ExamConfigForm* form = nullptr;
  CTreeControl* tree = nullptr;
};
ExamTreeScreen g_screen;

// Equal over at most the field's 32 units.
bool SamePassword(const char16_t* typed, const char16_t* stored) {
  // A null typed text counts as empty. Comparison ends at the first difference or at a terminator
  // both share, so "ab" and "abc" differ at the third unit.
  for (size_t i = 0; i < EXAM_PASSWORD_UNITS; ++i) {
    const char16_t a = typed ? typed[i] : 0;
    if (a != stored[i]) return false;
    if (!a) return true;
  }
  return true;
}

int32_t PasswordFormClose(Cdialog*, int32_t accepted) {
  // Cancelling lets the form close and leaves exam mode as it is.
  if (!accepted) return 1;
  LeaveExamMode();  // the home switch closes the form; a refused one stays open
  return 0;
}

const FormEditField PASSWORD_FIELD = [] {
  FormEditField f;
  f.x = 94;
  f.y = 46;
  f.width = 150;
  f.defaultText = u"";
  f.label.literal = u"Password";
  f.helpText = u"Enter the password to exit exam mode";
  return f;
}();

void ToggleKey(const SoftKey*, int32_t) { ExamTreeToggleSelected(); }

void SaveKey(const SoftKey*, int32_t) {
  // Saves only while the remembered tree is still the one on screen, since the pointer may outlive
  // its tree.
  if (!g_screen.tree || g_screen.tree != ExamConfigTreeScreen()) return;
  const ExamConfigForm* form = g_screen.form;
  const TreeItem* root = g_screen.tree->Root();
  // Form and root are taken first, because this reset forgets them. Clearing before the save means
  // that another OK finds no tree and does nothing.
  g_screen = ExamTreeScreen{};
  ExamConfigSave(form, root);
}

const SoftKey KEY_CHECK{nullptr, TEXT_CHECK, {}, ToggleKey, nullptr};
const SoftKey KEY_OK{nullptr, TEXT_OK, {}, SaveKey, nullptr};
const SoftKeySet TREE_KEYS{{&KEY_CHECK, nullptr, nullptr, nullptr, nullptr, &KEY_OK}, 0, nullptr};

}  // namespace

const FormPage EXAM_PASSWORD_FORM = [] {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  p.editFieldCount = 1;
  p.editFields = &PASSWORD_FIELD;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.close = PasswordFormClose;
  p.event = ExamPasswordFormEvent;
  return p;
}();

int32_t LeaveExamMode() {
  Cdialog* form = GetFocusedDialog();
  CalcState* core = gCalcState;
  if (!form || !core) return 0;
  ExamBlock block;
  DecodeExamBlock(core->examBlock, &block);
  // An empty stored password refuses every entry, even an empty one, so such an exam cannot be
  // left through this form.
  if (!block.password[0] || !SamePassword(form->GetTextField(0), block.password)) {
    FlashErrorIcon();
    return 0;
  }
  CalcState::ResetPowerState(core);
  ShowHome(core);
  return 1;
}

int32_t ExamPasswordFormEvent(Cdialog*, int32_t event, intptr_t a, intptr_t) {
  if (event == FORM_EVENT_PAGE_BACK || event == FORM_EVENT_PAGE_FORWARD) {
    SetSoftKeys(FormSoftKeys());
    return 0;
  }
  // For key events "a" holds the address of the event, so it is tested before use. Enter counts as
  // handled even when the password is refused.
  if (event == FORM_EVENT_KEY && a && EventKeyCode(*reinterpret_cast<const WindowEvent*>(a)) == KEY_ENTER) {
    LeaveExamMode();
    return 1;
  }
  return 0;
}

Cdialog* ExamExitDialog() { return CreateForm(&EXAM_PASSWORD_FORM, 0); }

// Each link from the focused form to its configuration may be missing, and then nothing opens.
// g_screen changes only when a tree was really made.
CTreeControl* OpenFocusedExamConfig(const ExamTreeSources& sources) {
  Cdialog* form = GetFocusedDialog();
  const auto* values = form ? reinterpret_cast<const ExamConfigForm*>(form->stateWord) : nullptr;
  ExamConfig* config = values ? ExamConfigForm::Current(values) : nullptr;
  if (!config) return nullptr;
  CTreeControl* tree = OpenExamConfigTree(*config, sources, &TREE_KEYS);
  if (tree) g_screen = ExamTreeScreen{values, tree};
  return tree;
}

void ExamConfigKeyAction(const SoftKey*, int32_t) { OpenFocusedExamConfig(BuiltInExamTreeSources()); }

const SoftKeySet* ExamTreeKeySet() { return &TREE_KEYS; }

const char16_t* ExamOptionLabel(int32_t mode, int32_t value) {
  return mode == RANDOM_MODE && value == 0 ? GetLangString(TEXT_RANDOM) : nullptr;
}
