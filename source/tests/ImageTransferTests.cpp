// The transfer side against a real scan run: the scan thread, the device
// read thread and the real pipeline core fed by the scanctl double's
// generated pages; the test is the application that takes each page by
// native, memory or file transfer and ends each transfer. Every page is
// decoded back (libtiff, the JPEG library) and compared with what the
// double sent. Bitonal pages, which the double does not send, are queued
// into the engine's output queue as finished images.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ImageTransfer.h"
#include "source/engine/JpegPageEncoder.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/Time.h"
#include "platform/ijl/Ijl.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Takes scanned and queued images through the source as an application would, and checks pixels,
// return codes, condition codes and leftover files. A test calls Open, sets capabilities, then
// either starts a run whose pages arrive from the scan thread or queues a finished bitonal image
// itself. An image normally passes through three steps: the state is set to transfer ready, one or
// more transfer calls are made on the shared session, and the transfer is ended. The next image
// depends on that end, because session and engine keep state between calls. Sent pixels depend
// only on page number and row, so correct pixels also prove the page order.
extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

namespace fs = std::filesystem;

// SetUp writes the scanner list and the read thread's parameters here under fixed names, and
// TearDown removes them.
const std::string kModuleDir = TWSOURCE_TEST_DIR;
const std::string kCoreDir = TWSOURCE_REAL_CORE_DIR;
const std::string kCorePath = kCoreDir + "/OnxipCore.so";
// A width of 64 needs no padding: a grey row is 64 bytes and a colour row 192, both multiples of
// 4. The sent values stay within a byte for the largest run here: page 9, row 47 gives 9 * 16 + 47
// = 191.
constexpr uint32_t kWidth = 64, kHeight = 48;

// Open installs this as the engine's passSetterHook; it ignores its arguments and answers true for
// any pass.
bool PassAll(CScanEngine*, const char*, void*) { return true; }

// What the double sends: every row of grey page n holds n * 16 + row; a
// colour page the same value in each of its three bytes.
uint8_t SentValue(size_t page, uint32_t row) { return static_cast<uint8_t>(page * 16 + row); }

