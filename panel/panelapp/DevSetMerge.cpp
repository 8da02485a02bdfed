// The change masks and the merge of each write path: a table of rows (a
// byte, or a run of bytes, and its field groups) read by one loop. A row's
// index is its flag byte in the mask; a group's flag is bit k of that byte
// unless the group names its own trigger bits.
#include "panel/panelapp/DevSetImage.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

int32_t DevSetImageLength = 0;

namespace {

struct Group {
    uint8_t at;       // byte of the row the group lies in
    uint8_t bits;     // bits of that byte
    uint8_t trigger;  // flag bits that take it; 0 = bit k of its group index
};

struct Row {
    uint16_t byte;
    Group groups[8];
};

struct Always {
    uint16_t byte;
    uint8_t bits;
};

struct MergeTable {
    std::span<const Row> rows;
    std::span<const Always> always;
    bool counterWord;
};

#define G(bits) {0, bits, 0}
#define GAT(at, bits) {at, bits, 0}
#define GON(bits, trigger) {0, bits, trigger}
#define NIBBLES G(0x0F), G(0xF0)
#define BYTES4 GAT(0, 0xFF), GAT(1, 0xFF), GAT(2, 0xFF), GAT(3, 0xFF)
#define BITS_182 G(0x02), G(0x04), G(0x08), G(0x10), G(0x60), G(0x80)
#define BITS_MULTIFEED G(0x06), G(0x10), G(0x20), G(0x40), G(0x80)
#define POWER_ROW GON(0x01, 0x01), GON(0xC0, 0x06)

constexpr Row kLayoutARows[] = {
    {27, {NIBBLES}},    {28, {NIBBLES}},  {43, {NIBBLES}},       {50, {NIBBLES}},
    {29, {G(0x03), G(0x08), G(0x10)}},    {52, {G(0x10)}},       {41, {G(0xFF)}},
    {42, {G(0xFF)}},    {224, {G(0x80)}}, {225, {G(0xFF)}},      {227, {G(0xFF)}},
    {322, {G(0x07), G(0x70)}},            {323, {G(0x07), G(0x70)}},
    {328, {BITS_MULTIFEED}},              {329, {G(0x0F)}},      {337, {G(0x02)}},
    {338, {BITS_182}},  {344, {G(0x0F)}}, {345, {G(0x03)}},      {220, {POWER_ROW}},
    {336, {G(0x80)}},   {60, {GAT(0, 0xFF), GAT(1, 0xFF)}},      {124, {GAT(0, 0xFF), GAT(1, 0xFF)}},
};
constexpr Always kLayoutAAlways[] = {{64, 0xFF}, {230, 0xFF}, {248, 0xFF}, {280, 0xFF}, {335, 0xFF}};

constexpr Row kLayoutBRows[] = {
    {208, {G(0x03), G(0x08), G(0x10)}},
    {216, {NIBBLES}}, {217, {NIBBLES}}, {214, {NIBBLES}}, {215, {NIBBLES}},
    {211, {G(0x07), G(0x70)}},          {210, {G(0x02), G(0x70)}},
    {187, {G(0xFF)}}, {190, {G(0xFF)}}, {192, {G(0x01), G(0x10), G(0x20), G(0x40)}},
    {203, {BITS_MULTIFEED}},            {48, {GAT(0, 0xFF), GAT(1, 0x80), GAT(1, 0x7F)}},
    {198, {G(0xFF)}}, {199, {G(0xFF)}}, {182, {BITS_182}}, {207, {G(0x1F)}},
    {128, {G(0x01), G(0xE0)}},          {177, {G(0x01)}},  {178, {G(0x80), G(0x07)}},
    {129, {NIBBLES}}, {41, {G(0x03)}},  {180, {POWER_ROW}},
    {218, {G(0x1F), G(0x80)}},          {219, {G(0x1F), G(0x80)}},
    {220, {G(0x07), G(0x70)}},          {221, {G(0x07), G(0x70)}}, {222, {G(0x07), G(0x70)}},
    {62, {{0, 0xFF, 1}, {1, 0xFF, 1}}}, {60, {{0, 0xFF, 1}, {1, 0xFF, 1}}},
    {204, {G(0xFF)}}, {118, {G(0xFF)}}, {197, {G(0x0F)}},
};
constexpr Always kLayoutBAlways[] = {{86, 0xFF}, {183, 0xFF}, {202, 0xFF}, {328, 0xFF}};

constexpr Row kLayoutCRows[] = {
    {266, {NIBBLES}}, {265, {NIBBLES}}, {271, {G(0x03), G(0x08), G(0x10)}},
    {264, {NIBBLES}}, {263, {NIBBLES}}, {329, {G(0x08)}},
    {468, {BYTES4}},  {464, {BYTES4}},  {284, {G(0x01), G(0x10), G(0x20), G(0x40)}},
    {274, {{0, 0xFF, 1}, {1, 0xFF, 1}}}, {280, {{0, 0xFF, 1}, {1, 0xFF, 1}}},
    {296, {G(0x07), G(0x70)}},          {297, {G(0x07), G(0x70)}},
    {299, {BITS_MULTIFEED}},            {270, {G(0x0F)}},  {289, {G(0x02)}},
    {292, {BITS_182}}, {295, {G(0x0F)}}, {290, {G(0x03)}}, {220, {POWER_ROW}},
    {341, {G(0x80)}}, {342, {G(0xFF)}},
    {424, {GAT(0, 0x80), GAT(0, 0x7F), GAT(1, 0xFF), GAT(2, 0xFF), GAT(3, 0xFF)}},
    {472, {BYTES4}},  {307, {G(0x3F), G(0x80)}}, {269, {G(0x30)}},
    {400, {BYTES4}},  {404, {BYTES4}},  {334, {G(0x02)}}, {335, {G(0x03)}},
    {339, {G(0x80)}}, {340, {G(0xFF)}},
};
constexpr Always kLayoutCAlways[] = {{230, 0xFF}, {267, 0xFF}, {268, 0xFF}, {298, 0xFF}, {338, 0xFF}};

// The rows the two generation paths share, then generation A's own.
#define GENERATION_ROWS                                                                            \
    {48, {GAT(0, 0xFF), GAT(1, 0x80), GAT(1, 0x7F)}}, {160, {G(0x01), G(0xE0)}}, {161, {NIBBLES}}, \
        {162, {G(0x80), G(0x07)}}, {180, {G(0x01), G(0x02)}}, {182, {BITS_182}},                   \
        {193, {G(0x80), G(0x30), G(0x02)}}, {207, {G(0x1F)}}, {210, {G(0x02)}},                    \
        {211, {G(0x07), G(0x70)}}, {216, {NIBBLES}}, {217, {NIBBLES}}
constexpr Row kGenerationARows[] = {GENERATION_ROWS, {79, {G(0xFF)}}};
constexpr Row kGenerationBRows[] = {
    GENERATION_ROWS,
    {177, {G(0x01), G(0x02), G(0x04), G(0x08), G(0x10), G(0x20), G(0x40), G(0x80)}},
    {178, {G(0x20), G(0x40), G(0x80)}},
    {203, {BITS_MULTIFEED}},
    {352, {POWER_ROW}},
    {354, {G(0x03), G(0x08), G(0x30)}},
    {355, {G(0x0F), G(0x80)}},
    {360, {G(0x3F), G(0x80)}},
    {353, {GON(0x03, 0x03), GON(0x08, 0x04)}},
    {368, {G(0xFF)}}, {369, {G(0xFF)}}, {370, {G(0xFF)}}, {372, {G(0xFF)}}, {373, {G(0xFF)}}, {374, {G(0xFF)}},
    {376, {G(0xFF)}}, {377, {G(0xFF)}}, {378, {G(0xFF)}}, {371, {G(0xFF)}}, {375, {G(0xFF)}}, {379, {G(0xFF)}},
    {166, {G(0x01), G(0x02), G(0x04), G(0x10), G(0x20), G(0x40), G(0x80)}},
    {118, {G(0xFF)}},
};

#define ALWAYS_RUN(a, b) \
    {a, 0xFF}, {a + 1, 0xFF}, {a + 2, 0xFF}, {a + 3, 0xFF}, {a + 4, 0xFF}, {a + 5, 0xFF}
#define GENERATION_ALWAYS                                                                               \
    ALWAYS_RUN(60, 0), {70, 0xFF}, {71, 0xFF}, {72, 0xFF}, {86, 0xFF}, {117, 0xFF}, {122, 0xFF},         \
        {123, 0xFF}, {124, 0xFF}, {125, 0xFF}, {181, 0xBF}, ALWAYS_RUN(183, 0), {189, 0xFF}, {190, 0xFF}, \
        {191, 0xFF}, {192, 0xFF}, {208, 0xFF}, {212, 0xFF}, {218, 0xFF}, {220, 0xFF}, {221, 0xFF}, {223, 0xFF}, {328, 0xFF}
// Besides: 194-206 on generation A; generation B keeps 203 as a row.
constexpr Always kGenerationAAlways[] = {
    GENERATION_ALWAYS, {194, 0xFF}, {195, 0xFF}, {196, 0xFF}, {197, 0xFF}, {198, 0xFF}, {199, 0xFF}, {200, 0xFF},
    {201, 0xFF}, {202, 0xFF}, {203, 0xFF}, {204, 0xFF}, {205, 0xFF}, {206, 0xFF}};
constexpr Always kGenerationBAlways[] = {
    GENERATION_ALWAYS, {194, 0xFF}, {195, 0xFF}, {196, 0xFF}, {197, 0xFF}, {198, 0xFF}, {199, 0xFF}, {200, 0xFF},
    {201, 0xFF}, {202, 0xFF}, {204, 0xFF}, {205, 0xFF}, {206, 0xFF}};

#undef G
#undef GAT
#undef GON
#undef NIBBLES
#undef BYTES4
#undef BITS_182
#undef BITS_MULTIFEED
#undef POWER_ROW
#undef GENERATION_ROWS
#undef ALWAYS_RUN
#undef GENERATION_ALWAYS

constexpr MergeTable kLayoutA{kLayoutARows, kLayoutAAlways, true};
constexpr MergeTable kLayoutB{kLayoutBRows, kLayoutBAlways, false};
constexpr MergeTable kLayoutC{kLayoutCRows, kLayoutCAlways, true};
constexpr MergeTable kGenerationA{kGenerationARows, kGenerationAAlways, false};
constexpr MergeTable kGenerationB{kGenerationBRows, kGenerationBAlways, false};

static_assert(std::size(kGenerationBRows) <= 64 && std::size(kLayoutCRows) <= 64);

int GroupCount(const Row& row) {
    int n = 0;
    while (n < 8 && row.groups[n].bits) ++n;
    return n;
}

uint8_t TriggerOf(const Group& g, int k) { return g.trigger ? g.trigger : static_cast<uint8_t>(1u << k); }

void Merge(const MergeTable& table, const DevSetDirtyMask& mask, uint8_t* d, const uint8_t* e) {
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const Row& row = table.rows[i];
        const int n = GroupCount(row);
        for (int k = 0; k < n; ++k) {
            const Group& g = row.groups[k];
            if (!(mask.flags[i] & TriggerOf(g, k))) continue;
            const int b = row.byte + g.at;
            d[b] = static_cast<uint8_t>((d[b] & ~g.bits) | (e[b] & g.bits));
        }
    }
    for (const Always& a : table.always) d[a.byte] = static_cast<uint8_t>((d[a.byte] & ~a.bits) | (e[a.byte] & a.bits));
    if (table.counterWord && mask.counterWord != 0) std::memcpy(d + 53, e + 53, 5);
}

