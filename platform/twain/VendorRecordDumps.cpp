// The vendor record dumps of both trace logs, as one table of field lines.
#include "platform/twain/VendorRecordDumps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

namespace plat::twain {
namespace {

// How a field is read: little-endian integers of 1, 2 or 4 bytes, a TW_FIX32
// (signed whole, then fraction), a text or an array of bytes of `count`
// bytes.
enum class Kind : uint8_t { U8, U16, U32, Fix32, Text, Bytes };

// One field and its line in each trace (whole printf formats with the line
// end; null where that trace does not show the field). The data source's
// trace shows a byte array by its address, the device-control source's
// traces by its values, one %u each.
struct FieldLine {
    // Byte position counted from the start of the record. Records are read by offset and not
    // through a struct, so compiler padding cannot shift a field, and odd positions such as 15 are
    // allowed.
    uint16_t offset;
    // The kind picks both how the bytes are read and which argument reaches printf, so it must
    // change together with the conversions in the three formats.
    Kind kind;
    // AppendLine reads this for Text and Bytes only; for the numbers the kind fixes the width. A
    // Text count must stay below 128, the size of the local copy. The Strs line of
    // DAT_EXT_ENDORSER, offset 23 and count 81, covers bytes 23 to 103.
    uint8_t count;
    // For a Bytes field this format takes one %p, while the other two take one %u for each byte.
    const char* source;
    const char* file;
    // Some event lines carry the indent and others do not. The code adds neither indent nor line
    // end, so each format has to hold them itself.
    const char* event;
};

// Which traces dump a DAT.
enum : uint8_t { kSource = 1, kDevice = 2, kBoth = 3 };

// Ties a data type to its field lines. The span is a view of one of the constant arrays above, so
// two types can share an array and one of them can take just its beginning.
struct RecordDump {
    uint16_t DAT;
    // A mask of kSource and kDevice. It decides whether the record is dumped at all, while a null
    // format drops a single line.
    uint8_t traces;
    // Lines are written in table order, which need not be offset order: DAT_EXT_SCANNERINFO shows
    // byte 6 before byte 2.
    std::span<const FieldLine> lines;
};

// A macro and not a constant, because the compiler joins neighbouring string literals only: IND
// "Enable = %u\n" becomes one format.
#define IND "            "

// HWCode is listed twice at byte 4, each time with null for the other trace, so any trace prints
// it once. Bytes 34 12 01 00 give 4660 in the data source's trace and 70196 in the device traces.
// Keep the first two lines in front, as DAT_EXT_STATUS uses exactly those.
constexpr FieldLine kStatus2[] = {
    {0, Kind::U16, 2, IND "ErrorCode = %u\n", IND "ErrorCode = %u\n", "ErrorCode = %u\n"},
    {2, Kind::U16, 2, IND "AddInfo   = %u\n", IND "AddInfo   = %u\n", "AddInfo   = %u\n"},
    // The data source's trace has always shown the low word of HWCode only.
    {4, Kind::U16, 2, IND "HWCode    = %u\n", nullptr, nullptr},
    {4, Kind::U32, 4, nullptr, IND "HWCode    = %u\n", "HWCode    = %u\n"},
};

// DAT_EXT_ENDORSER: Enable, FrontSide, InitialCount u16; four flag bytes;
// UpperLeftX, UpperLeftY TW_FIX32; five bytes; Strs from byte 23.
constexpr FieldLine kEndorser[] = {
    {0, Kind::U16, 2, IND "Enable = %u\n", IND "Enable     = %u\n", "Enable = %u\n"},
    {2, Kind::U16, 2, IND "FrontSide = %u\n", IND "FrontSide  = %u\n", "FrontSide = %u\n"},
    {4, Kind::U16, 2, IND "InitialCount = %u\n", IND "InitialCount = %u\n", "InitialCount = %u\n"},
    {6, Kind::U8, 1, IND "Stamp = %u\n", IND "Stamp      = %u\n", "Stamp = %u\n"},
    {7, Kind::U8, 1, IND "Elec = %u\n", IND "Elec       = %u\n", "Elec = %u\n"},
    {8, Kind::U8, 1, IND "Descr = %u\n", IND "Descr      = %u\n", "Descr = %u\n"},
    {9, Kind::U8, 1, IND "Ctstep = %u\n", IND "Ctstep     = %u\n", "Ctstep = %u\n"},
    {10, Kind::Fix32, 4, IND "UpperLeftX = %f\n", IND "UpperLeftX = %f\n", "UpperLeftX = %f\n"},
    {14, Kind::Fix32, 4, IND "UpperLeftY = %f\n", IND "UpperLeftY = %f\n", "UpperLeftY = %f\n"},
    {18, Kind::U8, 1, IND "Font = %u\n", IND "Font       = %u\n", "Font = %u\n"},
    {19, Kind::U8, 1, IND "Size = %u\n", IND "Size       = %u\n", "Size = %u\n"},
    {20, Kind::U8, 1, IND "Revs = %u\n", IND "Revs       = %u\n", "Revs = %u\n"},
    {21, Kind::U8, 1, IND "Dirs = %u\n", IND "Dirs       = %u\n", "Dirs = %u\n"},
    {22, Kind::U8, 1, IND "Strlen = %u\n", IND "Strlen     = %u\n", "Strlen = %u\n"},
    {23, Kind::Text, 81, IND "Strs = %s\n", IND "Strs       = %s\n", "Strs = %s\n"},
};

// DAT_EXT_ENDORSER32: InitialCount32 u32, LapMode at byte 12 and the fields
// after it moved (bytes 13, 14 and 26 are not shown); Strs from byte 29.
constexpr FieldLine kEndorser32[] = {
    {0, Kind::U16, 2, IND "Enable = %u\n", IND "Enable     = %u\n", "Enable = %u\n"},
    {2, Kind::U16, 2, IND "FrontSide = %u\n", IND "FrontSide  = %u\n", "FrontSide = %u\n"},
    {4, Kind::U32, 4, IND "InitialCount32 = %u\n", IND "InitialCount32 = %u\n", "InitialCount32 = %u\n"},
    {8, Kind::U8, 1, IND "Stamp = %u\n", IND "Stamp      = %u\n", "Stamp = %u\n"},
    {9, Kind::U8, 1, IND "Elec = %u\n", IND "Elec       = %u\n", "Elec = %u\n"},
    {10, Kind::U8, 1, IND "Descr = %u\n", IND "Descr      = %u\n", "Descr = %u\n"},
    {11, Kind::U8, 1, IND "Ctstep = %u\n", IND "Ctstep     = %u\n", "Ctstep = %u\n"},
    {12, Kind::U8, 1, IND "LapMode = %u\n", IND "LapMode    = %u\n", "LapMode = %u\n"},
    {15, Kind::Fix32, 4, IND "UpperLeftX = %f\n", IND "UpperLeftX = %f\n", "UpperLeftX = %f\n"},
    {19, Kind::Fix32, 4, IND "UpperLeftY = %f\n", IND "UpperLeftY = %f\n", "UpperLeftY = %f\n"},
    {23, Kind::U8, 1, IND "Font = %u\n", IND "Font       = %u\n", "Font = %u\n"},
    {24, Kind::U8, 1, IND "Size = %u\n", IND "Size       = %u\n", "Size = %u\n"},
    {25, Kind::U8, 1, IND "Revs = %u\n", IND "Revs       = %u\n", "Revs = %u\n"},
    {27, Kind::U8, 1, IND "Dirs = %u\n", IND "Dirs       = %u\n", "Dirs = %u\n"},
    {28, Kind::U8, 1, IND "Strlen = %u\n", IND "Strlen     = %u\n", "Strlen = %u\n"},
    {29, Kind::Text, 79, IND "Strs = %s\n", IND "Strs       = %s\n", "Strs = %s\n"},
};

// DAT_EXT_SCANNERINFO: ScannerID, HostID, UnitID, NumSameScanners (u16 each).
constexpr FieldLine kScannerInfo[] = {
    {0, Kind::U16, 2, IND "ScannerID       = %u\n", nullptr, nullptr},
    {6, Kind::U16, 2, IND "NumSameScanners = %u\n", nullptr, nullptr},
    {2, Kind::U16, 2, IND "HostID          = %u\n", nullptr, nullptr},
    {4, Kind::U16, 2, IND "UnitID          = %u\n", nullptr, nullptr},
};

// DAT_EXT_HWSTATUS: eight bytes and the skew word; HWSTATUS2 adds two bytes.
constexpr FieldLine kHwStatus2[] = {
    {0, Kind::U8, 1, IND "byId              = %u\n", IND "byId        = %u\n", "byId = %u\n"},
    {1, Kind::U8, 1, IND "byReserved        = %u\n", IND "byReserved  = %u\n", "byReserved = %u\n"},
    {2, Kind::U8, 1, IND "bySensor1         = %u\n", IND "bySensor1   = %u\n", "bySensor1 = %u\n"},
    {3, Kind::U8, 1, IND "bySensor2         = %u\n", IND "bySensor2   = %u\n", "bySensor2 = %u\n"},
    {4, Kind::U8, 1, IND "byOperationPanel1 = %u\n", IND "byOperationPanel1 = %u\n", "byOperationPanel1 = %u\n"},
    {5, Kind::U8, 1, IND "byOperationPanel2 = %u\n", IND "byOperationPanel2 = %u\n", "byOperationPanel2 = %u\n"},
    {6, Kind::U8, 1, IND "byHwStatus        = %u\n", IND "byHwStatus  = %u\n", "byHwStatus = %u\n"},
    {7, Kind::U8, 1, IND "byHwErrorCode     = %u\n", IND "byHwErrorCode     = %u\n", "byHwErrorCode = %u\n"},
    {8, Kind::U16, 2, IND "wSkewDegree       = %u\n", IND "wSkewDegree = %u\n", "wSkewDegree = %u\n"},
    {10, Kind::U8, 1, IND "byInk             = %u\n", IND "byInk   = %u\n", "byInk = %u\n"},
    {11, Kind::U8, 1, IND "byReserved2       = %u\n", IND "byReserved2   = %u\n", "byReserved2 = %u\n"},
};
// The first nine lines are eight single bytes and the word at byte 8, so the shorter record is
// read up to byte 9 and the ink byte at 10 is left alone. A line inserted among them has to raise
// this number.
constexpr size_t kHwStatusLines = 9;

// DAT_EXT_RESETCOUNT: four u32, two bytes.
constexpr FieldLine kResetCount[] = {
    {0, Kind::U32, 4, IND "bPickEx      = %u\n", IND "bPickEx      = %u\n", IND "bPickEx      = %u\n"},
    {4, Kind::U32, 4, IND "bBreakEx     = %u\n", IND "bBreakEx     = %u\n", IND "bBreakEx     = %u\n"},
    {8, Kind::U32, 4, IND "bPadEx       = %u\n", IND "bPadEx       = %u\n", IND "bPadEx       = %u\n"},
    {12, Kind::U32, 4, IND "dwInkEx      = %u\n", IND "dwInkEx      = %u\n", IND "dwInkEx      = %u\n"},
    {16, Kind::U8, 1, IND "bySeparateEx = %u\n", IND "bySeparateEx = %u\n", IND "bySeparateEx = %u\n"},
    {17, Kind::U8, 1, IND "byReservedEx = %u\n", IND "byReservedEx = %u\n", IND "byReservedEx = %u\n"},
};

// Six words, 12 bytes in all. The spacing differs between the three columns, which is why each
// trace has its whole text here instead of one shared name.
constexpr FieldLine kInternalError[] = {
    {0, Kind::U16, 2, IND "ErrorCode        = %u\n", IND "ErrorCode = %u\n", "ErrorCode = %u\n"},
    {2, Kind::U16, 2, IND "ErrorCodeClassic = %u\n", IND "ErrorCodeClassic   = %u\n", "ErrorCodeClassic = %u\n"},
    {4, Kind::U16, 2, IND "Extend[0]        = %u\n", IND "Extend[0]= %u\n", "Extend[0] = %u\n"},
    {6, Kind::U16, 2, IND "Extend[1]        = %u\n", IND "Extend[1]= %u\n", "Extend[1] = %u\n"},
    {8, Kind::U16, 2, IND "Extend[2]        = %u\n", IND "Extend[2]= %u\n", "Extend[2] = %u\n"},
    {10, Kind::U16, 2, IND "Extend[3]        = %u\n", IND "Extend[3]= %u\n", "Extend[3] = %u\n"},
};

// The counter lines that DAT_EXT_CURRENTSTATUS and DAT_EXT_CONSUMABLECOUNTER
// share, from byte 16: eight counters of four bytes.
#define COUNTER_LINES(src)                                                                                        \
    {16, Kind::Bytes, 4, src("byPickCounter"), IND "byPickCounter[4]\t= %u,%u,%u,%u\n",                           \
     IND "byPickCounter[4]\t= %u,%u,%u,%u\n"},                                                                    \
    {20, Kind::Bytes, 4, src("byPadCounter"), IND "byPadCounter[4]\t\t= %u,%u,%u,%u\n",                           \
     IND "byPadCounter[4]\t\t= %u,%u,%u,%u\n"},                                                                   \
    {24, Kind::Bytes, 4, src("byBrakeCounter"), IND "byBrakeCounter[4]\t= %u,%u,%u,%u\n",                         \
     IND "byBrakeCounter[4]\t= %u,%u,%u,%u\n"},                                                                   \
    {28, Kind::Bytes, 4, src("bySepaCounter"), IND "bySepaCounter[4]   \t= %u,%u,%u,%u\n",                        \
     IND "bySepaCounter[4]   \t= %u,%u,%u,%u\n"},                                                                 \
    {32, Kind::Bytes, 4, src("byFeedCounter"), IND "byFeedCounter[4]   \t= %u,%u,%u,%u\n",                        \
     IND "byFeedCounter[4]   \t= %u,%u,%u,%u\n"},                                                                 \
    {36, Kind::Bytes, 4, src("byAssistCounter"), IND "byAssistCounter[4]\t= %u,%u,%u,%u\n",                       \
     IND "byAssistCounter[4]\t= %u,%u,%u,%u\n"},                                                                  \
    {40, Kind::Bytes, 4, src("byCleanCounter"), IND "byCleanCounter[4]  \t= %u,%u,%u,%u\n",                       \
     IND "byCleanCounter[4]  \t= %u,%u,%u,%u\n"},                                                                 \
    {44, Kind::Bytes, 4, src("byTotalADFCounter"), IND "byTotalADFCounter[4]= %u,%u,%u,%u\n",                     \
     IND "byTotalADFCounter[4]= %u,%u,%u,%u\n"},                                                                  \
    {48, Kind::Bytes, 4, src("byTotalFBCounter"), IND "byTotalFBCounter[4]\t= %u,%u,%u,%u\n",                     \
     IND "byTotalFBCounter[4]\t= %u,%u,%u,%u\n"}
// COUNTER_LINES takes the name of a macro and applies it to each field name. This one drops the
// name and yields null, which leaves the counters out of the data source's trace.
#define NO_SOURCE(name) nullptr
// Builds the address line by joining literals: the name "byPadCounter" gives the indent, then
// byPadCounter = %p. The argument has to be a string literal and not a variable.
#define SOURCE_ADDRESS(name) IND name " = %p\n"

// The status bytes from byte 2 to byte 12, in the device-control form (both
// writers alike) and, with `src`, the data source's.
#define STATUS_BYTE(offset, src, text) {offset, Kind::U8, 1, src, IND text, IND text}

// DAT_EXT_CURRENTSTATUS: 52 bytes of status and counters.
constexpr FieldLine kCurrentStatus[] = {
    STATUS_BYTE(0, nullptr, "byId \t\t\t\t= %u\n"),
    STATUS_BYTE(1, nullptr, "byStatus   \t\t\t= %u\n"),
    STATUS_BYTE(2, nullptr, "byPostInfo    \t\t= %u\n"),
    STATUS_BYTE(3, nullptr, "byPreInfo   \t\t= %u\n"),
    STATUS_BYTE(4, nullptr, "byPostRemain   \t\t= %u\n"),
    STATUS_BYTE(5, nullptr, "byPreRemain\t\t\t= %u\n"),
    STATUS_BYTE(6, nullptr, "byPickInfo    \t\t= %u\n"),
    STATUS_BYTE(7, nullptr, "byPadInfo   \t\t= %u\n"),
    STATUS_BYTE(8, nullptr, "byBrakeInfo    \t\t= %u\n"),
    STATUS_BYTE(9, nullptr, "bySepaInfo \t\t\t= %u\n"),
    STATUS_BYTE(10, nullptr, "byFeedInfo    \t\t= %u\n"),
    STATUS_BYTE(11, nullptr, "byAssistInfo\t\t= %u\n"),
    STATUS_BYTE(12, nullptr, "byCleanInfo    \t\t= %u\n"),
    {13, Kind::Bytes, 3, nullptr, IND "byReserved1[3]\t\t= %u,%u,%u\n", IND "byReserved1[3]\t\t= %u,%u,%u\n"},
    COUNTER_LINES(NO_SOURCE),
};

// DAT_EXT_CONSUMABLECOUNTER: as DAT_EXT_CURRENTSTATUS with a reserved byte in
// place of the status; the data source's trace shows the arrays and the
// rest of the block by their addresses.
constexpr FieldLine kConsumableCounter[] = {
    STATUS_BYTE(0, IND "byId = %u\n", "byId \t\t\t\t= %u\n"),
    STATUS_BYTE(1, nullptr, "byReserved1\t\t\t= %u\n"),
    STATUS_BYTE(2, IND "byPostInfo = %u\n", "byPostInfo    \t\t= %u\n"),
    STATUS_BYTE(3, IND "byPreInfo = %u\n", "byPreInfo   \t\t= %u\n"),
    STATUS_BYTE(4, IND "byPostRemain = %u\n", "byPostRemain   \t\t= %u\n"),
    STATUS_BYTE(5, IND "byPreRemain = %u\n", "byPreRemain\t\t\t= %u\n"),
    STATUS_BYTE(6, IND "byPickInfo = %u\n", "byPickInfo    \t\t= %u\n"),
    STATUS_BYTE(7, IND "byPadInfo = %u\n", "byPadInfo   \t\t= %u\n"),
    STATUS_BYTE(8, IND "byBrakeInfo = %u\n", "byBrakeInfo    \t\t= %u\n"),
    STATUS_BYTE(9, IND "bySepaInfo = %u\n", "bySepaInfo \t\t\t= %u\n"),
    STATUS_BYTE(10, IND "byFeedInfo = %u\n", "byFeedInfo    \t\t= %u\n"),
    STATUS_BYTE(11, IND "byAssistInfo = %u\n", "byAssistInfo\t\t= %u\n"),
    STATUS_BYTE(12, IND "byCleanInfo = %u\n", "byCleanInfo    \t\t= %u\n"),
    {13, Kind::Bytes, 3, SOURCE_ADDRESS("byReserved2"), IND "byReserved2[3]\t\t= %u,%u,%u\n",
     IND "byReserved2[3]\t\t= %u,%u,%u\n"},
    COUNTER_LINES(SOURCE_ADDRESS),
    {52, Kind::Bytes, 0, SOURCE_ADDRESS("byReserved3"), nullptr, nullptr},
};

// DAT_EXT_EXISTINGSTATE: two bytes, then reserved bytes.
constexpr FieldLine kExistingState[] = {
    STATUS_BYTE(0, IND "byId = %u\n", "byId \t\t\t\t= %u\n"),
    STATUS_BYTE(1, IND "byStatus = %u\n", "byStatus   \t\t\t= %u\n"),
    {2, Kind::Bytes, 0, SOURCE_ADDRESS("byReserved"), nullptr, nullptr},
};

// The source format is null, in line with the kDevice entry for this record in kDumps.
constexpr FieldLine kEepromData[] = {
    {0, Kind::U32, 4, nullptr, IND "dwGetSize      = %u\n", IND "dwGetSize      = %u\n"},
};

// Searched from the top, and the first entry with the wanted DAT decides, so a second entry for
// the same number would have no effect. Numbers from 0x8000 up are TWAIN's range for custom data
// types. The numbers here have gaps, and a type without an entry gets no dump. The second forms at
// 0x8014 to 0x8016 reuse the tables of 0x8008, 0x8006 and 0x8007.
constexpr RecordDump kDumps[] = {
    {0x8002, kBoth, std::span(kStatus2, 2)},                     // DAT_EXT_STATUS
    {0x8003, kBoth, kEndorser},                                  // DAT_EXT_ENDORSER
    {0x8004, kSource, kScannerInfo},                             // DAT_EXT_SCANNERINFO
    {0x8005, kBoth, kEndorser32},                                // DAT_EXT_ENDORSER32
    {0x8006, kBoth, std::span(kHwStatus2, kHwStatusLines)},      // DAT_EXT_HWSTATUS
    {0x8007, kBoth, kHwStatus2},                                 // DAT_EXT_HWSTATUS2
    {0x8008, kBoth, kResetCount},                                // DAT_EXT_RESETCOUNT
    {0x800C, kBoth, kInternalError},                             // DAT_EXT_INTERNALERROR
    {0x800D, kBoth, kStatus2},                                   // DAT_EXT_STATUS2
    {0x800E, kDevice, kCurrentStatus},                           // DAT_EXT_CURRENTSTATUS
    {0x800F, kBoth, kExistingState},                             // DAT_EXT_EXISTINGSTATE
    {0x8010, kBoth, kConsumableCounter},                         // DAT_EXT_CONSUMABLECOUNTER
    {0x8012, kDevice, kEepromData},                              // DAT_EXT_EEPROMDATA
    {0x8014, kDevice, kResetCount},                              // DAT_EXT_RESETCOUNT, second form
    {0x8015, kDevice, std::span(kHwStatus2, kHwStatusLines)},    // DAT_EXT_HWSTATUS, second form
    {0x8016, kDevice, kHwStatus2},                               // DAT_EXT_HWSTATUS2, second form
};

// Returns unsigned so that the argument has the type %u expects; a plain uint8_t would be promoted
// to int in the variable argument list.
unsigned Byte(const uint8_t* p, size_t i) { return p[i]; }
// Built from single bytes, so it works at any alignment: bytes 34 12 give 0x1234.
unsigned Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The upper half is unsigned before the shift, so a set top bit does not overflow a signed int.
// Bytes 01 00 02 00 give 0x00020001, which is 131073.
unsigned Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

// Formats one field line; the format's conversions match the field's kind
// (one %u, one %f, one %s, count %u or one %p).
void AppendLine(std::string& text, const char* format, const FieldLine& f, const uint8_t* record, bool addresses) {
    // Nothing here knows the length of the record, so the caller must pass one that reaches as far
    // as the fields being read.
    const uint8_t* p = record + f.offset;
    char line[256];
    // Stays 0 when no branch formats anything, and the append at the end is then skipped.
    int n = 0;
    switch (f.kind) {
    case Kind::U8: n = std::snprintf(line, sizeof line, format, Byte(p, 0)); break;
    case Kind::U16: n = std::snprintf(line, sizeof line, format, Le16(p)); break;
    case Kind::U32: n = std::snprintf(line, sizeof line, format, Le32(p)); break;
    case Kind::Fix32:
        // Only the whole part is signed and the fraction is always added. Bytes 05 00 00 40 give 5
        // + 16384 / 65536 = 5.25; whole 0xFFFF with fraction 0x8000 gives -1 + 0.5 = -0.5. Without
        // the cast to int16_t the second would print as 65535.5.
        n = std::snprintf(line, sizeof line, format, static_cast<int16_t>(Le16(p)) + Le16(p + 2) / 65536.0);
        break;
    case Kind::Text: {
        // No further than the field, whether or not it ends in a zero.
        char s[128] = {};
        // strnlen stops at the first zero or at the field's end, whichever comes first. The copy
        // was cleared and is longer than the largest count in the tables, 81, so a terminating
        // zero remains after it for %s.
        std::memcpy(s, p, strnlen(reinterpret_cast<const char*>(p), f.count));
        n = std::snprintf(line, sizeof line, format, s);
        break;
    }
    // An address needs no look at the contents, so entries with count 0 work in the data source's
    // trace. Values are printed for counts of 3 and 4; another count would add no line until it
    // gets a branch of its own.
    case Kind::Bytes:
        if (addresses)
            n = std::snprintf(line, sizeof line, format, static_cast<const void*>(p));
        else if (f.count == 3)
            n = std::snprintf(line, sizeof line, format, Byte(p, 0), Byte(p, 1), Byte(p, 2));
        else if (f.count == 4)
            n = std::snprintf(line, sizeof line, format, Byte(p, 0), Byte(p, 1), Byte(p, 2), Byte(p, 3));
        break;
    }
    // snprintf returns the length the full line would have had, or a negative number on an error,
    // which adds nothing. A result of 300 means the buffer holds 255 characters and a zero, so the
    // length is capped at 255 before the append.
    if (n > 0) text.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

}  // namespace

// Appends the dump of one record to text, keeping what is already there. It looks up the DAT,
// checks that the chosen trace dumps it, then hands each line with a format for that trace to
// AppendLine. False means no dump for this record in this trace, and text is then unchanged.
bool AppendVendorRecordDump(std::string& text, uint16_t DAT, const void* record, DumpStyle style) {
    if (!record) return false;
    // The file and event styles share kDevice, so they dump the same types and differ only in the
    // format column used below.
    const uint8_t want = style == DumpStyle::DataSource ? kSource : kDevice;
    for (const RecordDump& dump : kDumps) {
        if (dump.DAT != DAT) continue;
        // A known type can still be left out of a trace: 0x8012 returns false for the data source
        // and is dumped for both device styles.
        if (!(dump.traces & want)) return false;
        const auto* bytes = static_cast<const uint8_t*>(record);
        for (const FieldLine& f : dump.lines) {
            // The choice of column must agree with the last argument of AppendLine: the source
            // column has %p for arrays, and the other two have %u.
            const char* format = style == DumpStyle::DataSource ? f.source
                                 : style == DumpStyle::DeviceFile ? f.file
                                                                  : f.event;
            // A null format means that this trace leaves the field out, and AppendLine must not
            // get it, since snprintf needs a valid format.
            if (format) AppendLine(text, format, f, bytes, style == DumpStyle::DataSource);
        }
        // Reports that the type has a dump for this trace, even if single lines were left out.
        return true;
    }
    return false;
}

}  // namespace plat::twain
