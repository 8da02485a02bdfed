// OnxipShare as its callers reach it: loaded by its Windows name from the
// pipeline core's folder, the JPEG functions by ordinal and by name.
#include "platform/outside/OnxipShare/OnxipShare.h"
#include "platform/outside/OnxipShare/tests/ShareLibrary.h"

#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OnxipShare, ExportsByOrdinalAndNameEncodeAndDecode) {
    plat::HMODULE lib = LoadShareLibrary();
    ASSERT_NE(lib, nullptr);
    auto init = reinterpret_cast<PFN_ijlInit>(plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(2)));
    auto free = reinterpret_cast<PFN_ijlFree>(plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(3)));
    auto read = reinterpret_cast<PFN_ijlRead>(plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(4)));
    auto rotate = reinterpret_cast<PFN_OnxipShareSetRotateFlags>(plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(115)));
    auto write = reinterpret_cast<PFN_ijlWrite>(plat::GetProcAddress(lib, "ijlWrite"));
    ASSERT_TRUE(init && free && read && rotate && write);
    EXPECT_EQ(plat::GetProcAddress(lib, "ijlInit"), reinterpret_cast<plat::FARPROC>(init));
    EXPECT_EQ(rotate(3), 0);

    std::vector<uint8_t> grey(16 * 8, 200), jpg(4096), back(16 * 8);
    plat::JPEG_CORE_PROPERTIES p;
    // The pixels of a 16 x 8 grey image.
    const auto greyImage = [&p](std::vector<uint8_t>& pixels) {
        p.DIBBytes = pixels.data();
        p.DIBWidth = 16;
        p.DIBHeight = 8;
        p.DIBChannels = 1;
        p.DIBColor = plat::IJL_G;
    };
    ASSERT_EQ(init(&p), 0);
    greyImage(grey);
    p.JPGBytes = jpg.data();
    p.JPGSizeBytes = static_cast<uint32_t>(jpg.size());
    ASSERT_EQ(write(&p, plat::IJL_JBUFF_WRITEWHOLEIMAGE), 0);
    const uint32_t written = p.JPGSizeBytes;
    free(&p);

    ASSERT_EQ(init(&p), 0);
    p.JPGBytes = jpg.data();
    p.JPGSizeBytes = written;
    ASSERT_EQ(read(&p, plat::IJL_JBUFF_READPARAMS), 0);
    EXPECT_EQ(p.JPGChannels, 1);
    greyImage(back);
    ASSERT_EQ(read(&p, plat::IJL_JBUFF_READWHOLEIMAGE), 0);
    free(&p);
    EXPECT_NEAR(back[0], 200, 2);
    EXPECT_NEAR(back[127], 200, 2);
    plat::FreeLibrary(lib);
}

}  // namespace
