// The tool's result codes: 0 is success, every other code is also the identifier of the message
// the window shows for it.
#pragma once

inline constexpr int RESULT_OK = 0;
inline constexpr int RESULT_NO_DEVICE = 104;           // "Did not find target USB device. ..."
inline constexpr int RESULT_CANNOT_OPEN_INPUT = 105;   // "Can not open input file."
inline constexpr int RESULT_BAD_DRIVE_ID = 106;        // "Illeagle driver ID."
inline constexpr int RESULT_CANNOT_OPEN_DRIVE = 107;   // "Can not open give drive."
inline constexpr int RESULT_WRITE_OUTPUT = 108;        // "Write output file error."
inline constexpr int RESULT_READ_INPUT = 109;          // "Read input file error."
inline constexpr int RESULT_NO_MEMORY = 110;           // "Not enough memory."
inline constexpr int RESULT_CANNOT_OPEN_OUTPUT = 111;  // "Can not open output file."
inline constexpr int RESULT_WRITE_DISK = 112;          // "Write disk error."
inline constexpr int RESULT_READ_DISK = 113;           // "Read disk error."
inline constexpr int RESULT_NO_UPDATE_ITEM = 114;      // "Did not find file update information. ..."
inline constexpr int MESSAGE_READ_FINISHED = 115;      // "Read finished!"
inline constexpr int QUESTION_OVERWRITE = 116;         // "File already exists, overwrite?"
inline constexpr int RESULT_SEND_BOOT_CODE = 117;      // "Send boot code error!"
inline constexpr int RESULT_WRITE_BOOT_CODE = 118;     // "Write boot code error!"
inline constexpr int RESULT_AUTO_RUN_SIZE = 119;       // "Auto run file size error!"
inline constexpr int RESULT_ILLEGAL_AUTO_RUN_FILE = 120;  // "Illegal auto-run file!"
inline constexpr int MESSAGE_NO_BOOT_CODE = 123;       // "Generate image file failed, not found boot code."
inline constexpr int MESSAGE_BAD_BOOT_SIZE = 124;      // "Illeagal boot code size."
inline constexpr int RESULT_IMAGE_SETTING = 125;       // the chip or the image settings can't make the image
inline constexpr int MESSAGE_USER_BREAK = 126;         // "User break process."
inline constexpr int RESULT_WRONG_DEVICE = 122;        // "This code is not suitable for this device."
inline constexpr int RESULT_CODE_CRC = 127;            // "Code CRC error!"
inline constexpr int RESULT_CREATE_TUTOR = 131;        // "Can not create tutor document file."
inline constexpr int RESULT_READ_TUTOR = 132;          // "Read tutor file error."
inline constexpr int RESULT_WRITE_TUTOR = 133;         // "Write tutor document file error."
