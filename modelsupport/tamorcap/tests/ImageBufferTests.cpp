// Colour offsets, the image buffers between the reader thread and the
// consumer (memory and mapped temporary files), and the chunked temporary
// store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/image/ColorOffset.h"
#include "modelsupport/tamorcap/image/FileMappedBuffer.h"
#include "modelsupport/tamorcap/image/ImageBuffer.h"
#include "modelsupport/tamorcap/image/ImageReader.h"
#include "modelsupport/tamorcap/image/TempBuffer.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TempFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(plat::GetTempPath())) {
        out.push_back(e.path().filename().string());
    }
    return out;
}

// ---- Colour offsets

struct OffsetCase {
    bool flatbed;
    uint32_t order;
    int32_t resolution, gap;
    int32_t base, a, b, c;
};

TEST(ColorOffsets, PlaneOffsetsFollowOrderGapAndResolution) {
    const OffsetCase cases[] = {
        {false, 1, 600, 4, 16, 0, 8, 16},    // gap 4 at 600 dpi on the feeder: scaled gap 8
        {false, 1, 600, 0, 0, 0, 0, 0},      // no gap: nothing moves
        {true, 1, 150, 1, 0, 0, 0, 0},       // 1 * 150 / 600 truncates to 0
        {false, 6, 300, 5, 10, 10, 5, 0},    // C first, then B, then A
        {false, 2, 300, 3, 6, 0, 6, 3},      // A, C, B
        {false, 4, 300, 3, 6, 6, 0, 3},      // B, C, A
        {true, 9, 1200, 1, 4, 0, 2, 4},      // unknown order is A, B, C
    };
    for (const OffsetCase& t : cases) {
        std::unique_ptr<CColorOffs_Tovren3C> o;
        if (t.flatbed) {
            o = std::make_unique<CColorOffs_Tovren3C_FB>();
        } else {
            o = std::make_unique<CColorOffs_Tovren3C_ADF>();
        }
        o->Setup(t.order, t.resolution, t.gap, 0);
        int32_t base = -1, a = -1, b = -1, c = -1;
        o->GetReadOffsets(&base, &a, &b, &c, nullptr);
        EXPECT_EQ((std::vector<int32_t>{base, a, b, c}), (std::vector<int32_t>{t.base, t.a, t.b, t.c}))
            << "order " << t.order << " gap " << t.gap << " at " << t.resolution;
    }
}

TEST(ColorOffsets, ExtraValueIsTheScaledSecondGap) {
    CColorOffs_Tovren3C_FB o;
    o.Setup(1, 300, 2, 4);
    int32_t base, a, b, c, extra = -1;
    o.GetReadOffsets(&base, &a, &b, &c, &extra);
    EXPECT_EQ(extra, 2);
    o.GetOffsetsAt(10, &a, &b, &c, &extra);
    EXPECT_EQ((std::vector<int32_t>{a, b, c, extra}), (std::vector<int32_t>{10, 11, 12, 2}));
}

// ---- Image buffers

// A reader whose thread is the producer of a test: it runs `body` and then
// stays alive until told to stop.
class ProducerReader : public CSCImageReader {
public:
    explicit ProducerReader(std::function<void()> b) : CSCImageReader(nullptr, nullptr, nullptr, 0), body(std::move(b)) {}
    ~ProducerReader() override { RequestStop(); }
    void ThreadBody() override {
        body();
        while (running.load()) {
            plat::Sleep(1);
        }
    }
    std::function<void()> body;
};

class ImageBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = tamorcap::WaitLimits();
        tamorcap::WaitLimits() = {50, 20, 2000};
    }
    void TearDown() override {
        tamorcap::SetCurrentImageReader(nullptr);
        tamorcap::WaitLimits() = saved;
    }
    tamorcap::ImageWaitLimits saved;
};

