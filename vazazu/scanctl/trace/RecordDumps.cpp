// Record dumps of the trace log, as tables of fields per DAT; the vendor
// records' table is shared with the data source's trace.
#include "vazazu/scanctl/trace/RecordDumps.h"

#include "vazazu/scanctl/core/CallerMemory.h"
#include "vazazu/scanctl/trace/TraceNames.h"
#include "vazazu/scanctl/trace/TwainTrace.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"
#include "platform/twain/VendorRecordDumps.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

enum class Kind : uint8_t { U16, I16, U32, I32, Fix32, Str32, Str255, Ptr };

// One field line: the file and the event format, the field's offset and kind.
struct FieldLine {
    const char* fileFormat;
    const char* eventFormat;
    size_t offset;
    Kind kind;
};

void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

double Fix(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

template <typename T>
T Read(const void* data, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + offset, sizeof value);
    return value;
}

void AppendField(std::string& text, const FieldLine& f, const void* data, bool file) {
    const char* format = file ? f.fileFormat : f.eventFormat;
    char buffer[1024];
    switch (f.kind) {
    case Kind::U16: std::snprintf(buffer, sizeof buffer, format, unsigned{Read<uint16_t>(data, f.offset)}); break;
    case Kind::I16: std::snprintf(buffer, sizeof buffer, format, int{Read<int16_t>(data, f.offset)}); break;
    case Kind::U32: std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long>(Read<uint32_t>(data, f.offset))); break;
    case Kind::I32: std::snprintf(buffer, sizeof buffer, format, static_cast<long>(Read<int32_t>(data, f.offset))); break;
    case Kind::Fix32: std::snprintf(buffer, sizeof buffer, format, Fix(Read<TW_FIX32>(data, f.offset))); break;
    case Kind::Str32:
    case Kind::Str255: {
        // Read no further than the field: a TW_STR32 or a TW_STR255.
        char s[256] = {};
        std::memcpy(s, static_cast<const uint8_t*>(data) + f.offset, f.kind == Kind::Str32 ? 33 : 255);
        std::snprintf(buffer, sizeof buffer, format, s);
        break;
    }
    case Kind::Ptr: std::snprintf(buffer, sizeof buffer, format, Read<void*>(data, f.offset)); break;
    }
    text += buffer;
}

#define IND "            "
#define F(rec, field) offsetof(rec, field)

