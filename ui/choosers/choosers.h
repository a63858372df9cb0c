// The ways a chooser is created, sized and placed; they share all behaviour of CChoose2.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

// These thin variants inherit CChoose2's constructors and add no fields or overrides, so a chooser
// of one class differs from another by its type and by the function that creates it. The creation
// functions share the parent, the description and the owner callback, and differ in what the
// caller decides: a position, an entry to begin with, or a DropDownPlacement that holds both. This
// one takes a position and no initial selection.
class CChoose2Auto : public CChoose2 {
 public:
  using CChoose2::CChoose2;
  static CChoose2Auto* CreatePopup(Cbitmap* parent, const TChooseItem* description, ChooserOwnerCallback owner,
                                   int32_t x, int32_t y, void* data, uint32_t flags);
};

class CChoose2Centered : public CChoose2 {
 public:
  using CChoose2::CChoose2;
  // The paste list opens this way, with the desktop as parent and entry 0 selected, and tests the
  // result for null before it goes on.
  static CChoose2Centered* CreatePopup(Cbitmap* parent, const TChooseItem* description, ChooserOwnerCallback owner,
                                       int32_t initialSelection, void* data, uint32_t flags);
};

class CChoose2Fullscreen : public CChoose2 {
 public:
  using CChoose2::CChoose2;
  static CChoose2Fullscreen* CreatePopup(Cbitmap* parent, const TChooseItem* description, ChooserOwnerCallback owner,
                                         int32_t initialSelection, void* data, uint32_t flags);
};

class CChoose2Grid : public CChoose2 {
 public:
  using CChoose2::CChoose2;
  static CChoose2Grid* CreatePopup(Cbitmap* parent, const TChooseItem* description, ChooserOwnerCallback owner,
                                   int32_t initialSelection, void* data, uint32_t flags);
};

class CChoose2FullscreenGrid : public CChoose2 {
 public:
  using CChoose2::CChoose2;
  static CChoose2FullscreenGrid* Create(Cbitmap* parent, const TChooseItem* description, ChooserOwnerCallback owner,
                                        int32_t initialSelection, void* data, uint32_t flags);
};

// Gathers the choices for the two drop-down classes in one argument. The defaults stand for
// position (0, 0), no minimum width, entry 0, no data and no flags, so a caller sets just the
// fields that differ.
struct DropDownPlacement {
  int32_t x = 0, y = 0, minimumWidth = 0, initialSelection = 0;
  void* data = nullptr;
  uint32_t flags = 0;
};

class CChoose2DropDown : public CChoose2 {
 public:
  using CChoose2::CChoose2;
  static CChoose2DropDown* Create(Cbitmap* parent, const TChooseItem* description, ChooserOwnerCallback owner,
                                  const DropDownPlacement& placement);
};

class CChoose2GridDropdown : public CChoose2 {
 public:
  using CChoose2::CChoose2;
  static CChoose2GridDropdown* Create(Cbitmap* parent, const TChooseItem* description, ChooserOwnerCallback owner,
                                      const DropDownPlacement& placement);
};

// Neither this class nor CChoose2GridSubmenu declares a creation function, so they are made
// through the constructors inherited from CChoose2.
class CChoose2Submenu : public CChoose2 {
 public:
  using CChoose2::CChoose2;
};

class CChoose2GridSubmenu : public CChoose2 {
 public:
  using CChoose2::CChoose2;
};

class CChoose2MenuSelection : public CChoose2 {
 public:
  using CChoose2::CChoose2;
  // Above soft key k: right-aligned with the key, its bottom on the bar's top.
  static CChoose2MenuSelection* Create(Cbitmap* parent, const TChooseItem* description, ChooserOwnerCallback owner,
                                       int32_t softKey, int32_t initialSelection, void* data, uint32_t flags);
};

// Display kind 6: a centred chooser; any other kind: a soft-key menu above that key.
CChoose2* CreateMenuChooser(const TChooseItem* description, int32_t displayKind, ChooserOwnerCallback owner,
                            int32_t initialSelection, void* data, uint32_t flags);
