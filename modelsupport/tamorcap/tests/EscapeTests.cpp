// SC_Escape: every code against the simulated scanner, the store-only codes
// without a device, and the codes with rules of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/caps/ScannerTableEntry.h"
#include "modelsupport/tamorcap/frame/EscapeRecords.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/scanif/ReadAhead.h"
#include "modelsupport/tamorcap/scanif/ScanOptions.h"
#include "modelsupport/tamorcap/tests/SimDeviceFixture.h"

namespace {

using Bytes = std::vector<BYTE>;
using tamorcap::EscapeLengthForm;
using tamorcap::EscapePatternForm;
using tamorcap::EscapeQualifiedForm;
// Runs SC_Escape on raw byte records, once with the simulated scanner's handle and once with a
// null one, and compares the result code, the bytes answered in the record and the data that
// reached the device. One test sweeps a table of codes; the other two follow single values through
// codes that store, compute or send something. The tests change library state that lives outside
// the fixture, so the fixture copies it before each test and puts it back afterwards. Pointers in
// a record go at kData, the offset the compiler gives the data member.
constexpr size_t kData = offsetof(EscapeLengthForm, data);

// The copy works at offsets that are not aligned for T, such as 42 or 931. The type argument sets
// how many bytes are written, so it is spelled out at each call: a bare literal 8 would write an
// int over the field behind a WORD. The caller keeps offset + sizeof(T) inside the record.
template <typename T>
void PutAt(Bytes& r, size_t offset, T v) {
    std::memcpy(r.data() + offset, &v, sizeof v);
}
template <typename T>
T GetAt(const Bytes& r, size_t offset) {
    T v;
    std::memcpy(&v, r.data() + offset, sizeof v);
    return v;
}

class Escape : public simtest::SimDevices {
protected:
    // The copies are taken last, after Open, so they include whatever opening the device put into
    // the current model.
    void SetUp() override {
        SimDevices::SetUp();
        Devices({"Pages=3\n"});
        Control("reset");
        h = Open();
        ASSERT_NE(h, nullptr);
        model = *tamorcap::CurrentModel();
        chunks = tamorcap::ReadChunks();
        options = tamorcap::Options();
        settings = tamorcap::Settings();
    }
    // The model is copied back whole, pointers included. A test may point PatternTable at a vector
    // of its own, and an ASSERT that ends the test early would otherwise leave that pointer behind
    // after the vector is gone.
    void TearDown() override {
        *tamorcap::CurrentModel() = model;
        tamorcap::ReadChunks() = chunks;
        tamorcap::Options() = options;
        tamorcap::Settings() = settings;
        SimDevices::TearDown();
    }
    SC_HANDLE h = nullptr;
    ScannerTableEntry model;
    tamorcap::ReadChunkSettings chunks;
    tamorcap::ScanOptions options;
    tamorcap::LibrarySettings settings;
};

TEST_F(Escape, EveryCodeAnswers) {
    // A model with the setting memory reads and writes of the diagnostics.
    tamorcap::CurrentModel()->MaintenanceFlags |= 0x14 | 0x1000;
    // Shared by all rows that pass a data pointer. It must hold the longest transfer in the table,
    // the 1024 bytes of code 0x8002.
    Bytes data(1024, 0);
    Bytes cached(6154, 0);  // a cached tone-table block
    Bytes ids = {0, 0, 0x00, 0x01};
    WORD transferKind = 0;
    BYTE windowId = 0x80;
    // The length form over `data`.
    auto lengthForm = [&](DWORD n) {
        // n is captured by value because the filler runs after lengthForm has returned; a
        // reference to the parameter would dangle. data outlives the table, so a reference will do
        // for it.
        return [&, n](Bytes& r) {
            PutAt<DWORD>(r, 0, n);
            PutAt<BYTE*>(r, kData, data.data());
        };
    };
    // Writes at kData, not at a literal 4, so it follows the structure's layout when the pointer
    // size changes.
    auto pointerAt4 = [](void* p) { return [p](Bytes& r) { PutAt<void*>(r, kData, p); }; };
    auto none = [](Bytes&) {};
    // Word 0 stays 0 here. The tone test at the end sets it to 1 and finds it in the low byte of
    // the download's qualifier.
    auto tone = [](Bytes& r) {
        PutAt<WORD>(r, 2, 128);
        PutAt<WORD>(r, 4, 128);
        r[6] = 255;
        PutAt<WORD>(r, 10, 100);
    };
    // fill works on a zeroed record and result is the answer with an open device. needsDevice
    // means that a null handle gives 267 instead; otherwise both calls must give result.
    struct Row {
        WORD code;
        std::function<void(Bytes&)> fill;
        WORD result;
        bool needsDevice;
    };
    // The rows run from top to bottom on one device, so their order counts: 0x3002 stands ahead of
    // 0x3000 and 0x3001, which expect cleared caches. The last two codes are unknown ones and give
    // 0xFFFF with or without a handle, so a missing device must not hide an unknown code.
    const Row rows[] = {
        {1, none, 0, false},
        {2, none, 0, false},
        {3, [](Bytes& r) { PutAt<WORD>(r, 0, 8); }, 0, false},
        {4, [](Bytes& r) { PutAt<WORD>(r, 4, 300); }, 0, false},
        {5, tone, 0, true},
        {6, lengthForm(16), 0, true},
        {8, none, 0, true},
        {9, none, 0, true},
        {10, none, 0, true},
        {11, [](Bytes& r) { PutAt<DWORD>(r, 4, 12); PutAt<DWORD>(r, 8, 345); }, 0, true},
        {12, [&](Bytes& r) { PutAt<WORD>(r, 0, 16); PutAt<BYTE*>(r, kData, data.data()); }, 0, true},
        {13, none, 0, false},
        {14, none, 0, false},
        {15, none, 0, false},
        {16, none, 0, false},
        {17, [&](Bytes& r) { PutAt<BYTE*>(r, offsetof(EscapePatternForm, index), data.data()); PutAt<BYTE*>(r, offsetof(EscapePatternForm, table), data.data() + 8); }, 0, false},
        {18, none, 0, false},
        {19, none, 0, true},
        {20, none, 0, true},
        {21, none, 0, false},
        {22, tone, 0, true},
        {23, [&](Bytes& r) { PutAt<WORD>(r, 0, 4); PutAt<BYTE*>(r, kData, data.data()); }, 0, true},
        {0x4000, none, 0, false},
        {0x4001, none, 0, false},
        {0x0800, pointerAt4(data.data()), 0, true},
        {0x1200, [&](Bytes& r) { r[0] = 36; PutAt<BYTE*>(r, kData, data.data()); }, 0, true},
        {0x1201, [&](Bytes& r) { r[0] = 100; PutAt<BYTE*>(r, kData, data.data()); }, 0, true},
        {0x1202, none, 0, true},
        {0x1300, [](Bytes& r) { PutAt<WORD>(r, 4, 6); }, 0, true},
        {0x1301, lengthForm(16), 0, true},
        {0x1302, pointerAt4(&windowId), 0, false},
        {0x1303, pointerAt4(ids.data()), 0, false},
        {0x1304, none, 0, true},
        {0x1305, pointerAt4(&transferKind), 0, false},
        {0x1306, pointerAt4(data.data()), 0, true},
        {0x1307, [](Bytes& r) { PutAt<DWORD>(r, 4, 3); PutAt<DWORD>(r, 8, 1); PutAt<DWORD>(r, 12, 1); PutAt<DWORD>(r, 16, 2); }, 0, true},
        {0x1308, none, 0, true},
        {0x1309, lengthForm(16), 0, true},
        {0x130A, none, 0, true},
        {0x130B, none, 0, true},
        {0x130C, none, 0, true},
        {0x130D, none, 0, true},
        {0x130E, lengthForm(16), 0, true},
        {0x2800, lengthForm(16), 0, true},
        {0x2860, lengthForm(16), 0, true},
        {0x2861, lengthForm(16), 0, true},
        {0x2862, lengthForm(16), 0, true},
        {0x2869, none, 293, false},
        {0x28A0, lengthForm(16), 0, true},
        {0x2AA3, lengthForm(8), 0, true},
        {0x2A82, [&](Bytes& r) { PutAt<DWORD>(r, offsetof(EscapeQualifiedForm, length), 16); PutAt<BYTE*>(r, offsetof(EscapeQualifiedForm, data), data.data()); }, 0, true},
        {0x2A83, lengthForm(266), 0, true},
        {0x2AA0, lengthForm(16), 0, true},
        {0x2AA1, none, 0, true},
        {0x2AA2, none, 0, true},
        {0x3002, none, 0, true},
        {0x3000, pointerAt4(cached.data()), 0, true},  // the caches were cleared: valid flag 0
        {0x3001, pointerAt4(cached.data()), 0, true},
        {0x3003, none, 0, true},
        {0x3004, none, 0, true},
        {0x3005, none, 0, true},
        {0x8002, lengthForm(1024), 0, true},
        {0x0024, none, 0xFFFF, false},
        {0x7FFF, none, 0xFFFF, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << row.code);
        // Zeroed and larger than any fill needs, because codes may reach further than their row
        // writes: the next test uses a DWORD at offset 931 of code 2's record.
        Bytes record(1100, 0);
        row.fill(record);
        EXPECT_EQ(SC_Escape(row.code, record.data(), h), row.result);
        // The first call may have written answers into its record (code 3 puts one at offset 4),
        // so the second call starts from a new one.
        Bytes again(1100, 0);
        row.fill(again);
        const WORD withoutDevice = SC_Escape(row.code, again.data(), nullptr);
        // Code 9 reports readiness in the record and not by its result: a null handle still
        // succeeds, with 0 in the first DWORD where a ready device gives 1.
        if (row.code == 9) {
            EXPECT_EQ(withoutDevice, 0);
            EXPECT_EQ(GetAt<DWORD>(again, 0), 0u);
        } else {
            EXPECT_EQ(withoutDevice, row.needsDevice ? 267 : row.result);
        }
    }
    // Code 7 takes its size as the record pointer.
    EXPECT_EQ(SC_Escape(7, reinterpret_cast<void*>(uintptr_t{4096}), nullptr), 0);
    // The sweep gave code 2 a zeroed record, whose zero chunks become 0x80000, and code 13 a 0, so
    // no 64 KB override applies. The 4096 passed to code 7 does not alter this answer.
    EXPECT_EQ(tamorcap::ReadChunkForDepth(1), 0x80000u);
}

TEST_F(Escape, StoredSettingsAndComputedAnswers) {
    // Code 2: a zero chunk is replaced in the record; the chunks are taken.
    Bytes settings(1100, 0);
    // Four chunk DWORDs lie at 42, 46, 50 and 54. Only the first and third are filled, so the
    // other two must come back as 0x80000.
    PutAt<DWORD>(settings, 42, 4096);
    PutAt<DWORD>(settings, 50, 24000);
    PutAt<DWORD>(settings, 931, 1);
    ASSERT_EQ(SC_Escape(2, settings.data(), nullptr), 0);
    EXPECT_EQ(GetAt<DWORD>(settings, 46), 0x80000u);
    EXPECT_EQ(GetAt<DWORD>(settings, 54), 0x80000u);
    Bytes depth(16, 0);
    // Code 3 takes the depth as a WORD at offset 0 and answers the chunk as a DWORD at offset 4;
    // depth 24 picks the 24000 stored above.
    PutAt<WORD>(depth, 0, 24);
    ASSERT_EQ(SC_Escape(3, depth.data(), nullptr), 0);
    EXPECT_EQ(GetAt<DWORD>(depth, 4), 24000u);
    PutAt<DWORD>(depth, 0, 1);
    ASSERT_EQ(SC_Escape(13, depth.data(), nullptr), 0);  // the 64 KB override
    // Code 13's DWORD has overwritten the depth, so it is written again.
    PutAt<WORD>(depth, 0, 8);
    ASSERT_EQ(SC_Escape(3, depth.data(), nullptr), 0);
    // 65536 is none of the stored chunks (4096, 24000, 0x80000), so it can only come from the
    // override.
    EXPECT_EQ(GetAt<DWORD>(depth, 4), 65536u);

    // Code 9: the device is ready.
    Bytes ready(8, 0);
    ASSERT_EQ(SC_Escape(9, ready.data(), h), 0);
    EXPECT_EQ(GetAt<DWORD>(ready, 0), 1u);

    // Code 0x130D: the hardware status word.
    Bytes status(8, 0xEE);
    EXPECT_EQ(SC_Escape(0x130D, status.data(), h), 0);
    // The word depends on the device, so the test only asks that the 0xEE filler was replaced.
    EXPECT_NE(GetAt<DWORD>(status, 0), 0xEEEEEEEEu);

    // Code 0x1307: the page 0x2E bytes.
    Bytes page(24, 0);
    PutAt<DWORD>(page, 0, 1);
    // The only 3 in the record, which ties the 0x83 found below to this field.
    PutAt<DWORD>(page, 4, 3);
    PutAt<DWORD>(page, 8, 2);
    PutAt<DWORD>(page, 12, 2);
    PutAt<DWORD>(page, 16, 1);
    PutAt<DWORD>(page, 20, 2);
    ASSERT_EQ(SC_Escape(0x1307, page.data(), h), 0);
    // The page carries 0x83 (3 with bit 0x80), then 0xD4 (0xC0 | 0x14) and 0xA0.
    const Bytes kept = ModePage(0x2E);
    const Bytes first = {0x83}, rest = {0xD4, 0xA0};
    const auto at = std::search(kept.begin(), kept.end(), first.begin(), first.end());
    ASSERT_NE(at, kept.end());
    // The search starts at the 0x83, so the pair must follow it and its two bytes must be
    // adjacent; their exact position in the page is left open.
    EXPECT_NE(std::search(at, kept.end(), rest.begin(), rest.end()), kept.end());
}

TEST_F(Escape, ModelRulesOfPatternsDeviceLogAndToneWidth) {
    // Code 17: ten patterns; kind 2 variant 6 is index 19, past the table: pattern 1.
    std::vector<BYTE> patterns(2 + 10 * 256);
    // The table starts with the pattern count; the patterns follow from offset 2, 256 bytes each.
    patterns[0] = 10;
    // Pattern p is filled with 0x10 + p, so any byte of the copied table tells which pattern was
    // taken: 0x11 is pattern 1.
    for (int p = 0; p < 10; ++p) std::memset(patterns.data() + 2 + 256 * p, 0x10 + p, 256);
    tamorcap::CurrentModel()->PatternTable = patterns.data();
    Bytes record(64, 0);
    // Starts at a value that neither call below answers (1, then -1).
    int32_t index = 0;
    Bytes table(256, 0);
    PutAt<WORD>(record, 0, 2);
    PutAt<WORD>(record, 2, 6);
    PutAt<int32_t*>(record, offsetof(EscapePatternForm, index), &index);
    PutAt<BYTE*>(record, offsetof(EscapePatternForm, table), table.data());
    ASSERT_EQ(SC_Escape(17, record.data(), nullptr), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(table, Bytes(256, 0x11));
    // Without a table: the identity and index -1.
    tamorcap::CurrentModel()->PatternTable = nullptr;
    // The record still points at index and table, so this call must overwrite the 0x11 bytes of
    // the previous one.
    ASSERT_EQ(SC_Escape(17, record.data(), nullptr), 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(table[200], 200);

    // Code 0x8002 on a model without the device log: 315 and no command.
    tamorcap::CurrentModel()->ControlFlags |= 0x80000;
    Bytes log(1024, 0);
    EscapeLengthForm logForm{1024, log.data()};
    // The same length succeeded in the sweep; the model flag set above makes the difference.
    EXPECT_EQ(SC_Escape(0x8002, &logForm, h), 315);

    // Code 5 on a model with the 16-bit tone tables sends 512 bytes.
    static const DWORD functions[] = {1, 0x80000038};
    // The model keeps only the pointer, so the array has to outlive the call.
    tamorcap::CurrentModel()->ExtendedFunctions = functions;
    Bytes tone(16, 0);
    PutAt<WORD>(tone, 0, 1);
    PutAt<WORD>(tone, 2, 128);
    PutAt<WORD>(tone, 4, 128);
    tone[6] = 255;
    PutAt<WORD>(tone, 10, 100);
    ASSERT_EQ(SC_Escape(5, tone.data(), h), 0);
    WORD qualifier = 0;
    const Bytes sent = Download(0x81, &qualifier);
    // 256 entries of two bytes; entry 255 therefore starts at byte 510.
    ASSERT_EQ(sent.size(), 512u);
    EXPECT_EQ(sent[2 * 255], 255);
    EXPECT_EQ(qualifier & 0xFF, 1);
}

}  // namespace
