// The TWAIN trace log: settings from vdWrapLog.ini, name tables, record
// dumps and the process-wide trace file.
#include "source/core/TraceLog.h"

#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/twain/TwainNames.h"
#include "platform/twain/VendorRecordDumps.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace twsource {
namespace {

// The trace names the standard ids of the shared table that it has always
// named, so its output stays the same as the table grows: return codes up to
// TWRC_DATANOTAVAILABLE, these condition codes, item types up to TWTY_STR255
// and no audio capabilities.
constexpr TW_UINT16 kTracedConditionCodes[] = {
    TWCC_SUCCESS,    TWCC_BUMMER,         TWCC_LOWMEMORY,       TWCC_NODS,        TWCC_MAXCONNECTIONS,
    TWCC_OPERATIONERROR, TWCC_BADCAP,     TWCC_BADPROTOCOL,     TWCC_BADVALUE,    TWCC_SEQERROR,
    TWCC_BADDEST,    TWCC_CAPUNSUPPORTED, TWCC_CAPBADOPERATION, TWCC_CAPSEQERROR, TWCC_NOMEDIA,
    TWCC_PAPERDOUBLEFEED, TWCC_PAPERJAM,  TWCC_INTERLOCK,
};

// The high byte alone decides, so 0x1201 & 0xFF00 gives 0x1200 and counts as audio, while 0x1101
// does not. traceCapabilityName uses this to leave such ids out of the shared name table.
bool IsAudioCapability(TW_UINT16 cap) { return (cap & 0xFF00) == 0x1200; }

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text longer than the buffer is cut, not refused: vsnprintf returns the length it wanted, so a
// result of 600 is clamped to 511 characters. Long strings are therefore joined with + by the
// callers instead of going through %s.
std::string Format(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof(buf) - 1));
}

constexpr const char kIndent[] = "            ";  // 12 spaces

// One dump line: the indent, the text, a line break.
void Line(std::string& out, const std::string& text) {
    out += kIndent;
    out += text;
    out += '\n';
}

// The little-endian fields of the packed vendor records, read by offset.
unsigned U8(const void* p, size_t off) { return static_cast<const unsigned char*>(p)[off]; }
// Built from single bytes, so it needs no alignment and doesn't depend on the host's byte order:
// bytes 34 12 give 0x1234. The caller must know that both bytes exist.
unsigned U16(const void* p, size_t off) { return U8(p, off) | (U8(p, off + 1) << 8); }
unsigned long U32(const void* p, size_t off) {
    return static_cast<unsigned long>(U16(p, off)) | (static_cast<unsigned long>(U16(p, off + 2)) << 16);
}
// The whole part is signed and the fraction is not, so negative values round down first: -1.25 is
// stored as -2 and 49152, and -2 + 49152 / 65536.0 gives -1.25 back.
double Fix32At(const void* p, size_t off) {
    return static_cast<int16_t>(U16(p, off)) + U16(p, off + 2) / 65536.0;
}
double Fix32(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }
std::string Address(const void* p) { return Format("%p", p); }
// Reads at most cap characters, so a fixed-size field that is filled to its end without a
// terminator doesn't run into its neighbour.
std::string Text(const char* s, size_t cap) { return std::string(s, strnlen(s, cap)); }

// ---- settings and file (process-wide) ----

struct TraceState {
    // Guards the four fields below; they are read and replaced from whichever thread traces or
    // constructs a log object.
    std::mutex lock;
    // The raw LogEnable value. Other values than 1, including 2 or -1, leave the trace off.
    int enable = 0;
    // 0 empties the file at the first write to a path; another value keeps what is there and
    // appends.
    int mode = 0;
    // Empty when the trace is off or BuildPath could not provide the folder; WriteText then drops
    // its text.
    std::string path;
    std::string startedPath;  // the file that got the start header (and, in mode 0, was begun afresh)
};

// A function-local static is built on first use, and the language makes that thread-safe, so a log
// object may be constructed during static initialisation of another source file.
TraceState& State() {
    static TraceState state;
    return state;
}

// Used both as the length limit of the trace path and as the size of the buffers for LogDir and
// the program path.
constexpr size_t kMaxPath = 260;

