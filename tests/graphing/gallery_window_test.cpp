// The plot gallery window over the relation app: opened as view 10 from the Plot view, its keys,
// typed text and taps reaching the strip, the 50 ms scroll and the rooms on the scenes in view,
// the rooms drawn by the plotter and their caption laid out, Enter leaving with the timers and
// the cover gone, the view state record, and "Save" through its form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graphing/implicit/gallery.h"
#include "apps/graphing/implicit/gallerysave.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "relation_app_fixture.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/viewswitch.h"
#include "ui/windows/keycodes.h"

namespace {

using namespace implicitapp;
using Implicit::CGallery;
using Implicit::OpenGallery;

class GalleryWindow : public relationtest::RelationAppTest {
 protected:
  void SetUp() override {
    RelationAppTest::SetUp();
    if (HasFatalFailure()) return;
    InstallViewSwitch();
    core->menuBar = BuildMenuBar();
    core->flashSilenced = 1;  // the error icon's flash waits on the frozen clock
    Run(u"V1:=\"X^2+Y^2<4\"");
    Run(u"CHECK(1)");
    ASSERT_EQ(CalcState::RunAppAction(core.get(), APP_VIEW_PLOT, nullptr), 1);
  }
  void TearDown() override {
    while (auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0))) CMessageBox::Close(box, MESSAGE_CANCEL);
    CalcState::SwitchViewAction(core.get(), nullptr);
    delete core->menuBar;
    core->menuBar = nullptr;
    RelationAppTest::TearDown();
  }
  CGallery* Open() {
    EXPECT_EQ(CalcState::RunAppAction(core.get(), Implicit::GALLERY_VIEW, nullptr), 1);
    return OpenGallery();
  }
  static void Key(CGallery* g, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    g->OnKey(&e);
  }
  static void Text(CGallery* g, const char16_t* text) {
    WindowEvent e = MakeTextEvent(text);
    g->OnText(&e);
  }
  static void Pointer(CGallery* g, uint32_t type, int32_t x, int32_t y, int32_t dy = 0) {
    WindowEvent e;
    e.type = type;
    e.words[0] = PackPoint(x, y);
    e.words[1] = PackPoint(0, dy);
    g->OnPointer(&e, 0);
  }
  // 50 ms steps until the strip rests; each moves it at most 32 pixels.
  void Settle(CGallery* g) {
    for (int32_t n = 0; n < 2000 && g->strip.Moving(); ++n) {
      const int32_t before = g->strip.Position();
      Advance(Implicit::GALLERY_SCROLL_PERIOD_MS);
      const int32_t moved = std::abs(g->strip.Position() - before);
      EXPECT_LE(std::min(moved, GALLERY_STRIP - moved), GALLERY_STEP_PIXELS);
    }
    EXPECT_FALSE(g->strip.Moving());
  }
  // The drawing timer run until both rooms are finished.
  void Draw(CGallery* g) {
    for (int32_t n = 0; n < 100 && g->Drawing(); ++n) Advance(Implicit::GALLERY_DRAW_PERIOD_MS + 1);
    EXPECT_FALSE(g->Drawing());
  }
  // The armed timers of the gallery.
  int32_t Ours() const {
    int32_t n = 0;
    for (const TimerEntry& e : timers_.entries)
      n += e.period != 0 && (e.callback == CGallery::DrawTick || e.callback == CGallery::ScrollTick);
    return n;
  }
  uint16_t Pixel(int32_t x, int32_t y) const { return PixelRow(desktop, y)[x]; }
};

TEST_F(GalleryWindow, OpensOverThePlotViewOnSceneOneAndLeavesWithEnter) {
  CGallery* g = Open();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(core->plotModel, nullptr);  // the Plot view was closed
  EXPECT_EQ(core->viewWindow, g);
  EXPECT_EQ(desktop->GetFocus(0), g);
  EXPECT_EQ(g->strip.Position(), 0);
  EXPECT_EQ(g->rooms[0]->scene, 0);
  EXPECT_EQ(g->rooms[1]->scene, 1);
  ASSERT_NE(g->cover, nullptr);
  EXPECT_EQ(g->cover->y, Implicit::GALLERY_HEIGHT);
  EXPECT_NE(g->drawTimer, 0);
  Key(g, KEY_RIGHT);
  EXPECT_NE(g->scrollTimer, 0);
  EXPECT_EQ(Ours(), 2);
  Key(g, 30);  // Enter
  EXPECT_EQ(OpenGallery(), nullptr);
  EXPECT_NE(core->plotModel, nullptr);  // back in the Plot view
  // Both timers killed (the Plot view has its own, which is not ours to count).
  EXPECT_EQ(Ours(), 0);
  for (Cbitmap* c = desktop->firstChild; c; c = c->nextSibling)
    EXPECT_EQ(dynamic_cast<CGallery::CMenuCover*>(c), nullptr);
}

