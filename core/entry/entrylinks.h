// What the core's entry evaluation and clipboard reach in the subsystems built over it: the shared
// entry line (home/), the owners of the clipboard's rich kinds and the title bar's copy icon. Each
// owner installs its entries at start-up; a null entry is a service not present: its step is
// skipped (no text reads as the empty text).
#pragma once

#include <cstdint>

struct CalcValue;
struct WindowEvent;

struct EntryLinks {
  // ---- The shared entry line ----
  char16_t* (*copyText)() = nullptr;            // its text (its formula's), a heap copy the caller frees
  int32_t (*hasFocus)() = nullptr;              // 1 while the entry line itself is the focused window
  int32_t (*cursor)() = nullptr;                // EditLineCursorPos
  void (*setCursor)(int32_t units) = nullptr;   // the caret before unit `units` of the text
  void (*clear)() = nullptr;                    // the line emptied, ready for the next entry
  uint32_t (*flags)() = nullptr;                // the line's flag word
  void (*endFieldEdit)() = nullptr;             // CCommandLine::EndFieldEdit for its borrower
  CalcValue* (*takeRpnEntry)() = nullptr;       // CCommandLine::TakeRpnEntry
  void (*redrawWithMenuBar)() = nullptr;        // the soft-key bar and the entry line redrawn
  // The focused equation list of the current view gets back its pending selection and is redrawn.
  void (*restoreListSelection)() = nullptr;
  int32_t (*isDialogNavKey)(const WindowEvent* event) = nullptr;  // IsDialogNavKey

  // ---- Clipboard ----
  // The text form of a block of kind 1, or of kind 2 with sub-kind 1, made by its owner (a heap
  // text the caller frees, or null).
  char16_t* (*clipboardBlockText)(const void* block) = nullptr;
  void (*flashCopyIcon)() = nullptr;  // the copy icon in the title bar
  // The paste chooser over the focused window with `count` texts; it reports through PastePick and
  // PasteClose. 0 when it could not open.
  int32_t (*openPasteChooser)(const char16_t* const* texts, int32_t count) = nullptr;
  void (*closePasteChooser)() = nullptr;
};

// The entry line's text for the length of a scope: empty when there is no line or no room.
class EntryLineText {
 public:
  EntryLineText();
  ~EntryLineText();
  EntryLineText(const EntryLineText&) = delete;
  EntryLineText& operator=(const EntryLineText&) = delete;
  const char16_t* Get() const { return copy_ ? copy_ : u""; }

 private:
  char16_t* copy_ = nullptr;
};

const EntryLinks& GetEntryLinks();
void InstallEntryLinks(const EntryLinks& links);
