// Scans through the whole stack as an application does it: the data source
// manager, twsource, the scan engine and pipeline core, scanctl, the support
// library and the simulated scanner. The received pages are checked against
// what the simulated scanner drew (size, sheet number, side, and the pixels
// of pages that arrive by a lossless code).
//
// The pipeline runs with the test tree's units beside the core in place of
// the product's geometry plug-ins, so these scans use whole-page frames:
// cutting a frame out of the page is the pipeline's work.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/tests/stack/ReceivedImage.h"
#include "simscanner/ImageSource.h"
#include "simscanner/SimScanner.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>
#include "source/tests/stack/EndToEndSession.h"

#include <dirent.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of live heap bytes.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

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

// ---- transfers by every mechanism, format and compression ----

// The items the source offers for a capability (an enumeration's list or a
// one value); empty when the get fails.
std::vector<uint32_t> ItemsOf(const std::vector<uint8_t>& c, TW_UINT16 conType) {
    std::vector<uint32_t> items;
    if (c.size() < 2) return items;
    uint16_t type = 0;
    std::memcpy(&type, c.data(), 2);
    const size_t size = type == TWTY_INT8 || type == TWTY_UINT8                            ? 1
                        : type == TWTY_INT16 || type == TWTY_UINT16 || type == TWTY_BOOL ? 2
                                                                                         : 4;
    auto item = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, c.data() + at, size);
        return v;
    };
    if (conType == TWON_ONEVALUE && c.size() >= 2 + size) return {item(2)};
    if (conType != TWON_ENUMERATION || c.size() < 14) return items;
    uint32_t n = 0;
    std::memcpy(&n, c.data() + 2, 4);
    for (uint32_t i = 0; i < n && 14 + (i + 1) * size <= c.size(); ++i) items.push_back(item(14 + i * size));
    return items;
}

// Root mean square difference of two pages of one geometry, in grey levels.
double RmsDifference(const e2e::ReceivedImage& a, const e2e::ReceivedImage& b) {
    if (a.rows.size() != b.rows.size() || a.rows.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rows.size(); ++i) sum += (a.rows[i] - b.rows[i]) * double(a.rows[i] - b.rows[i]);
    return std::sqrt(sum / static_cast<double>(a.rows.size()));
}

// Scans of one sheet at a time by a chosen mechanism, file format and
// compression, each page decoded and compared with the sheet the simulated
// scanner drew: size, sheet number (each scan takes the next sheet), side
// and, for lossless codes, every pixel.
class EndToEndTransfer : public EndToEnd {
protected:
    std::vector<uint32_t> Offered(TW_UINT16 capId) {
        TW_CAPABILITY cap{};
        cap.Cap = capId;
        if (Call(DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS) return {};
        return ItemsOf(capstest::Take(cap.hContainer), cap.ConType);
    }

    struct Case {
        TW_UINT16 mech, pixelType, format, compression;
        bool duplex;
        TW_UINT16 paper = TWSS_USLETTER;  // ICAP_SUPPORTEDSIZES
        uint32_t lines = 1100;             // the page's length at kDpi
        // The code the page arrives in: grey and colour pages have no CCITT
        // form and are written plain; a BMP file is always plain, a JFIF file
        // always JPEG; a memory transfer of line art has no JPEG form.
        TW_UINT16 Delivered() const {
            const bool bitonal = pixelType == TWPT_BW;
            if (mech == TWSX_NATIVE || (mech == TWSX_FILE && format == TWFF_BMP)) return TWCP_NONE;
            if (mech == TWSX_FILE && format == TWFF_JFIF) return TWCP_JPEG;
            if (compression >= TWCP_GROUP31D && compression <= TWCP_GROUP4) return bitonal ? compression : TWCP_NONE;
            if (compression == TWCP_JPEG && bitonal) return TWCP_NONE;
            return compression;
        }
    };
    static constexpr int kDpi = 100;  // letter at 100 dpi: whole window units, small pages

    // Sets the case's mechanism and pixel type, then the format and code,
    // so that the lists asked for afterwards are those of the case.
    TW_UINT16 Choose(TW_UINT16 mech, TW_UINT16 pixelType) {
        const TW_UINT16 rc = SetOne(ICAP_XFERMECH, TWTY_UINT16, mech);
        return rc != TWRC_SUCCESS ? rc : SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType);
    }

