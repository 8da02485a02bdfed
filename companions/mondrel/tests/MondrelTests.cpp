// The software image-processing option: the settings files and the
// processor check as units, and jobs through the library loaded by path
// from a folder of its own, as the device-control source loads it.
#include "companions/mondrel/Mondrel.h"
#include "companions/mondrel/MondrelLibrary.h"
#include "companions/mondrel/tests/JobPages.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using plat::test::MakeTempDir;
using plat::test::ReadFile;
using plat::test::WriteFile;

// Values wrap at 256 and print in hex without a prefix: HexLine(240, 16) ends in "ff", and
// HexLine(10, 3) gives "a b c ".
std::string HexLine(int from, int count) {
    std::ostringstream s;
    for (int i = 0; i < count; ++i) s << std::hex << (from + i) % 256 << ' ';
    return s.str() + "\n";
}

// ---- gamma tables and presets ----

struct GammaCase {
    const char* what;
    std::string text;
    int tables;
};

// The expected count in a case is how many tables ReadGammaTables closes. A table closes at its
// 256th value or at a comment line that follows at least one value; values left over at the end of
// the file are dropped, so 300 values make one table and 44 leftovers.
TEST(MondrelSettings, GammaTablesAreCountedAsTheFileCloses) {
    std::string full;
    // Sixteen lines of sixteen values run from 0 to 255, so this table maps a value to itself and
    // an index can be checked against its own number.
    for (int i = 0; i < 16; ++i) full += HexLine(i * 16, 16);
    std::string hundred;
    for (int i = 0; i < 10; ++i) hundred += HexLine(i * 10, 10);
    std::string sixtyFive;
    for (int t = 0; t < 65; ++t) sixtyFive += full;
    const GammaCase cases[] = {
        {"one full table", full, 1},
        {"300 values, no comment", full + HexLine(0, 16) + HexLine(0, 16) + HexLine(0, 12), 1},
        {"a comment closes 100 values", hundred + ";next\n" + full, 2},
        {"a comment before any value closes nothing", "; head\n  \n" + full, 1},
        {"a line without a number stops", full + "zz\n" + full, 1},
        {"an unfinished table at the end does not count", full + hundred, 1},
        {"at most 64 tables", sixtyFive, 64},
    };
    const std::string path = plat::JoinPath(MakeTempDir(), "gmatbl.txt");
    for (const GammaCase& c : cases) {
        ASSERT_TRUE(WriteFile(path, c.text));
        mondrel::GammaTableSet set;
        EXPECT_EQ(mondrel::ReadGammaTables(path, set), c.tables) << c.what;
    }
    mondrel::GammaTableSet set;
    // The first table gets 100 values and is closed by the bare comment. In the second, the two
    // leading control and high bytes give no value, 1ff, 0x20 and -3 fill entries 0 to 2, and the
    // identity run starts at entry 3. That is 259 values, so the last three spill over and are not
    // counted as a third table.
    ASSERT_TRUE(WriteFile(path, hundred + ";\n" + "\x01\x80 1ff 0x20 -3\n" + full));
    ASSERT_EQ(mondrel::ReadGammaTables(path, set), 2);
    EXPECT_EQ(set.table[0][99], 99);
    EXPECT_EQ(set.table[0][100], 0);  // closed early: the rest stays 0
    EXPECT_EQ(set.table[1][0], 0xFF);  // above 0xFF is taken as 0xFF
    EXPECT_EQ(set.table[1][1], 0x20);
    EXPECT_EQ(set.table[1][2], 0xFF);
    EXPECT_EQ(set.table[1][3], 0);
    // A file that cannot be opened gives the same 0 as one without a closed table.
    EXPECT_EQ(mondrel::ReadGammaTables(path + ".missing", set), 0);
}

