// The TWAIN protocol constants: groups, data argument types, messages, return
// and condition codes, container and item types, with the standard's values.
#pragma once

#include "platform/twain/TwainTypes.h"

// Protocol version this vocabulary speaks.
inline constexpr TW_UINT16 TWON_PROTOCOLMAJOR = 2;
// Major and minor are separate numbers, as in TW_IDENTITY, so a version check compares the major
// first and the minor only when the majors are equal.
inline constexpr TW_UINT16 TWON_PROTOCOLMINOR = 4;

// Container types (TW_CAPABILITY::ConType).
inline constexpr TW_UINT16 TWON_ARRAY = 3;
// CurrentIndex and DefaultIndex of this container are positions in ItemList, not values: with
// items 100, 200, 300 a CurrentIndex of 1 means 200.
inline constexpr TW_UINT16 TWON_ENUMERATION = 4;
// The value sits in a 32-bit Item whatever its type, so a reader must go by ItemType to know how
// many of the bytes count and whether they are signed.
inline constexpr TW_UINT16 TWON_ONEVALUE = 5;
// Stands for the values from MinValue to MaxValue in steps of StepSize without listing them: 100,
// 300 and 50 describe five values. Unlike in an enumeration, the current and default entries are
// values, not indexes.
inline constexpr TW_UINT16 TWON_RANGE = 6;
// This id and the two after it share the prefix but name no container record, so they never belong
// in ConType.
inline constexpr TW_UINT16 TWON_ICONID = 962;
inline constexpr TW_UINT16 TWON_DSMID = 461;
inline constexpr TW_UINT16 TWON_DSMCODEID = 63;
// All bits set, once for each field width. Use the one that matches the field: 0xFF read from an
// 8-bit field widens to 0x00FF and does not equal TWON_DONTCARE16.
inline constexpr TW_UINT8 TWON_DONTCARE8 = 0xFF;
inline constexpr TW_UINT16 TWON_DONTCARE16 = 0xFFFF;
inline constexpr TW_UINT32 TWON_DONTCARE32 = 0xFFFFFFFF;

// Memory flags (TW_MEMORY::Flags).
inline constexpr TW_UINT32 TWMF_APPOWNS = 0x0001;
// These flags are single bits to be combined, one for who owns the memory and one for what TheMem
// holds. Memory the application owns and passes by pointer is 0x0001 | 0x0008 = 0x0009, so test
// with & and not with ==.
inline constexpr TW_UINT32 TWMF_DSMOWNS = 0x0002;
inline constexpr TW_UINT32 TWMF_DSOWNS = 0x0004;
inline constexpr TW_UINT32 TWMF_POINTER = 0x0008;
inline constexpr TW_UINT32 TWMF_HANDLE = 0x0010;

// Palette types (TW_PALETTE8::PaletteType).
inline constexpr TW_UINT16 TWPA_RGB = 0;
inline constexpr TW_UINT16 TWPA_GRAY = 1;
inline constexpr TW_UINT16 TWPA_CMY = 2;

// Item types.
inline constexpr TW_UINT16 TWTY_INT8 = 0x0000;
// The item types run from 0 without a gap because TWItemSize is indexed by them. A new type needs
// its constant, a case in TwainItemSize and a table entry at the same position.
inline constexpr TW_UINT16 TWTY_INT16 = 0x0001;
inline constexpr TW_UINT16 TWTY_INT32 = 0x0002;
inline constexpr TW_UINT16 TWTY_UINT8 = 0x0003;
inline constexpr TW_UINT16 TWTY_UINT16 = 0x0004;
inline constexpr TW_UINT16 TWTY_UINT32 = 0x0005;
inline constexpr TW_UINT16 TWTY_BOOL = 0x0006;
inline constexpr TW_UINT16 TWTY_FIX32 = 0x0007;
inline constexpr TW_UINT16 TWTY_FRAME = 0x0008;
inline constexpr TW_UINT16 TWTY_STR32 = 0x0009;
inline constexpr TW_UINT16 TWTY_STR64 = 0x000A;
inline constexpr TW_UINT16 TWTY_STR128 = 0x000B;
// The exception among the strings: 256 bytes, one more than the name says, where the others have
// two more.
inline constexpr TW_UINT16 TWTY_STR255 = 0x000C;
inline constexpr TW_UINT16 TWTY_STR1024 = 0x000D;
// Counts 16-bit characters, so one item takes 1024 bytes, not 512.
inline constexpr TW_UINT16 TWTY_UNI512 = 0x000E;
// The one item type whose size depends on the build, as it is a pointer: 8 bytes in a 64-bit
// process, 4 in a 32-bit one.
inline constexpr TW_UINT16 TWTY_HANDLE = 0x000F;