// A bitonal test pattern: stripes and a diagonal, 0 black and 1 white.
std::vector<uint8_t> BitonalPattern(uint32_t width, uint32_t height, int seed) {
    // Rounded up to whole bytes: 70 pixels take 9 bytes, 1700 take 213, 9 take 2.
    const uint32_t row = (width + 7) / 8;
    // Starts all white, so the unused bits at the end of a row stay 1. Comparisons that include a
    // row's last byte must either mask those bits or expect them.
    std::vector<uint8_t> p(row * height, 0xFF);
    // The seed only shifts the diagonal stripes. Rows 0 to 3 of each group of 12 are solid black,
    // so an image of at most 4 rows is black throughout. Pixel 9 of a row is bit 0x40 of byte 1.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if ((x + y + static_cast<uint32_t>(seed)) % 7 == 0 || x == y || (y / 4) % 3 == 0)
                p[y * row + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    return p;
}

// Decodes a compressed strip with libtiff: a one-strip TIFF around the raw
// bytes, read back through the library's decoder.
std::vector<uint8_t> DecodeStrip(const std::vector<uint8_t>& strip, TW_UINT16 code, uint32_t width, uint32_t height,
                                 uint16_t samples, uint16_t bits, const std::string& scratch) {
    // The file is only a wrapper, so its tags must describe the strip exactly; a wrong width or
    // bit depth would make good data decode badly.
    TIFF* tif = TIFFOpen(scratch.c_str(), "w");
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    // One strip holds all rows, which lets the strip size below serve as the size of the whole
    // image.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Both Group 3 codes with end-of-line marks reach the last branch, and the options set below
    // tell them apart. Plain one-dimensional Group 3 is a separate libtiff scheme without those
    // marks.
    const uint16_t compression = code == TWCP_PACKBITS ? COMPRESSION_PACKBITS
                                 : code == TWCP_LZW    ? COMPRESSION_LZW
                                 : code == TWCP_GROUP31D ? COMPRESSION_CCITTRLE
                                 : code == TWCP_GROUP4   ? COMPRESSION_CCITTFAX4
                                                         : COMPRESSION_CCITTFAX3;
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    // The Group 3 options belong to the codec, so libtiff accepts them only once the compression
    // tag has been set.
    if (code == TWCP_GROUP31DEOL) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
    if (code == TWCP_GROUP32D) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    // Describes the data but does not change it: libtiff hands back strip samples without applying
    // the photometric tag, so callers compare the bits as the decoder produced them.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 samples == 3 ? PHOTOMETRIC_RGB : bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    // Written raw, because the bytes are already compressed; an encoding write would compress them
    // a second time. The cast is needed since the library takes a pointer to non-const data.
    TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(strip.data()), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tif);
    // The file has to be closed before this, since closing writes the directory that the reader
    // needs.
    tif = TIFFOpen(scratch.c_str(), "r");
    if (!tif) return {};
    std::vector<uint8_t> out(static_cast<size_t>(TIFFStripSize(tif)));
    const tmsize_t n = TIFFReadEncodedStrip(tif, 0, out.data(), static_cast<tmsize_t>(out.size()));
    TIFFClose(tif);
    std::remove(scratch.c_str());
    // A decoding error gives an empty result and a short strip gives a shorter one, so a caller's
    // size check catches both before pixels are compared.
    if (n < 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

// One directory of a TIFF file. The photometric value is kept with the pixels because a bitonal
// page can be compared only when its polarity is known.
struct TiffPage {
    uint32_t width = 0, height = 0;
    uint16_t compression = 0, photometric = 0, bits = 0, samples = 0;
    std::vector<uint8_t> pixels;
};

// Reads the directories in file order. A file that cannot be opened gives an empty list, so
// callers check the page count before they index.
std::vector<TiffPage> ReadTiff(const std::string& path) {
    std::vector<TiffPage> pages;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return pages;
    // Opening the file already loads the first directory, so the test comes at the end;
    // TIFFReadDirectory moves to the next one and returns 0 after the last.
    do {
        TiffPage p;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
        // Asks the codec for RGB instead of the stored colour space. It comes before the scanline
        // size is taken, which can depend on this mode.
        if (p.compression == COMPRESSION_JPEG) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        p.pixels.resize(static_cast<size_t>(TIFFScanlineSize(tif)) * p.height);
        for (uint32_t y = 0; y < p.height; ++y)
            if (TIFFReadScanline(tif, p.pixels.data() + y * TIFFScanlineSize(tif), y) < 0) p.pixels.clear();
        pages.push_back(std::move(p));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// The caller supplies the size and channel count, and the output buffer is allocated from them
// rather than from the JPEG header. A failure of the library gives an empty vector.
std::vector<uint8_t> DecodeJpeg(const uint8_t* data, uint32_t size, int channels, uint32_t width, uint32_t height) {
    plat::JPEG_CORE_PROPERTIES props{};
    if (plat::ijlInit(&props) != 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * channels);
    props.JPGBytes = const_cast<uint8_t*>(data);
    props.JPGSizeBytes = size;
    props.DIBBytes = out.data();
    props.DIBWidth = static_cast<int32_t>(width);
    props.DIBHeight = static_cast<int32_t>(height);
    props.DIBChannels = channels;
    props.DIBColor = channels == 1 ? plat::IJL_G : plat::IJL_RGB;
    // Rows follow each other without padding, matching the width * height * channels bytes
    // allocated above.
    props.DIBPadBytes = 0;
    const int rc = plat::ijlRead(&props, plat::IJL_JBUFF_READWHOLEIMAGE);
    // Freed before the result is looked at, so the decoder is released after a failed read as
    // well.
    plat::ijlFree(&props);
    return rc == 0 ? out : std::vector<uint8_t>{};
}

// Peak signal-to-noise ratio in decibels. An error of 8 in each byte gives a mean square of 64 and
// 10 * log10(65025 / 64), about 30.1, so a bound of 30 allows a typical error of about 8 grey
// levels.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Buffers of different size and empty ones score 0. A failed decode therefore misses the bound
    // instead of passing as two equal empty buffers.
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * double(a[i] - b[i]);
    // Identical buffers would divide by zero below, so they get a fixed high score.
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / a.size()));
}

// Whether the JPEG page encoder is present in this build.

class ImageTransfer : public ::testing::Test {
protected:
    // Also called by hand between the rounds of some tests, so it must be able to rebuild what
    // TearDown removed. Each ofstream here is a temporary that closes at the end of its statement,
    // which puts the file on disk before a source is created.
    void SetUp() override {
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n36,Delta\n";
        std::ofstream(kModuleDir + "/vdwReadThreadParam.ini")
            << "[Common]\nVondraPath=" << kCorePath << "\nTransferMode=2\nOutputJpegMode=2\nOutputJpegQuality=85\n";
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs") << "IPU|GeometryTestUnits\nIPU-END\n";
        // Two sides per sheet: a run of n sheets gives 2n images, which is where the counts passed
        // to TransferAll come from.
        setenv("KORVANE_SCANCTL_DOUBLE_SIDES", "2", 1);
        // The process id keeps the output folders of test processes running at the same time
        // apart.
        dir = fs::temp_directory_path() / ("korvane_xfer_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    // Must cope with a fixture that has no source: tests that call it themselves end with a fresh
    // SetUp, and the framework then calls it once more.
    void TearDown() override {
        if (ds) {
            // The order matters. The scan thread is cancelled and stopped first so that it cannot
            // add records while the queues are emptied, and the source is closed and destroyed
            // only after its engine has been cleared.
            Engine().CancelAll();
            Engine().StopScanThread();
            session.EndTransfer();
            Engine().ClearOutputRecords(false);
            Engine().ClearOutputXfers(false);
            ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
            ds.reset();
        }
        for (const char* v : {"KORVANE_SCANCTL_DOUBLE_SHEETS", "KORVANE_SCANCTL_DOUBLE_SIDES"}) unsetenv(v);
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
        fs::remove_all(dir);
    }
    // Opens the source for grey (or colour) pages of both sides.
    void Open(bool colour = false) {
        // The scanner is chosen through the module's global entry point, under a separate
        // identity, before the source object exists. The 12 is the number that SetUp listed as
        // Alpha in vdScanner.id.
        TW_IDENTITY helper{};
        helper.Id = 599;
        tagTW_EXT_SCANNERINFO scanner{12, 0, 0, 1};
        DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &scanner);
        app.Id = 741;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app.ProductFamily, "Tests");
        std::strcpy(app.ProductName, "Image Transfer");
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        // Capabilities can be negotiated only with an open source, so the pixel type is set after
        // this call. It also fills in src, which TearDown passes back to close the source.
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        capstest::AppCap pixel(ICAP_PIXELTYPE, TWON_ONEVALUE,
                               capstest::OneValue(TWTY_UINT16, colour ? TWPT_RGB : TWPT_GRAY));
        ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &pixel.cap);
        ds->setSettingMode(SETTING_BOTH);
        ds->setIndividualMode(INDIVIDUAL_BOTH);
        ds->m_MultiImageMode[0] = ds->m_MultiImageMode[1] = 0;
        // Two of the six slots are on, 0 and 3 for colour or 1 and 4 for grey, so a sheet yields
        // one image for each side and no second image in another colour mode.
        for (int i = 0; i < 6; ++i) ds->m_CameraEnabled[i] = colour ? (i == 0 || i == 3) : (i == 1 || i == 4);
        auto* cropping = static_cast<CTWAINContainerInt*>(ds->m_InternalCapMap[INTERNAL_ICAP_CROPPING]);
        // Checked before use, since the cast would pass on a null from a map without this entry.
        ASSERT_NE(cropping, nullptr);
        cropping->AddItem(0, true);
        // TearDown destroys the source, so the engine settings made here have to be repeated at
        // each Open.
        Engine().passSetterHook = &PassAll;
        Engine().snapshot.feederEnabled = true;
    }
    // Needs an open source: ds is null before Open and after TearDown.
    CScanEngine& Engine() { return *ds->getScanEngine(); }
    // Sets a capability's current value for both sides and every colour mode.
    void SetCap(TW_UINT16 capId, TW_UINT32 value) {
        // The capability lookup depends on the current side and colour mode. The loop therefore
        // switches both through all six combinations, and the old modes are put back at the end so
        // that the transfer that follows sees the ones Open chose.
        const INDIVIDUAL_MODE kept = ds->getIndividualMode();
        const COLOR_MODE keptColour = ds->getColorMode();
        int set = 0;
        for (INDIVIDUAL_MODE side : {INDIVIDUAL_FRONT, INDIVIDUAL_BACK})
            for (COLOR_MODE c : {COLOR_MODE_BW, COLOR_MODE_GRAY, COLOR_MODE_RGB}) {
                ds->setIndividualMode(side);
                ds->setColorMode(c);
                // Called as the source, not as the application. A capability that is absent in a
                // mode, or has no integer container, gives null and is skipped.
                auto* container = dynamic_cast<CTWAINContainerInt*>(ds->findCapability(capId, false, CALLMODE_SOURCE));
                if (container && container->SetCurrent(value)) ++set;
            }
        ds->setIndividualMode(kept);
        ds->setColorMode(keptColour);
        // One accepted combination is enough, because a value may be valid in some colour modes
        // only. The check catches a capability or value refused everywhere, which would leave the
        // test running with the old setting.
        ASSERT_GT(set, 0) << std::hex << capId << " " << value;
    }
    void StartRun(int sheets) {
        // Set before the thread exists, since changing the environment while another thread reads
        // it is undefined.
        setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", std::to_string(sheets).c_str(), 1);
        CScanEngine& engine = Engine();
        // The reset and the feeder flag come before CreateThread, because the thread starts
        // running at once and must not see the state of an earlier run.
        engine.ResetForScan();
        engine.feederEnded = false;
        engine.scanThread = plat::CreateThread(nullptr, 0, &CScanEngine::ScanThreadStart, &engine, 0, nullptr);
        ASSERT_NE(engine.scanThread, nullptr);
        engine.SignalTransferRequested();
    }
    // Ends one transfer as MSG_ENDXFER does; the pending count.
    TW_UINT16 EndTransfer() {
        // Expectations, not assertions, are used here because a fatal assertion can only return
        // from a void function.
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(Engine().EndOutputPage(&pending), 0);
        session.EndTransfer();
        // Cleared by hand, since the test ends the page on the engine directly and does not send
        // the message through the source.
        Engine().transferActive = false;
        return pending.Count;
    }
    // Runs transfers until the pending count is 0; each transfer call is
    // made in state 6. The images transferred.
    template <typename F>
    size_t TransferAll(size_t expected, F transfer) {
        // The loop is bounded by the expected count, not by the pending count, which is dropped
        // here. A callback that returns false stops it without ending that image, so the returned
        // number falls short and TearDown clears the rest.
        size_t n = 0;
        while (n < expected) {
            // Repeated for each image, because a transfer call moves the source out of this state.
            ds->ChangeStatusToXferReady();
            if (!transfer(n)) break;
            ++n;
            EndTransfer();
        }
        // Taking the expected images must let the scan thread finish by itself. Waiting for it
        // here also means that a later StartRun does not replace the handle of a running thread.
        EXPECT_EQ(plat::WaitForSingleObject(Engine().scanThread, 20000), plat::WAIT_OBJECT_0);
        return n;
    }
    // Queues a finished bitonal image (pipeline memory) and its pending
    // record, as the output side does.
    void QueueBitonal(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, TW_UINT16 count) {
        CScanEngine& engine = Engine();
        void* memory = nullptr;
        // The image has to come from the pipeline's own allocator, since the record owns it
        // afterwards and it is released with the matching FreeMem.
        ASSERT_EQ(OnxipEntries().AllocMem(&memory, static_cast<uint32_t>(pixels.size())), 0);
        std::memcpy(memory, pixels.data(), pixels.size());
        _VD_IMAGEDATAVIP r{};
        r.head = {kRecordOutput, kRecordPage, 0, 0, 0, 0};
        r.pageKey = 1;
        r.resolution = 300;
        r.dataSize = static_cast<uint32_t>(pixels.size());
        r.pixels = memory;
        r.imageInfo.ImageWidth = static_cast<TW_INT32>(width);
        r.imageInfo.ImageLength = static_cast<TW_INT32>(height);
        r.imageInfo.SamplesPerPixel = 1;
        r.imageInfo.BitsPerSample[0] = 1;
        r.imageInfo.BitsPerPixel = 1;
        r.imageInfo.PixelType = TWPT_BW;
        r.imageInfo.XResolution.Whole = r.imageInfo.YResolution.Whole = 300;
        // The lock is held across both pushes, so that a reader of the queues cannot find the
        // image without its pending record.
        plat::WaitForSingleObject(engine.outputListLock, plat::INFINITE);
        engine.PushOutputRecord(r);
        engine.PushOutputXfer(PendingXferRecord{{count, 0}, 0, 0, 0});
        plat::ReleaseMutex(engine.outputListLock);
    }

    TW_IDENTITY app{}, src{};
    // Set by Open and reset by TearDown; Engine() and the transfer calls depend on it.
    std::unique_ptr<CTWAINDS_Vondra> ds;
    // Outlives the source when a test calls TearDown and SetUp itself, so file name and format
    // keep their last values until a test sets them again.
    TransferSession session;
    fs::path dir;
};