TEST(MondrelSettings, PresetsReadBackWhatWasWrittenAndBadFilesSelectNothing) {
    const std::string path = plat::JoinPath(MakeTempDir(), "preset.txt");
    mondrel::PresetTable table{};
    for (int i = 0; i < mondrel::kPresetCount; ++i) {
        // Preset index 2 keeps an empty name, so its name line in the file is blank. The reader
        // has to take that blank line as a name, or the presets after it would shift.
        if (i != 2) std::snprintf(table.preset[i].name, sizeof table.preset[i].name, "Preset %d", i + 1);
        // thr has its top bit set and nrs below has all bits set, so a reader that went through a
        // signed 32-bit number would not give them back.
        table.preset[i].gma = i, table.preset[i].flt = 0x02330000u, table.preset[i].thr = 0x80000000u + i;
        table.preset[i].nrs = 0xFFFFFFFFu;
    }
    table.selected = 4;
    ASSERT_EQ(mondrel::WritePresets(path, table), 4);
    // rfind with position 0 can match at the start alone, so this is a prefix test that leaves the
    // remaining presets to the read-back below.
    EXPECT_TRUE(ReadFile(path).rfind("4 IS SELECTED\n__gma_____ __flt_____ __thr_____ __nrs_____\nPreset 1\n"
                                     "0x00000000 0x02330000 0x80000000 0xffffffff\n", 0) == 0);
    mondrel::PresetTable back{};
    ASSERT_EQ(mondrel::ReadPresets(path, back), 4);
    for (int i = 0; i < mondrel::kPresetCount; ++i) {
        EXPECT_STREQ(back.preset[i].name, table.preset[i].name);
        EXPECT_EQ(back.preset[i].thr, table.preset[i].thr);
        EXPECT_EQ(back.preset[i].nrs, 0xFFFFFFFFu);
    }

    // The name line has 200 characters. It is cut to 127, and the rest of it must be skipped,
    // because the value line has to be found directly after it; nrs being 4 shows that it was.
    ASSERT_TRUE(WriteFile(path, "9 IS SELECTED\nhead\n" + std::string(200, 'n') + "\n1 2 3 4\n"));
    mondrel::PresetTable cut{};
    EXPECT_EQ(mondrel::ReadPresets(path, cut), 0);  // the file ends before preset 2
    EXPECT_EQ(std::string(cut.preset[0].name), std::string(127, 'n'));
    EXPECT_EQ(cut.preset[0].nrs, 4u);

    // Here the eight presets are complete but the selection 9 is beyond them, and the read falls
    // back to preset 1. Compare the 0 above, which stands for a file that ended too soon.
    std::string nine = "9 IS SELECTED\nhead\n";
    for (int i = 0; i < 8; ++i) nine += "p\n1 2 3 4\n";
    ASSERT_TRUE(WriteFile(path, nine));
    EXPECT_EQ(mondrel::ReadPresets(path, cut), 1);
    ASSERT_TRUE(WriteFile(path, "-2\nhead\np\n1 2 3\n"));
    EXPECT_EQ(mondrel::ReadPresets(path, cut), 0);
    EXPECT_EQ(mondrel::ReadPresets(path + ".missing", cut), 0);
}

// ---- processor check ----

TEST(MondrelProcessor, NeedsMmxAndConditionalMoves) {
    // Headless boxes are recorded instead of waiting for a click. The list is cleared next because
    // it is shared by the process and the test counts its entries.
    plat::SetMessageBoxHeadless(true);
    plat::ClearShownMessageBoxes();
    // Signature 0xF60 splits into nibbles: family F (1111), model 6 (0110), stepping 0 (0000), as
    // the message text below prints them. Feature bit 23 is MMX and bit 15 is conditional moves.
    mondrel::CpuFacts cpu{0x00000F60u, (1u << 23) | (1u << 15), "GenuineTest"};
    EXPECT_EQ(mondrel::CheckProcessor(cpu), 1);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());

    // The two functions answer in opposite senses. CheckProcessor returns 1 for a usable processor
    // and 0 otherwise, while ProcessorStatusText returns 0 when usable, 2 without MMX and 3
    // without conditional moves. Of the two calls made here, just one shows a box.
    cpu.features = 1u << 15;
    EXPECT_EQ(mondrel::ProcessorStatusText(cpu), 2);
    EXPECT_EQ(mondrel::CheckProcessor(cpu), 0);
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    const plat::ShownMessageBox box = plat::ShownMessageBoxes()[0];
    EXPECT_EQ(box.caption, "CPUID Infomation");
    EXPECT_EQ(box.text, "NO MMX INSTRUCTION SET SUPPORTED\nVENDOR STRING: GenuineTest\nFAMILY: 1111\nMODEL: 0110\n"
                        "STEPPING: 0000");
    cpu.features = 1u << 23;
    EXPECT_EQ(mondrel::ProcessorStatusText(cpu), 3);
    // This machine's processor passes.
    EXPECT_EQ(mondrel::ProcessorStatusText(mondrel::ReadCpuFacts()), 0);
}

