/*
 * Looks up the tool's fixed texts by number, with a linear search through a constant table, so
 * that dialog captions, file filters and result codes all become text through one function.
 */
#include "tools/pcflasher/string_table.h"

#include "tools/pcflasher/auto_run_package.h"

namespace {

// The text is a borrowed pointer. The table is constexpr, so whatever it points at needs static
// storage, as a string literal has.
struct Entry {
  int id;
  const char* text;
};

// As the tool has always shown them, spelling included.
constexpr Entry STRINGS[] = {
    {101, "&About Pcflasher..."},
    {102, "Interrupt update process will cause critical system data loss! Are you sure you want to quit?"},
    {103, "Rom Files (*.rom)|*.rom|Data Files (*.dat)|*.dat|Binary Files (*.bin)|*.bin||"},
    {104, "Did not find target USB device. Please connect your device with PC USB port correctly."},
    {105, "Can not open input file."},
    {106, "Illeagle driver ID."},
    {107, "Can not open give drive."},
    {108, "Write output file error."},
    {109, "Read input file error."},
    {110, "Not enough memory."},
    {111, "Can not open output file."},
    {112, "Write disk error."},
    {113, "Read disk error."},
    {114, "Did not find file update information. Please set it."},
    {115, "Read finished!"},
    {116, "File already exists, overwrite?"},
    {117, "Send boot code error!"},
    {118, "Write boot code error!"},
    {119, "Auto run file size error!"},
    {120, "Illegal auto-run file!"},
    {121, "EXE Files (*.exe)|*.exe"},
    {122, "This code is not suitable for this device."},
    {123, "Generate image file failed, not found boot code."},
    {124, "Illeagal boot code size."},
    {125, "NAND chip can not fit image settings, please check them."},
    {126, "User break process."},
    {127, "Code CRC error!"},
    {128, "Updated system successfully!"},
    {129, "Critical error occured, please press the update button, update system code again. "},
    {130, "This tool need run on Windows2000 SP2, Windows XP or higher."},
    {131, "Can not create tutor document file."},
    {132, "Read tutor file error."},
    {133, "Write tutor document file error."},
    {134, TUTORIAL_FILE_NAME},
    {135, "Did not found mNand, Please be sure inser mNand via USB port."},
    {136, "Reserved space can not fit code size, modify it?"},
    {137, "Can not find correct MBS, Creat a new one?"},
    {138, "mNand can not have enough space to store code, please change a big one."},
    {139, "Read boot code error!"},
    {140, "Writing mNand will overwrite data on %s (disk size 0x%016llx)! Are you sure you want to continue?"},
};

}  // namespace

// Returns a copy that the caller may change. Looking up 128 passes 27 entries and yields "Updated
// system successfully!". Text 140 comes back with its conversions unfilled: the caller has to
// format it with a C string and an unsigned long long, in that order.
std::string LoadToolString(int id) {
  // The first match wins, so a second entry with the same number would never be found.
  for (const Entry& e : STRINGS)
    if (e.id == id) return e.text;
  // An unknown number such as 100 or 141 is no error here; a caller that cares has to test for an
  // empty string.
  return std::string();
}