// Size in bytes of one item of the given type (TWTY_*); 0 for an unknown type.
constexpr TW_UINT32 TwainItemSize(TW_UINT16 itemType) {
  // Being constexpr, this also works in compile-time checks. An item list takes the count times
  // this size: three TWTY_FRAME items need 3 * 16 = 48 bytes after the container's header.
  switch (itemType) {
    case TWTY_INT8: return sizeof(TW_INT8);
    case TWTY_INT16: return sizeof(TW_INT16);
    case TWTY_INT32: return sizeof(TW_INT32);
    case TWTY_UINT8: return sizeof(TW_UINT8);
    case TWTY_UINT16: return sizeof(TW_UINT16);
    case TWTY_UINT32: return sizeof(TW_UINT32);
    case TWTY_BOOL: return sizeof(TW_BOOL);
    case TWTY_FIX32: return sizeof(TW_FIX32);
    case TWTY_FRAME: return sizeof(TW_FRAME);
    case TWTY_STR32: return sizeof(TW_STR32);
    case TWTY_STR64: return sizeof(TW_STR64);
    case TWTY_STR128: return sizeof(TW_STR128);
    case TWTY_STR255: return sizeof(TW_STR255);
    case TWTY_STR1024: return sizeof(TW_STR1024);
    case TWTY_UNI512: return sizeof(TW_UNI512);
    case TWTY_HANDLE: return sizeof(TW_HANDLE);
    // Callers must test for 0 before they divide by the size or allocate from it. TWItemSize has
    // no such answer: an index above TWTY_HANDLE reads past its end.
    default: return 0;
  }
}

// The item-size table indexed by TWTY_*, as the standard's TWItemSize.
inline constexpr TW_UINT16 TWItemSize[] = {
    sizeof(TW_INT8),   sizeof(TW_INT16),  sizeof(TW_INT32),   sizeof(TW_UINT8),    sizeof(TW_UINT16),
    sizeof(TW_UINT32), sizeof(TW_BOOL),   sizeof(TW_FIX32),   sizeof(TW_FRAME),    sizeof(TW_STR32),
    sizeof(TW_STR64),  sizeof(TW_STR128), sizeof(TW_STR255),  sizeof(TW_STR1024),  sizeof(TW_UNI512),
    sizeof(TW_HANDLE)};

// Data groups (the DG argument) and the flags that share its upper bits.
inline constexpr TW_UINT32 DG_CONTROL = 0x0001;
// Groups are bits, so SupportedGroups can hold several, while one call names a single group.
inline constexpr TW_UINT32 DG_IMAGE = 0x0002;
inline constexpr TW_UINT32 DG_AUDIO = 0x0004;
inline constexpr TW_UINT32 DF_DSM2 = 0x10000000;  // the manager speaks TWAIN 2
inline constexpr TW_UINT32 DF_APP2 = 0x20000000;  // the application speaks TWAIN 2
inline constexpr TW_UINT32 DF_DS2 = 0x40000000;   // the source speaks TWAIN 2
// Separates the groups from the DF_ flags. An application with SupportedGroups 0x20000003 has
// DF_APP2, DG_IMAGE and DG_CONTROL; masking leaves 0x0003.
inline constexpr TW_UINT32 DG_MASK = 0xFFFF;