const MergeTable& TableOf(DevSetPath path) {
    switch (path) {
    case DevSetPath::kGenerationA1:
    case DevSetPath::kGenerationA2: return kGenerationA;
    case DevSetPath::kGenerationB: return kGenerationB;
    case DevSetPath::kLayoutA: return kLayoutA;
    case DevSetPath::kLayoutB: return kLayoutB;
    case DevSetPath::kLayoutC: return kLayoutC;
    }
    return kLayoutA;
}

DevSetDirtyMask& MaskOf(DevSetPath path) {
    switch (path) {
    case DevSetPath::kGenerationA1: return GenerationAMask1();
    case DevSetPath::kGenerationA2: return GenerationAMask2();
    case DevSetPath::kGenerationB: return GenerationBMask();
    case DevSetPath::kLayoutA: return LayoutAMask();
    case DevSetPath::kLayoutB: return LayoutBMask();
    case DevSetPath::kLayoutC: return LayoutCMask();
    }
    return LayoutAMask();
}

void Clear(DevSetDirtyMask& m, bool counter) {
    std::memset(m.flags, 0, sizeof m.flags);
    if (counter) m.counterWord = 0;
}

}  // namespace

uint8_t* DevSetImage::Data() {
    static uint8_t image[kDevSetImageSize];
    return image;
}