TEST_F(ImageTransfer, NativeTransferGivesEachPageAsABottomUpDib) {
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour);
        Open(colour);
        StartRun(2);
        std::vector<std::vector<uint8_t>> dibs;
        const size_t n = TransferAll(4, [&](size_t) {
            TW_HANDLE handle = nullptr;
            const TW_UINT16 rc = TransferNativeImage(ds.get(), session, &handle);
            EXPECT_EQ(rc, TWRC_XFERDONE) << CTWAINDS_Vondra::getConditionCode();
            if (rc != TWRC_XFERDONE) return false;
            // A second native transfer before the end of this one is out of sequence.
            TW_HANDLE again = nullptr;
            EXPECT_EQ(TransferNativeImage(ds.get(), session, &again), TWRC_FAILURE);
            EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_SEQERROR);
            // The application owns the returned handle, so the test locks it, copies the DIB out
            // and frees it. The copy is 40 bytes of header, 1024 of palette for grey (256 entries
            // of 4 bytes) and the rows: 4136 bytes for grey, 9256 for colour.
            const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(handle));
            const uint32_t stride = colour ? kWidth * 3 : kWidth;
            const uint32_t header = 40 + (colour ? 0 : 1024);
            dibs.emplace_back(p, p + header + stride * kHeight);
            _DSM_UnlockMemory(handle);
            _DSM_Free(handle);
            return true;
        });
        EXPECT_EQ(n, 4u);
        for (size_t page = 0; page < dibs.size(); ++page) {
            const std::vector<uint8_t>& d = dibs[page];
            int32_t width, height, ppm;
            uint16_t bits;
            std::memcpy(&width, &d[4], 4);
            // The offsets are those of BITMAPINFOHEADER: width at 4, height at 8, bit count at 14,
            // horizontal pixels per metre at 24. memcpy reads them without relying on alignment.
            std::memcpy(&height, &d[8], 4);
            std::memcpy(&bits, &d[14], 2);
            std::memcpy(&ppm, &d[24], 4);
            EXPECT_EQ(width, 64);
            EXPECT_EQ(height, 48);  // positive: bottom-up
            EXPECT_EQ(bits, colour ? 24 : 8);
            EXPECT_EQ(ppm, 11811);  // 300 dpi
            const size_t pixels = 40 + (colour ? 0 : 1024);
            // The DIB's first row is the page's last.
            EXPECT_EQ(d[pixels], SentValue(page, kHeight - 1));
            EXPECT_EQ(d[pixels + (kHeight - 1) * (colour ? kWidth * 3 : kWidth)], SentValue(page, 0));
        }
        // The next round needs a source opened with the other pixel type, so the whole fixture is
        // rebuilt.
        TearDown();
        SetUp();
    }
}