constexpr FieldLine kIdentity[] = {
    {IND "Id = %lu\n", IND "Id = %lu\n", F(TW_IDENTITY, Id), Kind::U32},
    {IND "Version = MajorNum = %u\n", IND "Version = MajorNum = %u\n", F(TW_IDENTITY, Version.MajorNum), Kind::U16},
    {IND "          MinorNum = %u\n", IND "          MinorNum = %u\n", F(TW_IDENTITY, Version.MinorNum), Kind::U16},
    {IND "          Language = %u\n", IND "          Language = %u\n", F(TW_IDENTITY, Version.Language), Kind::U16},
    {IND "          Country = %u\n", IND "          Country = %u\n", F(TW_IDENTITY, Version.Country), Kind::U16},
    {IND "          Info = %s\n", IND "          Info = %s\n", F(TW_IDENTITY, Version.Info), Kind::Str32},
    {IND "ProtocolMajor = %u\n", IND "ProtocolMajor = %u\n", F(TW_IDENTITY, ProtocolMajor), Kind::U16},
    {IND "ProtocolMinor = %u\n", IND "ProtocolMinor = %u\n", F(TW_IDENTITY, ProtocolMinor), Kind::U16},
    {IND "SupportedGroups = %lu\n", IND "SupportedGroups = %lu\n", F(TW_IDENTITY, SupportedGroups), Kind::U32},
    {IND "Manufacture = %s\n", IND "Manufacture = %s\n", F(TW_IDENTITY, Manufacturer), Kind::Str32},
    {IND "ProductFamily = %s\n", IND "ProductFamily = %s\n", F(TW_IDENTITY, ProductFamily), Kind::Str32},
    {IND "ProductName = %s\n", IND "ProductName = %s\n", F(TW_IDENTITY, ProductName), Kind::Str32},
};
constexpr FieldLine kPendingXfers[] = {
    {IND "Count = %u\n", "Count = %u\n", F(TW_PENDINGXFERS, Count), Kind::U16},
    {IND "EOJ   = %lu\n", "EOJ   = %lu\n", F(TW_PENDINGXFERS, EOJ), Kind::U32},
};
constexpr FieldLine kSetupMemXfer[] = {
    {IND "MinBufSize = %lu\n", "MinBufSize = %lu\n", F(TW_SETUPMEMXFER, MinBufSize), Kind::U32},
    {IND "MaxBufSize = %lu\n", "MaxBufSize = %lu\n", F(TW_SETUPMEMXFER, MaxBufSize), Kind::U32},
    {IND "Preferred = %lu\n", "Preferred = %lu\n", F(TW_SETUPMEMXFER, Preferred), Kind::U32},
};
constexpr FieldLine kSetupFileXfer[] = {
    {IND "FileName = %s\n", "FileName = %s\n", F(TW_SETUPFILEXFER, FileName), Kind::Str255},
    {IND "Format   = %u\n", "Format = %u\n", F(TW_SETUPFILEXFER, Format), Kind::U16},
    {IND "VRefNum  = %d\n", "VRefNum = %d\n", F(TW_SETUPFILEXFER, VRefNum), Kind::I16},
};
constexpr FieldLine kStatus[] = {
    {IND "ConditionCode = %u\n", "ConditionCode = %u\n", F(TW_STATUS, ConditionCode), Kind::U16},
};
constexpr FieldLine kUserInterface[] = {
    {IND "ShowUI  = %u\n", "ShowUI = %u\n", F(TW_USERINTERFACE, ShowUI), Kind::U16},
    {IND "ModalUI = %u\n", "ModalUI = %u\n", F(TW_USERINTERFACE, ModalUI), Kind::U16},
    {IND "hParent = 0x%p\n", "hParent = 0x%p\n", F(TW_USERINTERFACE, hParent), Kind::Ptr},
};
constexpr FieldLine kEntryPoint[] = {
    {IND "Size = %u\n", IND "Size = %u\n", F(TW_ENTRYPOINT, Size), Kind::U32},
    {IND "DSM_Entry = %p\n", IND "DSM_Entry = %p\n", F(TW_ENTRYPOINT, DSM_Entry), Kind::Ptr},
    {IND "DSM_MemAllocate = %p\n", IND "DSM_MemAllocate = %p\n", F(TW_ENTRYPOINT, DSM_MemAllocate), Kind::Ptr},
    {IND "DSM_MemFree = %p\n", IND "DSM_MemFree = %p\n", F(TW_ENTRYPOINT, DSM_MemFree), Kind::Ptr},
    {IND "DSM_MemLock = %p\n", IND "DSM_MemLock = %p\n", F(TW_ENTRYPOINT, DSM_MemLock), Kind::Ptr},
    {IND "DSM_MemUnlock = %p\n", IND "DSM_MemUnlock = %p\n", F(TW_ENTRYPOINT, DSM_MemUnlock), Kind::Ptr},
};
constexpr FieldLine kImageInfo[] = {
    {IND "XResolution = %f\n", "XResolution = %.2f\n", F(TW_IMAGEINFO, XResolution), Kind::Fix32},
    {IND "YResolution = %f\n", "YResolution = %.2f\n", F(TW_IMAGEINFO, YResolution), Kind::Fix32},
    {IND "ImageWidth = %ld\n", "ImageWidth = %ld\n", F(TW_IMAGEINFO, ImageWidth), Kind::I32},
    {IND "ImageLength = %ld\n", "ImageLength = %ld\n", F(TW_IMAGEINFO, ImageLength), Kind::I32},
    {IND "SamplesPerPixel = %d\n", "SamplesPerPixel = %d\n", F(TW_IMAGEINFO, SamplesPerPixel), Kind::I16},
    {IND "BitsPerSample[0] = %d\n", "BitsPerSample[0] = %d\n", F(TW_IMAGEINFO, BitsPerSample), Kind::I16},
    {IND "BitsPerPixel = %d\n", "BitsPerPixel = %d\n", F(TW_IMAGEINFO, BitsPerPixel), Kind::I16},
    {IND "Planar = %u\n", "Planar = %u\n", F(TW_IMAGEINFO, Planar), Kind::U16},
    {IND "PixelType = %d\n", "PixelType = %d\n", F(TW_IMAGEINFO, PixelType), Kind::I16},
    {IND "Compression = %u\n", "Compression = %u\n", F(TW_IMAGEINFO, Compression), Kind::U16},
};
constexpr FieldLine kImageLayout[] = {
    {IND "Frame = Left   = %f\n", "Frame = Left = %f\n", F(TW_IMAGELAYOUT, Frame.Left), Kind::Fix32},
    {"                  = Top    = %f\n", " = Top = %f\n", F(TW_IMAGELAYOUT, Frame.Top), Kind::Fix32},
    {"                  = Right  = %f\n", " = Right = %f\n", F(TW_IMAGELAYOUT, Frame.Right), Kind::Fix32},
    {"                  = Bottom = %f\n", " = Bottom = %f\n", F(TW_IMAGELAYOUT, Frame.Bottom), Kind::Fix32},
    {IND "DocumentNumber = %lu\n", "DocumentNumber = %lu\n", F(TW_IMAGELAYOUT, DocumentNumber), Kind::U32},
    {IND "PageNumber     = %lu\n", "PageNumber = %lu\n", F(TW_IMAGELAYOUT, PageNumber), Kind::U32},
    {IND "FrameNumber    = %lu\n", "FrameNumber = %lu\n", F(TW_IMAGELAYOUT, FrameNumber), Kind::U32},
};
constexpr FieldLine kImageMemXfer[] = {
    {IND "Compression = %u\n", "Compression = %u\n", F(TW_IMAGEMEMXFER, Compression), Kind::U16},
    {IND "BytesPerRow = %lu\n", "BytesPerRow = %lu\n", F(TW_IMAGEMEMXFER, BytesPerRow), Kind::U32},
    {IND "Columns = %lu\n", "Columns = %lu\n", F(TW_IMAGEMEMXFER, Columns), Kind::U32},
    {IND "Rows = %lu\n", "Rows = %lu\n", F(TW_IMAGEMEMXFER, Rows), Kind::U32},
    {IND "XOffset = %lu\n", "XOffset = %lu\n", F(TW_IMAGEMEMXFER, XOffset), Kind::U32},
    {IND "YOffset = %lu\n", "YOffset = %lu\n", F(TW_IMAGEMEMXFER, YOffset), Kind::U32},
    {IND "BytesWritten = %lu\n", "BytesWritten = %lu\n", F(TW_IMAGEMEMXFER, BytesWritten), Kind::U32},
    {IND "Memory = Flags = 0x%lX\n", "Memory = Flags = 0x%lX\n", F(TW_IMAGEMEMXFER, Memory.Flags), Kind::U32},
    {"                     Length = %lu\n", "Length = %lu\n", F(TW_IMAGEMEMXFER, Memory.Length), Kind::U32},
};