// The trace file's path for the settings; "" when it cannot be made.
std::string BuildPath(const std::string& logDir) {
    std::string base;
    if (!logDir.empty()) {
        // Only an absolute folder is taken; anything else would land
        // relative to whatever the host's working folder is.
        std::string dir = plat::ToNativePath(logDir);
        // With a path that doesn't start with a slash base stays empty, which selects the
        // temporary folder below.
        if (dir.front() == '/') base = dir;
    }
    if (base.empty()) base = plat::GetTempPath();
    std::string folder = plat::JoinPath(base, "vdWrapperLog");
    std::string path = plat::JoinPath(folder, "vdWrapperLog.txt");
    // Tested before the folder is touched, so a path that is too long leaves nothing behind on
    // disk. The longest accepted path has 259 characters.
    if (path.size() >= kMaxPath) return {};
    // The folder is made when missing; its parent must exist.
    if (!plat::DirectoryExists(folder)) {
        // Just the last level is created. If LogDir is /data/logs and that folder is missing, the
        // result is "", with no second try in the temporary folder.
        if (!plat::DirectoryExists(plat::DirName(folder)) || !plat::CreateDirectories(folder)) return {};
    }
    return path;
}

std::string StartHeader() {
    std::time_t now = std::time(nullptr);
    char when[64] = "";
    ctime_r(&now, when);  // ends with a line break
    // Zero-filled, so if the call below writes nothing, the header still gets a valid, empty
    // program name.
    char program[kMaxPath + 1] = "";
    plat::GetModuleFileNameA(nullptr, program, sizeof(program));
    return std::string("Log Start : ") + when + "ApplicationPath : " + program + "\n\n";
}

// Writes one whole piece of text; the lock keeps pieces of different threads
// apart. A file that cannot be opened drops the text.
void WriteText(const std::string& text) {
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The settings are tested again under the lock, because another object may have replaced them
    // after the caller's isEnabled and while the text was being composed.
    if (s.enable != 1 || s.path.empty()) return;
    std::string piece = text;
    // r+ keeps the existing content and fails on a missing file; the cases that must create or
    // empty the file switch to w below. The e flag closes the descriptor on exec, so child
    // programs don't inherit it.
    const char* openMode = "r+be";
    // Compared by path and not by a plain flag, so when a later object switches to another LogDir,
    // the file there gets its own start header.
    const bool first = s.startedPath != s.path;
    if (first) {
        piece = StartHeader() + text;
        if (s.mode == 0) openMode = "wbe";  // the first write of the process starts afresh
    }
    // Appending to a file that doesn't exist yet, or was deleted between two writes, needs w,
    // since r+ would fail. In mode 0 this step is left out, so a file deleted after its first
    // write is not created again and the text is dropped.
    if (s.mode != 0 && !plat::FileExists(s.path)) openMode = "wbe";
    std::FILE* f = std::fopen(s.path.c_str(), openMode);
    if (!f) return;
    // Set after a successful open. If the open failed, the next write still counts as the first
    // and brings the start header with it.
    s.startedPath = s.path;
    // r+ starts at offset 0, so without this seek each piece would overwrite the beginning of the
    // file.
    std::fseek(f, 0, SEEK_END);
    std::fwrite(piece.data(), 1, piece.size(), f);
    std::fclose(f);
}

// ---- container dumps ----

// At most this many items of one list are dumped, whatever the count says.
constexpr TW_UINT32 kMaxDumpItems = 4096;

// Formats one list or container value from raw bytes. It does no bounds check of its own: the
// caller must have made sure that the item's full size can be read at p. A type without a case
// gives an empty string.
std::string ItemText(TW_UINT16 type, const unsigned char* p) {
    switch (type) {
        case TWTY_INT8: return Format(" %d", static_cast<int>(static_cast<int8_t>(p[0])));
        case TWTY_INT16: return Format(" %d", static_cast<int>(static_cast<int16_t>(U16(p, 0))));
        // The step through int32_t restores the sign where long has 64 bits: FF FF FF FF prints as
        // -1 and not as 4294967295.
        case TWTY_INT32: return Format(" %ld", static_cast<long>(static_cast<int32_t>(U32(p, 0))));
        case TWTY_UINT8: return Format(" %u", U8(p, 0));
        case TWTY_UINT16:
        case TWTY_BOOL: return Format(" %u", U16(p, 0));
        case TWTY_UINT32: return Format(" %lu", U32(p, 0));
        case TWTY_FIX32: return Format(" %f", Fix32At(p, 0));
        case TWTY_FRAME:
            // A frame is four consecutive fixed-point numbers of 4 bytes each, in the order left,
            // top, right, bottom.
            return Format(" %f", Fix32At(p, 0)) + Format(" %f", Fix32At(p, 4)) + Format(" %f", Fix32At(p, 8)) +
                   Format(" %f", Fix32At(p, 12));
        case TWTY_STR32: return Text(reinterpret_cast<const char*>(p), sizeof(TW_STR32));
        case TWTY_STR64: return std::string(" ").append(Text(reinterpret_cast<const char*>(p), sizeof(TW_STR64)));
        case TWTY_STR128: return std::string(" ").append(Text(reinterpret_cast<const char*>(p), sizeof(TW_STR128)));
        case TWTY_STR255: return std::string(" ").append(Text(reinterpret_cast<const char*>(p), sizeof(TW_STR255)));
        default: return {};
    }
}