// One table: what the user does, and the scene (1 to 28) the strip comes to rest on.
TEST_F(GalleryWindow, KeysTextAndTapsReachTheStrip) {
  struct Case {
    const char* name;
    std::vector<std::string> inputs;  // "key n", "text s", "tap x y", "wait ms"
    int32_t scene;
    int32_t flashes;
  };
  const Case cases[] = {
      {"right key", {"key 8"}, 2, 0},
      {"left key wraps", {"key 7"}, 28, 0},
      {"minus", {"text -"}, 28, 0},
      {"four steps accumulate", {"key 8", "key 8", "key 8", "key 8"}, 5, 0},
      {"21 typed", {"text 2", "text 1"}, 21, 0},
      {"21 in one text", {"text 21"}, 21, 0},
      {"2, a pause, 1", {"text 2", "wait 1200", "text 1"}, 1, 0},
      {"29 refused", {"text 2", "text 9"}, 2, 1},
      {"tap left fifth", {"tap 10 100"}, 28, 0},
      {"tap right fifth", {"tap 300 100"}, 2, 0},
      {"tap right fifth below row 199", {"tap 300 210"}, 1, 0},
      {"tap middle", {"tap 160 100"}, 1, 0},
  };
  for (const Case& c : cases) {
    CGallery* g = Open();
    ASSERT_NE(g, nullptr) << c.name;
    g->strip.Restore(0, 0);  // coming back the gallery is where it was left
    g->PlaceRooms();
    const int32_t flashes = Doubles().errorFlashes;
    for (const std::string& in : c.inputs) {
      int a = 0, b = 0;
      if (std::sscanf(in.c_str(), "key %d", &a) == 1) {
        Key(g, uint8_t(a));
      } else if (in.rfind("text ", 0) == 0) {
        const std::u16string t(in.begin() + 5, in.end());
        Text(g, t.c_str());
      } else if (std::sscanf(in.c_str(), "tap %d %d", &a, &b) == 2) {
        Pointer(g, EVENT_POINTER_DOWN, a, b);
        Pointer(g, EVENT_POINTER_UP, a, b);
        Pointer(g, EVENT_TAP, a, b);
      } else if (std::sscanf(in.c_str(), "wait %d", &a) == 1) {
        Advance(uint32_t(a));
      }
    }
    Settle(g);
    EXPECT_EQ(g->strip.SceneInView() + 1, c.scene) << c.name;
    EXPECT_EQ(g->strip.Position() % GALLERY_BAND, 0) << c.name;
    EXPECT_EQ(Doubles().errorFlashes - flashes, c.flashes) << c.name;
    // The rooms show the scene in view at the top and the next one under it.
    const int32_t top = g->strip.TopScene();
    for (CGallery::CRoom* room : g->rooms) {
      if (room->scene == top) EXPECT_EQ(room->y, Implicit::GALLERY_ROOM_TOP) << c.name;
      else EXPECT_EQ(room->scene, (top + 1) % GALLERY_SCENES) << c.name;
    }
    Key(g, 30);
  }
}

// A drag up by more than 16 pixels flicks on to the next scene; a short one falls back.
TEST_F(GalleryWindow, DragsScrollWithTheFinger) {
  CGallery* g = Open();
  ASSERT_NE(g, nullptr);
  Pointer(g, EVENT_POINTER_DOWN, 160, 150);
  Pointer(g, EVENT_DRAG, 160, 130, -20);
  EXPECT_EQ(g->strip.Position(), 20);
  EXPECT_EQ(g->rooms[0]->y + g->rooms[1]->y, 2 * Implicit::GALLERY_ROOM_TOP - 40 + GALLERY_BAND);
  Pointer(g, EVENT_POINTER_UP, 160, 130);
  Settle(g);
  EXPECT_EQ(g->strip.SceneInView(), 1);
  Pointer(g, EVENT_POINTER_DOWN, 160, 150);
  Pointer(g, EVENT_DRAG, 160, 140, -10);
  Pointer(g, EVENT_POINTER_UP, 160, 140);
  Settle(g);
  EXPECT_EQ(g->strip.SceneInView(), 1);
}