    // One sheet by the case; every image received is checked and counted.
    void Scan(const Case& c) {
        SCOPED_TRACE(testing::Message() << "mechanism " << c.mech << ", pixel type " << c.pixelType << ", format "
                                        << c.format << ", compression " << c.compression
                                        << (c.duplex ? ", duplex" : ""));
        ASSERT_EQ(Choose(c.mech, c.pixelType), TWRC_SUCCESS) << Status();
        if (c.mech == TWSX_FILE) {
            ASSERT_EQ(SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, c.format), TWRC_SUCCESS) << Status();
        }
        ASSERT_EQ(SetOne(ICAP_COMPRESSION, TWTY_UINT16, c.compression), TWRC_SUCCESS) << Status();
        ASSERT_TRUE(Start({c.pixelType, kDpi, c.paper, c.duplex, c.mech, 1}));
        const int images = c.duplex ? 2 : 1;
        const std::string file = dir_ + "/page" + std::to_string(scans_++) + (c.format == TWFF_BMP ? ".bmp" : ".img");
        std::vector<e2e::ReceivedImage> got;
        for (int i = 0; i < images; ++i) {
            SCOPED_TRACE(i);
            if (c.mech == TWSX_FILE) {
                TW_SETUPFILEXFER setup{};
                std::snprintf(setup.FileName, sizeof setup.FileName, "%s", file.c_str());
                setup.Format = c.format;
                ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS) << Status();
            }
            TW_IMAGEINFO info{};
            ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
            const auto width = static_cast<uint32_t>(info.ImageWidth);
            const auto height = static_cast<uint32_t>(info.ImageLength);
            const auto bits = static_cast<uint32_t>(info.BitsPerPixel);
            if (c.mech == TWSX_NATIVE) {
                TW_HANDLE dib = nullptr;
                ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status() << ShownBoxes();
                const std::vector<uint8_t> bytes = capstest::Take(dib);
                got.push_back(e2e::FromDib(bytes.data(), bytes.size()));
            } else if (c.mech == TWSX_MEMORY) {
                std::vector<uint8_t> data;
                ASSERT_TRUE(MemoryPage(c.Delivered(), data));
                got.push_back(e2e::FromMemoryStrips(data, c.Delivered(), width, height, bits, dir_ + "/strip.tif"));
            } else {
                ASSERT_EQ(Image(DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << Status() << ShownBoxes();
                if (c.format != TWFF_TIFFMULTI) got.push_back(ReadFile(file, c));
            }
            TW_PENDINGXFERS p{};
            ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
            EXPECT_EQ(static_cast<TW_INT16>(p.Count), i + 1 < images ? -1 : 0);
            if (c.format != TWFF_TIFFMULTI || c.mech != TWSX_FILE) {
                EXPECT_EQ(got.back().width, width);
                EXPECT_EQ(got.back().height, height);
            }
        }
        if (c.mech == TWSX_FILE && c.format == TWFF_TIFFMULTI) {
            std::vector<uint16_t> codes;
            got = e2e::FromTiffFile(file, &codes);
            for (uint16_t code : codes) EXPECT_EQ(code, e2e::TiffCompressionOf(c.Delivered()));
        }
        ASSERT_EQ(got.size(), static_cast<size_t>(images)) << "pages in " << file;
        for (int i = 0; i < images; ++i) {
            SCOPED_TRACE(i);
            Check(got[i], c, i == 1);
        }
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        enabled_ = false;
    }

