// The PC keyboard of the simulator window: events through SDL's own queue in, the OS key and touch
// records that the firmware's input pump reads out.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <lodepng.h>

#include "core/keyboard/keytable.h"
#include "host/keyboardmap.h"
#include "host/keypad.h"
#include "host/keys.h"
#include "host/windowinput.h"
#include "platform/mirel/mirel_host.h"

namespace {

using namespace devicefw_host;
namespace mh = mirel::host;

class WindowKeyboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_StartTextInput();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
  void SetUp() override {
    mh::Reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  static SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
  }
  static SDL_Event Key(SDL_Keycode sym, bool down, bool repeat = false, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }

  // Pushes the events into SDL's queue, polls them out as the window does and hands them on;
  // answers the inbox as "+k" / "-k" for a press / release of key number k and "down x y" /
  // "lift" for touches.
  std::string Deliver(std::vector<SDL_Event> events) {
    for (SDL_Event& e : events) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event e;
    while (SDL_PollEvent(&e)) input_.Handle(e);
    std::string out;
    mirel::OsMessage m;
    while (mh::InboxSize() > 0 && mirel::MessageWait(&m) == 0) {
      for (uint32_t i = 0; i < (m.param & 0xFF); ++i) {
        const mirel::InputRecord& r = m.records[i];
        if (!out.empty()) out += ' ';
        if (m.kind == mirel::OSMSG_KEYS)
          out += (r.type == mirel::INPUT_KEY_PRESS ? "+" : "-") + std::to_string(KeyNumberOfOsCode(r.code));
        else if (r.type == mirel::INPUT_TOUCH_LIFT)
          out += "lift";
        else
          out += "down " + std::to_string(r.x) + " " + std::to_string(r.y);
      }
    }
    return out;
  }

  WindowInput input_{2};
};

TEST_F(WindowKeyboard, TwoPlusThreeEnterReachesTheFirmwareAsItsKeys) {
  EXPECT_EQ(Deliver({Key(SDLK_2, true), Text("2"), Key(SDLK_2, false), Text("+"), Text("3"), Key(SDLK_RETURN, true),
                     Key(SDLK_RETURN, false)}),
            "+43 -43 +50 -50 +44 -44 +30 -30");
}

