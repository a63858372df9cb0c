// Held documents for the tests, written byte by byte from the form layout: a header, the page
// records, the field records, then the texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace helddoc {

struct Field {
  uint16_t kind = 2;  // 1 choice, 2 text
  bool hasLabel = true;
  std::u16string label;
  std::vector<std::u16string> values;  // one with single, else the list (an empty text ends it)
  bool single = true;
  uint16_t chosen = 0;
};

struct Page {
  std::vector<Field> fields;
  std::vector<std::u16string> boxes;  // check-box labels
  uint32_t bits = 0;
};

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline uint32_t Text(std::vector<uint8_t>& b, const std::u16string& t) {
  const uint32_t at = uint32_t(b.size());
  for (char16_t u : t) b.push_back(uint8_t(u)), b.push_back(uint8_t(u >> 8));
  b.push_back(0), b.push_back(0);
  return at;
}

constexpr size_t PAGES = 80, PAGE_BYTES = 16, FIELD_BYTES = 8;
inline size_t PageAt(size_t page) { return PAGES + PAGE_BYTES * page; }
inline size_t FieldAt(size_t pages, size_t field) { return PAGES + PAGE_BYTES * pages + FIELD_BYTES * field; }

inline std::vector<uint8_t> Bytes(const std::vector<Page>& pages, uint32_t saved) {
  size_t fields = 0;
  for (const Page& p : pages) fields += p.fields.size();
  std::vector<uint8_t> b(FieldAt(pages.size(), fields), 0);
  Put32(b, 0, 1);
  Put32(b, 4, uint32_t(pages.size()));
  Put32(b, 8, saved);
  size_t f = 0;
  for (size_t n = 0; n < pages.size(); ++n) {
    const Page& p = pages[n];
    Put32(b, PageAt(n), uint32_t(p.fields.size()));
    Put32(b, PageAt(n) + 4, uint32_t(p.boxes.size()));
    Put32(b, PageAt(n) + 8, p.bits);
    if (!p.boxes.empty()) Put32(b, PageAt(n) + 12, Text(b, p.boxes[0]));
    for (size_t i = 1; i < p.boxes.size(); ++i) Text(b, p.boxes[i]);
    for (const Field& field : p.fields) {
      const size_t record = FieldAt(pages.size(), f++);
      Put16(b, record, uint16_t(field.kind | (field.hasLabel ? 0x100 : 0) | (field.single ? 0x200 : 0)));
      Put16(b, record + 2, field.chosen);
      Put32(b, record + 4, uint32_t(b.size()));
      if (field.hasLabel) Text(b, field.label);
      for (const std::u16string& v : field.values) Text(b, v);
      if (!field.single) Text(b, u"");
    }
  }
  Put32(b, 72, uint32_t(b.size()));
  return b;
}

// Two pages: a choice, a text field and a second text field over two check boxes; then a text
// field without a label and a choice of three. Saved on page 1.
inline std::vector<Page> TwoPages() {
  Field angle{1, true, u"Angle", {u"Radians", u"Degrees"}, false, 1};
  Field name{2, true, u"Name", {u"Ann"}, true, 0};
  Field place{2, true, u"Place", {u"Oslo"}, true, 0};
  Field bare{2, false, u"", {u"plain"}, true, 0};
  Field size{1, true, u"Size", {u"S", u"M", u"L"}, false, 2};
  return {Page{{angle, name, place}, {u"First", u"Second"}, 0x2}, Page{{bare, size}, {}, 0}};
}

}  // namespace helddoc
