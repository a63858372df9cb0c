// One description of a template's linear text form serves both directions: writing the text, and
// counting it to find the position of a linear offset. AppendText and LocateTextOffset of the
// templates run the same steps through this sink, so they cannot disagree.
#pragma once

#include <cstdint>

#include "eqw/formula/eqwtextbuffer.h"

class CEqw5Node;
struct EqwCursor;
struct TextMark;
class NodeTextScratch;

class TextFormSink {
 public:
  TextFormSink(EqwTextBuffer* out, TextMark* mark) : out_(out), mark_(mark) {}
  TextFormSink(uint32_t target, int32_t* count, EqwCursor* cursor) : target_(target), count_(count), cursor_(cursor) {}

  void Literal(const char16_t* text);
  void Separator();
  // The node's own text form (a row, a sibling).
  void Node(CEqw5Node* node);
  // The same, with the node's text already written once: unless the mark lies inside, it is reused
  // rather than written again, so that nested structures cost no more at each level.
  void Node(CEqw5Node* node, const NodeTextScratch& known);
  // While locating: the target is taken as found once the count has reached it, the caret staying
  // where the last text put it.
  void StopIfReached();
  int Answer() const { return found_ ? 1 : 0; }

 private:
  EqwTextBuffer* out_ = nullptr;
  TextMark* mark_ = nullptr;
  uint32_t target_ = 0;
  int32_t* count_ = nullptr;
  EqwCursor* cursor_ = nullptr;
  bool found_ = false;
};

// A node's text form in a scratch buffer, for the binding tests of the text forms.
class NodeTextScratch {
 public:
  explicit NodeTextScratch(CEqw5Node* node);
  ~NodeTextScratch() { buffer_.Free(); }
  NodeTextScratch(const NodeTextScratch&) = delete;
  NodeTextScratch& operator=(const NodeTextScratch&) = delete;
  const char16_t* Text() const { return buffer_.Data(); }
  bool Empty() const { return buffer_.length == 0; }
  const EqwTextBuffer& Buffer() const { return buffer_; }

 private:
  EqwTextBuffer buffer_;
};
