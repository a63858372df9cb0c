// View 10 of the relation app: the gallery opened as the view's window, its state record, the
// "Save" form that makes the scene in view a new app, and the Plot view's key that visits it.
#include <string>

#include "apps/framework/apprecord.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/implicit/gallery.h"
#include "apps/graphing/implicit/gallerysave.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "ui/windows/windowgone.h"

namespace Implicit {

namespace {

constexpr uint32_t TEXT_SAVE = 115, TEXT_NAME = 575;

WindowLink<Cdialog> gSaveForm;

// The name the form accepted, saved on the next turn: the switch to the new app closes every
// pop-up, the form among them, which must not happen inside its own close.
struct PendingSave {
  std::u16string name;
  int32_t scene = 0;
} gPending;

void SaveLater(DeferredEntry*) {
  const uint32_t refusal = implicitapp::SaveSceneAsApp(gPending.name.c_str(), gPending.scene);
  if (refusal) ShowMessageBox(refusal, &IMAGE_ERROR_ICON, nullptr, 0);
}

int32_t SaveFormClose(Cdialog* form, int32_t accepted) {
  CGallery* gallery = OpenGallery();
  if (!accepted || !gallery || !gCalcState) return 1;
  const char16_t* typed = form->GetTextField(0);
  const std::u16string name = typed ? typed : u"";
  // The refusal keeps the form open; what the user types next reaches the field.
  if (const uint32_t refusal = implicitapp::SceneAppNameRefusal(name.c_str())) {
    PassTypingKeysOn(ShowMessageBox(refusal, &IMAGE_ERROR_ICON, nullptr, 0));
    return 0;
  }
  gPending.name = name;
  gPending.scene = gallery->strip.SceneInView();
  DeferredEntry entry;
  entry.callback = SaveLater;
  CalcState::AppendDeferred(gCalcState, entry);
  return 1;
}

const char16_t* SaveFormTitle(Cdialog*, uint32_t, FormTitleRequest*) { return u"Select New App Name"; }

const FormPage* SavePage() {
  static const FormEditField field = [] {
    FormEditField f;
    f.x = 94;
    f.y = 46;
    f.width = 219;
    f.defaultText = u"";
    f.label.textId = TEXT_NAME;
    f.helpText = u"Enter new app name";
    return f;
  }();
  static const FormPage page = [] {
    FormPage p;
    p.flags = FORM_PAGE_POPUP;
    p.editFieldCount = 1;
    p.editFields = &field;
    p.initialItemKind = FORM_ITEM_EDIT;
    p.close = SaveFormClose;
    p.title = SaveFormTitle;
    p.helpTopic = GALLERY_HELP;
    return p;
  }();
  return &page;
}

void SaveAction(const SoftKey*, int32_t) {
  if (CGallery* gallery = OpenGallery()) gallery->OpenSaveForm();
}

// The bar under the cover: its sixth key is the cover's "Save", for the keyboard's soft keys.
const SoftKeySet* GalleryKeys() {
  static const SoftKey save = [] {
    SoftKey k;
    k.labelTextId = TEXT_SAVE;
    k.action = SaveAction;
    return k;
  }();
  static const SoftKeySet set{{&EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &save},
                              0x1F};
  return &set;
}

void ExchangeGallery(void* object, RecordStream* stream) { static_cast<CGallery*>(object)->Exchange(stream); }

CAppInstance* RelationApp() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == implicitapp::IMPLICIT_APP_INDEX ? app : nullptr;
}

}  // namespace

void CGallery::OpenSaveForm(const char16_t* typed) {
  if (gSaveForm) return;
  Cdialog* form = CreateForm(SavePage(), 0);
  if (!form) return;
  gSaveForm = form;
  if (typed) form->SetTextField(0, typed);
  // The form's own soft keys show while it is open.
  if (cover) cover->Hide();
}

int32_t CGallery::OnFocus(int32_t gaining) {
  if (gaining && cover && !cover->IsVisible()) {
    cover->Unhide();
    cover->Raise();
    cover->flags |= WINDOW_REDRAW;
    SetSoftKeys(GalleryKeys());
  }
  return Cwindow::OnFocus(gaining);
}

char16_t* CGallery::SaveFormText() const {
  if (!gSaveForm) return nullptr;
  const char16_t* text = gSaveForm->GetTextField(0);
  return WideDup(text ? text : u"");
}

int32_t OpenGalleryView(const AppViewEntry*) {
  if (!RelationApp() || !gDesktop || !gCalcState) return 0;
  delete gCalcState->viewWindow;
  auto* gallery = new CGallery();
  gCalcState->viewWindow = gallery;
  SetSoftKeys(GalleryKeys());
  gallery->Raise();
  gallery->cover->Raise();
  gDesktop->StopKeyRepeat();
  gDesktop->SetFocusAndRun(gallery, nullptr, 0, 0, 0);
  return 1;
}

void LeaveGalleryView(const AppViewEntry* next) { LeaveViewWindow(next); }

void SaveGalleryViewState(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  SaveViewState(row, length, buffer, ExchangeGallery, OpenGallery());
}

void RestoreGalleryViewState(const AppViewEntry* row, const void* buffer, uint32_t length) {
  RestoreViewState(row, buffer, length, ExchangeGallery, OpenGallery());
}

void VisitPlotGallery() {
  if (!RelationApp() || !CalcState::RunAppAction(gCalcState, GALLERY_VIEW, nullptr)) FlashUiError();
}

}  // namespace Implicit
