/*
 * Turns a clipboard block into text that can be pasted. A block starts with a head of
 * little-endian words (kind, sub-kind, byte length) and its content follows. GetText chooses the
 * path by kind: a formula's text is copied, a copied list is decoded and printed value by value,
 * and other kinds go to ClipboardTextForm. Ownership travels beside the text as a flag, and
 * whoever receives a set flag must free the text with MemFree. GetClipboardText applies this to
 * the current clipboard, and InstallClipboardText offers it to the core through the entry links.
 */
#include "ui/services/clipboardtext.h"

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/entry/entrylinks.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/printer/printer.h"
#include "language/stream/valuestream.h"
#include "ui/gfx/imageset.h"
#include "ui/messagebox/messagebox.h"

namespace {

constexpr size_t KIND_OFFSET = 0;
constexpr size_t SUB_KIND_OFFSET = 4;
constexpr size_t LENGTH_OFFSET = 8;
// After the printed text: {columns, rows, first row, first column, record count, paste mode}.
constexpr size_t LIST_HEADER_BYTES = 12;
// The header is six 16-bit numbers, so the record count, the fifth of them, sits at byte 8.
constexpr size_t LIST_COUNT_OFFSET = 8;
constexpr size_t ITEM_HEADER_BYTES = 36;
constexpr uint32_t ITEM_HAS_CONTENT = 1;
constexpr uint32_t ITEM_HAS_COMPUTED = 2;
constexpr uint32_t TEXT_INSUFFICIENT_STATISTICS = 679;

uint32_t Word(const uint8_t* block, size_t offset) { return ReadU32Le(block + offset); }

bool IsListEntry(const uint8_t* block) {
  return Word(block, KIND_OFFSET) == CLIPBOARD_KIND_CELLS && Word(block, SUB_KIND_OFFSET) == 1;
}

// A growing text: room for the next piece with two units to spare, as (its length × 10 + 2) more.
struct ListText {
  // Starts null and is owned by whoever holds the ListText. There is no destructor, so each exit
  // must free it or hand it on.
  char16_t* text = nullptr;
  size_t length = 0;
  size_t capacity = 0;
  bool Append(const char16_t* piece) {
    const size_t n = WideLength(piece);
    if (length + n + 2 > capacity) {
      // The first piece "{ " has 2 units, so the capacity goes from 0 to 0 + 20 + 2 = 22. Growing
      // by ten times the piece keeps reallocations rare for short values.
      const size_t grown = capacity + n * 10 + 2;
      auto* more = static_cast<char16_t*>(MemRealloc(text, grown * sizeof(char16_t)));
      // The old text stays in place when growing fails, so the caller still has to free it.
      if (!more) return false;
      text = more;
      capacity = grown;
    }
    for (size_t i = 0; i < n; ++i) text[length++] = piece[i];
    text[length] = 0;
    return true;
  }
};

// Ends a list that holds an error value: frees the text built so far and shows the message. The
// null result lets callers return it directly.
char16_t* Abandon(ListText* list) {
  MemFree(list->text);
  ShowMessageBox(TEXT_INSUFFICIENT_STATISTICS, &IMAGE_CROSS_ICON, nullptr, 0);
  return nullptr;
}

uint32_t Half(const uint8_t* bytes) { return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8; }

// A copy of the text after the head, when it ends inside the entry.
char16_t* TextCopy(const uint8_t* block) {
  const auto* text = reinterpret_cast<const char16_t*>(block + CLIPBOARD_HEAD_BYTES);
  const size_t units = Word(block, LENGTH_OFFSET) / 2;
  // The terminator must be found within the stated length before WideDup runs, because WideDup
  // takes no length and would read on past the entry. A length of 10 bytes allows 5 units, and an
  // odd last byte is ignored.
  for (size_t i = 0; i < units; ++i)
    if (text[i] == 0) return WideDup(text);
  return nullptr;
}

enum class Read { VALUE, END, ERROR };

// One stored value: a value that cannot be read (the entry ends inside it) ends the list; an error
// value stored there is an error.
Read ReadItemValue(const uint8_t** p, const uint8_t* end, CalcValue** value) {
  uint32_t remaining = uint32_t(end - *p);
  const uint8_t* before = *p;
  *value = ReadValueFromStream(&remaining, p);
  // An unmoved read position is the sign that nothing could be read. It is checked before the
  // value, since a read that did move may still give a null value.
  if (*p == before) {
    *value = nullptr;
    return Read::END;
  }
  if (*value && ValueTypeOf(*value) == VALUE_ERROR) {
    ValueRelease(*value);
    *value = nullptr;
    return Read::ERROR;
  }
  return Read::VALUE;
}

}  // namespace

