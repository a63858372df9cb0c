// The computer-link object service: what happens to the core's data when the computer sends an
// object, asks for one to be deleted or asks for a backup of everything.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/persistentblock.h"

class CalcState;
struct CAppInstance;

constexpr uint32_t LINK_SEND_TIMEOUT_MS = 1000;

// What the link and the app framework lend to this service; a null member is a subsystem not
// present, and what needs it is refused. The core fills findAppInstance (FindAppInstance),
// deleteApp, appendAppFromFile (AppendAppFromFile) and removeAppKeepingFiles itself when they are
// left null.
struct LinkObjectServices {
  // SendObject of the link: the named object packed into a file message and sent → non-zero.
  int32_t (*sendObject)(const char16_t* name, uint32_t type, uint32_t timeoutMs, int32_t flag, int32_t noViewSwitch);
  int32_t (*sendPcLinkMessage)(const uint8_t* message);  // the header's length worth of bytes → 1
  // The app list: the app instance of that name (FindAppInstance), delete it (CalcState::DeleteApp),
  // and a new instance appended and initialised from its ".kvapp" file (CAppInstance::Init).
  CAppInstance* (*findAppInstance)(CalcState* core, const char16_t* name);
  void (*deleteApp)(CalcState* core, CAppInstance* instance);
  CAppInstance* (*appendAppFromFile)(CalcState* core, const char16_t* name);
  // The instance taken out of the list with its files left in place (RemoveAppKeepingFiles).
  int32_t (*removeAppKeepingFiles)(CalcState* core, CAppInstance* instance);
};
void SetLinkObjectServices(const LinkObjectServices* services);
const LinkObjectServices& GetLinkObjectServices();

// A name the computer may give an object of that type: no control character, none of
// " \ / : * ? < > |, no "..", at most 31 units; type 0 only "settings", "calc.settings" and
// "cas.settings"; type 11 only "testmodes"; types 3, 4, 9 exactly L0-L9, M0-M9, Z0-Z9; type 10
// exactly one of A-Z and θ.
bool LinkObjectNameAllowed(uint32_t type, const char16_t* name);
// The variable slot a link name selects: the digit for types 3, 4 and 9, the letter (θ 26) for
// type 10; −1 for any other name.
int32_t LinkObjectSlot(uint32_t type, const char16_t* name);

// 1 when stored or refused by exam mode; 0 for a message that is malformed, carries a bad check
// word or a name that is not allowed, or a type not handled. received is the bytes that arrived.
int32_t ReceiveObject(CalcState* core, const uint8_t* message, size_t received);

// The home settings of a received persistent block image, when its layout version is the core's.
// 1 when applied.
int32_t ApplyReceivedSettings(CalcState* core, const uint8_t block[PERSISTENT_BLOCK_BYTES]);

// The program of that name replaced by a new one compiled from source. 1 when stored.
int32_t StoreReceivedProgram(CalcState* core, const char16_t* name, const char16_t* source);
// The app file, note and program of a received app (data as in the file message). 1 when stored.
int32_t StoreReceivedApp(CalcState* core, const char16_t* name, const uint8_t* data, uint32_t bytes);

// Types 2 to 6, 9 and 10 delete or clear the named object; other types do nothing. Always 1.
int32_t DeleteObjectByName(CalcState* core, const char16_t* name, uint32_t type);

// Every object, in the backup order, then the end marker. 1.
int32_t SendAllObjects(CalcState* core);

// The identity message of this calculator (its name, the OS text of the system record).
void BuildIdentityMessage(const CalcState* core, uint8_t out[98]);
