// Pages from the simulated scanner through the real stack (data source
// manager, source, scanctl, support library, pipeline core) to an
// application by every transfer mechanism and compression, each decoded back
// with libtiff or libjpeg-turbo and compared with the page the scanner sent:
// exactly for lossless codes, within a PSNR bound for JPEG. Colour pages
// are scanned at 100 dpi to keep them small. Also file transfer into
// folders that cannot take the file.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "simscanner/ImageSource.h"

#include "platform/ijl/Ijl.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Scans simulated pages through the source and checks that what the application receives is the
// page the scanner rendered. Each test configures the open source, enables it without its window,
// reads the image information, takes the page by native, memory or file transfer and ends the
// transfer. The delivered bytes are turned into tightly packed rows, top row first, and ExpectSent
// compares them with a page that SentPage renders again at the same size. The fixture holds the
// application, the source identity and a temporary folder, and brings the source back to closed
// from whatever state a test leaves.
extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

namespace fs = std::filesystem;

// ---- decoders ----

uint16_t TiffCode(TW_UINT16 code) {
    switch (code) {
    case TWCP_PACKBITS: return COMPRESSION_PACKBITS;
    case TWCP_LZW: return COMPRESSION_LZW;
    case TWCP_GROUP31D: return COMPRESSION_CCITTRLE;
    case TWCP_GROUP4: return COMPRESSION_CCITTFAX4;
    // TIFF has a single Group 3 code, so TWCP_GROUP31DEOL and TWCP_GROUP32D both end here and
    // DecodeStrip tells them apart by the options tag. TWCP_NONE would end here too, so callers
    // deal with it before they ask.
    default: return COMPRESSION_CCITTFAX3;
    }
}

// A compressed page of memory strips: a one-strip TIFF around the bytes,
// read back through libtiff's decoder.
std::vector<uint8_t> DecodeStrip(const std::vector<uint8_t>& data, TW_UINT16 code, uint32_t width, uint32_t height,
                                 TW_UINT16 pixelType, const std::string& scratch) {
    const uint16_t bits = pixelType == TWPT_BW ? 1 : 8, samples = pixelType == TWPT_RGB ? 3 : 1;
    TIFF* tif = TIFFOpen(scratch.c_str(), "w");
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip as tall as the page makes strip 0 the whole image, so TIFFStripSize below gives
    // the size of the full page.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    // The compression goes in before the Group 3 options, because libtiff knows that tag only once
    // the fax codec has been chosen.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, TiffCode(code));
    if (code == TWCP_GROUP31DEOL) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
    if (code == TWCP_GROUP32D) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB
                                           : bits == 1  ? PHOTOMETRIC_MINISWHITE
                                                        : PHOTOMETRIC_MINISBLACK);
    // The raw write stores the bytes as they came, without encoding them, so the later read tests
    // the source's encoder against libtiff's decoder.
    TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(data.size()));
    TIFFClose(tif);
    // The close above wrote the TIFF directory; only then can the file be opened again for
    // reading.
    tif = TIFFOpen(scratch.c_str(), "r");
    if (!tif) return {};
    std::vector<uint8_t> out(static_cast<size_t>(TIFFStripSize(tif)));
    const tmsize_t n = TIFFReadEncodedStrip(tif, 0, out.data(), static_cast<tmsize_t>(out.size()));
    TIFFClose(tif);
    // Removed before the result is checked, so a strip that fails to decode leaves no scratch file
    // either.
    std::remove(scratch.c_str());
    if (n < 0) return {};
    // A strip that decodes short is cut to its real length, which the size check in ExpectSent
    // then reports.
    out.resize(static_cast<size_t>(n));
    return out;
}

// One directory of a TIFF file. The numbers stay 0 when a tag is absent, and the rows lie one
// after another without padding.
struct TiffPage {
    uint32_t width = 0, height = 0;
    uint16_t compression = 0, photometric = 0, bits = 0;
    std::vector<uint8_t> pixels;
};