struct DumpRow {
    TW_UINT16 DAT;
    std::span<const FieldLine> fields;
};

constexpr DumpRow kDumps[] = {
    {DAT_IDENTITY, kIdentity},
    {DAT_PENDINGXFERS, kPendingXfers},
    {DAT_SETUPMEMXFER, kSetupMemXfer},
    {DAT_SETUPFILEXFER, kSetupFileXfer},
    {DAT_STATUS, kStatus},
    {DAT_USERINTERFACE, kUserInterface},
    {DAT_ENTRYPOINT, kEntryPoint},
    {DAT_IMAGEINFO, kImageInfo},
    {DAT_IMAGELAYOUT, kImageLayout},
    {DAT_IMAGEMEMXFER, kImageMemXfer},
};

void AppendHexDump(std::string& text, const uint8_t* bytes, size_t count, bool file) {
    text += file ? IND "Receive Data\n" : "  Receive Data\n";
    for (size_t row = 0; row < count; row += 16) {
        text += file ? "               :" : "  : ";
        for (size_t i = row; i < row + 16 && i < count; ++i) Append(text, "%02x ", bytes[i]);
        text += "\n";
    }
}

size_t ItemSize(TW_UINT16 type) {
    switch (type) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    case TWTY_INT32: case TWTY_UINT32: case TWTY_FIX32: return 4;
    case TWTY_FRAME: return 16;
    case TWTY_STR32: return 34;
    case TWTY_STR64: return 66;
    case TWTY_STR128: return 130;
    case TWTY_STR255: return 256;
    default: return 0;
    }
}

