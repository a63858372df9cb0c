/*
 * Keeps the wireless settings page in step with the link. RefreshNetworkChoice copies the link's
 * network list into g_networks, looks up the selected name in it and writes the choice's value;
 * the choice's rows are read back from g_networks, with row 0 standing for no network. A change by
 * the user goes the other way, through WirelessFormEvents to WirelessChoiceChanged, which posts a
 * join or a disconnect. The link is reached through the installed access functions, and g_form
 * names the form to update until HideWirelessSettingsPage clears it.
 */
#include "ui/forms/wirelessform.h"

#include <cstdlib>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/power/power.h"
#include "core/testmodeconfiguration.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/forms/examformevents.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"

namespace {

constexpr int32_t SOFT_KEY_1 = 0, SOFT_KEY_2 = 1, SOFT_KEY_5 = 4, SOFT_KEY_6 = 5;
constexpr uint32_t NETWORK_CHOICE = 0, CODE_FIELD = 0;

WirelessLinkAccess g_access;
WirelessFormKeys g_keys;
Cdialog* g_form = nullptr;
std::vector<NetworkChoice> g_networks;
int32_t g_reconnectDelay = 0;
// The second key found on the bar before the page put its own there; GenerateCodeKey passes
// presses on to it outside the code field.
const SoftKey* g_savedKey2 = nullptr;
// The version line and the fallback network row share this buffer, so a pointer returned from it
// holds only until either runs again.
std::u16string g_text;  // the last entry text handed out

const void* Link() { return g_access.currentLink ? g_access.currentLink() : nullptr; }

std::u16string SelectedNetwork(const void* link) {
  std::u16string name;
  if (link && g_access.selectedNetwork) g_access.selectedNetwork(link, &name);
  return name;
}

void CodeKeyAction(const SoftKey*, int32_t) { GenerateCodeKey(); }
const SoftKey CODE_KEY{nullptr, 0, {}, CodeKeyAction, nullptr};

// ---- The network choice's entries ----

const char16_t* EntryText(CChoose2*, int32_t index, int32_t) { return NetworkItemText(index); }
int32_t EntryCount(CChoose2*, const TChooseItem*) { return NetworkChoiceCount(); }
const TChooseItem NETWORK_ROW = [] {
  TChooseItem row;
  row.InitText();
  row.entryText = EntryText;
  return row;
}();
// The one shared row answers for every index, since its text callback is given the index. The cast
// only meets the callback's signature: the row is a const object and must not be written.
TChooseItem* EntryAt(CChoose2*, int32_t) { return const_cast<TChooseItem*>(&NETWORK_ROW); }
const TChooseItem NETWORK_ENTRIES = [] {
  TChooseItem list;
  list.InitList();
  list.getEntry = EntryAt;
  list.getCount = EntryCount;
  return list;
}();

// ---- The settings page ----

class PageListener : public CNetworkListener {
 public:
  void OnNetworksChanged() override { RefreshNetworkChoice(); }
};
PageListener g_listener;
bool g_listening = false;

const char16_t* StatusLine(Cdialog*, int32_t) { return g_access.statusText ? g_access.statusText() : u""; }
const char16_t* VersionLine(Cdialog*, int32_t) {
  g_text = u"RF Version: ";
  if (g_access.versionText) g_text += g_access.versionText();
  return g_text.c_str();
}

const FormLabel PAGE_LABELS[] = {
    [] {
      FormLabel l;
      l.x = 20, l.y = 30, l.width = 280;
      l.text.callback = StatusLine;
      return l;
    }(),
    [] {
      FormLabel l;
      l.x = 20, l.y = 54, l.width = 280;
      l.text.callback = VersionLine;
      return l;
    }(),
};
const FormChoice PAGE_CHOICES[] = {[] {
  FormChoice c;
  c.x = 20, c.y = 84, c.width = 280;
  c.entries = &NETWORK_ENTRIES;
  return c;
}()};
const FormEditField PAGE_FIELDS[] = {[] {
  FormEditField f;
  f.x = 200, f.y = 114, f.width = 100;
  f.defaultText = u"";
  f.flags = FORM_EDIT_NO_COLON;
  return f;
}()};
// WirelessPageState and RefreshNetworkChoice recognise the page by this object's address, so a
// copy of it would not be found.
const FormPage PAGE = [] {
  FormPage p;
  p.labelCount = 2;
  p.labels = PAGE_LABELS;
  p.choiceCount = 1;
  p.choices = PAGE_CHOICES;
  p.editFieldCount = 1;
  p.editFields = PAGE_FIELDS;
  p.initialItemKind = FORM_ITEM_CHOICE;
  p.event = WirelessFormEvents;
  p.helpTopic = HELP_TOPIC_GENERAL;
  return p;
}();

}  // namespace