// ---- jobs through the loaded library ----

using MondrelProc = intptr_t (*)(MondrelParam*);

// A test calls Load, starts a job through mondrel_ on a Page, feeds it with Command or Run, and
// ends the worker before it returns. That order matters because TearDown frees the library, whose
// code the worker thread runs.
class MondrelJob : public ::testing::Test {
protected:
    // Copies the library into a folder of its own with the given settings
    // files and loads it from there.
    void Load(const std::string& gmatbl = "") {
        folder_ = MakeTempDir("mondrel");
        const std::string copy = plat::JoinPath(folder_, "mondrel.so");
        std::filesystem::copy_file(KORVANE_MONDREL_PATH, copy);
        // The file is in place before the library is loaded, so it is found whenever the library
        // reads it. An empty argument writes none, which gives a job without gamma tables.
        if (!gmatbl.empty()) {
            ASSERT_TRUE(WriteFile(plat::JoinPath(folder_, "gmatbl.txt"), gmatbl));
        }
        module_ = plat::LoadLibraryA(copy.c_str());
        ASSERT_NE(module_, nullptr);
        mondrel_ = reinterpret_cast<MondrelProc>(plat::GetProcAddress(module_, "Mondrel"));
        ASSERT_NE(mondrel_, nullptr);
    }
    void TearDown() override {
        // module_ stays null when Load stopped before or at the loading step.
        if (module_) plat::FreeLibrary(module_);
    }

    // The low halves of zmx and zmy carry the source size and the high halves the reduced size;
    // zero there means no reduction. The remaining zero fields mean no clip, gamma set 0 and no
    // filter.
    static MondrelParam Page(int w, int h, uint32_t thr) {
        MondrelParam m{};
        m.zmx = static_cast<uint32_t>(w);
        m.zmy = static_cast<uint32_t>(h);
        m.thr = thr;
        return m;
    }

    static void Command(MondrelParam& m, uint32_t ctl) { mondreltest::JobCommand(m, ctl); }
    static void EndJob(MondrelParam& m, intptr_t thread) { mondreltest::JobEnd(m, thread); }

    // Feeds the page in batches of `batch` rows until the page is complete;
    // returns the rows fed by then (exact for batches of one row).
    static int Run(MondrelParam& m, const std::vector<uint8_t>& page, std::vector<uint8_t>& out, int batch) {
        // The job fills in bwx when it starts: row bytes in the low half, output rows in the high
        // half. Run can therefore be called only after a successful start.
        const int w = static_cast<int>(m.zmx & 0xFFFF), h = static_cast<int>(m.zmy & 0xFFFF);
        const int rb = static_cast<int>(m.bwx & 0xFFFF);
        // The 0xAA fill is neither black nor white, so an output row that was never written shows
        // up as wrong pixels.
        out.assign(static_cast<size_t>(rb) * (m.bwx >> 16), 0xAA);
        int fed = 0, rows = 0;
        // The bound ends the loop for a job that never reports completion; the caller then sees -1
        // instead of a hang.
        while (fed < 100000) {
            // The job needs more fed rows than the page has, so the source pointer stops at the
            // last row. With 70 rows, the batches at fed 70 to 84 still point at row 69, inside
            // the buffer.
            m.spt = page.data() + static_cast<size_t>(std::min(fed, h - 1)) * w;
            m.dpt = out.data() + static_cast<size_t>(rows) * rb;
            Command(m, static_cast<uint32_t>(batch));
            // After a command the low bits of ctl hold the rows written by that command alone, so
            // they are summed to place the next output pointer.
            rows += static_cast<int>(m.ctl & kMondrelRowMask);
            fed += batch;
            if (m.ctl & kMondrelEnd) return fed;
        }
        return -1;
    }

    std::string folder_;
    plat::HMODULE module_ = nullptr;
    MondrelProc mondrel_ = nullptr;
};

// A page whose truth is known: value (x * 5 + y * 3) % 256.
std::vector<uint8_t> DrawPage(int w, int h) {
    std::vector<uint8_t> page(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) page[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x * 5 + y * 3) % 256);
    return page;
}

