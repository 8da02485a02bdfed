// Scans through the whole stack as an application does it: the data source
// manager, twsource, the scan engine and pipeline core, scanctl, the support
// library and the simulated scanner. The received pages are checked against
// what the simulated scanner drew (size, sheet number, side).
//
// The pipeline runs with the test units beside the core (its real geometry
// plug-ins are not built), so these scans use whole-page frames: cutting a
// frame out of the page is the pipeline's work.
#include "source/tests/stack/EndToEndSession.h"

#include <dirent.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of live heap bytes.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <filesystem>

namespace {

using namespace e2e;

// Sizes of the papers in inches.
double PaperWidth(TW_UINT16 paper) { return paper == TWSS_A4 ? 8.27 : 8.5; }
double PaperLength(TW_UINT16 paper) { return paper == TWSS_A4 ? 11.69 : 11.0; }

TEST_F(EndToEnd, PagesArriveInOrderWithTheirWindow) {
    const Window windows[] = {
        {TWPT_GRAY, 150, TWSS_USLETTER, false, TWSX_NATIVE, 2},
        {TWPT_RGB, 200, TWSS_A4, false, TWSX_MEMORY, 2},
        {TWPT_GRAY, 150, TWSS_A4, true, TWSX_NATIVE, 2},
        {TWPT_RGB, 150, TWSS_USLETTER, true, TWSX_MEMORY, 1},
        {TWPT_GRAY, 600, TWSS_USLETTER, false, TWSX_MEMORY, 1},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(testing::Message() << "pixel type " << w.pixelType << ", " << w.dpi << " dpi, paper " << w.paper
                                        << (w.duplex ? ", duplex" : "") << ", mechanism " << w.mech);
        ASSERT_TRUE(Start(w));
        const int images = w.sheets * (w.duplex ? 2 : 1);
        uint32_t firstSheet = 0;  // the device numbers its sheets over its life
        for (int i = 0; i < images; ++i) {
            SCOPED_TRACE(i);
            Page page;
            int pending = -1;
            ASSERT_TRUE(Next(w.mech, page, pending));
            EXPECT_NEAR(page.width, PaperWidth(w.paper) * w.dpi, 8);
            EXPECT_NEAR(page.height, PaperLength(w.paper) * w.dpi, 2);
            EXPECT_EQ(page.bits, w.pixelType == TWPT_RGB ? 24 : w.pixelType == TWPT_GRAY ? 8 : 1);
            ASSERT_TRUE(page.dark);
            const auto label = simscanner::ReadPageLabel(page.width, page.height, w.dpi, w.dpi, page.dark);
            ASSERT_TRUE(label.found);
            if (i == 0) firstSheet = label.sheet;
            EXPECT_EQ(label.sheet, firstSheet + static_cast<uint32_t>(w.duplex ? i / 2 : i));
            EXPECT_EQ(label.back, w.duplex && i % 2 == 1);
            EXPECT_EQ(pending, i + 1 < images ? -1 : 0);
        }
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        enabled_ = false;
    }
}

// Counts of what a process holds: threads, descriptors, files under the
// state root, bytes of live heap blocks.
struct Holdings {
    int threads = 0, descriptors = 0, files = 0;
    long long heapBytes = 0;
};
int CountEntries(const char* dir) {
    int n = 0;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}
Holdings Measure() {
    Holdings h;
    h.threads = CountEntries("/proc/self/task");
    h.descriptors = CountEntries("/proc/self/fd");
    if (const char* root = std::getenv("KORVANE_ROOT")) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) ++h.files;
    }
#if defined(__SANITIZE_ADDRESS__)
    h.heapBytes = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    h.heapBytes = static_cast<long long>(mallinfo2().uordblks);
#endif
    return h;
}

TEST_F(EndToEnd, OpenScanCloseFiftyTimesHoldsNothingMore) {
    const Window small{TWPT_GRAY, 50, TWSS_USLETTER, false, TWSX_MEMORY, 1};
    Holdings first;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) ASSERT_TRUE(Open()) << Status();
        ASSERT_TRUE(Start(small));
        Page page;
        int pending = -1;
        ASSERT_TRUE(Next(TWSX_MEMORY, page, pending));
        EXPECT_EQ(pending, 0);
        Close();
        // The first rounds settle caches and logs; later rounds hold no more.
        if (round == 4) first = Measure();
    }
    const Holdings last = Measure();
    EXPECT_LE(last.threads, first.threads);
    EXPECT_LE(last.descriptors, first.descriptors);
    EXPECT_LE(last.files, first.files);
    // Live heap after 45 more rounds: no more than a page's worth of slack.
    EXPECT_LT(last.heapBytes - first.heapBytes, 1 << 20) << first.heapBytes << " -> " << last.heapBytes;
}

}  // namespace
