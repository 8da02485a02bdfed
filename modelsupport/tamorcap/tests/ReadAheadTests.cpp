// The pieces of the read-ahead readers: the JPEG splitter, the colour
// reordering, the per-bit-depth read chunks and the temporary buffer.
#include <gtest/gtest.h>

#include <vector>

#include "modelsupport/tamorcap/image/TempBuffer.h"
#include "modelsupport/tamorcap/scanif/ReadAhead.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Start of image, a frame 200 samples wide, a start of scan.
Bytes Header() {
    return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0xC8, 0x01, 0x01, 0x11, 0x00,
            0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
}
Bytes HeaderHalved() {
    Bytes h = Header();
    h[10] = 0x64;  // 100 samples per line
    return h;
}

// Runs the splitter over the stream cut at the given positions.
void SplitInBlocks(Bytes stream, const std::vector<size_t>& cuts, Bytes& front, Bytes& back) {
    tamorcap::JpegSplitter splitter;
    splitter.Reset();
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t end : ends) {
        Bytes f(end - from + 2), b(end - from + 2);
        DWORD fc = 0, bc = 0;
        splitter.Split(stream.data() + from, static_cast<DWORD>(end - from), f.data(), &fc, b.data(), &bc);
        front.insert(front.end(), f.begin(), f.begin() + fc);
        back.insert(back.end(), b.begin(), b.begin() + bc);
        from = end;
    }
}

TEST(JpegSplitter, RestartIntervalsAlternateBetweenTheSides) {
    // Intervals front, back, front, back, front, back; the last ends with EOI.
    Bytes stream = Header();
    const Bytes scan = {0x11, 0xFF, 0xD0, 0x22, 0xFF, 0xD1, 0x33, 0xFF, 0xD2, 0x44, 0xFF, 0xD3,
                        0x55, 0xFF, 0xD4, 0x66, 0xFF, 0xD9};
    stream.insert(stream.end(), scan.begin(), scan.end());
    Bytes expectFront = HeaderHalved(), expectBack = HeaderHalved();
    for (uint8_t v : {0x11, 0xFF, 0xD0, 0x33, 0xFF, 0xD1, 0x55, 0xFF, 0xD9}) expectFront.push_back(v);
    for (uint8_t v : {0x22, 0xFF, 0xD0, 0x44, 0xFF, 0xD1, 0x66, 0xFF, 0xD9}) expectBack.push_back(v);

    const size_t scanStart = Header().size();
    const size_t eoiBlock = scanStart + 15;
    const std::vector<std::vector<size_t>> cuttings = {
        {},                              // one block
        {scanStart + 11},                // a block ends with 0xFF, the next starts with D3
        {scanStart + 4, scanStart + 7},  // cuts inside intervals
        {eoiBlock},                      // the block with the end holds no front cut
    };
    for (const auto& cuts : cuttings) {
        SCOPED_TRACE(cuts.empty() ? 0 : cuts[0]);
        Bytes front, back;
        SplitInBlocks(stream, cuts, front, back);
        EXPECT_EQ(back, expectBack);
        if (cuts.size() == 1 && cuts[0] == eoiBlock) {
            // The front's last restart marker went out earlier: its stream
            // gets an end marker of its own after it.
            Bytes f = expectFront;
            f.back() = 0xD2;
            f.push_back(0xFF);
            f.push_back(0xD9);
            EXPECT_EQ(front, f);
        } else {
            EXPECT_EQ(front, expectFront);
        }
    }
}

TEST(ColourReorder, PixelsMoveFromTheDeviceOrderToTheTransferOrder) {
    const Bytes device = {1, 2, 3, 4, 5, 6, 7};
    Bytes same = device;
    tamorcap::ReorderColorComponents(same.data(), 7, 5, 5);
    EXPECT_EQ(same, device);
    Bytes swapped = device;
    tamorcap::ReorderColorComponents(swapped.data(), 7, 5, 3);
    EXPECT_EQ(swapped, (Bytes{3, 2, 1, 6, 5, 4, 7}));  // the odd byte is no pixel
    Bytes back = swapped;
    tamorcap::ReorderColorComponents(back.data(), 7, 3, 5);
    EXPECT_EQ(back, device);
}