TEST_F(ImageTransfer, MemoryStripsUncompressedWithTheSmallestBuffer) {
    Open();
    SetCap(ICAP_COMPRESSION, TWCP_NONE);
    StartRun(2);
    std::vector<uint8_t> buffer(kWidth);  // one padded row
    size_t strips = 0;
    const size_t n = TransferAll(4, [&](size_t page) {
        TW_IMAGEMEMXFER x{};
        x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        x.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        x.Memory.TheMem = buffer.data();
        // The row counter runs beside YOffset, which must restart at 0 for each image and grow by
        // one per call, as the buffer holds exactly one row.
        for (uint32_t row = 0;; ++row) {
            const TW_UINT16 rc = TransferMemoryStrip(ds.get(), session, &x);
            EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return false;
            ++strips;
            // The unary plus makes a copy of the field. The TWAIN structures are packed, and the
            // test macros take references, which cannot be bound to a packed member.
            EXPECT_EQ(+x.Rows, 1u);
            EXPECT_EQ(+x.YOffset, row);
            EXPECT_EQ(+x.BytesPerRow, kWidth);
            EXPECT_EQ(buffer[0], SentValue(page, row));
            EXPECT_EQ(buffer[kWidth - 1], SentValue(page, row));
            // The done code comes with the last row itself, not with an extra empty call, which is
            // why four pages take exactly 4 * 48 = 192 strips.
            if (rc == TWRC_XFERDONE) return true;
        }
    });
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(strips, 4u * kHeight);
}

// A buffer below one row is refused and leaves the image for the next call.
TEST_F(ImageTransfer, MemoryBufferBelowOneRowIsRefusedAndTheImageStays) {
    Open();
    SetCap(ICAP_COMPRESSION, TWCP_NONE);
    StartRun(1);
    std::vector<uint8_t> buffer(kWidth);
    TW_IMAGEMEMXFER x{};
    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    // 63 bytes, one less than an uncompressed grey row.
    x.Memory.Length = kWidth - 1;
    x.Memory.TheMem = buffer.data();
    ds->ChangeStatusToXferReady();
    EXPECT_EQ(TransferMemoryStrip(ds.get(), session, &x), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BADVALUE);
    // A buffer that is too small is the application's mistake and must not cancel the scan. The
    // same structure with one more byte then gets the first row, without setting the state again.
    EXPECT_FALSE(Engine().cancelRequested);
    x.Memory.Length = kWidth;
    EXPECT_EQ(TransferMemoryStrip(ds.get(), session, &x), TWRC_SUCCESS) << CTWAINDS_Vondra::getConditionCode();
    EXPECT_EQ(+x.Rows, 1u);
}