// Size of one dumped item; 0 for a type the trace does not dump.
size_t DumpItemSize(TW_UINT16 type) { return type <= TWTY_STR255 ? TWItemSize[type] : 0; }

void ItemTypeLine(std::string& out, TW_UINT16 type) {
    const char* name = traceItemTypeName(type);
    Line(out, name ? std::string("ItemType: ") + name : Format("Unknown ItemType [0x%X]", type));
}

// Items of a list that starts at list; available is the number of bytes the
// memory holds from there on (SIZE_MAX when unknown).
void ItemList(std::string& out, TW_UINT16 type, TW_UINT32 count, const unsigned char* list, size_t available) {
    std::string items;
    size_t size = DumpItemSize(type);
    // Besides skipping types without a dump, this keeps the division below from dividing by 0.
    if (size != 0) {
        // The smallest of three limits wins. A list that claims 100 items of 2 bytes but has 50
        // bytes left yields 25; a count of 1000000 in memory of unknown size yields 4096.
        size_t n = std::min<size_t>({count, kMaxDumpItems, available / size});
        for (size_t i = 0; i < n; ++i) items += ItemText(type, list + i * size);
    }
    // Written even when no item could be formatted, so the line is present for each list.
    Line(out, "ItemList: " + items);
}

// Locks the container, dumps it by its shape and unlocks it again. Nothing is written for a
// missing handle, an unknown shape or a failed lock.
void DumpContainer(std::string& out, TW_UINT16 conType, TW_UINT16 msg, const TW_CAPABILITY& cap) {
    if (!cap.hContainer) return;
    // The four standard shapes are taken as they are. With another ConType, a MSG_QUERYSUPPORT
    // answer is still read as a one-value container, and for other messages the 0 ends the dump
    // before memory is locked.
    const TW_UINT16 shape = conType == TWON_ARRAY || conType == TWON_ENUMERATION || conType == TWON_ONEVALUE ||
                                    conType == TWON_RANGE
                                ? conType
                                : (msg == MSG_QUERYSUPPORT ? TWON_ONEVALUE : 0);
    if (shape == 0) return;
    // From a successful lock on, control must reach the unlock at the end of the function; do not
    // return from inside the branches, or the handle stays locked.
    auto* mem = static_cast<const unsigned char*>(_DSM_LockMemory(cap.hContainer));
    if (!mem) return;
    // A block whose allocator knows its size is read within it; other memory
    // is trusted as the source does.
    const size_t total = DsmBlockSize(cap.hContainer).value_or(SIZE_MAX);
    // An unknown size is SIZE_MAX, so this test passes for it.
    auto fits = [&](size_t bytes) { return total >= bytes; };
    // Bytes left after an offset, never below 0: a block of 10 bytes leaves 4 after offset 6, and
    // a block of 5 leaves 0 where a plain subtraction would wrap. An unknown size stays SIZE_MAX.
    auto rest = [&](size_t from) { return total == SIZE_MAX ? SIZE_MAX : (total > from ? total - from : 0); };

    // Here just the fixed part in front of the list has to fit; the list is limited by rest(). A
    // block too small for its shape's fixed part matches no branch and is simply unlocked.
    if (shape == TWON_ARRAY && fits(offsetof(TW_ARRAY, ItemList))) {
        const auto* a = reinterpret_cast<const TW_ARRAY*>(mem);
        ItemTypeLine(out, a->ItemType);
        Line(out, Format("NumItems: %lu", static_cast<unsigned long>(a->NumItems)));
        ItemList(out, a->ItemType, a->NumItems, mem + offsetof(TW_ARRAY, ItemList), rest(offsetof(TW_ARRAY, ItemList)));
    } else if (shape == TWON_ENUMERATION && fits(offsetof(TW_ENUMERATION, ItemList))) {
        const auto* e = reinterpret_cast<const TW_ENUMERATION*>(mem);
        ItemTypeLine(out, e->ItemType);
        Line(out, Format("NumItems: %lu", static_cast<unsigned long>(e->NumItems)));
        Line(out, Format("CurrentIndex = %lu", static_cast<unsigned long>(e->CurrentIndex)));
        Line(out, Format("DefaultIndex = %lu", static_cast<unsigned long>(e->DefaultIndex)));
        // NumItems comes from the container and may exceed what the block holds, so the remaining
        // size goes along as the upper limit.
        ItemList(out, e->ItemType, e->NumItems, mem + offsetof(TW_ENUMERATION, ItemList),
                 rest(offsetof(TW_ENUMERATION, ItemList)));
    } else if (shape == TWON_ONEVALUE && fits(offsetof(TW_ONEVALUE, Item))) {
        const auto* o = reinterpret_cast<const TW_ONEVALUE*>(mem);
        ItemTypeLine(out, o->ItemType);
        size_t size = DumpItemSize(o->ItemType);
        std::string value;
        // The size comes from the item type and not from the record, because a string or a frame
        // runs past the 32-bit Item field. If it doesn't fit, the Item line is written without a
        // value.
        if (size != 0 && fits(offsetof(TW_ONEVALUE, Item) + size))
            value = ItemText(o->ItemType, mem + offsetof(TW_ONEVALUE, Item));
        Line(out, "Item: " + value);
    } else if (shape == TWON_RANGE && fits(sizeof(TW_RANGE))) {
        const TW_UINT16 type = static_cast<TW_UINT16>(U16(mem, offsetof(TW_RANGE, ItemType)));
        ItemTypeLine(out, type);
        // Range values sit in 32-bit fields whatever the item type; the
        // record is 2-byte packed, so they are read by offset.
        auto value = [&](size_t offset) {
            // Frames and strings are wider than the 32-bit field and would be read from the
            // neighbouring fields, so they give an empty value. For a 16-bit type ItemText reads
            // the first two bytes of the field, which hold the value in little-endian order.
            return DumpItemSize(type) <= sizeof(TW_UINT32) ? ItemText(type, mem + offset) : std::string();
        };
        Line(out, "MinValue: " + value(offsetof(TW_RANGE, MinValue)));
        Line(out, "MaxValue: " + value(offsetof(TW_RANGE, MaxValue)));
        Line(out, "StepSize: " + value(offsetof(TW_RANGE, StepSize)));
        Line(out, "DefaultValue: " + value(offsetof(TW_RANGE, DefaultValue)));
        Line(out, "CurrentValue: " + value(offsetof(TW_RANGE, CurrentValue)));
    }
    _DSM_UnlockMemory(cap.hContainer);
}

