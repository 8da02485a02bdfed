// A loaded copy of the option and a whole-page job driven through its
// handshake, for the tests of the methods: pages are drawn with known
// truth and the 1-bit output read back pixel by pixel.
#pragma once

#include "companions/mondrel/Mondrel.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mondreltest {

// A grey page, 0 = black, 255 = white.
struct Grey {
    int w = 0, h = 0;
    std::vector<uint8_t> v;
    Grey(int w_, int h_, uint8_t fill) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_, fill) {}
    uint8_t& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    void Fill(int x0, int y0, int x1, int y1, uint8_t value) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) at(x, y) = value;
    }
};

// The 1-bit output of a job (1 = white) and what the handshake reported.
struct Result {
    int rows = 0, rowBytes = 0, fed = 0;
    std::vector<uint8_t> bits;
    bool white(int x, int y) const { return (bits[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1; }
    int blackIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += white(x, y) ? 0 : 1;
        return n;
    }
};

// One command: the caller's side of the handshake.
inline void JobCommand(MondrelParam& m, uint32_t ctl) {
    m.ctl = ctl;
    plat::ResetEvent(m.pgm);
    plat::SetEvent(m.evt);
    ASSERT_EQ(plat::WaitForSingleObject(m.pgm, 10000), plat::WAIT_OBJECT_0);
}

// Ends the job and waits for its thread, whose handle it closes.
inline void JobEnd(MondrelParam& m, intptr_t thread) {
    m.ctl = kMondrelEnd;
    plat::ResetEvent(m.pgm);
    plat::SetEvent(m.evt);
    auto h = reinterpret_cast<plat::HANDLE>(thread);
    EXPECT_EQ(plat::WaitForSingleObject(h, 10000), plat::WAIT_OBJECT_0);
    plat::CloseHandle(h);
}

using MondrelEntry = intptr_t (*)(MondrelParam*);

class MondrelPages : public ::testing::Test {
protected:
    void Load(const std::string& gmatbl = "") {
        folder_ = plat::test::MakeTempDir("mondrel");
        const std::string copy = plat::JoinPath(folder_, "mondrel.so");
        std::filesystem::copy_file(KORVANE_MONDREL_PATH, copy);
        if (!gmatbl.empty()) { ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder_, "gmatbl.txt"), gmatbl)); }
        module_ = plat::LoadLibraryA(copy.c_str());
        ASSERT_NE(module_, nullptr);
        entry_ = reinterpret_cast<MondrelEntry>(plat::GetProcAddress(module_, "Mondrel"));
        ASSERT_NE(entry_, nullptr);
    }
    void TearDown() override {
        if (module_) plat::FreeLibrary(module_);
    }

    static MondrelParam Settings(const Grey& g, uint32_t thr, uint32_t flt = 0, uint32_t nrs = 0) {
        MondrelParam m{};
        m.zmx = static_cast<uint32_t>(g.w);
        m.zmy = static_cast<uint32_t>(g.h);
        m.thr = thr, m.flt = flt, m.nrs = nrs;
        return m;
    }

    static void Command(MondrelParam& m, uint32_t ctl) { JobCommand(m, ctl); }
    static void End(MondrelParam& m, intptr_t thread) { JobEnd(m, thread); }

    // Feeds the page in batches until it is complete; the record's sizes
    // may ask for reduction and clip.
    static void Feed(MondrelParam& m, const Grey& g, Result& r, int batch) {
        r.rows = static_cast<int>(m.bwx >> 16);
        r.rowBytes = static_cast<int>(m.bwx & 0xFFFF);
        r.bits.assign(static_cast<size_t>(r.rows) * r.rowBytes, 0xAA);
        int rows = 0;
        r.fed = 0;
        while (r.fed < 100000) {
            m.spt = g.v.data() + static_cast<size_t>(std::min(r.fed, g.h - 1)) * g.w;
            m.dpt = r.bits.data() + static_cast<size_t>(rows) * r.rowBytes;
            Command(m, static_cast<uint32_t>(batch));
            rows += static_cast<int>(m.ctl & kMondrelRowMask);
            r.fed += batch;
            if (m.ctl & kMondrelEnd) break;
        }
        EXPECT_EQ(rows, r.rows);
    }

    // One whole job: start, feed, end. False when the job was refused.
    bool Job(MondrelParam m, const Grey& g, Result& r, int batch = 1) {
        const intptr_t thread = entry_(&m);
        if (thread == -1) return false;
        Feed(m, g, r, batch);
        End(m, thread);
        return true;
    }

    std::string folder_;
    plat::HMODULE module_ = nullptr;
    MondrelEntry entry_ = nullptr;
};

}  // namespace mondreltest