// Data argument types (DAT).
inline constexpr TW_UINT16 DAT_NULL = 0x0000;
inline constexpr TW_UINT16 DAT_CUSTOMBASE = 0x8000;
inline constexpr TW_UINT16 DAT_CAPABILITY = 0x0001;
inline constexpr TW_UINT16 DAT_EVENT = 0x0002;
inline constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
inline constexpr TW_UINT16 DAT_PARENT = 0x0004;
inline constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
inline constexpr TW_UINT16 DAT_SETUPMEMXFER = 0x0006;
inline constexpr TW_UINT16 DAT_SETUPFILEXFER = 0x0007;
// Asks for the condition code behind a TWRC_FAILURE, answered in a TW_STATUS.
inline constexpr TW_UINT16 DAT_STATUS = 0x0008;
inline constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
inline constexpr TW_UINT16 DAT_XFERGROUP = 0x000A;
// The numbering skips 0x000B, so a table indexed by DAT would have a hole here.
inline constexpr TW_UINT16 DAT_CUSTOMDSDATA = 0x000C;
inline constexpr TW_UINT16 DAT_DEVICEEVENT = 0x000D;
inline constexpr TW_UINT16 DAT_FILESYSTEM = 0x000E;
inline constexpr TW_UINT16 DAT_PASSTHRU = 0x000F;
inline constexpr TW_UINT16 DAT_CALLBACK = 0x0010;
inline constexpr TW_UINT16 DAT_STATUSUTF8 = 0x0011;
// Differs from DAT_CALLBACK in its record: RefCon is pointer-sized in TW_CALLBACK2 but 32 bits in
// TW_CALLBACK, where a 64-bit pointer would be cut.
inline constexpr TW_UINT16 DAT_CALLBACK2 = 0x0012;
inline constexpr TW_UINT16 DAT_METRICS = 0x0013;
inline constexpr TW_UINT16 DAT_TWAINDIRECT = 0x0014;
inline constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
inline constexpr TW_UINT16 DAT_IMAGELAYOUT = 0x0102;
inline constexpr TW_UINT16 DAT_IMAGEMEMXFER = 0x0103;
inline constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;
inline constexpr TW_UINT16 DAT_IMAGEFILEXFER = 0x0105;
inline constexpr TW_UINT16 DAT_CIECOLOR = 0x0106;
inline constexpr TW_UINT16 DAT_GRAYRESPONSE = 0x0107;
inline constexpr TW_UINT16 DAT_RGBRESPONSE = 0x0108;
inline constexpr TW_UINT16 DAT_JPEGCOMPRESSION = 0x0109;
inline constexpr TW_UINT16 DAT_PALETTE8 = 0x010A;
inline constexpr TW_UINT16 DAT_EXTIMAGEINFO = 0x010B;
inline constexpr TW_UINT16 DAT_FILTER = 0x010C;
inline constexpr TW_UINT16 DAT_AUDIOFILEXFER = 0x0201;
inline constexpr TW_UINT16 DAT_AUDIOINFO = 0x0202;
inline constexpr TW_UINT16 DAT_AUDIONATIVEXFER = 0x0203;
inline constexpr TW_UINT16 DAT_TWUNKIDENTITY = 0x0300;
inline constexpr TW_UINT16 DAT_SETUPFILEXFER2 = 0x0301;
inline constexpr TW_UINT16 DAT_ICCPROFILE = 0x0401;
inline constexpr TW_UINT16 DAT_IMAGEMEMFILEXFER = 0x0402;
// Hands out the manager's memory functions in a TW_ENTRYPOINT, so that both sides allocate and
// free handles with the same allocator.
inline constexpr TW_UINT16 DAT_ENTRYPOINT = 0x0403;