// Walks the directories in file order, one TiffPage for each. A file that cannot be opened gives
// an empty list, which the callers catch by asserting the number of pages.
std::vector<TiffPage> ReadTiff(const std::string& path) {
    std::vector<TiffPage> pages;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return pages;
    do {
        TiffPage p;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
        const auto row = static_cast<size_t>(TIFFScanlineSize(tif));
        p.pixels.resize(row * p.height);
        for (uint32_t y = 0; y < p.height; ++y)
            if (TIFFReadScanline(tif, p.pixels.data() + y * row, y) < 0) p.pixels.clear();
        pages.push_back(std::move(p));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// Gives rows without padding, or an empty vector when the decoder cannot start or cannot read the
// data. The empty result fails the caller's size check, so no separate error is passed on.
std::vector<uint8_t> DecodeJpeg(const std::vector<uint8_t>& data, uint32_t width, uint32_t height, bool colour) {
    plat::JPEG_CORE_PROPERTIES props{};
    if (plat::ijlInit(&props) != 0) return {};
    const int channels = colour ? 3 : 1;
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * channels);
    props.JPGBytes = const_cast<uint8_t*>(data.data());
    props.JPGSizeBytes = static_cast<uint32_t>(data.size());
    props.DIBBytes = out.data();
    props.DIBWidth = static_cast<int32_t>(width);
    props.DIBHeight = static_cast<int32_t>(height);
    props.DIBChannels = channels;
    // Colour is asked for as red, green, blue, the order SentPage returns, so unlike a DIB the
    // result needs no swap.
    props.DIBColor = colour ? plat::IJL_RGB : plat::IJL_G;
    props.DIBPadBytes = 0;
    const int rc = plat::ijlRead(&props, plat::IJL_JBUFF_READWHOLEIMAGE);
    // The decoder is freed before its result is looked at, so a failed read releases it as well.
    plat::ijlFree(&props);
    return rc == 0 ? out : std::vector<uint8_t>{};
}

// The rows of a bottom-up DIB (BMP file without its file header), top row
// first; 24-bit pixels turned from blue-green-red into red-green-blue.
std::vector<uint8_t> DibRows(const uint8_t* dib, size_t size, uint32_t rowBytes, int32_t* width, int32_t* height) {
    // 40 bytes is the size of the basic DIB header. Anything shorter gives no rows and leaves the
    // caller's width and height untouched.
    if (size < 40) return {};
    uint32_t headerSize = 0, colours = 0;
    uint16_t bits = 0;
    // The fields are copied out by offset because a DIB inside a BMP file starts 14 bytes in and
    // need not be aligned for direct reads.
    std::memcpy(&headerSize, dib, 4);
    std::memcpy(width, dib + 4, 4);
    std::memcpy(height, dib + 8, 4);
    std::memcpy(&bits, dib + 14, 2);
    std::memcpy(&colours, dib + 32, 4);
    // A colour count of 0 means a full palette: 256 entries, or 1024 bytes, at 8 bits. A 24-bit
    // image with count 0 has none.
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    // DIB rows are padded to a multiple of 4 bytes. A row of 850 pixels at 24 bits is 20400 bits,
    // or 2550 bytes, and takes 638 * 4 = 2552.
    const size_t stride = ((static_cast<size_t>(*width) * bits + 31) / 32) * 4;
    const size_t offset = headerSize + colours * 4;
    const auto rows = static_cast<size_t>(std::abs(*height));
    // Header, palette and all padded rows must fit in the data before a row is copied.
    if (offset + stride * rows > size) return {};
    std::vector<uint8_t> out(rowBytes * rows);
    for (size_t y = 0; y < rows; ++y) {
        // A positive height means the bottom row is stored first: with 1100 rows, output row 0
        // comes from stored row 1099. A negative height means the rows are already top first.
        // Copying only rowBytes drops the padding.
        const size_t from = *height > 0 ? rows - 1 - y : y;
        std::memcpy(out.data() + y * rowBytes, dib + offset + from * stride, rowBytes);
    }
    if (bits == 24)
        for (size_t i = 0; i + 2 < out.size(); i += 3) std::swap(out[i], out[i + 2]);
    return out;
}

// A file that cannot be opened reads as empty. Binary mode keeps the bytes unchanged.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Peak signal-to-noise ratio in dB over all bytes. Buffers of different or zero size give 0, which
// fails a lower bound. If every byte is off by 8, the mean square is 64 and the result 10 *
// log10(65025 / 64), about 30.1; off by 9 it is about 29.1.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * double(a[i] - b[i]);
    // Equal pages have no error to divide by, so they get a fixed high value.
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

// Bytes of one row of a page of `pixelType`.
uint32_t RowBytes(TW_UINT16 pixelType, uint32_t width) {
    // Line art rounds up to whole bytes: 850 pixels take 107. Colour takes three bytes a pixel,
    // 2550 for the same width, and grey one.
    return pixelType == TWPT_BW ? (width + 7) / 8 : pixelType == TWPT_RGB ? width * 3 : width;
}

// The first sheet of a fresh device as the scanner renders it in the
// geometry of the delivered image (grey 0 = black; line art 1 = black;
// colour turned from the device's blue, green, red into red, green, blue).
std::vector<uint8_t> SentPage(uint32_t width, uint32_t height, TW_UINT16 pixelType, int dpi) {
    simscanner::Window w{};
    w.xResolution = w.yResolution = static_cast<uint16_t>(dpi);
    // kMeasurementUnit / dpi is the length of one pixel in the window's units, so the window
    // covers exactly the delivered number of pixels.
    w.width = width * (simscanner::kMeasurementUnit / dpi);
    w.length = height * (simscanner::kMeasurementUnit / dpi);
    w.composition = pixelType == TWPT_BW ? 0 : pixelType == TWPT_RGB ? 5 : 2;
    w.bitsPerPixel = pixelType == TWPT_BW ? 1 : pixelType == TWPT_RGB ? 24 : 8;
    auto page = simscanner::MakeTestPage(w, 1, false);
    std::vector<uint8_t> out(static_cast<size_t>(w.ImageBytes()));
    page->Read(0, out.data(), static_cast<uint32_t>(out.size()));
    if (pixelType == TWPT_RGB)
        for (size_t i = 0; i + 2 < out.size(); i += 3) std::swap(out[i], out[i + 2]);
    return out;
}

// The resolution a test scans `pixelType` at: colour pages at 100 dpi to
// stay small, the others at the source's default 300 dpi.
int DpiOf(TW_UINT16 pixelType) { return pixelType == TWPT_RGB ? 100 : 300; }

// ---- the application ----

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";

// Accepts each notice and keeps none: the tests go on when MSG_ENABLEDS returns, not when a notice
// arrives.
TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*) { return TWRC_SUCCESS; }

