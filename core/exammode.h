// Exam mode as the rest of the system asks it: whether a feature is locked, and the two byte
// images that carry an exam: the stored configuration (216 bytes, a record of "testmodes") and the
// exam block (176 bytes, twice in the core object, in the factory record and on the link).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Feature bits ----
constexpr uint32_t EXAM_FEATURE_BITS = 672;
constexpr size_t EXAM_BITMAP_WORDS = EXAM_FEATURE_BITS / 32;  // 21
constexpr size_t EXAM_BITMAP_BYTES = EXAM_BITMAP_WORDS * 4;   // 84
constexpr uint32_t EXAM_FEATURE_SYSTEM_APPS = 0;
constexpr uint32_t EXAM_FEATURE_USER_APPS = 1;
constexpr uint32_t EXAM_FEATURE_PHYSICS = 2;
constexpr uint32_t EXAM_FEATURE_HELP = 3;
constexpr uint32_t EXAM_FEATURE_UNITS_GROUP = 4;
constexpr uint32_t EXAM_FEATURE_MATRICES_GROUP = 5;
constexpr uint32_t EXAM_FEATURE_COMPLEX_GROUP = 6;
constexpr uint32_t EXAM_FEATURE_CAS_GROUP = 7;
constexpr uint32_t EXAM_FEATURE_IO = 8;
constexpr uint32_t EXAM_FEATURE_NOTES_PROGRAMS = 9;
constexpr uint32_t EXAM_FEATURE_NEW_NOTES_PROGRAMS = 10;

// ---- Option flags (configuration byte 214, block byte 1) ----
constexpr uint8_t EXAM_OPTION_ERASE = 0x01;    // erase memory before exam mode
constexpr uint8_t EXAM_OPTION_BLINK = 0x02;    // blink the LED during exam mode
constexpr uint8_t EXAM_OPTION_DEGREES = 0x04;  // default angle degrees
constexpr uint8_t EXAM_OPTION_RADIANS = 0x08;  // default angle radians (never with degrees)
constexpr uint8_t EXAM_OPTION_ANGLE_MASK = EXAM_OPTION_DEGREES | EXAM_OPTION_RADIANS;

// ---- ExamConfig: one stored configuration ----
constexpr size_t EXAM_CONFIG_BYTES = 216;
constexpr size_t EXAM_NAME_UNITS = 32;      // at most 31 units; unit 31 is always 0
constexpr size_t EXAM_PASSWORD_UNITS = 32;  // the field; the form takes at most 10
constexpr size_t EXAM_PASSWORD_ENTRY_MAX = 10;
constexpr size_t EXAM_CONFIG_NAME = 0;
constexpr size_t EXAM_CONFIG_BITMAP = 64;
constexpr size_t EXAM_CONFIG_PASSWORD = 148;
constexpr size_t EXAM_CONFIG_DURATION = 212;  // u16 minutes
constexpr size_t EXAM_CONFIG_OPTIONS = 214;
constexpr size_t EXAM_CONFIG_ZERO = 215;
// What a new configuration copies from the one being edited: bitmap, password, duration, options.
constexpr size_t EXAM_CONFIG_SETTINGS_BYTES = EXAM_CONFIG_BYTES - EXAM_CONFIG_BITMAP;  // 152

struct ExamConfig {
  char16_t name[EXAM_NAME_UNITS];
  uint32_t bitmap[EXAM_BITMAP_WORDS];
  char16_t password[EXAM_PASSWORD_UNITS];
  uint16_t duration;  // minutes
  uint8_t options;
  uint8_t zero;

  // The name, at most 32 units with the terminator; unit 31 is 0.
  static void SetName(ExamConfig* config, const char16_t* name);
  // The setting word the form's timeout choice fills: the duration in minutes (cut to 16 bits).
  static ExamConfig* SetWord(ExamConfig* config, uint32_t value);
};

// The 216-byte record; name and password units 31 forced to 0 on both sides.
void EncodeExamConfig(const ExamConfig& config, uint8_t* image);
void DecodeExamConfig(const uint8_t* image, ExamConfig* config);

// ---- ExamBlock: the exam in force ----
constexpr size_t EXAM_BLOCK_IMAGE_BYTES = 176;
constexpr size_t EXAM_BLOCK_IN_FORCE = 0;
constexpr size_t EXAM_BLOCK_OPTIONS = 1;
constexpr size_t EXAM_BLOCK_END_TIME = 8;     // u64 seconds on the system clock
constexpr size_t EXAM_BLOCK_SECOND_TIME = 16;  // u64, an input of the exam indicator
constexpr size_t EXAM_BLOCK_PASSWORD = 24;
constexpr size_t EXAM_BLOCK_PASSWORD_BYTES = 2 * EXAM_PASSWORD_UNITS;  // 64
constexpr size_t EXAM_BLOCK_BITMAP = 88;
constexpr size_t EXAM_BLOCK_BITMAP_BYTES = EXAM_BITMAP_BYTES;  // 84
constexpr size_t EXAM_BLOCK_RESERVED = 172;

struct ExamBlock {
  uint8_t inForce;
  uint8_t options;
  uint8_t reserved[6];
  uint64_t endTime;
  uint64_t secondTime;
  char16_t password[EXAM_PASSWORD_UNITS];
  uint32_t bitmap[EXAM_BITMAP_WORDS];
  uint8_t reserved2[4];
};

void EncodeExamBlock(const ExamBlock& block, uint8_t* image);
void DecodeExamBlock(const uint8_t* image, ExamBlock* block);
inline bool ExamBlockInForce(const uint8_t* image) { return image[EXAM_BLOCK_IN_FORCE] != 0; }
// The end time field of a block image.
uint64_t ExamBlockEndTime(const uint8_t* image);
void SetExamBlockEndTime(uint8_t* image, uint64_t seconds);

// ---- Queries ----
// 1 when the active exam block is in force and its bit n is set, or the pending block is in force
// and its bit n is set; else 0 (also for n of 672 and above).
int32_t IsDisabledByExamMode(uint32_t n);
// 1 while a pending exam block received from the computer is in force (its start key then sends).
int32_t PendingExamBlockInForce();
// 1 when objects can be sent: exam mode leaves I/O (feature 8) and a link adapter answers.
int32_t SendingAllowed();
// Bit n of the bitmap 88 bytes after the block's start (its in-force byte); 0 for n ≥ 672.
int32_t ExamConfigBit(const uint8_t* block, uint32_t n);
