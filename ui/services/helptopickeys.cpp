/*
 * Fills the help viewer's six soft keys for a topic, choosing the second and fifth by whether the
 * topic has examples and related topics.
 */
#include "ui/services/helptopickeys.h"

#include "ui/menubar/menubar.h"
#include "ui/services/helpstore.h"

namespace _help {
namespace {

// The bar keeps pointers to its keys: the records live here, their actions set on each call.
SoftKey g_tree, g_examples, g_keys, g_related, g_ok;

// Rewrites the shared record in place, so a later call also changes a key that a bar already
// holds.
const SoftKey* Keyed(SoftKey* key, uint32_t textId, HelpKeyAction action) {
  key->labelTextId = textId;
  key->action = action;
  return key;
}

}  // namespace

void SetTopicSoftKeys(Cmenu* bar, int32_t topic, const SoftKey* saved3, const SoftKey* saved4,
                      const TopicKeyActions& actions) {
  if (!bar) return;
  bar->SetKey(0, Keyed(&g_tree, HELP_KEY_TREE_TEXT, actions.tree));
  bar->SetKey(1, HelpExampleCount(topic) ? Keyed(&g_examples, HELP_KEY_EXAMPLE_TEXT, actions.examples)
                                         : Keyed(&g_keys, HELP_KEY_KEYS_TEXT, actions.keys));
  bar->SetKey(2, saved3);
  bar->SetKey(3, saved4);
  // Without related topics the slot gets the empty key rather than an action with nothing to list.
  bar->SetKey(4, HelpRelatedCount(topic) ? Keyed(&g_related, HELP_KEY_OTHER_TEXT, actions.related) : &EMPTY_SOFT_KEY);
  bar->SetKey(5, Keyed(&g_ok, HELP_KEY_OK_TEXT, actions.ok));
}

}  // namespace _help