void DumpCapability(std::string& out, TW_UINT16 msg, const TW_CAPABILITY& cap, TW_UINT16 result) {
    const char* name = traceCapabilityName(cap.Cap);
    Line(out, name ? std::string("CAP: ") + name : Format("Unknown CAP [0x%X]", cap.Cap));
    // With the two set messages the container is the application's input and is worth showing even
    // when the set failed. For other messages it is the source's answer, which is taken as filled
    // in just on TWRC_SUCCESS; a failed MSG_GET therefore ends after the CAP line.
    if (msg != MSG_SET && msg != MSG_SETCONSTRAINT && result != TWRC_SUCCESS) return;
    const char* container = plat::twain::ContainerName(cap.ConType);
    Line(out, container ? std::string("Container: ") + container : Format("Unknown container [0x%X]", cap.ConType));
    DumpContainer(out, cap.ConType, msg, cap);
}

// ---- record dumps ----

void DumpIdentity(std::string& out, const TW_IDENTITY& id) {
    Line(out, Format("Id = %lu", static_cast<unsigned long>(id.Id)));
    Line(out, Format("Version = MajorNum = %u", id.Version.MajorNum));
    Line(out, Format("          MinorNum = %u", id.Version.MinorNum));
    Line(out, Format("          Language = %u", id.Version.Language));
    Line(out, Format("          Country  = %u", id.Version.Country));
    // The strings of the identity are fixed arrays filled by the other side, so each is read with
    // its own size as the limit.
    Line(out, "          Info     = " + Text(id.Version.Info, sizeof(id.Version.Info)));
    Line(out, Format("ProtocolMajor = %u", id.ProtocolMajor));
    Line(out, Format("ProtocolMinor = %u", id.ProtocolMinor));
    Line(out, Format("SupportedGroups = %lu", static_cast<unsigned long>(id.SupportedGroups)));
    Line(out, "Manufacture = " + Text(id.Manufacturer, sizeof(id.Manufacturer)));
    Line(out, "ProductFamily = " + Text(id.ProductFamily, sizeof(id.ProductFamily)));
    Line(out, "ProductName = " + Text(id.ProductName, sizeof(id.ProductName)));
}

