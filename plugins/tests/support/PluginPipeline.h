// The fixture of the plug-ins' integration tests: a private copy of the
// pipeline core with copies of the plug-ins under test in a module folder
// of the test, a pipeline built from them, and pages run through it by the
// core's own worker threads, as the data source runs them.
#pragma once

#include "pipeline/include/OnxipCore.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace plugin_test {

// One member per export of the core, named after it without "Onxip".
struct CoreApi {
#define ONXIP_TEST_EXPORT(name) decltype(&Onxip##name) name = nullptr;
#include "pipeline/OnxipCore/tests/CoreExports.inc"
#undef ONXIP_TEST_EXPORT
};

class PluginPipeline : public ::testing::Test {
protected:
    void TearDown() override;

    // Copies the core, OnxipShare and the plug-in files into the module
    // folder, starts the core and builds a pipeline of the plug-ins with one
    // worker; streams[s] is the output kind mask of stream s on both sides
    // (0: the stream is off).
    void Open(const std::vector<std::string>& pluginFiles,
              std::array<uint32_t, 3> streams = {ONXIP_KIND_MASK_COLOR, 0, 0});

    // Sets a numeric unit parameter for every stream, side and kind level,
    // or for one stream (-1 all) and side (-1 both).
    void SetNum(uint32_t id, int32_t value, int8_t stream = -1, int8_t side = -1);
    // Sets a structure parameter (the block begins with its size).
    void SetStruct(uint32_t id, const void* block);

    // Runs count pages through the pipeline: make(page, i) gives page i
    // (0-based, front side) its images and values before it is queued,
    // take(page, i) reads it once its units have run (pages made from page
    // i, such as split halves, are taken with the same i). pagesBack is the
    // number of pages the host must get back (-1: count). The run's result.
    int32_t Run(int count, const std::function<void(uint32_t page, int i)>& make,
                const std::function<void(uint32_t page, int i)>& take, int pagesBack = -1);

    // Calls one unit of a plug-in of the pipeline on a page outside a run,
    // with the ext-info a worker gives it (stream, side, the stream's output
    // kinds): the unit's status.
    int32_t CallUnit(const std::string& plugin, const std::string& unitName, uint32_t page, int8_t stream,
                     uint32_t kindMask, int8_t side = 0);

    // The page record, for reading and changing fields.
    OnxipPageInfo Record(uint32_t page);
    void StoreRecord(uint32_t page, const OnxipPageInfo& record);
    // Hands the page an image of the stream (pixels from the pipeline's memory).
    void Attach(uint32_t page, uint32_t stream, OnxipImageInfo image);
    // The stream's image of a kind; false when the page holds none.
    bool Image(uint32_t page, uint32_t stream, int32_t kind, OnxipImageInfo* image);

    CoreApi api;
    uint32_t pl = 0;
    std::string folder;

private:
    static int32_t Callback(uint32_t reason, uint32_t pl, uint32_t a, uint32_t b, uint32_t c);
    void* core_ = nullptr;
    int fed_ = 0, count_ = 0, taken_ = 0;
    const std::function<void(uint32_t, int)>* make_ = nullptr;
    const std::function<void(uint32_t, int)>* take_ = nullptr;
};

// A pipeline image record of width x height pixels of the depth, its pixels
// allocated from the pipeline's memory (not initialised).
OnxipImageInfo NewImage(uint32_t width, uint32_t height, uint8_t bitsPerPixel, uint16_t dpi);

}  // namespace plugin_test
