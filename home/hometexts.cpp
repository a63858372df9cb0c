#include "home/hometexts.h"

namespace HomeScreen {
namespace {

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
    u"Row",
    u"Matrix",
    u"Small Font",
    u"Medium Font",
    u"Large Font",
    u"Go",
    u"Go \u2192",
    u"Go \u2193",
};

}  // namespace

const char16_t* HomeText(HomeTextId id) {
  auto i = static_cast<uint32_t>(id);
  return i < sizeof HOME_TEXTS / sizeof HOME_TEXTS[0] ? HOME_TEXTS[i] : u"";
}

}  // namespace HomeScreen