namespace {
uint8_t g_deviceCopy[kDevSetImageSize];
}

const uint8_t* DevSetImage::DeviceCopy() { return g_deviceCopy; }

void DevSetImage::NoteDeviceCopy(int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, kDevSetImageSize);
    if (from < to) std::memcpy(g_deviceCopy + from, Data() + from, static_cast<size_t>(to - from));
}

void DevSetImage::CarryChangedBits(uint8_t* device, const uint8_t* edited, int length) {
    length = std::min(length, kDevSetImageSize);
    for (int i = 0; i < length; ++i) {
        const uint8_t changed = static_cast<uint8_t>(edited[i] ^ g_deviceCopy[i]);
        device[i] = static_cast<uint8_t>((device[i] & ~changed) | (edited[i] & changed));
    }
}

DevSetDirtyMask& GenerationAMask1() { static DevSetDirtyMask m; return m; }
DevSetDirtyMask& GenerationAMask2() { static DevSetDirtyMask m; return m; }
DevSetDirtyMask& GenerationBMask() { static DevSetDirtyMask m; return m; }
DevSetDirtyMask& LayoutAMask() { static DevSetDirtyMask m; return m; }
DevSetDirtyMask& LayoutBMask() { static DevSetDirtyMask m; return m; }
DevSetDirtyMask& LayoutCMask() { static DevSetDirtyMask m; return m; }