TEST_F(ImageBufferTest, AppendDiscardsWhileTheWritePositionIsNegative) {
    CImageBuffer b;
    b.SetCapacity(1000);
    ASSERT_NE(b.Allocate(), nullptr);
    b.SetWritePosition(-300);
    const std::vector<BYTE> bytes(100, 7);
    EXPECT_EQ(b.Append(bytes.data(), 100), 0);
    EXPECT_EQ(b.writePos, -200);
}

TEST_F(ImageBufferTest, AppendStoresOnlyWhatFits) {
    CImageBuffer b;
    b.SetCapacity(150);
    ASSERT_NE(b.Allocate(), nullptr);
    const std::vector<BYTE> bytes(100, 7);
    EXPECT_EQ(b.Append(bytes.data(), 100), 100);
    EXPECT_EQ(b.Append(bytes.data(), 100), 50);
    EXPECT_EQ(b.writePos, 150);
}

TEST_F(ImageBufferTest, ReadsOfACompleteOrFailedBuffer) {
    CImageBuffer b;
    b.SetCapacity(100);
    ASSERT_NE(b.Allocate(), nullptr);
    std::vector<BYTE> src(100);
    for (int i = 0; i < 100; ++i) src[i] = static_cast<BYTE>(i);
    b.Append(src.data(), 60);
    b.SetComplete(1);
    std::vector<BYTE> out(100);
    uint32_t end = 9;
    EXPECT_EQ(b.Read(out.data(), 50, &end), 50);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(b.Read(out.data(), 100, &end), 10);  // 10 left of 100 asked
    EXPECT_EQ(end, 1u);
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(b.Read(out.data(), 100, &end), 0);  // nothing left
    EXPECT_EQ(end, 1u);

    CImageBuffer failed;
    failed.SetCapacity(100);
    ASSERT_NE(failed.Allocate(), nullptr);
    failed.Append(src.data(), 100);
    failed.MarkEnded(true);
    EXPECT_EQ(failed.Read(out.data(), 10, &end), -1);  // data present, producer failed
}

TEST_F(ImageBufferTest, WaitingReadFailsWhenTheReaderThreadEnds) {
    CImageBuffer b;
    b.SetCapacity(100);
    ASSERT_NE(b.Allocate(), nullptr);
    std::vector<BYTE> out(10);
    EXPECT_EQ(b.Read(out.data(), 10, nullptr), -1);  // no reader at all

    ProducerReader reader([] {});
    tamorcap::SetCurrentImageReader(&reader);
    ASSERT_TRUE(reader.StartThread(0));
    reader.running = 0;  // the thread ends without writing anything
    const DWORD start = plat::GetTickCount();
    EXPECT_EQ(b.Read(out.data(), 10, nullptr), -1);
    EXPECT_LT(plat::GetTickCount() - start, 1000u);
    EXPECT_EQ(b.waitEvent, nullptr);
}

// The producer writes a numbered byte stream in uneven pieces on the reader
// thread; the consumer reads it in other pieces on this thread.
void RunProducerConsumer(CImageBuffer& buffer, uint32_t total) {
    std::vector<BYTE> stream(total);
    for (uint32_t i = 0; i < total; ++i) stream[i] = static_cast<BYTE>(i * 7 + i / 251);
    ProducerReader reader([&] {
        uint32_t pos = 0;
        uint32_t piece = 1;
        while (pos < total) {
            const uint32_t n = std::min(piece, total - pos);
            buffer.Append(stream.data() + pos, n);
            pos += n;
            piece = piece * 3 % 4093 + 1;
            if (pos % 5 == 0) plat::Sleep(0);
        }
        buffer.SetComplete(1);
    });
    tamorcap::SetCurrentImageReader(&reader);
    ASSERT_TRUE(reader.StartThread(0));
    std::vector<BYTE> got;
    std::vector<BYTE> chunk(3000);
    uint32_t end = 0;
    for (int guard = 0; guard < 100000 && end == 0; ++guard) {
        const int32_t n = buffer.Read(chunk.data(), 1 + guard % 2999, &end);
        ASSERT_GE(n, 0);
        got.insert(got.end(), chunk.begin(), chunk.begin() + n);
    }
    reader.RequestStop();
    tamorcap::SetCurrentImageReader(nullptr);
    EXPECT_EQ(end, 1u);
    EXPECT_EQ(got, stream);
}

