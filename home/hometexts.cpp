/*
 * Turns a HomeTextId into its fixed label by using the id's number as an index into one constant
 * table.
 */
#include "home/hometexts.h"

namespace HomeScreen {
namespace {

// The order must match HomeTextId entry for entry, since nothing checks it: Stack is 3 and finds
// u"Stack", so an insertion on one side alone shifts every later label.
constexpr const char16_t* HOME_TEXTS[] = {
    u"Sto \u25B6",  // StoreArrow
    u"Copy",
    u"Show",
    u"Stack",
    u"ROLL\u2191",
    u"ROLL\u2193",
    u"PICK",
    u"DROPN",
    u"DUPN",
    u"Echo",
    u"\u2192LIST",
    u"simplify",
    u"Help Topics",
    u"Search",
    u"Next",
    u"Text",
    u"Find in content",
    u"Enter Text to find",
    u"Check to also search in help content",
    u"Press the key you want help on",
    u"Views",
    u"Define",
    u"Name",
    u"Function",
    u"Function already exists",
    u"User Functions",
    u"Enter name for user function",
    u"Enter the function",
    u"Check if you want this to be an input variable",
    u"Edit Integer",
    u"Was:",
    u"Out:",
    u"Reset",
    u"Base",
    u"Signed",
    u"NOT",
    u"Edit",
    u"Edit\u2022",
    u"\u2194: Shift \u2195:Bits \u00B1: Neg +-: Cycle base",
    u"CAS",
    u"CAS\u2022",
    u"Row",
    u"Matrix",
    u"Small Font",
    u"Medium Font",
    u"Large Font",
    u"Go",
    u"Go \u2192",
    u"Go \u2193",
    u"Tmplt",
    u"Check",
    u"No errors in the program",
    u"Catalog",
};

}  // namespace

const char16_t* HomeText(HomeTextId id) {
  auto i = static_cast<uint32_t>(id);
  // The unsigned cast makes a negative id huge, so one comparison rejects both ends; such ids give
  // an empty string, never null.
  return i < sizeof HOME_TEXTS / sizeof HOME_TEXTS[0] ? HOME_TEXTS[i] : u"";
}

}  // namespace HomeScreen