TEST_F(ImageTransfer, MemoryStripsCompressedDecodeToThePages) {
    struct Case {
        TW_UINT16 code;
        bool colour;
    };
    for (const Case& c : {Case{TWCP_PACKBITS, false}, Case{TWCP_LZW, false}, Case{TWCP_LZW, true},
                          Case{TWCP_PACKBITS, true}}) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.colour);
        Open(c.colour);
        SetCap(ICAP_COMPRESSION, c.code);
        StartRun(1);
        // Far smaller than an image and unrelated to its row length, so the pieces are cut at
        // arbitrary bytes and only the joined strip can be decoded.
        std::vector<uint8_t> buffer(100);  // several pieces per image
        const size_t n = TransferAll(2, [&](size_t page) {
            std::vector<uint8_t> strip;
            for (;;) {
                TW_IMAGEMEMXFER x{};
                x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
                x.Memory.Length = static_cast<TW_UINT32>(buffer.size());
                x.Memory.TheMem = buffer.data();
                const TW_UINT16 rc = TransferMemoryStrip(ds.get(), session, &x);
                EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
                if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return false;
                EXPECT_EQ(+x.Compression, c.code);
                // Compressed pieces do not hold whole rows, so the row fields carry no count: 0
                // bytes per row and TWAIN's 32-bit "don't care" value for the rows.
                EXPECT_EQ(+x.BytesPerRow, 0u);
                EXPECT_EQ(+x.Rows, 0xFFFFFFFFu);
                // Only BytesWritten bytes belong to the piece; the last one may leave the end of
                // the buffer unused.
                strip.insert(strip.end(), buffer.begin(), buffer.begin() + x.BytesWritten);
                if (rc == TWRC_XFERDONE) break;
            }
            const std::vector<uint8_t> pixels = DecodeStrip(strip, c.code, kWidth, kHeight, c.colour ? 3 : 1, 8,
                                                            (dir / "scratch.tif").string());
            const uint32_t row = kWidth * (c.colour ? 3 : 1);
            EXPECT_EQ(pixels.size(), row * kHeight);
            bool same = pixels.size() == row * kHeight;
            // Dividing by the row length in bytes, 64 or 192, gives the row, whose value is the
            // same in each of its bytes.
            for (size_t i = 0; same && i < pixels.size(); ++i) same = pixels[i] == SentValue(page, i / row);
            EXPECT_TRUE(same);
            return true;
        });
        EXPECT_EQ(n, 2u);
        TearDown();
        SetUp();
    }
}

TEST_F(ImageTransfer, BitonalMemoryStripsByEveryCcittCode) {
    Open();
    const std::vector<uint8_t> pattern = BitonalPattern(70, 33, 1);
    for (TW_UINT16 code : {TW_UINT16(TWCP_GROUP31D), TW_UINT16(TWCP_GROUP31DEOL), TW_UINT16(TWCP_GROUP32D),
                           TW_UINT16(TWCP_GROUP4)}) {
        // Both flavours must give the same bits, because the comparison below does not depend on
        // the flavour.
        for (TW_UINT32 flavor : {TW_UINT32(TWPF_CHOCOLATE), TW_UINT32(TWPF_VANILLA)}) {
            SCOPED_TRACE(testing::Message() << code << " flavour " << flavor);
            SetCap(ICAP_COMPRESSION, code);
            SetCap(ICAP_PIXELFLAVOR, flavor);
            // No scan run is started: the image goes straight into the output queue, and the count
            // of 0 says that no more follow.
            QueueBitonal(pattern, 70, 33, 0);
            ds->ChangeStatusToXferReady();
            std::vector<uint8_t> strip, buffer(16);
            TW_UINT16 rc;
            do {
                TW_IMAGEMEMXFER x{};
                x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
                x.Memory.Length = 16;
                x.Memory.TheMem = buffer.data();
                rc = TransferMemoryStrip(ds.get(), session, &x);
                ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
                EXPECT_EQ(+x.Compression, code);
                strip.insert(strip.end(), buffer.begin(), buffer.begin() + x.BytesWritten);
            } while (rc == TWRC_SUCCESS);
            // CCITT data has 0 for white (min-is-white): decoded, 1 bits are black.
            const std::vector<uint8_t> decoded = DecodeStrip(strip, code, 70, 33, 1, 1, (dir / "s.tif").string());
            // 33 rows of 9 bytes, 297 in all; the loop below finds the last byte of each row by i
            // % 9 == 8.
            ASSERT_EQ(decoded.size(), pattern.size());
            for (size_t i = 0; i < decoded.size(); ++i) {
                const uint8_t mask = (i % 9 == 8) ? 0xFC : 0xFF;  // 70 pixels: 6 bits in the last byte
                ASSERT_EQ(decoded[i] & mask, static_cast<uint8_t>(~pattern[i]) & mask) << i;
            }
            EndTransfer();
        }
    }
}

TEST_F(ImageTransfer, BitonalRawStripsKeepOnePolarityAcrossStrips) {
    Open();
    SetCap(ICAP_COMPRESSION, TWCP_JPEG);  // JPEG is not for bitonal images: uncompressed strips
    SetCap(ICAP_PIXELFLAVOR, TWPF_VANILLA);
    // With only three rows the pattern is solid black. 1700 pixels fill 212 bytes and 4 bits of
    // the next, so the last byte of a row is 0x0F and must arrive as 0xF0.
    const std::vector<uint8_t> pattern = BitonalPattern(1700, 3, 2);
    QueueBitonal(pattern, 1700, 3, 0);
    ds->ChangeStatusToXferReady();
    // Room for one padded row, so the image takes three calls. Inverting the shared image again at
    // each call would flip the second row back, and this is what the test would notice.
    std::vector<uint8_t> buffer(216);
    for (uint32_t row = 0; row < 3; ++row) {
        TW_IMAGEMEMXFER x{};
        x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        x.Memory.Length = 216;
        x.Memory.TheMem = buffer.data();
        EXPECT_EQ(TransferMemoryStrip(ds.get(), session, &x), row == 2 ? TWRC_XFERDONE : TWRC_SUCCESS);
        EXPECT_EQ(+x.Compression, TWCP_NONE);
        EXPECT_EQ(+x.BytesPerRow, 216u);  // 213 bytes of pixels, padded
        for (size_t i = 0; i < 213; ++i) ASSERT_EQ(buffer[i], static_cast<uint8_t>(~pattern[row * 213 + i])) << row;
    }
    EndTransfer();
}