// The leftmost pixel is the highest bit: x = 10 is in byte 1 and is shifted down by 5. A set bit
// is white.
bool Bit(const std::vector<uint8_t>& out, int rb, int row, int x) {
    return (out[static_cast<size_t>(row) * rb + x / 8] >> (7 - x % 8)) & 1;
}

TEST_F(MondrelJob, FixedThresholdPageWithoutGammaFileIsTheThresholdedPage) {
    Load();
    const int w = 100, h = 70;
    const auto page = DrawPage(w, h);
    // Kept to show at the end that the job does not change its source page.
    const auto before = page;
    for (uint32_t t : {0u, 127u, 200u}) {
        MondrelParam m = Page(w, h, t);
        const intptr_t thread = mondrel_(&m);
        ASSERT_NE(thread, -1);
        EXPECT_EQ(m.ctl, 0u);
        EXPECT_EQ(plat::WaitForSingleObject(m.pgm, 0), plat::WAIT_OBJECT_0);  // still set
        // A row of 100 pixels takes 13 bytes and is padded to 16.
        EXPECT_EQ(m.bwx, (70u << 16) | 16u);
        std::vector<uint8_t> out;
        // The last output row comes 15 fed rows after the last page row, so 70 rows need 85.
        EXPECT_EQ(Run(m, page, out, 1), h + 15) << t;
        // The threshold counts from the white end: 127 makes values above 128 white, 200 makes
        // values above 55 white. Zero selects the same limit as 127.
        const int limit = t == 0 ? 128 : 255 - static_cast<int>(t);
        int wrong = 0;
        // Mismatches are counted, so a broken page gives one failure and not thousands. Columns
        // 100 to 127 are padding and must be white.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 128; ++x)
                wrong += Bit(out, 16, y, x) != (x >= w || page[static_cast<size_t>(y) * w + x] > limit);
        EXPECT_EQ(wrong, 0) << t;
        EndJob(m, thread);
    }
    EXPECT_EQ(page, before);
}

TEST_F(MondrelJob, GammaTableOfTheSetAndMethodMapsTheSource) {
    // Table 0 inverts, table 8 (set 1) maps everything to white.
    std::string gmatbl;
    // Written highest first: the line for i = 16 starts with ef, which is 255 - 16.
    for (int i = 0; i < 256; i += 16) {
        std::ostringstream s;
        for (int j = 0; j < 16; ++j) s << std::hex << 255 - (i + j) << ' ';
        gmatbl += s.str() + "\n";
    }
    std::string white;
    for (int i = 0; i < 16; ++i) white += "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff\n";
    std::string table;
    // A set spans eight tables, so eight inverting copies fill set 0 and the white table lands at
    // index 8, the first of set 1.
    for (int t = 0; t < 8; ++t) table += gmatbl;
    Load(table + white);
    const int w = 64, h = 64;
    const auto page = DrawPage(w, h);
    for (uint32_t set : {0u, 1u, 2u}) {
        MondrelParam m = Page(w, h, 127);
        m.gma = set;
        const intptr_t thread = mondrel_(&m);
        ASSERT_NE(thread, -1);
        std::vector<uint8_t> out;
        Run(m, page, out, 40);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // With threshold 127 the limit is 128. A source value of 100 becomes 155 in set 0
                // and prints white, while in set 2 it stays 100 and prints black.
                const int v = page[static_cast<size_t>(y) * w + x];
                const int mapped = set == 0 ? 255 - v : set == 1 ? 255 : v;  // set 2: table 16 is not loaded
                wrong += Bit(out, 8, y, x) != (mapped > 128);
            }
        EXPECT_EQ(wrong, 0) << set;
        EndJob(m, thread);
    }
}

