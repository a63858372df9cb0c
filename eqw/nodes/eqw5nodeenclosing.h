// The nodes that enclose one row: absolute value bars, quotes, back quotes, strings, units and
// containers between an opening and a closing character.
#pragma once

#include <cstdint>

#include "eqw/nodes/eqw5node.h"

struct EqwNodeStream;

// One row between fixed text literals; the kind unit, the row and the 0 are its serialized form.
class CEqw5NodeEnclosing : public CEqw5Node {
 public:
  void Serialize(EqwTextBuffer* out) override;

 protected:
  explicit CEqw5NodeEnclosing(CEqw5Node* row);
  // The row's text between prefix and suffix; the literals count one each in LocateTextOffset.
  void AppendBetween(const char16_t* prefix, const char16_t* suffix, EqwTextBuffer* out, TextMark* mark);
  int LocateBetween(int32_t prefix, int32_t suffix, uint32_t target, int32_t* count, EqwCursor* cursor);
};

class CEqw5NodeAbs : public CEqw5NodeEnclosing {
 public:
  explicit CEqw5NodeAbs(CEqw5Node* row = nullptr) : CEqw5NodeEnclosing(row) {}
  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  static CEqw5Node* Read(EqwNodeStream* stream);
};

// The row between two of one quote character.
class CEqw5NodeQuoted : public CEqw5NodeEnclosing {
 public:
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  virtual char16_t QuoteChar() const = 0;

 protected:
  using CEqw5NodeEnclosing::CEqw5NodeEnclosing;
};

class CEqw5NodeQuote : public CEqw5NodeQuoted {
 public:
  explicit CEqw5NodeQuote(CEqw5Node* row = nullptr) : CEqw5NodeQuoted(row) {}
  int32_t KindCode() const override;
  char16_t QuoteChar() const override { return u'\''; }
  CEqw5Node* CloneShallow() const override;
  static CEqw5Node* Read(EqwNodeStream* stream);
};

class CEqw5NodeBackQuote : public CEqw5NodeQuoted {
 public:
  explicit CEqw5NodeBackQuote(CEqw5Node* row = nullptr) : CEqw5NodeQuoted(row) {}
  int32_t KindCode() const override;
  char16_t QuoteChar() const override { return u'`'; }
  CEqw5Node* CloneShallow() const override;
  static CEqw5Node* Read(EqwNodeStream* stream);
};

// Characters between double quotes; an empty text directly inside shows no placeholder.
class CEqw5NodeString : public CEqw5NodeQuoted {
 public:
  explicit CEqw5NodeString(CEqw5Node* row = nullptr) : CEqw5NodeQuoted(row) {}
  int32_t KindCode() const override;
  char16_t QuoteChar() const override { return u'"'; }
  CEqw5Node* CloneShallow() const override;
  static CEqw5Node* Read(EqwNodeStream* stream);
};

// A measurement unit: "_" and the unit expression, in parentheses while edited.
class CEqw5NodeUnit : public CEqw5NodeEnclosing {
 public:
  explicit CEqw5NodeUnit(CEqw5Node* row = nullptr) : CEqw5NodeEnclosing(row) {}
  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

 private:
  bool IsBareName() const;
};

// A row between an opening and a closing character (0 = none); "(" ")" and "{" "}" are drawn as
// stretched strokes around the row, other characters as glyphs.
class CEqw5NodeContainer : public CEqw5NodeEnclosing {
 public:
  CEqw5NodeContainer(char16_t opening, char16_t closing, CEqw5Node* row = nullptr)
      : CEqw5NodeEnclosing(row), opening(opening), closing(closing) {}
  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  // The kind unit, the two characters, the row and the 0.
  void Serialize(EqwTextBuffer* out) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

  char16_t opening;
  char16_t closing;
};