TEST_F(ImageTransfer, TiffFilesByEveryCompressionDecodeToThePages) {
    Open();
    SetCap(ICAP_IMAGEFILEFORMAT, TWFF_TIFF);
    for (TW_UINT16 code : {TW_UINT16(TWCP_NONE), TW_UINT16(TWCP_PACKBITS), TW_UINT16(TWCP_LZW),
                           TW_UINT16(TWCP_GROUP4)}) {
        SCOPED_TRACE(code);
        SetCap(ICAP_COMPRESSION, code);
        StartRun(1);
        // Both pages of a round go to the same name. The file must hold a single page after each
        // transfer, so in this format the second page replaces the first, and eight images leave
        // four files.
        session.fileName = (dir / ("page" + std::to_string(code) + ".tif")).string();
        const size_t n = TransferAll(2, [&](size_t page) {
            EXPECT_EQ(TransferImageFile(ds.get(), session, 1), TWRC_XFERDONE);
            const std::vector<TiffPage> pages = ReadTiff(session.fileName);
            EXPECT_EQ(pages.size(), 1u);
            if (pages.size() != 1) return false;
            const TiffPage& p = pages[0];
            EXPECT_EQ(p.width, kWidth);
            EXPECT_EQ(p.height, kHeight);
            // Group 4 is for bitonal images: a grey page is written uncompressed.
            EXPECT_EQ(p.compression, code == TWCP_PACKBITS ? COMPRESSION_PACKBITS
                                     : code == TWCP_LZW    ? COMPRESSION_LZW
                                                           : COMPRESSION_NONE);
            bool same = p.pixels.size() == kWidth * kHeight;
            for (size_t i = 0; same && i < p.pixels.size(); ++i) same = p.pixels[i] == SentValue(page, i / kWidth);
            EXPECT_TRUE(same);
            return true;
        });
        EXPECT_EQ(n, 2u);
        // The source stays open over the rounds, so the finished run is put away before the next
        // StartRun creates a new thread.
        Engine().StopScanThread();
    }
    // Nothing but the files themselves is left in the folder.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 4u);
}

TEST_F(ImageTransfer, BitonalTiffFilesByEveryCcittCode) {
    Open();
    SetCap(ICAP_IMAGEFILEFORMAT, TWFF_TIFF);
    // Chocolate decides the polarity of the uncompressed file only; the CCITT files are expected
    // as min-is-white in spite of it.
    SetCap(ICAP_PIXELFLAVOR, TWPF_CHOCOLATE);
    const std::vector<uint8_t> pattern = BitonalPattern(70, 33, 3);
    for (TW_UINT16 code : {TW_UINT16(TWCP_GROUP31D), TW_UINT16(TWCP_GROUP31DEOL), TW_UINT16(TWCP_GROUP32D),
                           TW_UINT16(TWCP_GROUP4), TW_UINT16(TWCP_NONE)}) {
        SCOPED_TRACE(code);
        SetCap(ICAP_COMPRESSION, code);
        QueueBitonal(pattern, 70, 33, 0);
        ds->ChangeStatusToXferReady();
        session.fileName = (dir / "bw.tif").string();
        ASSERT_EQ(TransferImageFile(ds.get(), session, 1), TWRC_XFERDONE);
        const std::vector<TiffPage> pages = ReadTiff(session.fileName);
        ASSERT_EQ(pages.size(), 1u);
        // CCITT pages are min-is-white; uncompressed chocolate ones min-is-black.
        const bool minIsWhite = pages[0].photometric == PHOTOMETRIC_MINISWHITE;
        EXPECT_EQ(minIsWhite, code != TWCP_NONE);
        ASSERT_EQ(pages[0].pixels.size(), pattern.size());
        for (size_t i = 0; i < pattern.size(); ++i) {
            const uint8_t mask = (i % 9 == 8) ? 0xFC : 0xFF;
            // The expected bits follow the polarity the file declares, so a page whose tag and
            // data disagree fails here.
            const uint8_t want = minIsWhite ? static_cast<uint8_t>(~pattern[i]) : pattern[i];
            ASSERT_EQ(pages[0].pixels[i] & mask, want & mask) << i;
        }
        EndTransfer();
    }
}

TEST_F(ImageTransfer, MultiPageTiffOfABatch) {
    Open();
    SetCap(ICAP_IMAGEFILEFORMAT, TWFF_TIFFMULTI);
    SetCap(ICAP_COMPRESSION, TWCP_LZW);
    StartRun(5);
    session.fileName = (dir / "batch.tif").string();
    // Unlike single-page TIFF, ten transfers to one name must add up to ten pages, from five
    // sheets of two sides.
    const size_t n = TransferAll(10, [&](size_t) { return TransferImageFile(ds.get(), session, 1) == TWRC_XFERDONE; });
    EXPECT_EQ(n, 10u);
    const std::vector<TiffPage> pages = ReadTiff(session.fileName);
    ASSERT_EQ(pages.size(), 10u);
    // Comparing page n of the file with the values sent for page n also proves that the pages were
    // appended in scan order.
    for (size_t page = 0; page < pages.size(); ++page) {
        bool same = pages[page].pixels.size() == kWidth * kHeight;
        for (size_t i = 0; same && i < pages[page].pixels.size(); ++i)
            same = pages[page].pixels[i] == SentValue(page, i / kWidth);
        EXPECT_TRUE(same) << page;
    }
}