// The caller must vouch for count readable bytes, since nothing is checked here. 100 bytes give
// seven rows, starting at 0, 16 and so on up to 96, the last with 4 bytes.
void DumpBytes(std::string& out, const void* data, size_t count) {
    Line(out, "Receive Data");
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t row = 0; row < count; row += 16) {
        std::string text = ": ";
        for (size_t i = row; i < std::min(count, row + 16); ++i) text += Format("%02x ", p[i]);
        Line(out, text);
    }
}

// The DAT alone decides which record type d is cast to, so the two must belong together. d must
// not be null; composeTriplet returns before this point when it is. The result matters for
// capabilities alone.
void DumpControl(std::string& out, TW_UINT16 dat, TW_UINT16 msg, const void* d, TW_UINT16 result) {
    switch (dat) {
        case DAT_CAPABILITY: DumpCapability(out, msg, *static_cast<const TW_CAPABILITY*>(d), result); break;
        case DAT_IDENTITY: DumpIdentity(out, *static_cast<const TW_IDENTITY*>(d)); break;
        case DAT_PENDINGXFERS: {
            const auto* p = static_cast<const TW_PENDINGXFERS*>(d);
            Line(out, Format("Count = %lu", static_cast<unsigned long>(p->Count)));
            Line(out, Format("EOJ   = %lu", static_cast<unsigned long>(p->EOJ)));
            break;
        }
        case DAT_SETUPMEMXFER: {
            const auto* p = static_cast<const TW_SETUPMEMXFER*>(d);
            Line(out, Format("MinBufSize = %lu", static_cast<unsigned long>(p->MinBufSize)));
            Line(out, Format("MaxBufSize = %lu", static_cast<unsigned long>(p->MaxBufSize)));
            Line(out, Format("Preferred = %lu", static_cast<unsigned long>(p->Preferred)));
            break;
        }
        case DAT_SETUPFILEXFER: {
            const auto* p = static_cast<const TW_SETUPFILEXFER*>(d);
            Line(out, "FileName = " + Text(p->FileName, sizeof(p->FileName)));
            Line(out, Format("Format   = %u", p->Format));
            Line(out, Format("VRefNum  = %d", p->VRefNum));
            break;
        }
        case DAT_STATUS: Line(out, Format("ConditionCode = %u", static_cast<const TW_STATUS*>(d)->ConditionCode)); break;
        case DAT_USERINTERFACE: {
            const auto* p = static_cast<const TW_USERINTERFACE*>(d);
            Line(out, Format("ShowUI  = %u", p->ShowUI));
            Line(out, Format("ModalUI = %u", p->ModalUI));
            // The window handle goes through an integer so that it can be printed as a plain
            // hexadecimal number.
            Line(out, Format("hParent = 0x%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p->hParent))));
            break;
        }
        case DAT_FILESYSTEM: {
            const auto* p = static_cast<const TW_FILESYSTEM*>(d);
            Line(out, "InputName = " + Text(p->InputName, sizeof(p->InputName)));
            break;
        }
        case DAT_ENTRYPOINT: {
            const auto* p = static_cast<const TW_ENTRYPOINT*>(d);
            // A generic lambda, because the entry point's members are function pointers of
            // different types.
            auto hex = [](auto fn) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(fn)); };
            Line(out, Format("DSM_Entry       = %lx", hex(p->DSM_Entry)));
            Line(out, Format("DSM_MemAllocate = %lx", hex(p->DSM_MemAllocate)));
            Line(out, Format("DSM_MemFree     = %lx", hex(p->DSM_MemFree)));
            Line(out, Format("DSM_MemLock     = %lx", hex(p->DSM_MemLock)));
            Line(out, Format("DSM_MemUnlock   = %lx", hex(p->DSM_MemUnlock)));
            break;
        }
        // This and the next two DATs are dumped with fixed lengths, so the records passed for them
        // must be at least 96, 100 and 256 bytes long.
        case DAT_INQUIRY: DumpBytes(out, d, 96); break;
        case DAT_EXT_INQUIRY2: DumpBytes(out, d, 100); break;
        case DAT_EXT_DIAGNOSE: DumpBytes(out, d, 256); break;
        default:
            // The vendor records, from the table both sources' traces share.
            plat::twain::AppendVendorRecordDump(out, dat, d, plat::twain::DumpStyle::DataSource);
            break;
    }
}