bool IsString(TW_UINT16 type) {
    return type == TWTY_STR32 || type == TWTY_STR64 || type == TWTY_STR128 || type == TWTY_STR255;
}

// One item by its type; string items after the first start on a new line.
void AppendItem(std::string& text, TW_UINT16 type, const uint8_t* p, bool first, bool file) {
    if (IsString(type) && !first) text += file ? "\n                      " : "\n";
    switch (type) {
    case TWTY_INT8: Append(text, " %d", int{static_cast<int8_t>(*p)}); break;
    case TWTY_INT16: Append(text, " %d", int{Read<int16_t>(p, 0)}); break;
    case TWTY_INT32: Append(text, " %ld", static_cast<long>(Read<int32_t>(p, 0))); break;
    case TWTY_UINT8: Append(text, " %u", unsigned{*p}); break;
    case TWTY_UINT16: case TWTY_BOOL: Append(text, " %u", unsigned{Read<uint16_t>(p, 0)}); break;
    case TWTY_UINT32: Append(text, " %lu", static_cast<unsigned long>(Read<uint32_t>(p, 0))); break;
    case TWTY_FIX32: Append(text, " %f", Fix(Read<TW_FIX32>(p, 0))); break;
    case TWTY_FRAME:
        for (int i = 0; i < 4; ++i) Append(text, " %f", Fix(Read<TW_FIX32>(p, 4 * i)));
        break;
    default:
        if (IsString(type)) {
            char s[256] = {};
            std::memcpy(s, p, ItemSize(type) - 1);
            Append(text, type == TWTY_STR32 ? "%s" : " %s", s);
        }
        break;
    }
}

void AppendCapability(std::string& text, const TW_CAPABILITY& cap, TW_UINT16 returnCode, bool file) {
    const char* ind = file ? IND : "";
    const char* name = TraceCapName(cap.Cap);
    if (!name) {
        Append(text, "%sUnknown CAP [0x%X]\n", ind, cap.Cap);
        return;
    }
    Append(text, "%sCAP: %s\n", ind, name);
    if (returnCode != TWRC_SUCCESS) return;
    TraceContainerType(text, cap.ConType, file);
    if (!cap.hContainer) return;
    const auto* p = static_cast<const uint8_t*>(plat::GlobalLock(cap.hContainer));
    if (!p) return;
    const size_t total = plat::GlobalSize(cap.hContainer);
    const TW_UINT16 type = Read<TW_UINT16>(p, 0);
    if (const char* typeName = TraceItemTypeName(type))
        Append(text, "%sItemType: %s\n", ind, typeName);
    else
        Append(text, "%sUnknown ItemType [0x%X]\n", ind, type);
    const size_t size = ItemSize(type);
    auto list = [&](size_t first, uint32_t count) {
        Append(text, "%sItemList: ", ind);
        for (uint32_t i = 0; size != 0 && i < count && first + (i + 1) * size <= total; ++i)
            AppendItem(text, type, p + first + i * size, i == 0, file);
        text += "\n";
    };
    switch (cap.ConType) {
    case TWON_ARRAY: {
        const uint32_t n = Read<uint32_t>(p, 2);
        Append(text, "%sNumItems: %lu\n", ind, static_cast<unsigned long>(n));
        list(6, n);
        break;
    }
    case TWON_ENUMERATION: {
        const uint32_t n = Read<uint32_t>(p, 2);
        Append(text, "%sNumItems: %lu\n", ind, static_cast<unsigned long>(n));
        Append(text, "%sCurrentIndex = %lu\n", ind, static_cast<unsigned long>(Read<uint32_t>(p, 6)));
        Append(text, "%sDefaultIndex = %lu\n", ind, static_cast<unsigned long>(Read<uint32_t>(p, 10)));
        list(14, n);
        break;
    }
    case TWON_ONEVALUE:
        Append(text, "%sItem: ", ind);
        if (size != 0 && 2 + size <= total) AppendItem(text, type, p + 2, true, file);
        text += "\n";
        break;
    case TWON_RANGE: {
        static const char* const kLabels[] = {"MinValue: ", "MaxValue: ", "StepSize: ", "DefaultValue: ",
                                              "CurrentValue: "};
        for (int i = 0; i < 5; ++i) {
            Append(text, "%s%s", ind, kLabels[i]);
            if (size != 0 && size <= 4) AppendItem(text, type, p + 2 + 4 * i, true, file);
            text += "\n";
        }
        break;
    }
    default: break;
    }
    plat::GlobalUnlock(cap.hContainer);
}