TEST_F(ImageBufferTest, ProducerAndConsumerThroughMemory) {
    CImageBuffer b;
    b.SetCapacity(200000);
    ASSERT_NE(b.Allocate(), nullptr);
    RunProducerConsumer(b, 200000);
}

TEST_F(ImageBufferTest, ProducerAndConsumerThroughATemporaryFile) {
    ASSERT_TRUE(TempFiles().empty());
    std::string name;
    {
        CImageFileMappedBuffer b;
        ASSERT_TRUE(b.MakeTempFileName(nullptr));
        char text[260];
        ASSERT_TRUE(b.GetFileName(text));
        name = text;
        EXPECT_EQ(fs::path(name).parent_path(), fs::path(plat::GetTempPath()).parent_path());
        EXPECT_EQ(fs::path(name).filename().string().rfind("~RZ", 0), 0u);
        b.SetCapacity(150000);
        ASSERT_NE(b.Allocate(), nullptr);
        EXPECT_EQ(fs::file_size(name), 150000u);
        RunProducerConsumer(b, 150000);
        EXPECT_TRUE(b.ReleaseAndDeleteFile());
    }
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ImageBufferTest, FileBufferWithoutAFileFails) {
    CImageFileMappedBuffer b;
    char text[260] = "x";
    EXPECT_FALSE(b.GetFileName(text));
    EXPECT_STREQ(text, "");
    b.SetCapacity(1000);
    EXPECT_EQ(b.Allocate(), nullptr);  // no name
    EXPECT_FALSE(b.MakeTempFileName((plat::GetTempPath() + "missing/").c_str()));
    ASSERT_TRUE(b.SetFileName((plat::GetTempPath() + "missing/x.tmp").c_str()));
    EXPECT_EQ(b.Allocate(), nullptr);
    EXPECT_EQ(b.GetData(), nullptr);
}

// ---- The chunked temporary store

TEST(TempBuffer, AppendsAcrossChunksAndReadsBack) {
    CTempBuffer t;
    t.chunkSize = 10;
    std::vector<BYTE> in(37);
    for (int i = 0; i < 37; ++i) in[i] = static_cast<BYTE>(i + 1);
    ASSERT_TRUE(t.Append(25, in.data()));
    ASSERT_TRUE(t.Append(12, in.data() + 25));
    EXPECT_EQ(t.allocated, 40u);
    EXPECT_EQ(t.end, 37u);
    t.cursor = 0;
    std::vector<BYTE> out(37);
    EXPECT_EQ(t.Read(out.data(), 13), 13u);
    EXPECT_EQ(t.Read(out.data() + 13, 100), 24u);
    EXPECT_EQ(out, in);
    EXPECT_EQ(t.Read(out.data(), 5), 0u);  // at the end: rewinds
    EXPECT_EQ(t.cursor, 0u);
    t.FreeAll();
    EXPECT_EQ(t.chunkSize, 0u);
    EXPECT_FALSE(t.Append(1, in.data()));  // no chunk size
}

