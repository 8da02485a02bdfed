// The deskew-and-cropping plug-in run by the real pipeline core: the core
// and the plug-in are copied into a module folder of the test and loaded as
// the data source loads them; pages go through the pipeline run, fed and
// taken by a small host.
#pragma once

#include "pipeline/include/OnxipCore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace onxdc_test {

// A page for the run: its image, its record fields and page parameters.
struct PageIn {
    OnxipImageInfo image{};      // pipeline memory; the page takes it
    OnxipImageInfo grayImage{};  // an optional second image of the stream
    uint8_t side = 0;
    uint8_t source = 1;          // 2: flatbed
    uint8_t background = 1;      // 1 black, 2 white
    uint8_t carrierState = 0;
    uint8_t cropState = 1;
    uint8_t rqmxState = 0;
    uint32_t stateFlags = 0;
    int32_t pageWidth = 0;       // ONXIP_PAGE_PARAM_WIDTH and the others, 1/100 mm
    int32_t pageLength = 0;
    int32_t areaLeft = 0;
    int32_t areaTop = 0;
};

// What the host read from a page it took.
struct PageOut {
    uint32_t resultCode = 0;
    uint8_t cropState = 0;
    uint8_t rqmxState = 0;
    uint8_t carrierState = 0;
    uint8_t joined = 0;        // byte 72
    uint32_t stateFlags = 0;
    int32_t cropOverUnder = 0;
    int32_t streakNoiseCount = 0;  // page parameter 0x383, 0 when never written
    uint32_t width = 0, height = 0, bytesPerLine = 0;
    uint8_t bits = 0;
    uint16_t dpi = 0;
    std::vector<uint8_t> pixels;  // height rows of bytesPerLine
    bool hasGray = false;
    uint32_t grayWidth = 0, grayHeight = 0;

    const uint8_t* Pixel(uint32_t x, uint32_t y) const {
        return pixels.data() + static_cast<size_t>(y) * bytesPerLine + x * (bits / 8);
    }
};

// The libraries the plug-in imports, in the process (ImportedLibraries.h).
bool LoadImportedLibraries();

class PluginPipeline : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the core from the module folder and makes the pipeline (after
    // the test has put its files there).
    void StartCore();
    // Sets a numeric unit parameter of the plug-in.
    void SetParam(uint32_t id, int32_t value);
    // Runs the pages through the pipeline; the pages as the host took them.
    std::vector<PageOut> Run(std::vector<PageIn> pages, uint32_t kinds = ONXIP_KIND_MASK_COLOR);

    std::string moduleFolder;
    uint32_t pl = 0;
    // Pages a unit takes out of the run (a joined front page): Run expects
    // that many fewer pages back.
    size_t pagesLeavingTheRun = 0;
    void* module = nullptr;

#define ONXDC_CORE_EXPORT(name) decltype(&Onxip##name) name = nullptr;
#include "plugins/OnxipDeskewCropping/tests/CoreExports.inc"
#undef ONXDC_CORE_EXPORT

private:
    static int32_t HostCallback(uint32_t reason, uint32_t pl, uint32_t a, uint32_t b, uint32_t c);
    int32_t FeedPages();
    void TakePages();

    std::vector<PageIn> toFeed_;
    size_t fed_ = 0;
    std::vector<PageOut> taken_;
};

}  // namespace onxdc_test