void DevSetDirtyMask::ResetA() { Clear(*this, false); }
void DevSetDirtyMask::ResetB() { Clear(*this, true); }
void DevSetDirtyMask::ResetC() { Clear(*this, false); }
void DevSetDirtyMask::ResetD() { Clear(*this, false); }
void DevSetDirtyMask::ResetE() { Clear(*this, true); }

void DevSetDirtyMask::MarkLayoutBSettings() {
    static constexpr uint16_t kSettingRows[] = {208, 216, 217, 214, 215, 211, 210, 187, 190, 203, 48, 198,
                                                199, 182, 207, 128, 177, 178, 129, 41,  180, 118, 197};
    for (size_t i = 0; i < std::size(kLayoutBRows); ++i) {
        const Row& row = kLayoutBRows[i];
        if (std::find(std::begin(kSettingRows), std::end(kSettingRows), row.byte) != std::end(kSettingRows)) {
            for (int k = 0; k < GroupCount(row); ++k) flags[i] |= TriggerOf(row.groups[k], k);
        } else if (row.byte == 192) {
            flags[i] |= 1u << 2;  // the bit-5 group
        }
    }
}

void DevSetImage::MarkField(DevSetDirtyMask& mask, DevSetPath path, int offset, uint8_t bits) {
    const MergeTable& table = TableOf(path);
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const Row& row = table.rows[i];
        for (int k = 0; k < GroupCount(row); ++k) {
            const Group& g = row.groups[k];
            if (row.byte + g.at != offset || !(g.bits & bits)) continue;
            const uint8_t t = TriggerOf(g, k);
            mask.flags[i] |= static_cast<uint8_t>(t & -t);  // a shared trigger: its first bit
        }
    }
}

void DevSetImage::MarkField(DevSetPath path, int offset, uint8_t bits) { MarkField(MaskOf(path), path, offset, bits); }

void DevSetImage::MergeLayoutA(const DevSetDirtyMask& m, uint8_t* d, const uint8_t* e) { Merge(kLayoutA, m, d, e); }
void DevSetImage::MergeLayoutB(const DevSetDirtyMask& m, uint8_t* d, const uint8_t* e) { Merge(kLayoutB, m, d, e); }
void DevSetImage::MergeLayoutC(const DevSetDirtyMask& m, uint8_t* d, const uint8_t* e) { Merge(kLayoutC, m, d, e); }
void DevSetImage::PackGenerationA(const DevSetDirtyMask& m, uint8_t* d, const uint8_t* e) { Merge(kGenerationA, m, d, e); }
void DevSetImage::PackGenerationB(const DevSetDirtyMask& m, uint8_t* d, const uint8_t* e) { Merge(kGenerationB, m, d, e); }