std::string ShownBoxes() {
    std::string all;
    for (const auto& box : plat::ShownMessageBoxes()) all += "\nbox: " + box.text;
    return all;
}

// SetUp leaves the source open but not enabled. A test then calls Configure, Enable and Info,
// transfers the page and calls EndXfer, in that order, since capabilities are set before the scan
// starts. Failures inside the helpers are reported with the source's condition code.
class RoundTrip : public ::testing::Test {
protected:
    // The settings file, the test sources and the scanner choice are all in place before the data
    // source manager opens the source.
    void SetUp() override {
        // The pipeline's default settings name the test plug-ins beside the core.
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        plat::SetMessageBoxHeadless(true);
        twtest::UseTestSources();
        dir_ = plat::test::MakeTempDir();
        // The scanner is chosen by calling the source's entry point directly, under an identity of
        // its own, since the manager is not open yet.
        TW_IDENTITY loader = twtest::App("Loader").id;
        const std::string idFile = dir_ + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "0,Model Under Test\n"));
        // The record is the fixed structure followed at once by the path and its terminating zero,
        // hence the extra byte. The structure's leading 0 is the row number that starts the line
        // in the id file.
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS);
        // Set only once the source is open. TearDown runs even when an assertion above ends SetUp
        // early, and must then not call a source that was never opened.
        opened_ = true;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
    }
    // Walks the states backwards: the reset discards pages still pending, the disable returns to
    // the open state, then the source closes. On a source that was never enabled the reset is
    // refused, and the disable is skipped.
    void TearDown() override {
        if (opened_) {
            TW_PENDINGXFERS p{};
            if (Call(DAT_PENDINGXFERS, MSG_RESET, &p) == TWRC_SUCCESS) {
                TW_USERINTERFACE ui{};
                Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            }
            app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        }
        app_.CloseDsm();
        // The settings lie in the shared core folder, not in dir_, so they would otherwise stay
        // for later tests.
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }
    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, void* data) { return Call(dat, msg, data, DG_IMAGE); }
    // Reading the condition code clears it, so a second read after one failure finds success. Call
    // it once for each failure and keep the value if it is needed twice.
    TW_UINT16 Status() {
        TW_STATUS st{};
        Call(DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    // A simplex batch of `count` sheets by `mech` of `pixelType`; colour at
    // the smaller resolution of DpiOf.
    void Configure(TW_UINT16 mech, TW_UINT16 pixelType, TW_UINT16 compression, int count) {
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        // One side only, so that each sheet gives one page and the pending counts can be foretold.
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType), TWRC_SUCCESS) << Status();
        // A resolution counts dots per unit of ICAP_UNITS, so inches are set first. At 300 dpi
        // nothing is set and the source's own default is used.
        if (DpiOf(pixelType) != 300) {
            ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS) << Status();
            for (TW_UINT16 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
                // A TWTY_FIX32 value is a whole part and a fraction, so 100 dpi goes in as 100 and
                // 0.
                capstest::AppCap res(id, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(DpiOf(pixelType), 0));
                ASSERT_EQ(Call(DAT_CAPABILITY, MSG_SET, &res.cap), TWRC_SUCCESS) << Status();
            }
        }
        // The mechanism is set before the compression, because the codes a source offers can
        // depend on it.
        ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, mech), TWRC_SUCCESS) << Status();
        // TWCP_NONE is not set but taken as what the freshly opened source already has; the memory
        // test checks it in the image information.
        if (compression != TWCP_NONE) {
            ASSERT_EQ(SetOne(ICAP_COMPRESSION, TWTY_UINT16, compression), TWRC_SUCCESS) << Status();
        }
        SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(count));
    }
    bool Enable() {
        // The zeroed record leaves ShowUI at 0, so the scan starts without waiting for a user.
        TW_USERINTERFACE ui{};
        const TW_UINT16 rc = Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        EXPECT_EQ(rc, TWRC_SUCCESS) << Status() << ShownBoxes();
        return rc == TWRC_SUCCESS;
    }
    TW_IMAGEINFO Info() {
        TW_IMAGEINFO info{};
        EXPECT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
        return info;
    }
    // The Count returned is 0 after the last page and 0xFFFF, that is -1, when more pages follow
    // but their number is not known.
    TW_PENDINGXFERS EndXfer() {
        TW_PENDINGXFERS p{};
        EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        return p;
    }
    // All strips of one page into one buffer of `bufferSize`; false on a failure.
    bool MemoryPage(uint32_t bufferSize, TW_UINT16 compression, std::vector<uint8_t>* out, uint32_t* rows) {
        // The same buffer serves each strip, so its bytes are appended to `out` before the next
        // call overwrites them. `out` and `rows` are added to, and callers pass them empty and 0.
        std::vector<uint8_t> buffer(bufferSize);
        // The bound ends the test with a failure if the source never reports the last strip.
        for (int strips = 0; strips < 100000; ++strips) {
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = bufferSize;
            x.Memory.TheMem = buffer.data();
            const TW_UINT16 rc = Image(DAT_IMAGEMEMXFER, MSG_GET, &x);
            // TWRC_SUCCESS means more strips follow. TWRC_XFERDONE comes with the last strip,
            // which still carries data, so the bytes are stored before the loop ends.
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
                ADD_FAILURE() << "strip " << strips << ": rc " << rc << " condition " << Status() << ShownBoxes();
                return false;
            }
            // The unary plus hands EXPECT_EQ a promoted copy instead of a reference to the
            // record's field.
            EXPECT_EQ(+x.Compression, compression);
            // Checked before the insert, which would otherwise read past the end of the buffer.
            if (x.BytesWritten > bufferSize) return false;
            out->insert(out->end(), buffer.begin(), buffer.begin() + x.BytesWritten);
            if (compression == TWCP_NONE) *rows += x.Rows;
            if (rc == TWRC_XFERDONE) return true;
        }
        return false;
    }

    twtest::App app_{"Round Trip App"};
    TW_IDENTITY src_{};
    bool opened_ = false;
    // Holds models.id and the files a test writes. FileRoundTrip counts what is in it, so another
    // file left here would fail that test.
    std::string dir_;
};