TEST_F(WindowKeyboard, EveryKindOfPcKey) {
  struct Case {
    std::vector<SDL_Event> events;
    const char* inbox;
  } cases[] = {
      {{Text("0123456789")}, "+47 -47 +42 -42 +43 -43 +44 -44 +37 -37 +38 -38 +39 -39 +32 -32 +33 -33 +34 -34"},
      {{Text(".,-*/ ")}, "+48 -48 +29 -29 +45 -45 +40 -40 +35 -35 +49 -49"},
      // A capital is Alpha and the letter's key; a small letter Shift, Alpha and the key.
      {{Text("A")}, "+36 +14 -14 -36"},
      {{Text("z")}, "+41 +36 +43 -43 -36 -41"},
      {{Text("QuT")}, "+36 +32 -32 -36 +41 +36 +37 -37 -36 -41 +36 +35 -35 -36"},
      // Characters no key types, and a PC key pressed with nothing mapped, give nothing.
      {{Text("é§€"), Key(SDLK_a, true), Key(SDLK_a, false), Key(SDLK_LSHIFT, true)}, ""},
      // The language's signs: the shifted or alpha text of their keys.
      {{Text("{")}, "+41 +33 -33 -41"},
      {{Text("]\"=")}, "+41 +40 -40 -41 +41 +43 -43 -41 +41 +44 -44 -41"},
      {{Text("<\u2264")}, "+36 +44 -44 -36 +36 +49 -49 -36"},
      {{Text("\u221E\u00B0#")}, "+41 +25 -25 -41 +41 +21 -21 -41 +36 +4 -4 -36"},
      // Ctrl chords: the keys without a PC character; √ is Shift and x², held as the PC key is.
      {{Key(SDLK_s, true, false, KMOD_LCTRL), Key(SDLK_s, false, false, KMOD_LCTRL)}, "+21 -21"},
      {{Key(SDLK_r, true, false, KMOD_LCTRL), Key(SDLK_r, false, false, KMOD_LCTRL)}, "+41 +26 -26 -41"},
      {{Key(SDLK_2, true, false, KMOD_RCTRL), Text("2"), Key(SDLK_2, false, false, KMOD_RCTRL)}, "+26 -26"},
      {{Key(SDLK_q, true, false, KMOD_LCTRL)}, ""},
      // The power and the parentheses; ")" is the shifted text of the parentheses key.
      {{Text("(^)")}, "+28 -28 +20 -20 +41 +28 -28 -41"},
      {{Key(SDLK_BACKSPACE, true), Key(SDLK_BACKSPACE, false), Key(SDLK_DELETE, true)}, "+19 -19 +19"},
      {{Key(SDLK_UP, true), Key(SDLK_DOWN, true), Key(SDLK_LEFT, true), Key(SDLK_RIGHT, true), Key(SDLK_ESCAPE, true)},
       "+2 +12 +7 +8 +4"},
      {{Key(SDLK_KP_ENTER, true), Key(SDLK_HOME, true)}, "+30 +5"},
      // The calculator repeats a held key itself: the PC's repeats are not passed on.
      {{Key(SDLK_LEFT, true), Key(SDLK_LEFT, true, true), Key(SDLK_LEFT, true, true), Key(SDLK_LEFT, false)},
       "+7 -7"},
      {{Key(SDLK_F7, true), Key(SDLK_F8, true), Key(SDLK_F9, true), Key(SDLK_F10, true), Key(SDLK_F11, true),
        Key(SDLK_F12, true)},
       "+0 +13 +3 +41 +36 +46"},
      // ON held while '-' is typed: the brightness chord.
      {{Key(SDLK_F12, true), Text("-"), Key(SDLK_F12, false)}, "+46 +45 -45 -46"},
      // The soft keys touch the soft-key bar for as long as the PC key is held.
      {{Key(SDLK_F1, true), Key(SDLK_F1, false), Key(SDLK_F6, true)}, "down 26 229 lift down 291 229"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.inbox);
    EXPECT_EQ(Deliver(c.events), c.inbox);
  }
}

TEST_F(WindowKeyboard, TheKeyThatWakesThePoweredDownCalculatorTypesNothing) {
  mh::SetPowerDownMode(mh::PowerDownMode::Block);
  std::thread sleeper([] { mirel::PowerDown(); });
  while (!mh::PoweredDown()) std::this_thread::yield();
  EXPECT_EQ(Deliver({Key(SDLK_2, true), Text("2")}), "");
  sleeper.join();
  EXPECT_FALSE(mh::PoweredDown());
  EXPECT_EQ(Deliver({Key(SDLK_2, false), Text("3")}), "+44 -44");
}