// The rooms drawn by the plotter: scene 2's two parabolas, the region between them in both
// colours, outside them the background; the caption's formulas 4 pixels apart and centred.
TEST_F(GalleryWindow, RoomsAreDrawnAndCaptioned) {
  CGallery* g = Open();
  ASSERT_NE(g, nullptr);
  Key(g, KEY_RIGHT);
  Settle(g);
  Draw(g);
  CGallery::CRoom* room = g->rooms[0]->scene == 1 ? g->rooms[0] : g->rooms[1];
  ASSERT_EQ(room->scene, 1);
  EXPECT_EQ(room->relationCount, 2);
  EXPECT_TRUE(room->Finished());
  desktop->PaintTree();
  const int32_t left = Implicit::GALLERY_COLUMN, top = room->y;
  const uint16_t background = GetThemeColor();
  // The centre (0, 0) lies in both regions; (3.8, 2.5) in neither: Y < X^2 - 3 and Y < 3 - X^2.
  EXPECT_NE(Pixel(left + 144, top + 85), background);
  EXPECT_EQ(Pixel(left + 144 + 95, top + 85 - 62), background);
  // (0, 3.2) lies only above the first parabola: one relation's colour, not the mixture.
  EXPECT_NE(Pixel(left + 144, top + 85 - 80), Pixel(left + 144, top + 85));
  ASSERT_EQ(room->formulaCount, 2);
  const int32_t w0 = room->formulas[0]->RootWidth(), w1 = room->formulas[1]->RootWidth();
  EXPECT_EQ(room->formulaX[1], room->formulaX[0] + w0 + Implicit::GALLERY_CAPTION_GAP);
  EXPECT_LE(std::abs(2 * room->formulaX[0] + w0 + w1 + Implicit::GALLERY_CAPTION_GAP - SCENE_ROOM_WIDTH), 1);
  EXPECT_FALSE(room->compact);
  for (int32_t i = 0; i < room->formulaCount; ++i) EXPECT_GE(room->formulaY[i], Implicit::GALLERY_CAPTION_TOP);
}

// Scene 21: a repeated item draws once; scene 28's ten relations give the caption four formulas
// at most, never wider than the room.
TEST_F(GalleryWindow, RoomRelationsAndCaptionLimits) {
  CGallery* g = Open();
  ASSERT_NE(g, nullptr);
  CGallery::CRoom* room = g->rooms[0];
  room->SetScene(20);
  EXPECT_EQ(room->relationCount, 5);
  room->SetScene(27);
  EXPECT_EQ(room->relationCount, 10);
  EXPECT_LE(room->formulaCount, Implicit::GALLERY_CAPTION_FORMULAS);
  EXPECT_GE(room->formulaCount, 1);
  const int32_t last = room->formulaCount - 1;
  EXPECT_GE(room->formulaX[0], 0);
  EXPECT_LE(room->formulaX[last] + room->formulas[last]->RootWidth(), SCENE_ROOM_WIDTH);
}

// The view state record: the scene in view, the strip and an open save form with its text; and
// leaving view 10 and coming back brings the scene back.
TEST_F(GalleryWindow, ViewStateKeepsTheSceneAndAnOpenSaveForm) {
  CGallery* g = Open();
  ASSERT_NE(g, nullptr);
  Text(g, u"7");
  Settle(g);
  g->OpenSaveForm(u"Mine");
  const AppViewEntry* row = &BuiltInAppRecord(IMPLICIT_APP_INDEX)->views[Implicit::GALLERY_VIEW];
  uint32_t length = 0;
  const void* record = nullptr;
  row->saveHook(row, &length, &record);
  ASSERT_NE(record, nullptr);
  // The record read back into a gallery at scene 1 with no form: both come back.
  delete dynamic_cast<Cdialog*>(desktop->GetFocus(0));
  ASSERT_EQ(g->SaveFormText(), nullptr);
  g->strip.Restore(0, 0);
  row->restoreHook(row, record, length);
  MemFree(const_cast<void*>(record));
  Settle(g);
  EXPECT_EQ(g->strip.SceneInView(), 6);
  char16_t* typed = g->SaveFormText();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(std::u16string(typed), u"Mine");
  MemFree(typed);
  // The view switch keeps the record: out to the Plot view and back (pop-ups close first).
  ASSERT_EQ(CalcState::RunAppAction(core.get(), APP_VIEW_PLOT, nullptr), 1);
  EXPECT_EQ(OpenGallery(), nullptr);
  g = Open();
  ASSERT_NE(g, nullptr);
  Settle(g);
  EXPECT_EQ(g->strip.SceneInView(), 6);
}