TEST_F(ImageTransfer, BmpFilesOfGreyAndBitonalPages) {
    Open();
    SetCap(ICAP_IMAGEFILEFORMAT, TWFF_TIFF);
    SetCap(ICAP_COMPRESSION, TWCP_NONE);
    SetCap(ICAP_PIXELFLAVOR, TWPF_CHOCOLATE);
    // The session's format takes precedence over the capability, which is set to TIFF above while
    // the files come out as BMP.
    session.fileFormat = TWFF_BMP;
    StartRun(1);
    session.fileName = (dir / "page.bmp").string();
    std::vector<std::vector<char>> files;
    TransferAll(2, [&](size_t) {
        if (TransferImageFile(ds.get(), session, 1) != TWRC_XFERDONE) return false;
        // Read inside the callback, because the second page is written to the same name.
        std::ifstream in(session.fileName, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    });
    ASSERT_EQ(files.size(), 2u);
    for (size_t page = 0; page < files.size(); ++page) {
        const std::vector<char>& f = files[page];
        // File header 14, info header 40, palette 1024 and 64 * 48 pixels: 4150 bytes.
        ASSERT_EQ(f.size(), 14u + 40 + 1024 + kWidth * kHeight);
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(static_cast<uint8_t>(f[14 + 40 + 1024]), SentValue(page, kHeight - 1));
    }
    // A bitonal page asked for as JFIF is written as a BMP, rows padded with zeros.
    session.fileFormat = TWFF_JFIF;
    session.fileName = (dir / "bw.jpg").string();
    QueueBitonal(BitonalPattern(9, 2, 0), 9, 2, 0);
    ds->ChangeStatusToXferReady();
    ASSERT_EQ(TransferImageFile(ds.get(), session, 1), TWRC_XFERDONE);
    std::ifstream in(session.fileName, std::ios::binary);
    const std::vector<char> f{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Two palette entries take 8 bytes. A row of 9 pixels needs 2 bytes and is padded to 4, so the
    // file has 70 bytes, and bytes 2 and 3 of a row are the padding checked below.
    ASSERT_EQ(f.size(), 14u + 40 + 8 + 2 * 4);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[14 + 40 + 8 + 2], 0);  // padding
    EXPECT_EQ(f[14 + 40 + 8 + 3], 0);
    EndTransfer();
}

// At the end of a feeder run with the feeder empty, the next wait for a
// page asks for paper; the box answered (here by a source that shows none)
// ends the run with the no-paper record, which the wait hands out.
TEST_F(ImageTransfer, EmptyFeederAfterTheBatchGivesTheNoPaperRecord) {
    setenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS", "128", 1);  // no paper
    Open();
    ds->m_ErrorMsgMode = 0;  // the box answers at once without showing
    StartRun(1);
    session.fileName = (dir / "page.bmp").string();
    session.fileFormat = TWFF_BMP;
    size_t last = 0;
    TransferAll(2, [&](size_t page) {
        last = page;
        return TransferImageFile(ds.get(), session, 1) == TWRC_XFERDONE;
    });
    // The second page was reached, so the empty feeder did not cut off the sheet already scanned.
    EXPECT_EQ(last, 1u);
    // The run's end mark, after the scan thread has ended.
    Engine().QueueOutputEnd();
    _VD_IMAGEDATAVIP* r = nullptr;
    ds->ChangeStatusToXferReady();
    // The wait itself succeeds. The missing paper is reported by the kind of the record handed
    // out, not by the return value.
    ASSERT_EQ(Engine().WaitOutputPage(&r, DAT_IMAGEINFO), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->head.kind, kRecordOutputError);
    EXPECT_EQ(r->head.errorClass, 100u);
    EXPECT_EQ(r->head.errorLocation, 0x64BB8u);
    // Starts at 0xFFFF so that the 0 checked below can only come from the call.
    TW_PENDINGXFERS pending{0xFFFF, {0}};
    EXPECT_EQ(Engine().EndOutputPage(&pending), 0);
    EXPECT_EQ(pending.Count, 0);
    unsetenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS");
}

// An assisted-scan image as a BMP file: rows bottom-up, 24-bit pixels as
// B, G, R with zero padding, the resolutions of its image information; a
// folder that cannot be written fails with condition 5 and no file.
TEST_F(ImageTransfer, AssistedImageBmpFiles) {
    Open(true);
    constexpr uint32_t w = 5, h = 3;
    // Builds a fresh record on each call, with new pipeline memory, because a successful save
    // releases the pixels. The bytes count up from 1 to 45, so that no two are equal and a swapped
    // channel or row shows.
    auto assisted = [&](_VD_ASSISTIMAGEIP& r) {
        void* memory = nullptr;
        ASSERT_EQ(OnxipEntries().AllocMem(&memory, w * h * 3), 0);
        auto* p = static_cast<uint8_t*>(memory);
        for (uint32_t i = 0; i < w * h * 3; ++i) p[i] = static_cast<uint8_t>(i + 1);
        r = _VD_ASSISTIMAGEIP{};
        r.head.kind = kRecordPage;
        r.dataSize = w * h * 3;
        r.pixels = memory;
        r.imageInfo.ImageWidth = w;
        r.imageInfo.ImageLength = h;
        r.imageInfo.SamplesPerPixel = 3;
        r.imageInfo.BitsPerPixel = 24;
        r.imageInfo.PixelType = TWPT_RGB;
        // Marked as JPEG on purpose although the pixels are raw; the save must change it to
        // uncompressed.
        r.imageInfo.Compression = TWCP_JPEG;
        r.imageInfo.XResolution.Whole = 200;
        r.imageInfo.YResolution.Whole = 100;
    };
    _VD_ASSISTIMAGEIP r;
    assisted(r);
    const std::string path = (dir / "assist.bmp").string();
    ASSERT_EQ(saveImageFileAsBMPForAssistImage(ds.get(), path, &r), TWRC_XFERDONE);
    EXPECT_EQ(r.pixels, nullptr);  // released
    EXPECT_EQ(+r.imageInfo.Compression, TWCP_NONE);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> f{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr uint32_t stride = 16;  // 15 bytes padded to 16
    ASSERT_EQ(f.size(), 54u + stride * h);
    int32_t xppm, yppm;
    // The resolutions lie at offsets 24 and 28 of the info header, behind the 14-byte file header.
    // They differ, so exchanged axes would show: 200 / 0.0254 is 7874 and 100 / 0.0254 is 3937.
    std::memcpy(&xppm, &f[14 + 24], 4);
    std::memcpy(&yppm, &f[14 + 28], 4);
    EXPECT_EQ(xppm, 7874);  // 200 dpi
    EXPECT_EQ(yppm, 3937);  // 100 dpi
    for (uint32_t row = 0; row < h; ++row) {
        const uint8_t* line = &f[54 + (h - 1 - row) * stride];
        // For row 1 this is 1 * 5 * 3 + 1 = 16: the pixel is red 16, green 17, blue 18, and the
        // file must hold 18 first and 16 third.
        const uint8_t first = static_cast<uint8_t>(row * w * 3 + 1);  // red of the row's first pixel
        EXPECT_EQ(line[0], first + 2) << row;
        EXPECT_EQ(line[2], first) << row;
        EXPECT_EQ(line[15], 0) << row;
    }
    assisted(r);
    EXPECT_EQ(saveImageFileAsBMPNoMemoryForAssistImage(ds.get(), (dir / "no" / "a.bmp").string(), &r), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_OPERATIONERROR);
    EXPECT_EQ(r.head.kind, kRecordReadError);
    uint16_t internal = 0;
    std::memcpy(&internal, Engine().internalError, 2);
    EXPECT_EQ(internal, 289);
    EXPECT_FALSE(fs::exists(dir / "no"));
    // The failed save leaves the pixels with the caller, so the test releases them, with the
    // pipeline's own function.
    OnxipEntries().FreeMem(r.pixels);
}

TEST_F(ImageTransfer, FileIntoAFolderThatCannotBeWrittenFailsWithoutAFile) {
    Open();
    SetCap(ICAP_COMPRESSION, TWCP_NONE);
    // A plain file used as a parent folder gives a second kind of failure beside a folder that
    // does not exist.
    std::ofstream(dir / "plain") << "a file, not a folder";
    struct Case {
        // The condition depends on the writer: both TIFF formats report a general failure, BMP an
        // operation error.
        TW_UINT16 format;
        TW_UINT16 condition;
    };
    for (const Case& c : {Case{TWFF_TIFF, TWCC_BUMMER}, Case{TWFF_TIFFMULTI, TWCC_BUMMER},
                          Case{TWFF_BMP, TWCC_OPERATIONERROR}}) {
        for (const fs::path& target : {dir / "missing" / "page.tif", dir / "plain" / "page.tif"}) {
            SCOPED_TRACE(testing::Message() << c.format << " " << target);
            session.fileFormat = c.format;
            session.fileName = target.string();
            QueueBitonal(BitonalPattern(16, 4, 0), 16, 4, 0);
            ds->ChangeStatusToXferReady();
            // Each failure sets this flag, so it is cleared before the next attempt; otherwise the
            // check below would pass on the old value. The session's failure flag is cleared for
            // the same reason.
            Engine().cancelRequested = false;
            EXPECT_EQ(TransferImageFile(ds.get(), session, 1), TWRC_FAILURE);
            EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), c.condition);
            EXPECT_TRUE(session.transferFailed);
            EXPECT_TRUE(Engine().cancelRequested);  // the scan is cancelled
            EXPECT_FALSE(fs::exists(target));
            session.transferFailed = false;
            // The failed record became a status record; it is ended with count 0.
            EXPECT_EQ(EndTransfer(), 0);
        }
    }
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename() != "plain";
    // Neither a partial or temporary file nor the missing folder may have been created.
    EXPECT_EQ(entries, 0u);
}