// Messages (MSG).
inline constexpr TW_UINT16 MSG_NULL = 0x0000;
inline constexpr TW_UINT16 MSG_CUSTOMBASE = 0x8000;
inline constexpr TW_UINT16 MSG_GET = 0x0001;
inline constexpr TW_UINT16 MSG_GETCURRENT = 0x0002;
inline constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
inline constexpr TW_UINT16 MSG_GETFIRST = 0x0004;
inline constexpr TW_UINT16 MSG_GETNEXT = 0x0005;
inline constexpr TW_UINT16 MSG_SET = 0x0006;
inline constexpr TW_UINT16 MSG_RESET = 0x0007;
// The answer is a mask of the TWQC_ bits below.
inline constexpr TW_UINT16 MSG_QUERYSUPPORT = 0x0008;
inline constexpr TW_UINT16 MSG_GETHELP = 0x0009;
inline constexpr TW_UINT16 MSG_GETLABEL = 0x000A;
inline constexpr TW_UINT16 MSG_GETLABELENUM = 0x000B;
inline constexpr TW_UINT16 MSG_SETCONSTRAINT = 0x000C;
// This and the next three messages travel the other way, from the source to the application, as
// DAT_NULL notifications.
inline constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
inline constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
inline constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;
inline constexpr TW_UINT16 MSG_DEVICEEVENT = 0x0104;
inline constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
inline constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
// Sources are opened only while the manager is open, and closed before it: MSG_OPENDSM,
// MSG_OPENDS, then MSG_CLOSEDS, MSG_CLOSEDSM.
inline constexpr TW_UINT16 MSG_OPENDS = 0x0401;
inline constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
inline constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
// The numbers do not follow the order of calls: a source is enabled (0x0502) before it is disabled
// (0x0501).
inline constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
inline constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
inline constexpr TW_UINT16 MSG_ENABLEDSUIONLY = 0x0503;
inline constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
// Sent with DAT_PENDINGXFERS after each transfer; the Count that comes back tells whether more
// images wait.
inline constexpr TW_UINT16 MSG_ENDXFER = 0x0701;
inline constexpr TW_UINT16 MSG_STOPFEEDER = 0x0702;
inline constexpr TW_UINT16 MSG_CHANGEDIRECTORY = 0x0801;
inline constexpr TW_UINT16 MSG_CREATEDIRECTORY = 0x0802;
inline constexpr TW_UINT16 MSG_DELETE = 0x0803;
inline constexpr TW_UINT16 MSG_FORMATMEDIA = 0x0804;
inline constexpr TW_UINT16 MSG_GETCLOSE = 0x0805;
inline constexpr TW_UINT16 MSG_GETFIRSTFILE = 0x0806;
inline constexpr TW_UINT16 MSG_GETINFO = 0x0807;
inline constexpr TW_UINT16 MSG_GETNEXTFILE = 0x0808;
inline constexpr TW_UINT16 MSG_RENAME = 0x0809;
inline constexpr TW_UINT16 MSG_COPY = 0x080A;
inline constexpr TW_UINT16 MSG_AUTOMATICCAPTUREDIRECTORY = 0x080B;
inline constexpr TW_UINT16 MSG_PASSTHRU = 0x0901;
inline constexpr TW_UINT16 MSG_REGISTER_CALLBACK = 0x0902;
inline constexpr TW_UINT16 MSG_RESETALL = 0x0A01;
inline constexpr TW_UINT16 MSG_SETTASK = 0x0B01;

// Return codes.
inline constexpr TW_UINT16 TWRC_CUSTOMBASE = 0x8000;
// Zero is success, but other codes are not all errors: TWRC_XFERDONE reports a completed transfer.
// Compare with the named codes instead of testing for nonzero.
inline constexpr TW_UINT16 TWRC_SUCCESS = 0;
inline constexpr TW_UINT16 TWRC_FAILURE = 1;
inline constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
inline constexpr TW_UINT16 TWRC_CANCEL = 3;
// This code and the next answer MSG_PROCESSEVENT: the first says the source took the event, the
// second that the application must handle it itself.
inline constexpr TW_UINT16 TWRC_DSEVENT = 4;
inline constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
inline constexpr TW_UINT16 TWRC_XFERDONE = 6;
// The normal end of a MSG_GETFIRST and MSG_GETNEXT walk, not a failure.
inline constexpr TW_UINT16 TWRC_ENDOFLIST = 7;
inline constexpr TW_UINT16 TWRC_INFONOTSUPPORTED = 8;
inline constexpr TW_UINT16 TWRC_DATANOTAVAILABLE = 9;
inline constexpr TW_UINT16 TWRC_BUSY = 10;
inline constexpr TW_UINT16 TWRC_SCANNERLOCKED = 11;