// At most this many extended-image-information entries are dumped.
constexpr TW_UINT32 kMaxDumpInfos = 1024;

// The image counterpart of DumpControl, with the same demands on dat and d. protocolClass affects
// nothing but one label in the extended image information.
void DumpImage(std::string& out, TW_UINT16 dat, const void* d, int protocolClass) {
    switch (dat) {
        case DAT_IMAGEINFO: {
            const auto* p = static_cast<const TW_IMAGEINFO*>(d);
            Line(out, Format("XResolution = %f", Fix32(p->XResolution)));
            Line(out, Format("YResolution = %f", Fix32(p->YResolution)));
            Line(out, Format("ImageWidth = %ld", static_cast<long>(p->ImageWidth)));
            Line(out, Format("ImageLength = %ld", static_cast<long>(p->ImageLength)));
            Line(out, Format("SamplesPerPixel = %d", p->SamplesPerPixel));
            // Just the first element of the array is shown, not one for each sample.
            Line(out, Format("BitsPerSample[0] = %d", p->BitsPerSample[0]));
            Line(out, Format("BitsPerPixel = %d", p->BitsPerPixel));
            Line(out, Format("Planar = %u", p->Planar));
            Line(out, Format("PixelType = %d", p->PixelType));
            Line(out, Format("Compression = %u", p->Compression));
            break;
        }
        case DAT_IMAGELAYOUT: {
            const auto* p = static_cast<const TW_IMAGELAYOUT*>(d);
            Line(out, Format("Frame = Left   = %f", Fix32(p->Frame.Left)));
            Line(out, Format("        Top    = %f", Fix32(p->Frame.Top)));
            Line(out, Format("        Right  = %f", Fix32(p->Frame.Right)));
            Line(out, Format("        Bottom = %f", Fix32(p->Frame.Bottom)));
            Line(out, Format("DocumentNumber = %lu", static_cast<unsigned long>(p->DocumentNumber)));
            Line(out, Format("PageNumber     = %lu", static_cast<unsigned long>(p->PageNumber)));
            Line(out, Format("FrameNumber    = %lu", static_cast<unsigned long>(p->FrameNumber)));
            break;
        }
        case DAT_IMAGEMEMXFER: {
            const auto* p = static_cast<const TW_IMAGEMEMXFER*>(d);
            Line(out, Format("Compression = %u", p->Compression));
            Line(out, Format("BytesPerRow = %lu", static_cast<unsigned long>(p->BytesPerRow)));
            Line(out, Format("Columns = %lu", static_cast<unsigned long>(p->Columns)));
            Line(out, Format("Rows = %lu", static_cast<unsigned long>(p->Rows)));
            Line(out, Format("XOffset = %lu", static_cast<unsigned long>(p->XOffset)));
            Line(out, Format("YOffset = %lu", static_cast<unsigned long>(p->YOffset)));
            Line(out, Format("BytesWritten = %lu", static_cast<unsigned long>(p->BytesWritten)));
            Line(out, Format("Memory = Flags = 0x%lX", static_cast<unsigned long>(p->Memory.Flags)));
            Line(out, Format("         Length = %lu", static_cast<unsigned long>(p->Memory.Length)));
            // The address of the transfer buffer is printed, not the pixels in it.
            Line(out, "         Mem = " + Address(p->Memory.TheMem));
            break;
        }
        case DAT_EXTIMAGEINFO: {
            const auto* p = static_cast<const TW_EXTIMAGEINFO*>(d);
            Line(out, Format("NumInfos = %u", static_cast<unsigned>(p->NumInfos)));
            // The NumInfos line above shows the count as received, while the loop is capped: 2000
            // entries print as 2000 but 1024 are dumped. Below the cap the count is taken at its
            // word, so the record must really hold that many entries.
            TW_UINT32 n = std::min(p->NumInfos, kMaxDumpInfos);
            for (TW_UINT32 i = 0; i < n; ++i) {
                const TW_INFO& info = p->Info[i];
                std::string head = Format("info[%u] = ", static_cast<unsigned>(i));
                // Blanks as wide as the head, to align the entry's further lines: "info[3] = "
                // gives 10 of them and "info[10] = " gives 11.
                std::string pad(head.size(), ' ');
                Line(out, head + Format("InfoID = 0x%04x", info.InfoID));
                Line(out, pad + Format("ItemType = %u", info.ItemType));
                Line(out, pad + Format("NumItems = %u", info.NumItems));
                // The same 16-bit field under two labels: from protocol class 2 on it is printed
                // as ReturnCode, before that as CondCode.
                Line(out, pad + Format(protocolClass >= 2 ? "ReturnCode = %u" : "CondCode = %u", info.CondCode));
                // For these two types Item holds a memory handle instead of the value, so the text
                // must be fetched through a lock.
                if (info.ItemType == TWTY_STR255 || info.ItemType == TWTY_HANDLE) {
                    std::string text;
                    auto handle = reinterpret_cast<TW_HANDLE>(info.Item);
                    if (handle) {
                        if (const auto* s = static_cast<const char*>(_DSM_LockMemory(handle))) {
                            // Reading stops at the first zero byte, or at the end of the block
                            // when its size is known. Otherwise the limit is the size of a
                            // TW_STR255.
                            text = Text(s, DsmBlockSize(handle).value_or(sizeof(TW_STR255)));
                            _DSM_UnlockMemory(handle);
                        }
                    }
                    // Written with empty text too, when the handle is null or can't be locked, so
                    // each entry keeps its four lines.
                    Line(out, pad + "Item = " + text);
                } else {
                    // Item is as wide as a pointer; the cast prints its low 32 bits.
                    Line(out, pad + Format("Item = %u", static_cast<unsigned>(info.Item)));
                }
            }
            break;
        }
        default: break;  // the transfer DATs have no dump
    }
}

}  // namespace