TEST_F(ImageTransfer, JpegByMemoryAndFileWithinAPsnrBound) {
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour);
        Open(colour);
        SetCap(ICAP_COMPRESSION, TWCP_JPEG);
        SetCap(ICAP_IMAGEFILEFORMAT, TWFF_JFIF);
        StartRun(1);
        const int channels = colour ? 3 : 1;
        session.fileName = (dir / "page.jpg").string();
        TransferAll(2, [&](size_t page) {
            std::vector<uint8_t> stream;
            // One run covers both ways: the front goes by memory in pieces of at most 512 bytes,
            // the back to a file, and both streams are decoded in the same way.
            if (page == 0) {
                std::vector<uint8_t> buffer(512);
                for (;;) {
                    TW_IMAGEMEMXFER x{};
                    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
                    x.Memory.Length = 512;
                    x.Memory.TheMem = buffer.data();
                    const TW_UINT16 rc = TransferMemoryStrip(ds.get(), session, &x);
                    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return false;
                    EXPECT_EQ(+x.Compression, TWCP_JPEG);
                    stream.insert(stream.end(), buffer.begin(), buffer.begin() + x.BytesWritten);
                    if (rc == TWRC_XFERDONE) break;
                }
            } else {
                if (TransferImageFile(ds.get(), session, 1) != TWRC_XFERDONE) return false;
                std::ifstream in(session.fileName, std::ios::binary);
                stream.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            const std::vector<uint8_t> decoded =
                DecodeJpeg(stream.data(), static_cast<uint32_t>(stream.size()), channels, kWidth, kHeight);
            // Sized after the decoded image, so a failed decode leaves both buffers empty, which
            // Psnr scores as 0.
            std::vector<uint8_t> sent(decoded.size());
            for (size_t i = 0; i < sent.size(); ++i) sent[i] = SentValue(page, static_cast<uint32_t>(i / (kWidth * channels)));
            EXPECT_GT(Psnr(decoded, sent), 30.0);
            return true;
        });
        TearDown();
        SetUp();
    }
}

}  // namespace