// Condition codes (TW_STATUS::ConditionCode).
inline constexpr TW_UINT16 TWCC_CUSTOMBASE = 0x8000;
// Condition codes are numbered apart from return codes, and the same number differs between them:
// 6 is TWCC_BADCAP here but TWRC_XFERDONE above. Never pass one where the other is expected.
inline constexpr TW_UINT16 TWCC_SUCCESS = 0;
inline constexpr TW_UINT16 TWCC_BUMMER = 1;
inline constexpr TW_UINT16 TWCC_LOWMEMORY = 2;
inline constexpr TW_UINT16 TWCC_NODS = 3;
inline constexpr TW_UINT16 TWCC_MAXCONNECTIONS = 4;
inline constexpr TW_UINT16 TWCC_OPERATIONERROR = 5;
inline constexpr TW_UINT16 TWCC_BADCAP = 6;
// The numbers jump from 6 to 9, so a table of texts must be searched by code, not indexed by it.
inline constexpr TW_UINT16 TWCC_BADPROTOCOL = 9;
inline constexpr TW_UINT16 TWCC_BADVALUE = 10;
inline constexpr TW_UINT16 TWCC_SEQERROR = 11;
inline constexpr TW_UINT16 TWCC_BADDEST = 12;
inline constexpr TW_UINT16 TWCC_CAPUNSUPPORTED = 13;
inline constexpr TW_UINT16 TWCC_CAPBADOPERATION = 14;
inline constexpr TW_UINT16 TWCC_CAPSEQERROR = 15;
inline constexpr TW_UINT16 TWCC_DENIED = 16;
inline constexpr TW_UINT16 TWCC_FILEEXISTS = 17;
inline constexpr TW_UINT16 TWCC_FILENOTFOUND = 18;
inline constexpr TW_UINT16 TWCC_NOTEMPTY = 19;
inline constexpr TW_UINT16 TWCC_PAPERJAM = 20;
inline constexpr TW_UINT16 TWCC_PAPERDOUBLEFEED = 21;
inline constexpr TW_UINT16 TWCC_FILEWRITEERROR = 22;
inline constexpr TW_UINT16 TWCC_CHECKDEVICEONLINE = 23;
inline constexpr TW_UINT16 TWCC_INTERLOCK = 24;
inline constexpr TW_UINT16 TWCC_DAMAGEDCORNER = 25;
inline constexpr TW_UINT16 TWCC_FOCUSERROR = 26;
inline constexpr TW_UINT16 TWCC_DOCTOOLIGHT = 27;
inline constexpr TW_UINT16 TWCC_DOCTOODARK = 28;
inline constexpr TW_UINT16 TWCC_NOMEDIA = 29;

// Operations a capability supports (answer to MSG_QUERYSUPPORT).
inline constexpr TW_INT32 TWQC_GET = 0x0001;
// Bits to be combined: a capability that can only be read may answer 0x0001 | 0x0004 | 0x0008 =
// 0x000D, and testing that with TWQC_SET gives 0.
inline constexpr TW_INT32 TWQC_SET = 0x0002;
inline constexpr TW_INT32 TWQC_GETDEFAULT = 0x0004;
inline constexpr TW_INT32 TWQC_GETCURRENT = 0x0008;
inline constexpr TW_INT32 TWQC_RESET = 0x0010;
inline constexpr TW_INT32 TWQC_SETCONSTRAINT = 0x0020;
inline constexpr TW_INT32 TWQC_CONSTRAINABLE = 0x0040;
inline constexpr TW_INT32 TWQC_GETHELP = 0x0100;
inline constexpr TW_INT32 TWQC_GETLABEL = 0x0200;
inline constexpr TW_INT32 TWQC_GETLABELENUM = 0x0400;

// Device events (TW_DEVICEEVENT::Event, CAP_DEVICEEVENT).
inline constexpr TW_UINT16 TWDE_CUSTOMEVENTS = 0x8000;
// Zero is a real event, so a zeroed TW_DEVICEEVENT reads as this one and not as none.
inline constexpr TW_UINT16 TWDE_CHECKAUTOMATICCAPTURE = 0;
inline constexpr TW_UINT16 TWDE_CHECKBATTERY = 1;
inline constexpr TW_UINT16 TWDE_CHECKDEVICEONLINE = 2;
inline constexpr TW_UINT16 TWDE_CHECKFLASH = 3;
inline constexpr TW_UINT16 TWDE_CHECKPOWERSUPPLY = 4;
inline constexpr TW_UINT16 TWDE_CHECKRESOLUTION = 5;
inline constexpr TW_UINT16 TWDE_DEVICEADDED = 6;
inline constexpr TW_UINT16 TWDE_DEVICEOFFLINE = 7;
inline constexpr TW_UINT16 TWDE_DEVICEREADY = 8;
inline constexpr TW_UINT16 TWDE_DEVICEREMOVED = 9;
inline constexpr TW_UINT16 TWDE_IMAGECAPTURED = 10;
inline constexpr TW_UINT16 TWDE_IMAGEDELETED = 11;
inline constexpr TW_UINT16 TWDE_PAPERDOUBLEFEED = 12;
// Events are plain numbers, not bits, and have their own numbering: a paper jam is 13 here but 20
// as TWCC_PAPERJAM.
inline constexpr TW_UINT16 TWDE_PAPERJAM = 13;
inline constexpr TW_UINT16 TWDE_LAMPFAILURE = 14;
inline constexpr TW_UINT16 TWDE_POWERSAVE = 15;
inline constexpr TW_UINT16 TWDE_POWERSAVENOTIFY = 16;