const WirelessLinkAccess& GetWirelessLinkAccess() { return g_access; }
void InstallWirelessLinkAccess(const WirelessLinkAccess& access) { g_access = access; }
void SetWirelessFormKeys(const WirelessFormKeys& keys) { g_keys = keys; }
const SoftKey* WirelessCodeKey() { return &CODE_KEY; }
const TChooseItem* NetworkChoiceEntries() { return &NETWORK_ENTRIES; }
const std::vector<NetworkChoice>& WirelessFormNetworks() { return g_networks; }
int32_t WirelessReconnectDelay() { return g_reconnectDelay; }

int32_t WirelessFormEvents(Cdialog* form, int32_t event, intptr_t, intptr_t) {
  switch (event) {
    case FORM_EVENT_BUILT:
      g_form = form;
      RefreshNetworkChoice();
      return 1;
    case FORM_EVENT_PAGE_BACK:
      WirelessSoftKeys();
      return 0;
    case FORM_EVENT_CHANGED:
      WirelessChoiceChanged();
      return 1;
    default:
      return 0;
  }
}

namespace {

// The state of the form's wireless page, wherever it is in the form's chain of pages.
FormPageState* WirelessPageState(Cdialog* form) {
  // Pages and their states are two parallel chains, walked in step; null means the form does not
  // hold this page.
  FormPageState* s = &form->firstState;
  for (const FormPage* p = form->firstPage; p && s; p = p->nextPage, s = s->next)
    if (p == &PAGE) return s;
  return nullptr;
}

}  // namespace

void RefreshNetworkChoice() {
  const void* link = Link();
  std::vector<NetworkChoice> networks;
  if (link && g_access.networkList) g_access.networkList(link, &networks);
  const std::u16string selected = SelectedNetwork(link);
  // Row numbers are one above list positions: a selected name at networks[1] gives 2. Zero stays
  // when nothing is selected or the name is not listed.
  uint32_t position = 0;
  for (size_t i = 0; !selected.empty() && i < networks.size(); ++i)
    if (networks[i].name == selected) {
      position = uint32_t(i + 1);
      break;
    }
  FormPageState* state = g_form ? WirelessPageState(g_form) : nullptr;
  auto sameNames = [&] {
    if (networks.size() != g_networks.size()) return false;
    for (size_t i = 0; i < networks.size(); ++i)
      if (networks[i].name != g_networks[i].name) return false;
    return true;
  };
  // Every beacon reports the list again: when nothing the page shows has changed it is left as it
  // is, so an open list keeps the entry the user moved to.
  const bool unchanged = sameNames() && state && state->choiceValues[NETWORK_CHOICE] == position;
  std::u16string highlighted;
  // The user's highlighted row is remembered by name, taken from the old list, because its number
  // may shift in the new one.
  auto* chooser = g_form && g_form->page == &PAGE ? FocusedAs<CChoose2>() : nullptr;
  if (chooser && chooser->Selection() > 0 && size_t(chooser->Selection()) <= g_networks.size())
    highlighted = g_networks[size_t(chooser->Selection()) - 1].name;
  g_networks = std::move(networks);
  if (!state || unchanged) return;
  state->choiceValues[NETWORK_CHOICE] = position;
  // The form may show another of its pages (Home Settings opens on its first): that one is left alone.
  if (g_form->page != &PAGE) return;
  g_form->SelectItem(FORM_ITEM_CHOICE, NETWORK_CHOICE);
  if (chooser) {
    // An open chooser returns to the remembered name, or to the selected network if that name has
    // gone: a name that moved from row 3 to row 4 gives 4.
    int32_t keep = int32_t(position);
    for (size_t i = 0; !highlighted.empty() && i < g_networks.size(); ++i)
      if (g_networks[i].name == highlighted) keep = int32_t(i + 1);
    chooser->Reload();
    chooser->SelectIndex(keep);
  }
}

int32_t NetworkChoiceCount() {
  // Three networks make four rows, row 0 included. With an empty list and a selected network the
  // count is 2, so that NetworkItemText can show the selected name in row 1.
  const int32_t n = int32_t(g_networks.size()) + 1;
  return !SelectedNetwork(Link()).empty() && n < 2 ? 2 : n;
}

