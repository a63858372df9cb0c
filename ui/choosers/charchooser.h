// The character chooser: a full-screen grid of every character from U+0020 to U+FFFE that the
// regular face can draw, 16 to a row and grouped by Unicode block. Picked characters gather in a
// composition of up to 127 characters that OK sends to the window that had the focus, as typed text.
#pragma once

#include <cstdint>

#include "ui/choosers/charblocks.h"
#include "ui/windows/window.h"

constexpr int32_t CHAR_CELL_WIDTH = 20;
constexpr int32_t CHAR_CELL_HEIGHT = 24;
constexpr int32_t CHAR_ROW_CELLS = 16;
constexpr int32_t CHAR_INDEX_ROW_STEP = 10;  // a row-index pair every tenth row
constexpr int32_t CHAR_INFO_HEIGHT = 28;
constexpr int32_t CHAR_GRID_TOP = 20;
constexpr int32_t CHAR_COMPOSITION_MAX = 127;
constexpr char16_t CHAR_FIRST_CODE = 0x0020;
constexpr char16_t CHAR_LAST_CODE = 0xFFFE;

constexpr uint32_t TEXT_CHARACTERS = 7;
constexpr uint32_t TEXT_SELECT_CHARACTER = 11;  // "Select a character and press OK"

struct CharRowIndex {
  uint16_t first;  // the row's first character
  uint16_t top;    // the row's top y in the grid
};

class CChoose2;
struct TChooseItem;

class CCharChooser : public Cwindow {
 public:
  // On the desktop, full width and as tall as the area above the soft-key bar, its soft-key set
  // pushed, shown and focused; null without a desktop or memory.
  static CCharChooser* Create();
  ~CCharChooser() override;

  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t Cancel(Cwindow* origin) override;
  void RefreshTitleArea() override;

  // "exists": the regular face has a glyph, whatever the font size.
  static bool Exists(char16_t c);
  void SetCurrent(uint32_t value);
  // The row's bottom y in the grid.
  int32_t RowBottom(char16_t c) const;
  // Appends unless 127 characters are there.
  void Append(char16_t c);
  void Echo() { Append(current); }
  // The composition (or the current character when empty) goes to the previous focus; closes.
  void Ok();
  void PageUp();
  void PageDown();
  // The block of c: the first listed block holding it, else the last listed block; null when none.
  const CharBlock* BlockOf(char16_t c) const;
  // The "Character Pages" list with the current character's block highlighted; picking a block
  // selects its first existing character and closes the list.
  CChoose2* OpenBlockList();
  // Selects the block's first existing character.
  void PickBlock(const CharBlock* block);

  // Pinyin: typed letters open the syllable chooser at the syllables they start; its tone keys
  // choose the reading that the grid then shows.
  void TypeSyllable(const char16_t* text);
  // Tone 1-5 of the highlighted syllable: its reading in the grid, or the error icon when the
  // syllable lacks the tone.
  void ChooseTone(int32_t tone);
  // The pinyin set's "OK": its selected character when the composition is empty, then all
  // characters again.
  void PinyinOk();
  int32_t OnText(WindowEvent* event) override;
  bool InPinyinMode() const { return readingIndex >= 0; }
  int32_t ReadingIndex() const { return readingIndex; }
  // The syllable highlighted in the open syllable chooser, else −1.
  int32_t HighlightedSyllable() const;
  CChoose2* SyllableChooser() const { return syllables; }
  // The syllable chooser's closing notice.
  void SyllablesClosed(CChoose2* chooser);
  int32_t CurrentIndex() const { return currentIndex; }
  int32_t PinyinHeight() const { return pinyinHeight; }
  int32_t PinyinScroll() const { return pinyinScroll; }
  int32_t SetCount() const;

  int32_t VisibleHeight() const { return height - CHAR_GRID_TOP - CHAR_INFO_HEIGHT; }
  char16_t Current() const { return current; }
  char16_t First() const { return first; }
  char16_t Last() const { return last; }
  const char16_t* Composition() const { return composition; }
  const CharRowIndex* RowIndex() const { return rowIndex; }
  int32_t RowIndexCount() const { return rowIndexCount; }
  int32_t Scroll() const { return scroll; }
  int32_t GridHeight() const { return gridHeight; }
  int32_t BlockCount() const { return blockCount; }
  const CharBlock* const* Blocks() const { return blockList; }
  int32_t SelectedCellX() const { return selectedCellX; }
  int32_t SelectedCellY() const { return selectedCellY; }

 private:
  CCharChooser(Cbitmap* parent, int32_t width, int32_t height);
  void BuildRowIndex();
  void BuildBlockList();
  int32_t PairFor(char16_t c) const;  // the last pair whose first character is ≤ c
  char16_t NextExisting(char16_t c) const;      // the next existing character, or 0 past the end
  char16_t PreviousExisting(char16_t c) const;  // the previous one, or 0 before the start
  int32_t PositionInRow(char16_t c) const;
  uint32_t RunMove(uint32_t key);
  static uint32_t MoveAction(Cwindow* focus, uintptr_t argument, uint32_t keyCode);
  // The character under the window point, or 0 for none.
  char16_t CharAt(int32_t x, int32_t y) const;
  void PaintGrid();
  void PaintInformation();
  void Close();
  void LeavePinyin();
  void CloseSyllables();
  char16_t SetCharacter(int32_t index) const;
  void PaintPinyin();
  void PaintBottom();

  char16_t current = CHAR_FIRST_CODE;
  char16_t first = 0;
  char16_t last = 0;
  int32_t selectedCellX = 0, selectedCellY = 0;
  CharRowIndex* rowIndex = nullptr;
  int32_t rowIndexCount = 0;
  int32_t rowPosition = 0;
  int32_t scroll = 0, gridHeight = 0;
  char16_t composition[CHAR_COMPOSITION_MAX + 1] = {};
  int32_t readingIndex = -1;  // −1: all characters
  uint16_t currentIndex = 0;  // the selected position in pinyin mode
  int32_t pinyinScroll = 0, pinyinHeight = 0;
  CChoose2* syllables = nullptr;  // the open syllable chooser
  const CharBlock** blockList = nullptr;
  int32_t blockCount = 0;
};

constexpr uint32_t CHARACTER_PAGES_HELP = 1105;
// The "Character Pages" menu of the open character chooser: its number of pages, and page index
// as the shared scratch record (a language-text row of the page's name).
int32_t CharPagesMenuCount(CChoose2* chooser, const TChooseItem* description);
TChooseItem* CharPagesMenuEntry(CChoose2* chooser, int32_t index);
// OpenCharChooser's window; 1 when it opened.
int32_t OpenCharChooserWindow();
// 1 for the character chooser (the form services' test).
int32_t IsCharChooserWindow(const Cwindow* window);
// The core's opener and the form services' test.
void InstallCharChooserLinks();