// The upper limit holds back codes that the shared table may know beyond it. For those the nullptr
// makes composeResult print the number instead.
const char* traceReturnCodeName(TW_UINT16 rc) {
    return rc <= TWRC_DATANOTAVAILABLE ? plat::twain::ReturnCodeName(rc) : nullptr;
}

// The list serves as a filter, and the name itself comes from the shared table. A code outside the
// list gives nullptr even if that table has a name for it.
const char* traceConditionCodeName(TW_UINT16 cc) {
    for (TW_UINT16 traced : kTracedConditionCodes)
        if (traced == cc) return plat::twain::ConditionCodeName(cc);
    return nullptr;
}

const char* traceMsgName(TW_UINT16 msg) { return plat::twain::MsgName(msg); }

const char* traceItemTypeName(TW_UINT16 itemType) {
    return itemType <= TWTY_STR255 ? plat::twain::ItemTypeName(itemType) : nullptr;
}

// The shared table has precedence; the vendor table is asked just for ids in the vendor range. On
// nullptr the header line shows the number in brackets.
const char* traceDatName(TW_UINT16 dat) {
    if (const char* name = plat::twain::DatName(dat)) return name;
    if (dat >= DAT_INQUIRY && dat <= DAT_EXT_CONSUMABLECOUNTER) return vendorDatName(dat);
    return nullptr;
}

// The order of the steps matters: the list of untraced ids can veto an id, then come the shared
// table, the custom base and last the custom vocabulary.
const char* traceCapabilityName(TW_UINT16 cap) {
    // This must come first, because a later step could still find a name for an id that is meant
    // to appear as a number.
    for (const auto& e : untracedStandardCapabilityTable())
        if (e.id == cap) return nullptr;
    // An audio id skips the shared table but is not rejected outright; the vocabulary below may
    // still name it.
    if (!IsAudioCapability(cap))
        if (const char* name = plat::twain::CapabilityName(cap)) return name;
    if (cap == CAP_CUSTOMBASE) return "CAP_CUSTOMBASE+";
    const VocabularyEntry* custom = findCustomCapability(cap);
    // An entry may exist and yet carry the mark that keeps it out of the trace; it is then treated
    // like an unknown id.
    return custom && !(custom->marks & kVocabNotTraced) ? custom->name : nullptr;
}

}  // namespace twsource