// Reads written in place and appended ones make one stream; room that would
// cross a chunk's end is refused.
TEST(TempBuffer, SpaceAtCursorIsWrittenInPlace) {
    CTempBuffer t;
    EXPECT_EQ(t.SpaceAtCursor(4), nullptr);  // no chunk size
    t.chunkSize = 8;
    std::vector<BYTE> in(19);
    for (int i = 0; i < 19; ++i) in[i] = static_cast<BYTE>(i + 1);
    BYTE* p = t.SpaceAtCursor(8);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, in.data(), 8);
    t.Commit(8);
    p = t.SpaceAtCursor(5);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, in.data() + 8, 3);  // a short read: 3 of 5
    t.Commit(3);
    EXPECT_EQ(t.SpaceAtCursor(6), nullptr);  // 11 + 6 crosses 16
    ASSERT_TRUE(t.Append(8, in.data() + 11));
    EXPECT_EQ(t.end, 19u);
    t.cursor = 0;
    std::vector<BYTE> out(19);
    EXPECT_EQ(t.Read(out.data(), 100), 19u);
    EXPECT_EQ(out, in);
}

// A lent buffer holds the store's first bytes, the chunks the rest; read
// back to where they are, they stay as they are. A lend is refused while
// bytes wait to be read.
TEST(TempBuffer, LentBufferHoldsTheFirstBytes) {
    CTempBuffer t;
    t.chunkSize = 8;
    std::vector<BYTE> in(19);
    for (int i = 0; i < 19; ++i) in[i] = static_cast<BYTE>(i + 1);
    std::vector<BYTE> page(19, 0xEE);
    ASSERT_TRUE(t.Lend(page.data(), 12));
    BYTE* p = t.SpaceAtCursor(8);
    ASSERT_EQ(p, page.data());
    std::memcpy(p, in.data(), 8);
    t.Commit(8);
    EXPECT_EQ(t.SpaceAtCursor(6), nullptr);  // 8 + 6 crosses the lent buffer's end
    ASSERT_TRUE(t.Append(11, in.data() + 8));
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 12, page.begin()));
    EXPECT_EQ(page[12], 0xEE);  // the rest went to the chunks

    t.cursor = 0;
    EXPECT_FALSE(t.Lend(page.data(), 12));
    EXPECT_EQ(t.Read(page.data(), 12), 12u);
    EXPECT_EQ(t.Read(page.data() + 12, 100), 7u);
    EXPECT_EQ(page, in);
    EXPECT_TRUE(t.Lend(page.data(), 12));
}

// Unread bytes of a lent buffer survive both a read that would overwrite
// them (into the same buffer, further on) and the buffer's return.
TEST(TempBuffer, UnreadLentBytesAreKept) {
    std::vector<BYTE> in(12);
    for (int i = 0; i < 12; ++i) in[i] = static_cast<BYTE>(i + 1);
    {
        CTempBuffer t;
        t.chunkSize = 8;
        std::vector<BYTE> page(16, 0);
        ASSERT_TRUE(t.Lend(page.data(), 16));
        ASSERT_TRUE(t.Append(12, in.data()));
        t.cursor = 0;
        EXPECT_EQ(t.Read(page.data() + 3, 100), 12u);
        EXPECT_TRUE(std::equal(in.begin(), in.end(), page.begin() + 3));
        EXPECT_EQ(t.LentBuffer(), nullptr);
    }
    {
        CTempBuffer t;
        t.chunkSize = 8;
        std::vector<BYTE> page(12, 0);
        ASSERT_TRUE(t.Lend(page.data(), 12));
        ASSERT_TRUE(t.Append(12, in.data()));
        t.cursor = 0;
        EXPECT_EQ(t.Read(page.data(), 5), 5u);
        EXPECT_TRUE(t.Lend(nullptr, 0));
        std::fill(page.begin(), page.end(), 0);  // the owner reuses its buffer
        std::vector<BYTE> rest(7);
        EXPECT_EQ(t.Read(rest.data(), 100), 7u);
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), in.begin() + 5));
    }
}

TEST(TempBuffer, FullChunkTableFails) {
    CTempBuffer t;
    t.chunkSize = 1;
    std::vector<BYTE> in(CTempBuffer::kMaxChunks + 1, 1);
    EXPECT_FALSE(t.Append(static_cast<uint32_t>(in.size()), in.data()));
    EXPECT_TRUE(t.Grow(CTempBuffer::kMaxChunks));
}

}  // namespace
