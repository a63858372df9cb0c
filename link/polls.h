// The class poll record that command 0xF3 carries, and the poll answer sent back the same way.
#pragma once

#include <cstddef>
#include <cstdint>

struct ChatMessage;

constexpr uint32_t POLL_RECORD_MIN_BYTES = 80;
constexpr uint32_t POLL_EMPTY_RECORD_BYTES = 4;
constexpr size_t POLL_SIZE_OFFSET = 72;     // u32 little-endian, the record's whole size
constexpr size_t POLL_POINTER_SLOT = 76;    // u32, cleared on receipt
constexpr uint8_t POLL_FLAG_ANSWERED = 0x04;
// After the head: the poll's text, UTF-16 little-endian up to the record's size or a 0 unit; its
// first line (up to a line feed) the question, each further line a choice.
constexpr size_t POLL_TEXT_OFFSET = 80;
// Byte 0 of an answer: a calculator refuses it as a poll.
constexpr uint8_t POLL_ANSWER_MARK = 0x01;

// A heap copy of the received record (n bytes): bytes 0-3 all 0 give the empty 4-byte record;
// otherwise at least 80 bytes whose size field lies in 80..n, copied at that size with the
// answered flag and the pointer slot cleared. Null for anything else.
void* ParsePollRecord(const uint8_t* data, uint32_t n);
// Message 0xF3 with no name, the n bytes as its data and its check word → 1 when it all went.
int32_t SendPollRecord(const uint8_t* data, uint32_t n);
// The text of an installed record (a heap copy, terminated; empty for a record without one); null
// for null or the empty record.
char16_t* PollText(const void* record);
// The answer record to poll (an installed record) with answer as its text: the poll's 80-byte head
// with the answer mark in byte 0, the answered flag set, the size of the answer record and the
// pointer slot 0, then the text and its terminator. A heap block of *n bytes, null for no poll.
uint8_t* BuildPollAnswer(const void* poll, const char16_t* answer, uint32_t* n);
// The chat's composed answer through SendPollRecord.
int32_t SendChatAnswer(const ChatMessage* message);