// Walks the entry from front to back with one pointer: padded name, list header, then the items.
// Every step is checked against the end, so a shortened entry gives the values read so far and a
// closing brace. The returned text belongs to the caller.
char16_t* ClipboardListText(const void* entry) {
  if (!entry) return nullptr;
  const auto* block = static_cast<const uint8_t*>(entry);
  const uint8_t* p = block + CLIPBOARD_HEAD_BYTES;
  const uint8_t* end = p + Word(block, LENGTH_OFFSET);
  // 1. The printed text, its terminator and a pad unit to an even count.
  const auto* name = reinterpret_cast<const char16_t*>(p);
  size_t units = 0;
  while (2 * (units + 1) <= size_t(end - p) && name[units] != 0) ++units;
  units += 1;
  // The name occupies an even number of units, terminator included. "ab" takes 2 + 1 = 3, padded
  // to 4 units or 8 bytes, while "abc" takes 4 with no pad.
  units += units & 1;
  // A name that fills the entry without a terminator would step beyond it, so the pointer stops at
  // the end and the header test below gives "{ }".
  p = 2 * units > size_t(end - p) ? end : p + 2 * units;
  ListText list;
  if (!list.Append(u"{ ")) return nullptr;
  if (size_t(end - p) < LIST_HEADER_BYTES) {
    // This cannot fail: 2 + 1 + 2 units fit in the 22 that the first Append reserved.
    list.Append(u"}");
    return list.text;
  }
  const uint32_t count = Half(p + LIST_COUNT_OFFSET);
  p += LIST_HEADER_BYTES;
  // 3. Each item: its header, then the values its flags announce.
  bool first = true;
  bool more = true;
  // The count comes from the entry itself, so the remaining bytes are checked too, and a count
  // that is too large just ends the loop early.
  for (uint32_t i = 0; more && i < count && size_t(end - p) >= ITEM_HEADER_BYTES; ++i) {
    const uint32_t flags = ReadU32Le(p);
    p += ITEM_HEADER_BYTES;
    CalcValue* value = nullptr;
    if (flags & ITEM_HAS_CONTENT) {
      const Read read = ReadItemValue(&p, end, &value);
      if (read == Read::ERROR) return Abandon(&list);
      more = read == Read::VALUE;
      char16_t* text = value ? ObjectToText(value, -1, -1, -1) : nullptr;
      ValueRelease(value);
      // The separator goes before each text except the first one. An item without text adds
      // neither text nor separator, and "first" stays true until something has been printed.
      const bool fits = !text || ((first || list.Append(u", ")) && list.Append(text));
      first = first && !text;
      MemFree(text);
      if (!fits) {
        MemFree(list.text);
        return nullptr;
      }
    }
    // The computed value is read only to move past it to the next item and is never printed. An
    // error stored here still abandons the whole list.
    if (more && (flags & ITEM_HAS_COMPUTED)) {
      const Read read = ReadItemValue(&p, end, &value);
      ValueRelease(value);
      if (read == Read::ERROR) return Abandon(&list);
      more = read == Read::VALUE;
    }
  }
  // The opening piece already ends in a space, so an empty list closes as "{ }" and a filled one
  // as "{ a, b }".
  if (!list.Append(first ? u"}" : u" }")) {
    MemFree(list.text);
    return nullptr;
  }
  return list.text;
}

const char16_t* ClipboardEntry::GetText(const void* entry, int32_t* owned) {
  *owned = 0;
  if (!entry) return nullptr;
  const auto* block = static_cast<const uint8_t*>(entry);
  const uint32_t kind = Word(block, KIND_OFFSET);
  if (kind == CLIPBOARD_KIND_FORMULA || IsListEntry(block)) {
    char16_t* text = kind == CLIPBOARD_KIND_FORMULA ? TextCopy(block) : ClipboardListText(entry);
    *owned = text != nullptr;
    return text;
  }
  bool made = false;
  const char16_t* text = ClipboardTextForm(entry, &made);
  *owned = made;
  return text;
}

// Also serves as a plain test: with a null text or owned pointer it only reports whether there is
// text. The outputs are cleared first, so they are null and 0 on every failing path.
int32_t GetClipboardText(const char16_t** text, int32_t* owned) {
  const CalcState* core = gCalcState;
  if (text) *text = nullptr;
  if (owned) *owned = 0;
  if (!core || !core->clipboard) return 0;
  int32_t mine = 0;
  const char16_t* got = ClipboardEntry::GetText(core->clipboard, &mine);
  const int32_t nonEmpty = got && *got ? 1 : 0;
  if (!nonEmpty || !text || !owned) {
    if (mine) MemFree(const_cast<char16_t*>(got));
    return nonEmpty;
  }
  *text = got;
  *owned = mine;
  return 1;
}

void InstallClipboardText() {
  // Starts from the links already installed and replaces one of them, so that links set by others
  // survive.
  EntryLinks links = GetEntryLinks();
  links.clipboardBlockText = [](const void* block) -> char16_t* {
    int32_t owned = 0;
    const char16_t* text = ClipboardEntry::GetText(block, &owned);
    // The receiver of this link gets no ownership flag, so it must own the result in every case:
    // an owned text is passed on and a borrowed one is duplicated.
    return owned ? const_cast<char16_t*>(text) : text ? WideDup(text) : nullptr;
  };
  InstallEntryLinks(links);
}
