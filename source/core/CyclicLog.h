// The cyclic log: numbered start, end and error events written through the
// outside log library onxDLog while its log server runs, and the library's
// process-wide state (loaded by the module entry, ended again by it).
//
// An event goes to onxDCmnOutputLog as the event number, two zero words, then
// (size, value) pairs and a final 0: size 4 carries a 32-bit value, size 256
// a text of at most 256 bytes.
#pragma once

#include "platform/twain/Twain.h"

#include <cstdint>
#include <string>

namespace twsource {

// Event numbers written by the core; other parts of the source add their own
// in the same scheme.
enum CyclicLogEvent : std::uint32_t {
    LOG_OPENDS_START = 0x3EA,          // 1002
    LOG_OPENDS_END = 0x3EB,            // 1003, result 0
    LOG_CLOSEDS_START = 0x3EC,         // 1004
    LOG_CLOSEDS_END = 0x3ED,           // 1005, result 0
    LOG_CAPABILITY_START = 0x3EE,      // 1006, MSG name and capability id
    LOG_CAPABILITY_END = 0x3EF,        // 1007, MSG name and capability id
    LOG_ENTRYPOINT_START = 0x40A,      // 1034
    LOG_ENTRYPOINT_END = 0x40B,        // 1035
    LOG_XFERREADY_START = 0x446,       // 1094
    LOG_XFERREADY_END = 0x447,         // 1095, result 0
    LOG_CLOSEDSREQ_START = 0x448,      // 1096
    LOG_CLOSEDSREQ_END = 0x449,        // 1097, result 0; also ends MSG_CLOSEDSOK
    LOG_CLOSEDSOK_START = 0x44A,       // 1098
    LOG_XFERREADY_ERROR = 0xC00005EA,  // manager's result
    LOG_CLOSEDSREQ_ERROR = 0xC00005EB, // manager's result (MSG_CLOSEDSREQ or MSG_CLOSEDSOK)
    LOG_DOUBLEOPEN_ERROR = 0xC00005EF, // result
    LOG_CAPTABLE_ERROR = 0xC00005F0,   // its result
    LOG_PROFILEID_ERROR = 0xC00005F1,  // 0
    LOG_PIPELINE_ERROR = 0xC00005F2,   // its result
    LOG_ERROR_REPORT = 0xC00005F7,     // class, code, location
};

// Loads onxDLog from folder (empty: the folder of this module) and starts its
// log server. Returns true when the server runs; on a missing library or
// entry point, or a start that answers 0, nothing stays loaded and the next
// call tries again.
bool StartLogServerLibrary(const std::string& folder = {});

// Ends the log server when it was started, frees the library and clears its
// entry points. Does nothing when the library is not loaded.
void EndLogServerLibrary();

// True while the StartLogServer entry is bound (the server runs).
bool isLogServerRunning();

// True while the onxDLog library is loaded.
bool isLogLibraryLoaded();

// One event without values (a start event).
void outputStCyclicLog(std::uint32_t event);

// One event with the result as a 32-bit value (an end event).
void outputEdCyclicLog(std::uint32_t event, int result);

// One event with three 32-bit values (an error event).
void outputErrCodeCyclicLog(std::uint32_t event, int value1, int value2, int value3);

// The start or end event of a DAT_CAPABILITY operation: written only for the
// application call mode (0) and only for MSG_GET, MSG_GETCURRENT,
// MSG_GETDEFAULT, MSG_SET, MSG_RESET, MSG_QUERYSUPPORT, MSG_SETCONSTRAINT
// and MSG_RESETALL; the values are the MSG's name as a text and the
// capability id. A null capability writes nothing.
void capCyclicLog(std::uint32_t event, TW_UINT16 msg, const TW_CAPABILITY* capability, int callMode);

// printf-style formatting into the source's fixed buffers of 256 and 32
// bytes: always terminated, cut to fit. Return the characters written.
int formatText256(char (&buffer)[256], const char* format, ...) __attribute__((format(printf, 2, 3)));
int formatText32(char (&buffer)[32], const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace twsource