// The pixels of a delivered page against the sent one.
void ExpectSent(const std::vector<uint8_t>& got, uint32_t width, uint32_t height, TW_UINT16 pixelType, bool lossy) {
    // Rendered at the delivered size, so the sizes differ only when the decoded page came out
    // short or padded.
    const std::vector<uint8_t> sent = SentPage(width, height, pixelType, DpiOf(pixelType));
    // A failed assertion leaves only this helper; the calling test still goes on to end its
    // transfer.
    ASSERT_EQ(got.size(), sent.size());
    if (lossy) {
        EXPECT_GE(Psnr(got, sent), 30.0);
        return;
    }
    // The full size stands for "no difference". The search stops at the first mismatch, so a
    // failure prints one offset instead of two whole pages: in rows of 2550 bytes, 5105 is row 2,
    // byte 5, both counted from 0.
    size_t firstDiff = got.size();
    for (size_t i = 0; i < got.size() && firstDiff == got.size(); ++i)
        if (got[i] != sent[i]) firstDiff = i;
    EXPECT_EQ(firstDiff, got.size()) << "first differing byte";
}

// ---- the mechanisms ----

std::string PixelName(TW_UINT16 pixelType) {
    return pixelType == TWPT_BW ? "Bitonal" : pixelType == TWPT_RGB ? "Colour" : "Grey";
}