TEST_F(MondrelJob, BatchesStopAtCompletionAndCompletedPagesStayComplete) {
    Load();
    const int w = 64, h = 64;
    const auto page = DrawPage(w, h);
    std::vector<uint8_t> out(8 * 64);
    MondrelParam m = Page(w, h, 127);
    const intptr_t thread = mondrel_(&m);
    ASSERT_NE(thread, -1);
    m.spt = page.data();
    m.dpt = out.data();
    // The count is an upper limit: 65535 rows are offered, and the job stops by itself once the 64
    // output rows are written.
    Command(m, 0xFFFF);
    EXPECT_EQ(m.ctl, kMondrelEnd | 64u);
    m.dpt = nullptr;  // nothing more may be written
    Command(m, 0);
    EXPECT_EQ(m.ctl, kMondrelEnd | 64u);  // row count 0 answers the status again
    // A further batch on a complete page reports the end with zero rows, since the count covers
    // just that command.
    Command(m, 5);
    EXPECT_EQ(m.ctl, kMondrelEnd);

    // A restart takes the next page in the same thread; bit 18 writes it
    // bottom-up from dpt on.
    std::vector<uint8_t> up(8 * 64);
    m.thr = 127;
    Command(m, kMondrelRestart | kMondrelOutputUp);
    EXPECT_EQ(m.ctl, 0u);
    m.spt = page.data();
    // Writing bottom-up starts at the last row in memory, byte 504, and steps back 8 bytes a row,
    // so row y of the first output must equal row 63 - y here.
    m.dpt = up.data() + 8 * 63;
    Command(m, 0xFFFF | kMondrelBusy);
    EXPECT_EQ(m.ctl, kMondrelEnd | 64u);
    for (int y = 0; y < h; ++y)
        EXPECT_TRUE(std::equal(out.begin() + 8 * y, out.begin() + 8 * y + 8, up.begin() + 8 * (63 - y))) << y;
    EndJob(m, thread);
}

TEST_F(MondrelJob, BottomUpSourceAndClipGiveTheCutOutRows) {
    Load();
    const int w = 200, h = 100;
    const auto page = DrawPage(w, h);
    // Source rows bottom-up in memory; clip left 3, width 100, top 10, height 64.
    std::vector<uint8_t> flipped(page.size());
    for (int y = 0; y < h; ++y) std::copy_n(page.begin() + y * w, w, flipped.begin() + (h - 1 - y) * w);
    MondrelParam m = Page(w, h, 127);
    // Both clip fields hold the offset in the high half and the size in the low half.
    m.cpx = (3u << 16) | 100u;
    m.cpy = (10u << 16) | 64u;
    m.ctl = kMondrelSourceUp;
    const intptr_t thread = mondrel_(&m);
    ASSERT_NE(thread, -1);
    EXPECT_EQ(m.bwx, (64u << 16) | 16u);
    std::vector<uint8_t> out(16 * 64, 0xAA);
    // With the source bottom-up, spt points at the last row in memory, which is the top row of the
    // image, and later rows lie before it.
    m.spt = flipped.data() + (h - 1) * w;
    m.dpt = out.data();
    // The 15 rows of delay and the 10 clipped rows add up to 25, the largest count that still
    // writes nothing. dpt therefore stays where it is for the next command.
    Command(m, 25);  // reduced rows 0-9 pass before the clip
    EXPECT_EQ(m.ctl, 0u);
    // Image row 25 lies at memory row 74, which is 100 - 1 - 25.
    m.spt = flipped.data() + (h - 1 - 25) * w;
    Command(m, 0xFFFF);
    EXPECT_EQ(m.ctl, kMondrelEnd | 64u);
    int wrong = 0;
    for (int r = 0; r < 64; ++r)
        for (int x = 0; x < 128; ++x)  // the bits past the clip width are the next pixels
            wrong += Bit(out, 16, r, x) != (page[static_cast<size_t>(r + 10) * w + x + 3] > 128);
    EXPECT_EQ(wrong, 0);
    EndJob(m, thread);
}