void AppendExtImageInfo(std::string& text, const TW_EXTIMAGEINFO& info, bool file) {
    Append(text, file ? IND "NumInfos = %u\n" : "NumInfos = %u\n", static_cast<unsigned>(info.NumInfos));
    // At least one info block, also when NumInfos is 0.
    const uint32_t count = info.NumInfos == 0 ? 1 : info.NumInfos;
    for (uint32_t i = 0; i < count; ++i) {
        const TW_INFO& one = info.Info[i];
        Append(text, file ? IND "info[%u] = InfoID = 0x%04x\n" : "info[%u] = InfoID = 0x%04x\n", i, one.InfoID);
        Append(text, file ? "                    = ItemType = %u\n" : " = ItemType = %u\n", one.ItemType);
        Append(text, file ? "                    = NumItems = %u\n" : " = NumItems = %u\n", one.NumItems);
        Append(text, file ? "                    = CondCode = %u\n" : " = CondCode = %u\n", one.CondCode);
        if (one.ItemType == TWTY_STR255 && one.Item != 0) {
            // The source's handle, in the caller's memory (CallerMemory.h).
            auto handle = reinterpret_cast<TW_HANDLE>(one.Item);
            const auto* s = static_cast<const char*>(CallerLock(handle));
            std::string value = s ? std::string(s, strnlen(s, 255)) : std::string();
            if (s) CallerUnlock(handle);
            Append(text, "                    = Item = %s\n", value.c_str());
        } else {
            Append(text, file ? "                    = Item = %u\n" : " = Item = %u\n", static_cast<unsigned>(one.Item));
        }
    }
}

}  // namespace

void AppendRecordDump(std::string& text, TW_UINT16 DAT, const void* data, TW_UINT16 returnCode, bool file) {
    if (!data) return;
    switch (DAT) {
    case DAT_CAPABILITY: AppendCapability(text, *static_cast<const TW_CAPABILITY*>(data), returnCode, file); return;
    case 0x8001: AppendHexDump(text, static_cast<const uint8_t*>(data), 96, file); return;
    case 0x8009: AppendHexDump(text, static_cast<const uint8_t*>(data), 100, file); return;
    case DAT_EXTIMAGEINFO: AppendExtImageInfo(text, *static_cast<const TW_EXTIMAGEINFO*>(data), file); return;
    default: break;
    }
    // The vendor records: the table that the data source's trace shares.
    if (plat::twain::AppendVendorRecordDump(text, DAT, data,
                                            file ? plat::twain::DumpStyle::DeviceFile
                                                 : plat::twain::DumpStyle::DeviceEvent))
        return;
    for (const DumpRow& row : kDumps) {
        if (row.DAT != DAT) continue;
        for (const FieldLine& f : row.fields) AppendField(text, f, data, file);
        return;
    }
}

void TraceContainerType(std::string& text, TW_UINT16 containerType, bool indent) {
    if (indent) text += IND;
    switch (containerType) {
    case TWON_ARRAY: text += "Container: TWON_ARRAY\n"; break;
    case TWON_ENUMERATION: text += "Container: TWON_ENUMERATION\n"; break;
    case TWON_ONEVALUE: text += "Container: TWON_ONEVALUE\n"; break;
    case TWON_RANGE: text += "Container: TWON_RANGE\n"; break;
    default: Append(text, "Unknown container [0x%X]\n", containerType); break;
    }
}

#undef IND
#undef F