// The keypad beside the screen: a click on a key presses it for as long as the button is held;
// Shift then the braces key types "{"; the screen's part of the window stays a touch. The picture of
// the keypad (Shift latched, 7 held) is written for a look.
TEST_F(WindowKeyboard, TheKeypadsKeysAreClickedWithTheMouse) {
  Keypad pad(640);
  WindowInput input(2, &pad);
  auto click = [&](int key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.x = pad.Centre(key).x;
    e.button.y = pad.Centre(key).y;
    return e;
  };
  auto deliver = [&](std::vector<SDL_Event> events) {
    for (const SDL_Event& e : events) input.Handle(e);
    std::string out;
    mirel::OsMessage m;
    while (mh::InboxSize() > 0 && mirel::MessageWait(&m) == 0)
      for (uint32_t i = 0; i < (m.param & 0xFF); ++i) {
        const mirel::InputRecord& r = m.records[i];
        if (!out.empty()) out += ' ';
        out += m.kind == mirel::OSMSG_KEYS ? (r.type == mirel::INPUT_KEY_PRESS ? "+" : "-") +
                                                 std::to_string(KeyNumberOfOsCode(r.code))
                                           : std::string("touch");
      }
    return out;
  };
  for (int key = 0; key < 51; ++key) EXPECT_EQ(pad.KeyAt(pad.Centre(key).x, pad.Centre(key).y), key);
  EXPECT_EQ(pad.KeyAt(100, 100), -1);  // the screen
  EXPECT_EQ(deliver({click(32, true), click(32, false)}), "+32 -32");
  EXPECT_EQ(deliver({click(41, true), click(41, false), click(33, true), click(33, false)}), "+41 -41 +33 -33");
  EXPECT_EQ(KeyLabelText(KeyTableEntry(33 + 51), 33 + 51), std::u16string(u"{"));
  SDL_Event down = click(32, true);
  input.Handle(down);
  EXPECT_TRUE(input.Held()[32]);
  SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 640 + Keypad::WIDTH, 480, 32, SDL_PIXELFORMAT_XRGB8888);
  ASSERT_NE(window, nullptr);
  pad.Draw(window, input.Held(), true, false);
  std::filesystem::create_directories(std::string(DEVICEFW_BINARY_DIR) + "/pictures");
  const std::string picture = std::string(DEVICEFW_BINARY_DIR) + "/pictures/w4-keypad.png";
  std::vector<unsigned char> rgb;
  for (int y = 0; y < window->h; ++y)
    for (int x = 0; x < window->w; ++x) {
      const uint32_t p = static_cast<const uint32_t*>(window->pixels)[y * window->pitch / 4 + x];
      rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    }
  EXPECT_EQ(lodepng::encode(picture, rgb, unsigned(window->w), unsigned(window->h), LCT_RGB), 0u) << "picture: " << picture;
  SDL_FreeSurface(window);
  SDL_Event touch{};
  touch.type = SDL_MOUSEBUTTONDOWN;
  touch.button.x = 100;
  touch.button.y = 100;
  EXPECT_EQ(deliver({click(32, false), touch}), "+32 -32 touch");  // held, released, then a touch
}

// The map agrees with the OS key codes: a letter's key is the one whose OS code is the letter's
// character code, and the digit, space and operator keys the OS table names are the same keys.
TEST(KeyboardMap, AgreesWithTheOsCodes) {
  for (char32_t c = U'A'; c <= U'Z'; ++c) {
    PlaneKeys plane;
    const KeyboardMapEntry* e = MapCharacter(c, &plane);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(plane, PlaneKeys::Alpha);
    EXPECT_EQ(e->key, KeyNumberOfOsCode(c)) << static_cast<char>(c);
    const KeyboardMapEntry* small = MapCharacter(c + 32, &plane);
    EXPECT_EQ(small, e);
    EXPECT_EQ(plane, PlaneKeys::ShiftAlpha);
  }
  for (char32_t c : {U'0', U'3', U' '}) EXPECT_EQ(MapCharacter(c, nullptr)->key, KeyNumberOfOsCode(c));
  EXPECT_EQ(MapCharacter(0, nullptr), nullptr);
  EXPECT_EQ(MapKeycode(0), nullptr);
}

// Every calculator key has a PC key or character; with F10 (Shift) and F11 (Alpha) before it,
// every plane of every key is reached.
TEST(KeyboardMap, EveryCalculatorKeyIsReachedFromThePc) {
  std::set<int> reached;
  for (const KeyboardMapEntry* e : AllKeyboardMapEntries())
    if (e->key >= 0) reached.insert(e->key);
  for (int key = 0; key < 51; ++key) EXPECT_EQ(reached.count(key), 1u) << "key " << key;
  EXPECT_EQ(MapKeycode(SDLK_F10)->key, 41);
  EXPECT_EQ(MapKeycode(SDLK_F11)->key, 36);
}

TEST(KeyboardMap, HelpAndReadmeShowTheWholeTable) {
  std::string help = KeyboardMapHelp();
  for (const char* row : {"Enter", "Backspace", "Esc", "F1 ", "F12", "soft key 6", "Shift (key 41)",
                          "Alpha (key 36)", "ON (key 46)", "Apps (key 0)", "Menu (key 13)", "Help (key 3)",
                          "+             plus (key 50)", "A=14", "Z=43", "a-z"})
    EXPECT_NE(help.find(row), std::string::npos) << row;
  std::ifstream in(std::string(DEVICEFW_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
    EXPECT_NE(readme.str().find(line), std::string::npos) << "README lacks the keyboard row: " << line;
}

}  // namespace