using namespace twsource;

// Reads the settings file before taking the lock, so file access doesn't hold up threads that are
// tracing. The settings read here then apply to all log objects of the process, not just to this
// one.
CTwainTraceLog::CTwainTraceLog(int protocolClass, const std::string& folder) : m_ProtocolClass(protocolClass) {
    std::string ini = plat::JoinPath(folder.empty() ? plat::ThisModuleFolder() : folder, "vdWrapLog.ini");
    // A missing file, section or key gives the default 0, which leaves the trace off.
    int enable = static_cast<int>(plat::GetPrivateProfileIntA("DSTrace", "LogEnable", 0, ini.c_str()));
    int mode = static_cast<int>(plat::GetPrivateProfileIntA("DSTrace", "LogMode", 0, ini.c_str()));
    char dir[kMaxPath] = "";
    plat::GetPrivateProfileStringA("DSTrace", "LogDir", "", dir, sizeof(dir), ini.c_str());
    // BuildPath may create the folder, so it runs just for an enabled trace; a disabled one leaves
    // the disk untouched.
    std::string path = enable == 1 ? BuildPath(dir) : std::string();

    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The three settings are replaced under one lock, so a writer never sees a new mode with an
    // old path. startedPath is left alone on purpose: a second object with the same path goes on
    // in the same file, without a new header and without emptying it in mode 0.
    s.enable = enable;
    s.mode = mode;
    s.path = path;
}

bool CTwainTraceLog::isEnabled() {
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.enable == 1;
}

// Returns a copy, which stays valid when another object replaces the settings. It can be empty
// with the trace enabled, namely when BuildPath failed.
std::string CTwainTraceLog::tracePath() {
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.enable == 1 ? s.path : std::string();
}

std::string CTwainTraceLog::composeTriplet(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data,
                                           TW_UINT16 result) const {
    if (dg != DG_CONTROL && dg != DG_IMAGE) return {};
    const char* datName = traceDatName(dat);
    const char* msgName = traceMsgName(msg);
    // An id without a name is shown by number, so a DAT of 0x1234 that no table knows appears as
    // [0x1234] between the slashes.
    std::string out = std::string("[Message] : ") + (dg == DG_CONTROL ? "DG_CONTROL/" : "DG_IMAGE/") +
                      (datName ? datName : Format("[0x%X]", dat)) + "/" + (msgName ? msgName : Format("[0x%X]", msg)) +
                      "\n";
    // Without a record there is nothing to dump, and the dump functions dereference the pointer,
    // so the text ends after the header line.
    if (!data) return out;
    if (dg == DG_CONTROL) DumpControl(out, dat, msg, data, result);
    else DumpImage(out, dat, data, m_ProtocolClass);
    return out;
}

// Unlike the other composer it needs no object state, hence static. The indent puts the line under
// the dump of its triplet.
std::string CTwainTraceLog::composeResult(TW_UINT16 result, TW_UINT16 conditionCode) {
    const char* rc = traceReturnCodeName(result);
    const char* cc = traceConditionCodeName(conditionCode);
    return std::string(kIndent) + (rc ? rc : Format("Unknown RetCode. [0x%X]", result)) + " / " +
           (cc ? cc : Format("Unknown ConditionCode. [0x%X]", conditionCode)) + "\n";
}

// The origin is accepted but not used, so the trace doesn't tell which application sent the
// triplet. data must stay readable during the call, as the whole dump is composed here before the
// file is opened.
void CTwainTraceLog::TraceTriplet(const TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data,
                                  TW_UINT16 result) {
    // Tested before composing, so a disabled trace neither formats the record nor locks the
    // containers it refers to.
    if (!isEnabled()) return;
    WriteText(composeTriplet(dg, dat, msg, data, result));
}

// Makes a piece of its own, locked separately from the triplet's text. With several threads
// tracing, another piece may stand between a triplet and its result line.
void CTwainTraceLog::TraceResult(TW_UINT16 result, TW_UINT16 conditionCode) {
    if (!isEnabled()) return;
    WriteText(composeResult(result, conditionCode));
}