class NativeRoundTrip : public RoundTrip, public ::testing::WithParamInterface<TW_UINT16> {};

TEST_P(NativeRoundTrip, NativeDibIsThePageSent) {
    const TW_UINT16 pixelType = GetParam();
    Configure(TWSX_NATIVE, pixelType, TWCP_NONE, 1);
    ASSERT_TRUE(Enable());
    // Read before the transfer: the width gives the row length that DibRows needs, and both sizes
    // are compared with the DIB's own header.
    const TW_IMAGEINFO info = Info();
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status() << ShownBoxes();
    const std::vector<uint8_t> bytes = capstest::Take(dib);
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> rows =
        DibRows(bytes.data(), bytes.size(), RowBytes(pixelType, static_cast<uint32_t>(info.ImageWidth)), &w, &h);
    EXPECT_EQ(w, info.ImageWidth);
    // The height is compared with its sign, so a DIB stored top row first would fail here.
    EXPECT_EQ(h, info.ImageLength);
    ExpectSent(rows, static_cast<uint32_t>(w), static_cast<uint32_t>(h), pixelType, false);
    EXPECT_EQ(+EndXfer().Count, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryPixelType, NativeRoundTrip, ::testing::Values(TWPT_GRAY, TWPT_RGB),
                         [](const auto& i) { return PixelName(i.param); });

struct MemoryCase {
    TW_UINT16 compression;
    TW_UINT16 pixelType;
};

class MemoryRoundTrip : public RoundTrip, public ::testing::WithParamInterface<MemoryCase> {};

// Each code the memory transfer offers, read with the smallest buffer the
// source allows.
TEST_P(MemoryRoundTrip, StripsWithTheSmallestBufferDecodeToThePageSent) {
    const MemoryCase c = GetParam();
    Configure(TWSX_MEMORY, c.pixelType, c.compression, 1);
    ASSERT_TRUE(Enable());
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(Call(DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    const TW_IMAGEINFO info = Info();
    // Shows that the source really uses the code asked for, before any strip is read.
    EXPECT_EQ(+info.Compression, c.compression);
    const auto width = static_cast<uint32_t>(info.ImageWidth), height = static_cast<uint32_t>(info.ImageLength);
    std::vector<uint8_t> data;
    uint32_t rows = 0;
    // The smallest buffer splits the page as often as possible. With a minimum of 0x10000 bytes,
    // an uncompressed grey page of 2550 by 3300 pixels, 8415000 bytes, needs at least 129 strips.
    ASSERT_TRUE(MemoryPage(setup.MinBufSize, c.compression, &data, &rows));
    std::vector<uint8_t> pixels;
    if (c.compression == TWCP_NONE) {
        // Uncompressed strips joined together are the page itself. Rows padded to 4 bytes would
        // give the right count here but could fail the size check in ExpectSent.
        EXPECT_EQ(rows, height);
        pixels = std::move(data);
    } else if (c.compression == TWCP_JPEG) {
        pixels = DecodeJpeg(data, width, height, c.pixelType == TWPT_RGB);
    } else {
        // The joined strips are decoded as one, so the code must run on unbroken from one buffer
        // to the next.
        pixels = DecodeStrip(data, c.compression, width, height, c.pixelType, dir_ + "/scratch.tif");
    }
    ExpectSent(pixels, width, height, c.pixelType, c.compression == TWCP_JPEG);
    EXPECT_EQ(+EndXfer().Count, 0);
}

// Each code occurs with two pixel types, so the test name carries both; names within a suite must
// be unique.
INSTANTIATE_TEST_SUITE_P(EveryCode, MemoryRoundTrip,
                         ::testing::Values(MemoryCase{TWCP_NONE, TWPT_GRAY}, MemoryCase{TWCP_PACKBITS, TWPT_GRAY},
                                           MemoryCase{TWCP_LZW, TWPT_GRAY}, MemoryCase{TWCP_JPEG, TWPT_GRAY},
                                           MemoryCase{TWCP_NONE, TWPT_RGB}, MemoryCase{TWCP_PACKBITS, TWPT_RGB},
                                           MemoryCase{TWCP_LZW, TWPT_RGB}, MemoryCase{TWCP_JPEG, TWPT_RGB}),
                         [](const auto& i) { return PixelName(i.param.pixelType) + "Code" + std::to_string(i.param.compression); });

struct FileCase {
    TW_UINT16 format;
    TW_UINT16 compression;
    TW_UINT16 pixelType;
};

class FileRoundTrip : public RoundTrip, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileRoundTrip, FileDecodesToThePageSent) {
    const FileCase c = GetParam();
    Configure(TWSX_FILE, c.pixelType, c.compression, 1);
    ASSERT_TRUE(Enable());
    const std::string path = dir_ + "/page.out";
    TW_SETUPFILEXFER setup{};
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", path.c_str());
    // The format alone decides what is written; the file has the same name and extension in each
    // case.
    setup.Format = c.format;
    ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS) << Status();
    const TW_IMAGEINFO info = Info();
    const auto width = static_cast<uint32_t>(info.ImageWidth), height = static_cast<uint32_t>(info.ImageLength);
    // The file transfer takes no record: name and format come from the set-up above.
    ASSERT_EQ(Image(DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << Status() << ShownBoxes();
    std::vector<uint8_t> pixels;
    if (c.format == TWFF_BMP) {
        const std::vector<uint8_t> file = ReadFile(path);
        // Guards the subtraction of the 14-byte file header below, which would wrap round on a
        // shorter file.
        ASSERT_GT(file.size(), 14u);
        int32_t w = 0, h = 0;
        pixels = DibRows(file.data() + 14, file.size() - 14, RowBytes(c.pixelType, width), &w, &h);
    } else if (c.format == TWFF_JFIF) {
        pixels = DecodeJpeg(ReadFile(path), width, height, c.pixelType == TWPT_RGB);
    } else {
        const std::vector<TiffPage> pages = ReadTiff(path);
        ASSERT_EQ(pages.size(), 1u);
        // TWCP_NONE is mapped here because TiffCode would turn it into the Group 3 code.
        EXPECT_EQ(pages[0].compression, c.compression == TWCP_NONE ? COMPRESSION_NONE : TiffCode(c.compression));
        pixels = pages[0].pixels;
    }
    ExpectSent(pixels, width, height, c.pixelType, c.format == TWFF_JFIF);
    EXPECT_EQ(+EndXfer().Count, 0);
    // Written whole under its own name: no temporary file is left beside it.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename() != "models.id") ++files;
    EXPECT_EQ(files, 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FileRoundTrip,
                         ::testing::Values(FileCase{TWFF_BMP, TWCP_NONE, TWPT_GRAY},
                                           FileCase{TWFF_TIFF, TWCP_NONE, TWPT_GRAY},
                                           FileCase{TWFF_TIFF, TWCP_PACKBITS, TWPT_GRAY},
                                           FileCase{TWFF_TIFF, TWCP_LZW, TWPT_GRAY},
                                           FileCase{TWFF_JFIF, TWCP_JPEG, TWPT_GRAY},
                                           FileCase{TWFF_BMP, TWCP_NONE, TWPT_RGB},
                                           FileCase{TWFF_TIFF, TWCP_NONE, TWPT_RGB},
                                           FileCase{TWFF_TIFF, TWCP_LZW, TWPT_RGB},
                                           FileCase{TWFF_JFIF, TWCP_JPEG, TWPT_RGB}),
                         [](const auto& i) {
                             return PixelName(i.param.pixelType) + "Format" + std::to_string(i.param.format) +
                                    "Code" + std::to_string(i.param.compression);
                         });

// A file named in a folder that does not exist or cannot be written: a
// failure with its condition code, no file, and the page stays to be ended.
TEST_F(RoundTrip, FileIntoAMissingOrReadOnlyFolderFailsWithoutAFile) {
    Configure(TWSX_FILE, TWPT_GRAY, TWCP_NONE, 1);
    ASSERT_TRUE(Enable());
    const std::string locked = dir_ + "/locked";
    fs::create_directory(locked);
    // Without write permission no file can be created in the folder, but it can still be listed
    // for the check that it is empty.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const bool canWrite = std::ofstream(locked + "/probe").good();  // root writes anyway
    for (const std::string& folder : {dir_ + "/missing", locked}) {
        // A user who can write there anyway makes the case meaningless, and the probe file would
        // spoil the check for an empty folder.
        if (folder == locked && canWrite) continue;
        SCOPED_TRACE(folder);
        const std::string path = folder + "/page.tif";
        // No transfer is ended between the two folders: the failed page stays pending, so the
        // second folder is tried with the same page, and TearDown discards it.
        TW_SETUPFILEXFER setup{};
        std::snprintf(setup.FileName, sizeof setup.FileName, "%s", path.c_str());
        setup.Format = TWFF_TIFF;
        // Refused when named, or when the transfer tries to write it.
        if (Call(DAT_SETUPFILEXFER, MSG_SET, &setup) == TWRC_SUCCESS) {
            EXPECT_EQ(Image(DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
            // Kept in a variable because the first read clears the code, and it is compared twice
            // and printed.
            const TW_UINT16 cc = Status();
            EXPECT_TRUE(cc == TWCC_FILEWRITEERROR || cc == TWCC_DENIED) << cc;
        } else {
            EXPECT_NE(Status(), TWCC_SUCCESS);
        }
        EXPECT_FALSE(fs::exists(path));
        // is_empty throws for a path that does not exist, which is the expected state of the
        // missing folder.
        if (fs::exists(folder)) {
            EXPECT_TRUE(fs::is_empty(folder));
        }
    }
    // Gives the owner write permission back so that the temporary folder can be cleaned up.
    fs::permissions(locked, fs::perms::owner_all);
}

// A five-sheet batch appended to one multi-page TIFF file.
TEST_F(RoundTrip, MultiPageTiffOfAFiveSheetBatch) {
    Configure(TWSX_FILE, TWPT_GRAY, TWCP_LZW, 5);
    ASSERT_TRUE(Enable());
    const std::string path = dir_ + "/batch.tif";
    TW_SETUPFILEXFER setup{};
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", path.c_str());
    setup.Format = TWFF_TIFFMULTI;
    // Name and format are set once for the batch; each of the five transfers below adds its page
    // to the same file.
    ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS) << Status();
    TW_IMAGEINFO first{};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        const TW_IMAGEINFO info = Info();
        // The first page's size is the one expected of all five pages in the file.
        if (page == 0) first = info;
        ASSERT_EQ(Image(DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << Status() << ShownBoxes();
        // Pages 0 to 3 leave more to come and answer 0xFFFF; page 4 uses up the transfer count and
        // answers 0.
        EXPECT_EQ(+EndXfer().Count, page < 4 ? 0xFFFF : 0);
    }
    const std::vector<TiffPage> pages = ReadTiff(path);
    ASSERT_EQ(pages.size(), 5u);
    for (const TiffPage& p : pages) {
        EXPECT_EQ(p.compression, COMPRESSION_LZW);
        EXPECT_EQ(p.width, static_cast<uint32_t>(first.ImageWidth));
        EXPECT_EQ(p.height, static_cast<uint32_t>(first.ImageLength));
    }
    // Only page 0 is compared by its pixels, since SentPage renders the first sheet; the others
    // are checked for size and code.
    ExpectSent(pages[0].pixels, pages[0].width, pages[0].height, TWPT_GRAY, false);
}

}  // namespace