    e2e::ReceivedImage ReadFile(const std::string& path, const Case& c) {
        if (c.format == TWFF_BMP) return e2e::FromBmpFile(path);
        if (c.format == TWFF_JFIF) return e2e::FromJpeg(e2e::ReadWholeFile(path));
        std::vector<uint16_t> codes;
        std::vector<e2e::ReceivedImage> pages = e2e::FromTiffFile(path, &codes);
        EXPECT_EQ(pages.size(), 1u);
        if (pages.size() != 1) return {};
        EXPECT_EQ(codes[0], e2e::TiffCompressionOf(c.Delivered()));
        return std::move(pages[0]);
    }

    // All strips of one page, by the source's preferred buffer size.
    ::testing::AssertionResult MemoryPage(TW_UINT16 compression, std::vector<uint8_t>& data) {
        TW_SETUPMEMXFER setup{};
        if (Call(DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) return Fail("memory set-up");
        std::vector<uint8_t> strip(setup.Preferred);
        for (TW_UINT16 rc = TWRC_SUCCESS; rc == TWRC_SUCCESS;) {
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = static_cast<TW_UINT32>(strip.size());
            x.Memory.TheMem = strip.data();
            rc = Image(DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return Fail("memory transfer");
            if (x.Compression != compression || x.BytesWritten > strip.size())
                return ::testing::AssertionFailure() << "strip of code " << x.Compression << ", " << x.BytesWritten
                                                     << " bytes";
            data.insert(data.end(), strip.begin(), strip.begin() + x.BytesWritten);
        }
        return ::testing::AssertionSuccess();
    }

    // The page against the sheet the scanner drew; sheets follow on from
    // the previous scan's.
    void Check(const e2e::ReceivedImage& got, const Case& c, bool back) {
        ASSERT_TRUE(got.Valid()) << got.width << " x " << got.height << ", " << got.bits << " bits";
        // 8.5 inches at 100 dpi, aligned down to whole bytes of pixels.
        EXPECT_NEAR(got.width, 850, 8);
        EXPECT_EQ(got.height, c.lines);
        EXPECT_EQ(got.bits, c.pixelType == TWPT_RGB ? 24u : c.pixelType == TWPT_GRAY ? 8u : 1u);
        const simscanner::PageLabel label = got.Label(kDpi);
        ASSERT_TRUE(label.found);
        if (lastSheet_ != 0) {
            EXPECT_EQ(label.sheet, back ? lastSheet_ : lastSheet_ + 1);
        }
        lastSheet_ = label.sheet;
        EXPECT_EQ(label.back, back);
        const e2e::ReceivedImage sent = e2e::SentImage(got.width, got.height, got.bits, kDpi, label.sheet, back);
        if (c.Delivered() == TWCP_JPEG)
            EXPECT_LT(RmsDifference(got, sent), 8.0);
        else
            EXPECT_EQ(e2e::FirstDifferentRow(got, sent), -1) << "first row that differs";
    }

    std::string dir_ = plat::test::MakeTempDir();
    uint32_t lastSheet_ = 0;
    int scans_ = 0;
};

// Grey pages by every code the source offers; colour pages once for each
// form a page can arrive in (the codes a colour page has no form for arrive
// as the grey ones do), to keep the matrix short.
TEST_F(EndToEndTransfer, FileOfEveryFormatAndCompressionTheSourceOffers) {
    for (TW_UINT16 pixelType : {TWPT_GRAY, TWPT_RGB}) {
        ASSERT_EQ(Choose(TWSX_FILE, pixelType), TWRC_SUCCESS) << Status();
        const std::vector<uint32_t> formats = Offered(ICAP_IMAGEFILEFORMAT);
        ASSERT_FALSE(formats.empty()) << Status();
        std::set<std::pair<uint32_t, TW_UINT16>> done;
        for (uint32_t format : formats) {
            ASSERT_EQ(Choose(TWSX_FILE, pixelType), TWRC_SUCCESS) << Status();
            ASSERT_EQ(SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, format), TWRC_SUCCESS) << format << ": " << Status();
            const std::vector<uint32_t> codes = Offered(ICAP_COMPRESSION);
            EXPECT_FALSE(codes.empty()) << "format " << format;
            for (uint32_t code : codes) {
                // A multi-page file holds both sides of a duplex sheet.
                const Case c{TWSX_FILE, pixelType, static_cast<TW_UINT16>(format), static_cast<TW_UINT16>(code),
                             format == TWFF_TIFFMULTI};
                if (pixelType == TWPT_RGB && !done.insert({format, c.Delivered()}).second) continue;
                Scan(c);
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST_F(EndToEndTransfer, NativeAndMemoryWithEveryCompressionTheSourceOffers) {
    for (TW_UINT16 mech : {TWSX_NATIVE, TWSX_MEMORY})
        for (TW_UINT16 pixelType : {TWPT_GRAY, TWPT_RGB}) {
            ASSERT_EQ(Choose(mech, pixelType), TWRC_SUCCESS) << Status();
            const std::vector<uint32_t> codes = Offered(ICAP_COMPRESSION);
            EXPECT_FALSE(codes.empty());
            std::set<TW_UINT16> done;
            for (uint32_t code : codes) {
                const Case c{mech, pixelType, TWFF_BMP, static_cast<TW_UINT16>(code), false};
                if (pixelType == TWPT_RGB && !done.insert(c.Delivered()).second) continue;
                Scan(c);
                if (HasFatalFailure()) return;
            }
        }
}

// The current frame's bottom edge in inches (ICAP_FRAMES, one value or
// an enumeration's current item); 0 when it cannot be read.
double FrameBottom(const std::vector<uint8_t>& c, TW_UINT16 conType) {
    size_t at = conType == TWON_ONEVALUE ? 2 : 14;
    if (conType == TWON_ENUMERATION && c.size() >= 14) {
        uint32_t current = 0;
        std::memcpy(&current, c.data() + 6, 4);
        at += 16 * size_t(current);
    }
    if (c.size() < at + 16) return 0;
    int16_t whole = 0;
    uint16_t frac = 0;
    std::memcpy(&whole, c.data() + at + 12, 2);
    std::memcpy(&frac, c.data() + at + 14, 2);
    return whole + frac / 65536.0;
}

// Each long-page size the source lists: the simulated scanner feeds a sheet
// of that length and the page arrives whole, every pixel as drawn.
TEST_F(EndToEndTransfer, LongPagesArriveWhole) {
    std::vector<TW_UINT16> longSizes;
    for (uint32_t size : Offered(ICAP_SUPPORTEDSIZES))
        if (size >= 0x8001 && size <= 0x8023) longSizes.push_back(static_cast<TW_UINT16>(size));
    ASSERT_FALSE(longSizes.empty()) << "no long-page size offered";
    for (TW_UINT16 size : longSizes) {
        SCOPED_TRACE(testing::Message() << "size 0x" << std::hex << size);
        ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, size), TWRC_SUCCESS) << Status();
        TW_CAPABILITY cap{};
        cap.Cap = ICAP_FRAMES;
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
        const double length = FrameBottom(capstest::Take(cap.hContainer), cap.ConType);
        ASSERT_GT(length, 14.0) << "not longer than the longest standard sheet";
        Case c{TWSX_MEMORY, TWPT_GRAY, TWFF_BMP, TWCP_NONE, false, size,
               static_cast<uint32_t>(std::lround(length * kDpi))};
        if (size == longSizes.front()) c.mech = TWSX_NATIVE;
        Scan(c);
        if (HasFatalFailure()) return;
    }
}

// ---- the source's identity ----

// The simulated scanner's model id: the row of scanctl's model table that
// names the default simulated device.
constexpr TW_UINT16 kSimulatedModelId = 0;

// After DAT_EXT_SCANNERINFO names the simulated scanner's model, the source
// names that model, read from the vdScanner.id installed beside it, in its
// own identity and in the list the manager gives a new application; the
// source then opens on that model and scans.
TEST_F(EndToEnd, IdentityNamesTheSimulatedScannersModel) {
    SimScannerDeviceInfo device{};
    device.size = sizeof device;
    ASSERT_EQ(SimScannerGetDeviceInfo(0, &device), 0);
    std::string product = device.product;
    while (!product.empty() && product.back() == ' ') product.pop_back();
    ASSERT_FALSE(product.empty());
    const std::string expected = "Korvane " + product + " + Vondra";

    Close();
    TW_IDENTITY loader = twtest::App("Loader").id;
    tagTW_EXT_SCANNERINFO info{kSimulatedModelId, 0, 0, 1};
    ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_SUCCESS)
        << "no vdScanner.id beside " << TWSOURCE_TEST_DIR << "/twsource.so naming model " << kSimulatedModelId;

    twtest::App other{"Second Look"};
    ASSERT_EQ(other.OpenDsm(), TWRC_SUCCESS);
    TW_IDENTITY listed{};
    ASSERT_EQ(other.Dsm(DAT_IDENTITY, MSG_GETFIRST, &listed), TWRC_SUCCESS);
    EXPECT_EQ(std::string(listed.ProductName), expected);
    other.CloseDsm();

    ASSERT_TRUE(Open()) << app_.Status() << ShownBoxes();
    TW_IDENTITY own{};
    ASSERT_EQ(Call(DAT_IDENTITY, MSG_GET, &own), TWRC_SUCCESS);
    EXPECT_EQ(std::string(own.ProductName), expected);
    EXPECT_EQ(std::string(own.Manufacturer), "Korvane");

    ASSERT_TRUE(Start({TWPT_GRAY, 100, TWSS_USLETTER, false, TWSX_MEMORY, 1}));
    Page page;
    int pending = -1;
    ASSERT_TRUE(Next(TWSX_MEMORY, page, pending));
    EXPECT_EQ(pending, 0);
    ASSERT_TRUE(page.dark);
    EXPECT_TRUE(simscanner::ReadPageLabel(page.width, page.height, 100, 100, page.dark).found);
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

// A thread that a close has waited for leaves the process a moment after
// its handle is signalled (once its routine has returned; the pipeline core
// ends a worker per processor at its close): the counts are taken once the
// thread count has held still for 50 ms, within a bound.
Holdings Settled() {
    Holdings h = Measure();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int still = 0; still < 5 && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Holdings next = Measure();
        still = next.threads == h.threads ? still + 1 : 0;
        h = next;
    }
    return h;
}

TEST_F(EndToEnd, OpenScanCloseFiftyTimesHoldsNothingMore) {
    const Window small{TWPT_GRAY, 50, TWSS_USLETTER, false, TWSX_MEMORY, 1};
    Holdings first;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            ASSERT_TRUE(Open()) << Status();
        }
        ASSERT_TRUE(Start(small));
        Page page;
        int pending = -1;
        ASSERT_TRUE(Next(TWSX_MEMORY, page, pending));
        EXPECT_EQ(pending, 0);
        Close();
        // The first rounds settle caches and logs; later rounds hold no more.
        if (round == 4) first = Settled();
    }
    // The last close's threads may take longer to leave on a loaded machine.
    Holdings last = Settled();
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         last.threads > first.threads && std::chrono::steady_clock::now() < until;)
        last = Settled();
    EXPECT_LE(last.threads, first.threads);
    EXPECT_LE(last.descriptors, first.descriptors);
    EXPECT_LE(last.files, first.files);
    // Live heap after 45 more rounds: no more than a page's worth of slack.
    EXPECT_LT(last.heapBytes - first.heapBytes, 1 << 20) << first.heapBytes << " -> " << last.heapBytes;
}

}  // namespace