// "Save": refused names keep the form open with their message; a new one makes the app, which
// holds the scene in view and opens in its Plot view.
TEST_F(GalleryWindow, SaveMakesTheSceneANewApp) {
  CGallery* g = Open();
  ASSERT_NE(g, nullptr);
  Text(g, u"21");
  Settle(g);
  const uint32_t apps = core->persistent.appEntryCount;
  struct Refusal {
    const char16_t* name;
    uint32_t message;
  };
  // The form opens from the keyboard's sixth soft key and from a tap on the cover's "Save".
  int32_t opening = 0;
  for (const Refusal& r : {Refusal{u"1abc", TEXT_GALLERY_INVALID_NAME}, Refusal{u"Function", TEXT_GALLERY_NAME_IN_USE}}) {
    if (opening++ == 0) {
      ASSERT_EQ(MenuBar()->PressKey(Implicit::GALLERY_SAVE_KEY), 1);
    } else {
      WindowEvent tap;
      tap.type = EVENT_TAP;
      tap.words[0] = PackPoint(300, 10);
      g->cover->OnPointer(&tap, 0);
    }
    auto* form = dynamic_cast<Cdialog*>(desktop->GetFocus(0));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(g->cover->IsVisible());  // the form's own keys show
    form->SetTextField(0, r.name);
    EXPECT_EQ(form->page->close(form, 1), 0);
    auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::u16string(box->Text()), std::u16string(GetLangString(r.message)));
    CMessageBox::Close(box, MESSAGE_CANCEL);
    EXPECT_EQ(core->persistent.appEntryCount, apps);
    delete form;
    g->OnFocus(1);  // the focus back: the cover and its key again
    EXPECT_TRUE(g->cover->IsVisible());
  }
  g->OpenSaveForm(u"Gcds");
  auto* form = dynamic_cast<Cdialog*>(desktop->GetFocus(0));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->page->close(form, 1), 1);
  delete form;
  // The event loop's next turn: the save waits for it.
  ASSERT_EQ(core->deferredCount, 1u);
  DeferredEntry entry = core->deferred[0];
  core->deferredCount = 0;
  MemFree(core->deferred);
  core->deferred = nullptr;
  entry.callback(&entry);
  EXPECT_EQ(OpenGallery(), nullptr);
  EXPECT_EQ(core->persistent.appEntryCount, apps + 1);
  CAppInstance* copy = core->currentApp;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy->name), u"Gcds");
  EXPECT_NE(core->plotModel, nullptr);
  // Its record is scene 21 loaded into the app: the window, flags, checks and colours, and the
  // relations (their slots hold handles, so their texts are compared). The open Plot view keeps
  // words of its own beside the checks.
  auto bytes = [&] {
    const auto* p = static_cast<const uint8_t*>(CAppInstance::State(copy));
    std::vector<uint8_t> b(p, p + 132);
    b.insert(b.end(), p + 140, p + 180);
    b.push_back(p[132]);
    b.push_back(uint8_t(p[133] & 0x03));
    return b;
  };
  auto texts = [&] {
    std::vector<std::u16string> t;
    for (int32_t i = 0; i < SCENE_SLOTS; ++i) {
      const char16_t* text = EntryText(copy, i, 0, 1);
      t.push_back(text ? text : u"");
    }
    return t;
  };
  const std::vector<uint8_t> saved = bytes();
  const std::vector<std::u16string> savedTexts = texts();
  EXPECT_EQ(savedTexts[0], u"gcd(X,Y)=1");
  ASSERT_TRUE(LoadScene(copy, 20));
  const std::vector<uint8_t> again = bytes();
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(again[i], saved[i]) << "byte " << i;
  EXPECT_EQ(texts(), savedTexts);
}

}  // namespace