TEST_F(MondrelJob, RefusedSettingsLeaveNoThreadAndNoEvent) {
    Load();
    struct Refusal {
        const char* what;
        uint32_t zmx, zmy, cpx, thr, flt;
    };
    // Each row breaks one limit. The clip at 50 with width 64 ends at 114 on a page 100 wide, and
    // a quarter of 12000 is 3000, so 2999 is one too small.
    const Refusal cases[] = {
        {"method nibble 4", 100, 100, 0, 0x40000000u, 0},
        {"width 0", 0, 100, 0, 0, 0},
        {"width 12001", 12001, 100, 0, 0, 0},
        {"height below 64", 100, 63, 0, 0, 0},
        {"clip width 0 at 16", 100, 100, 0x00100000u, 0, 0},
        {"clip past the width", 100, 100, (50u << 16) | 64u, 0, 0},
        {"reduced width below a quarter", 12000 | (2999u << 16), 100, 0, 0, 0},
    };
    // Counted after Load, so handles that loading opened are part of the baseline.
    const size_t handles = plat::OpenHandleCount();
    for (const Refusal& c : cases) {
        MondrelParam m{};
        m.zmx = c.zmx, m.zmy = c.zmy, m.cpx = c.cpx, m.thr = c.thr, m.flt = c.flt;
        EXPECT_EQ(mondrel_(&m), -1) << c.what;
        EXPECT_EQ(plat::WaitForSingleObject(m.evt, 0), plat::WAIT_FAILED) << c.what;  // closed
        EXPECT_EQ(plat::OpenHandleCount(), handles) << c.what;
    }
    // An end command in ctl before the job starts: nothing is made.
    MondrelParam ended = Page(100, 100, 0);
    ended.ctl = kMondrelEnd;
    EXPECT_EQ(mondrel_(&ended), -1);
    EXPECT_EQ(ended.evt, nullptr);
    EXPECT_EQ(ended.pgm, nullptr);
    EXPECT_EQ(plat::OpenHandleCount(), handles);
    // The greatest width and the least height are both accepted. 12000 pixels fill exactly 1500
    // bytes, so no padding is added.
    MondrelParam wide = Page(12000, 64, 0);
    const intptr_t thread = mondrel_(&wide);
    ASSERT_NE(thread, -1);
    EXPECT_EQ(wide.bwx, (64u << 16) | 1500u);
    EndJob(wide, thread);
    EXPECT_EQ(plat::OpenHandleCount(), handles);  // the end closed both events
}

TEST_F(MondrelJob, RestartWithTheOcrMethodEndsTheGeneralWorker) {
    Load();
    MondrelParam m = Page(64, 64, 0);
    const intptr_t thread = mondrel_(&m);
    ASSERT_NE(thread, -1);
    // The method is in the top nibble of thr, and a restart reads it again. This worker cannot
    // switch to method 1, so it refuses and its thread ends without an end command; the test then
    // waits for it and closes the three handles itself.
    m.thr = 0x10000000u;
    Command(m, kMondrelRestart);
    EXPECT_TRUE(m.ctl & kMondrelRefused);
    auto h = reinterpret_cast<plat::HANDLE>(thread);
    EXPECT_EQ(plat::WaitForSingleObject(h, 10000), plat::WAIT_OBJECT_0);
    plat::CloseHandle(h);
    EXPECT_TRUE(plat::CloseHandle(m.evt));  // the events stay the caller's
    EXPECT_TRUE(plat::CloseHandle(m.pgm));
}

TEST_F(MondrelJob, ArgumentDumpIsAppendedOnlyWhenTheFileExists) {
    Load();
    const std::string dir = MakeTempDir("cwd");
    // The dump file is looked for in the working directory of the process, not beside the library.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    MondrelParam m = Page(64, 64, 0);
    intptr_t thread = mondrel_(&m);
    ASSERT_NE(thread, -1);
    EndJob(m, thread);
    EXPECT_FALSE(std::filesystem::exists("dmparg.txt"));

    // An empty file is enough to turn the dump on.
    ASSERT_TRUE(WriteFile(plat::JoinPath(dir, "dmparg.txt"), ""));
    for (int i = 0; i < 2; ++i) {
        // The finished job has written into m, so it is set up afresh for the next start.
        m = Page(64, 64, 0);
        thread = mondrel_(&m);
        ASSERT_NE(thread, -1);
        EndJob(m, thread);
    }
    const std::string dump = ReadFile(plat::JoinPath(dir, "dmparg.txt"));
    // A job appends 17 lines, the last being the row of stars, so two jobs make 34.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 34);
    // Two lines of 18 characters. Zero prints as ten zeros without the 0x prefix, while the width
    // 64 below prints as 0x00000040, as printf does with %#010x.
    EXPECT_EQ(dump.substr(0, 36), " wnd : 0000000000\n gma : 0000000000\n");
    EXPECT_NE(dump.find(" zmx : 0x00000040\n"), std::string::npos);
    EXPECT_NE(dump.find(" aux : 0000000000\n***********************\n"), std::string::npos);
}

}  // namespace