const char16_t* NetworkItemText(int32_t index) {
  if (index <= 0) return GetLangString(g_networks.empty() ? TEXT_NO_NETWORK_AVAILABLE : TEXT_NO_NETWORK_SELECTED);
  if (size_t(index) <= g_networks.size()) return g_networks[size_t(index) - 1].name.c_str();
  g_text = SelectedNetwork(Link());
  return g_text.c_str();
}

void WirelessChoiceChanged() {
  const void* link = Link();
  if (!link || !g_form || !g_access.post) return;
  const FormPageState* s = g_form->state;
  if (s->currentKind != FORM_ITEM_CHOICE || s->currentIndex != NETWORK_CHOICE) return;
  const uint32_t value = s->choiceValues[NETWORK_CHOICE];
  if (value == 0) {
    // The link manager stops its own timer when it takes the request.
    g_access.post(link, MSG_WIRELESS_DISCONNECT, nullptr);
    g_reconnectDelay = WIRELESS_DISCONNECT_DELAY;
    return;
  }
  // A row past the list shows only the selected network's name and has no entry to join.
  if (value > g_networks.size()) return;
  const NetworkChoice& network = g_networks[value - 1];
  if (network.name == SelectedNetwork(link)) return;
  const NetworkChoice copy = network;
  g_access.post(link, MSG_WIRELESS_JOIN, &copy);
  g_reconnectDelay = 0;
}

void WirelessSoftKeys() {
  Cmenu* bar = MenuBar();
  if (!bar) return;
  if (gCalcState && ExamBlockInForce(gCalcState->examBlock)) {
    bar->SetKey(SOFT_KEY_1, nullptr);
    bar->SetKey(SOFT_KEY_2, nullptr);
    bar->SetKey(SOFT_KEY_5, nullptr);
    const ExamConfig* config = GetExamConfig(gCalcState, ExamSelectedConfig());
    const bool named = config && config->name[0] != 0;
    bar->SetKey(SOFT_KEY_6, named ? g_keys.examKey6Named : g_keys.examKey6Unnamed);
    return;
  }
  // Read before SetKey replaces it. When the page's own key is already on the bar this can be
  // CODE_KEY itself, which GenerateCodeKey checks for.
  g_savedKey2 = bar->KeySet().keys[SOFT_KEY_2];
  bar->SetKey(SOFT_KEY_1, g_keys.key1);
  bar->SetKey(SOFT_KEY_2, g_keys.key2 ? g_keys.key2 : &CODE_KEY);
  bar->SetKey(SOFT_KEY_5, g_keys.key5);
  bar->SetKey(SOFT_KEY_6, g_keys.key6);
}

void GenerateCodeKey() {
  Cdialog* form = GetFocusedDialog();
  if (!form) form = g_form;
  if (form && form->state->currentKind == FORM_ITEM_EDIT && form->state->currentIndex == CODE_FIELD) {
    static bool seeded = false;
    if (!seeded) {
      std::srand(unsigned(GetTickMs()));  // once per start, so starts do not repeat one sequence
      seeded = true;
    }
    char16_t code[WIRELESS_CODE_DIGITS + 1] = {};
    // Dividing by RAND_MAX + 1.0 keeps the quotient below 1, so a digit never reaches 10: with a
    // RAND_MAX of 32767, 16384 gives 5 and 32767 gives 9.
    for (int32_t i = 0; i < WIRELESS_CODE_DIGITS; ++i)
      code[i] = char16_t(u'0' + int32_t(double(std::rand()) / (double(RAND_MAX) + 1.0) * 10.0));
    form->SelectItem(FORM_ITEM_EDIT, CODE_FIELD);
    form->StoreText(code);
    return;
  }
  // Running CODE_KEY from here would call this function again without end, so it is excluded.
  if (g_savedKey2 && g_savedKey2 != &CODE_KEY) SoftKey::Run(g_savedKey2, SOFT_KEY_2);
}

const FormPage* WirelessSettingsPage() { return &PAGE; }

void ShowWirelessSettingsPage(Cdialog* form) {
  // Set first, because RefreshNetworkChoice finds the page's state through g_form.
  g_form = form;
  const void* link = Link();
  if (link && g_access.setNetworkListener) {
    g_access.setNetworkListener(link, &g_listener);
    g_listening = true;
  }
  RefreshNetworkChoice();
}

void HideWirelessSettingsPage() {
  const void* link = Link();
  if (g_listening && link && g_access.clearNetworkListener) g_access.clearNetworkListener(link);
  g_listening = false;
  // With no form set, a later refresh still updates g_networks but touches no page.
  g_form = nullptr;
}