// Every pair of colour orders: each component lands at its transfer
// position. The orders as byte positions of the components, codes 1-6.
TEST(ColourReorder, EveryPairOfOrders) {
    constexpr uint8_t kPositions[7][3] = {
        {2, 0, 1}, {2, 0, 1}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0}, {0, 1, 2}, {0, 2, 1},
    };
    // Runs of every length near the five-, 21- and 32-pixel steps of the
    // shuffles, and long ones, each followed by a byte that is no pixel.
    for (const int count : {1, 5, 6, 10, 11, 16, 17, 20, 21, 22, 31, 32, 33, 37, 42, 43, 63, 64, 65, 80, 96, 250}) {
    for (int device = 1; device <= 6; ++device) {
        for (int transfer = 1; transfer <= 6; ++transfer) {
            Bytes pixels;
            for (uint8_t pixel = 0; pixel < count; ++pixel) {
                Bytes p(3);
                for (int component = 0; component < 3; ++component) {
                    p[kPositions[device][component]] = static_cast<uint8_t>(3 * pixel + component);
                }
                pixels.insert(pixels.end(), p.begin(), p.end());
            }
            pixels.push_back(0xEE);
            tamorcap::ReorderColorComponents(pixels.data(), static_cast<DWORD>(pixels.size()), device, transfer);
            for (int pixel = 0; pixel < count; ++pixel) {
                for (int component = 0; component < 3; ++component) {
                    ASSERT_EQ(pixels[3 * pixel + kPositions[transfer][component]], uint8_t(3 * pixel + component))
                        << "orders " << device << " to " << transfer << ", pixel " << pixel << " of " << count;
                }
            }
            ASSERT_EQ(pixels.back(), 0xEE);
        }
    }
    }
}

TEST(ReadChunks, PerDepthWithTheLastDepthAndTheOverride) {
    tamorcap::ReadChunkSettings& c = tamorcap::ReadChunks();
    const tamorcap::ReadChunkSettings saved = c;
    c = {};
    c.chunk1 = 1000;
    c.chunk8 = 8000;
    c.chunk24 = 24000;
    EXPECT_EQ(tamorcap::ReadChunkForDepth(0), 1000u);  // depth 1 at first
    EXPECT_EQ(tamorcap::ReadChunkForDepth(24), 24000u);
    EXPECT_EQ(tamorcap::ReadChunkForDepth(0), 24000u);
    EXPECT_EQ(tamorcap::ReadChunkForDepth(16), 1000u);
    EXPECT_EQ(tamorcap::ReadChunkForDepth(8), 8000u);
    c.override64k = 1;
    for (WORD depth : {0, 1, 8, 24, 16}) EXPECT_EQ(tamorcap::ReadChunkForDepth(depth), 65536u) << depth;
    c = saved;
}

TEST(TempBufferAccess, ReadsBackWhatWasAppendedAndReportsTheEnd) {
    CTempBuffer& t = tamorcap::TempBuffer();
    t.FreeAll();
    t.chunkSize = 16;
    Bytes data(40);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(tamorcap::AppendToTempBuffer(25, data.data()), 0);
    ASSERT_EQ(tamorcap::AppendToTempBuffer(15, data.data() + 25), 0);
    t.cursor = 0;
    Bytes out(30);
    DWORD n = 0;
    EXPECT_EQ(tamorcap::ReadFromTempBuffer(out.data(), 30, &n), 0);
    EXPECT_EQ(n, 30u);
    EXPECT_EQ(tamorcap::ReadFromTempBuffer(out.data() + 0, 30, &n), 8);
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(out[9], 39);
    // Everything read: a further read ends at once and does not start over.
    EXPECT_EQ(tamorcap::ReadFromTempBuffer(out.data(), 30, &n), 8);
    EXPECT_EQ(n, 0u);
    t.FreeAll();
}

}  // namespace
