// Table forms scanned through the whole stack (the data source manager, the
// source, scanctl, the support library and the simulated scanner) with the
// product's pipeline and the source's defaults for a form: the form pages of
// the table comparison, drawn with their truth and printed into the
// scanner's picture folder, come back in grey and in black and white at
// 300 dpi, and the table library, bound by name from the installation tree
// as the OCR engine binds it, finds every cell of each page's table; the
// OCR engine's document flow and table export give the cells of the drawn
// grid with their rows, columns, spans, boxes and words. Business forms
// scanned the same way, and in colour and at 200 dpi, give their fields
// through the engine's keyword export and both generations of its logical
// tree with the data-area verification.
#include "source/tests/stack/EndToEndSession.h"
#include "source/tests/stack/ProductPipeline.h"

#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/tableocr/TableRecords.h"
#include "ocr/tableocr/tests/FormSet.h"
#include "ocr/tableocr/tests/FormWords.h"
#include "ocr/KeyWord/tests/FieldForms.h"
#include "ocr/Meishi/MeishiMatch.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/tests/FieldFormTrees.h"
#include "platform/module/Module.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace table_form_stack_tests {
namespace {

using tabletest::Bitmap;
using tabletest::FormKind;
using tabletest::FormSetPage;
using tabletest::HostCell;
using tabletest::OuterCellCount;

struct WordForms;

class TableForms : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        ASSERT_TRUE(UseProductPipeline());
    }
    // The pages as grey pictures, one a sheet, in the hopper's order.
    void LoadPictures(const std::vector<FormSetPage>& pages) {
        const std::string folder = plat::test::MakeTempDir("forms");
        for (size_t i = 0; i < pages.size(); ++i) {
            const std::vector<uint8_t> pnm = tabletest::PageNetpbm(pages[i]);
            std::ofstream f(folder + "/sheet" + std::to_string(10 + i) + ".pgm", std::ios::binary);
            f.write(reinterpret_cast<const char*>(pnm.data()), static_cast<std::streamsize>(pnm.size()));
        }
        ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
    }
    // The sheets loaded scanned at the resolution in the pixel type with
    // the source's defaults, each page handed to `take` as it comes (its
    // index among the sheets; a page is moved, not copied, as its reader
    // points into its bytes); the session's transfers ended after.
    void ScanLoaded(size_t sheets, TW_UINT16 pixelType, int dpi, const std::function<void(size_t, Page&)>& take) {
        ASSERT_TRUE(Start({pixelType, dpi, TWSS_A4, false, TWSX_NATIVE, static_cast<int>(sheets)}));
        for (size_t i = 0; i < sheets; ++i) {
            Page page;
            int pending = 0;
            ASSERT_TRUE(Next(TWSX_NATIVE, page, pending));
            take(i, page);
        }
        TW_USERINTERFACE off{};
        Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        enabled_ = false;
    }
    // The pages scanned at 300 dpi in the pixel type, one a sheet.
    void Scan(const std::vector<FormSetPage>& forms, TW_UINT16 pixelType, std::vector<Page>* pages) {
        ASSERT_NO_FATAL_FAILURE(LoadPictures(forms));
        ASSERT_NO_FATAL_FAILURE(ScanSheets(forms.size(), pixelType, pages));
    }
    // The sheets in the pages folder scanned the same way.
    void ScanSheets(size_t sheets, TW_UINT16 pixelType, std::vector<Page>* pages) {
        pages->assign(sheets, Page{});
        ASSERT_NO_FATAL_FAILURE(ScanLoaded(sheets, pixelType, 300, [pages](size_t i, Page& p) { (*pages)[i] = std::move(p); }));
    }
    struct RecordGoals;
    struct KindRecords;
    // The engine's cell records of the word forms scanned in grey and in
    // black and white checked against the drawn grid (below); each form's
    // counts also go to kinds when given.
    void CheckCellRecords(const WordForms& w, const RecordGoals& goals, std::vector<KindRecords>* kinds = nullptr);
};

using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t);
using FreeHyouAllFn = void (*)(HyouResultSet);

// The table library of the installation tree, bound by name.
struct TableLibrary {
    plat::HMODULE module = plat::LoadLibraryA((kCoreDir + "/dic/tableocr.dll").c_str());
    TableMainFn main = module ? reinterpret_cast<TableMainFn>(plat::GetProcAddress(module, "TableMain")) : nullptr;
    FreeHyouAllFn freeAll = module ? reinterpret_cast<FreeHyouAllFn>(plat::GetProcAddress(module, "FreeHYOUALL")) : nullptr;
    ~TableLibrary() {
        if (module) plat::FreeLibrary(module);
    }
};

// The delivered page's dark pixels (a colour darker than mid-grey, as
// Page::dark tells) as top-down 1-bit rows of `rowBytes` each, a set bit a
// dark pixel: read row by row through a table of the palette's dark entries
// (a 1-bit row a byte at a time), not a call a pixel, which took a good part
// of these tests' time in the sanitizer build.
std::vector<uint8_t> DarkRows(const Page& page, size_t rowBytes) {
    std::vector<uint8_t> out(rowBytes * static_cast<size_t>(page.height), 0);
    if (page.bytes.size() < 40) return out;
    uint32_t header = 0, used = 0;
    int32_t h = 0;
    std::memcpy(&header, &page.bytes[0], 4);
    std::memcpy(&h, &page.bytes[8], 4);
    std::memcpy(&used, &page.bytes[32], 4);
    const int width = page.width, height = page.height, bits = page.bits;
    const size_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    if (header + colours * 4 + stride * static_cast<size_t>(height) > page.bytes.size()) return out;
    const uint8_t* palette = page.bytes.data() + header;
    bool dark[256] = {};
    for (size_t i = 0; i < colours && i < 256; ++i)
        dark[i] = palette[4 * i] < 128 && palette[4 * i + 1] < 128 && palette[4 * i + 2] < 128;
    uint8_t darkBits[256];
    for (int b = 0; b < 256; ++b) {
        darkBits[b] = 0;
        for (int k = 0; k < 8; ++k)
            if (dark[(b >> (7 - k)) & 1]) darkBits[b] = static_cast<uint8_t>(darkBits[b] | 0x80 >> k);
    }
    const uint8_t* pixels = palette + 4 * colours;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + stride * static_cast<size_t>(h > 0 ? height - 1 - y : y);
        uint8_t* dst = out.data() + static_cast<size_t>(y) * rowBytes;
        if (bits == 1) {
            for (int x = 0; x < (width + 7) / 8; ++x) dst[x] = darkBits[src[x]];
            if (width % 8) dst[(width - 1) / 8] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
        } else if (bits == 8) {
            for (int x = 0; x < width; ++x)
                if (dark[src[x]]) dst[x / 8] = static_cast<uint8_t>(dst[x / 8] | 0x80 >> (x % 8));
        } else if (bits == 24) {
            for (int x = 0; x < width; ++x, src += 3)
                if (src[0] < 128 && src[1] < 128 && src[2] < 128) dst[x / 8] = static_cast<uint8_t>(dst[x / 8] | 0x80 >> (x % 8));
        }
    }
    return out;
}

// The share of the picture's ink that is dark on the delivered page at the
// place the scanner's window puts it: near 1 when the page came back as it
// was printed, far lower when it came back turned.
double InkKept(const FormSetPage& form, const Page& page) {
    const tabletest::FormPage& f = form.page;
    const size_t rowBytes = (static_cast<size_t>(page.width) + 7) / 8;
    const std::vector<uint8_t> dark = DarkRows(page, rowBytes);
    size_t ink = 0, kept = 0;
    for (int y = 0; y < f.h; y += 2)
        for (int x = 0; x < f.w; x += 2) {
            if (!f.ink[static_cast<size_t>(y) * f.w + x]) continue;
            ++ink;
            const auto sx = static_cast<uint32_t>(tabletest::ScanPlace(x, f.w, page.width));
            const auto sy = static_cast<uint32_t>(tabletest::ScanPlace(y, f.h, page.height));
            kept += sx < static_cast<uint32_t>(page.width) && sy < static_cast<uint32_t>(page.height) &&
                    (dark[sy * rowBytes + sx / 8] & (0x80 >> (sx % 8)));
        }
    return ink ? static_cast<double>(kept) / static_cast<double>(ink) : 0.0;
}

// Upright forms stay upright through the product pipeline's orientation
// step: one cell's block letters over a dashed rule (dashed 2022, 200 dpi,
// scanned in black and white), whose pieces read as characters in either
// view, and a shaded header band (shaded 2024 with words, 200 dpi grey)
// that the inverted pass reads as one line of ink with the words as holes,
// each gave one recognition trial that turned the page upside down.
TEST_F(TableForms, UprightFormsAreNotTurnedByTheOrientationStep) {
    const ocrtest::PageDrawer latin("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok() && japanese.ok());
    FormSetPage dashed = tabletest::MakeFormSetPage(FormKind::Dashed, 2022);
    FormSetPage shaded = tabletest::MakeFormSetPage(FormKind::Shaded, 2024, 0, 0, false);
    ASSERT_FALSE(tabletest::PutFormWords(shaded, latin, japanese).empty());
    for (FormSetPage* form : {&dashed, &shaded}) {
        SCOPED_TRACE(tabletest::FormKindName(form->kind));
        ASSERT_EQ(form->page.style.dpi, 200);
        const std::string folder = plat::test::MakeTempDir("upright");
        const std::vector<uint8_t> pnm = tabletest::PageNetpbm(*form);
        std::ofstream f(folder + "/sheet10" + (form->depth == 1 ? ".pbm" : ".pgm"), std::ios::binary);
        f.write(reinterpret_cast<const char*>(pnm.data()), static_cast<std::streamsize>(pnm.size()));
        f.close();
        ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
        const TW_UINT16 pixelType = form->depth == 1 ? TWPT_BW : TWPT_GRAY;
        ASSERT_NO_FATAL_FAILURE(ScanLoaded(1, pixelType, 200, [&](size_t, Page& page) {
            ASSERT_EQ(page.bits, form->depth);
            const double kept = InkKept(*form, page);
            std::printf("  %s: %.3f of the picture's ink in place\n", tabletest::FormKindName(form->kind), kept);
            EXPECT_GT(kept, 0.9);
        }));
    }
}

// The table comparison's pages scanned as a user's pages come; not run by
// the tests (compare-baseline.sh runs it with
// --gtest_also_run_disabled_tests). TABLEFORM_SCAN_FROM names a folder of
// pages written by tableform_tool (KIND-SEED.pbm, .pgm or .ppm beside its
// .truth): each page is printed into the scanner's picture folder and
// scanned with the source's defaults for a form at the page's resolution,
// in black and white, grey or colour as the page was drawn in 1 bit, grey
// or colour; the delivered DIB goes to the folder TABLEFORM_SCAN_TO as
// KIND-SEED.bmp beside the truth moved onto the scan (ScannedTruthText). The pages of one resolution and
// pixel type are scanned in one session, in the order of their names.
TEST_F(TableForms, DISABLED_ScanTheComparisonsPages) {
    const char* from = std::getenv("TABLEFORM_SCAN_FROM");
    const char* to = std::getenv("TABLEFORM_SCAN_TO");
    ASSERT_TRUE(from && to) << "TABLEFORM_SCAN_FROM and TABLEFORM_SCAN_TO name the folders";
    struct Sheet {
        std::filesystem::path truth, picture;
        int depth = 0;
    };
    std::map<std::pair<int, int>, std::vector<Sheet>> sessions;  // by resolution and depth
    std::vector<std::filesystem::path> truths;
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.path().extension() == ".truth") truths.push_back(std::filesystem::absolute(entry.path()));
    std::sort(truths.begin(), truths.end());
    for (const std::filesystem::path& truth : truths) {
        std::ifstream head(truth);
        std::string kind;
        unsigned seed = 0;
        Sheet sheet{truth, {}, 0};
        int dpi = 0;
        ASSERT_TRUE(head >> kind >> seed >> dpi >> sheet.depth) << truth;
        sheet.picture = truth;
        sheet.picture.replace_extension(sheet.depth == 1 ? ".pbm" : sheet.depth == 8 ? ".pgm" : ".ppm");
        ASSERT_TRUE(std::filesystem::exists(sheet.picture)) << sheet.picture;
        sessions[{dpi, sheet.depth}].push_back(sheet);
    }
    ASSERT_FALSE(sessions.empty()) << "no pages in " << from;
    for (const auto& [key, sheets] : sessions) {
        const int dpi = key.first, depth = key.second;
        const TW_UINT16 pixelType = depth == 1 ? TWPT_BW : depth == 8 ? TWPT_GRAY : TWPT_RGB;
        const std::string folder = plat::test::MakeTempDir("comparison");
        for (size_t i = 0; i < sheets.size(); ++i)
            std::filesystem::create_symlink(sheets[i].picture, folder + "/sheet" + std::to_string(100000 + i) +
                                                                   sheets[i].picture.extension().string());
        ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
        int written = 0;
        ASSERT_NO_FATAL_FAILURE(ScanLoaded(sheets.size(), pixelType, dpi, [&](size_t i, Page& page) {
            const Sheet& sheet = sheets[i];
            EXPECT_EQ(page.bits, depth) << sheet.picture;
            // The truth moved onto the scan (the picture is stretched over
            // the window).
            std::ifstream in(sheet.truth);
            const std::string drawn((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string truth = tabletest::ScannedTruthText(drawn, page.width, page.height);
            EXPECT_FALSE(truth.empty()) << sheet.truth;
            std::filesystem::path out = std::filesystem::path(to) / sheet.truth.filename();
            EXPECT_TRUE(plat::test::WriteFile(out.string(), truth)) << out;
            out.replace_extension(".bmp");
            EXPECT_TRUE(tabletest::WriteDibFile(out.string(), page.bytes)) << out;
            ++written;
        }));
        std::printf("  %d pages at %d dpi, %d bits, scanned\n", written, dpi, depth);
    }
}

// The OCR engine of the installation tree, bound by name as the
// orientation plug-in binds it, started with the tree's dictionaries.
struct Engine {
    using InitFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                const char*, const char*, const char*, const char*, uint32_t);
    using PathFn = uint32_t (*)(const char*);
    using EndFn = uint32_t (*)();
    using TableFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, const uint16_t*, void*, OcrTextCounts*);
    using ResultFn = uint32_t (*)(OcrResultSet*);
    using LayoutFn = uint32_t (*)(OcrBitImage, OcrLayoutResult*);
    using FreeLayoutFn = uint32_t (*)(OcrLayoutResult*);
    using ExtractFn = uint32_t (*)(void*, void*, void*);
    using DocumentFn = uint32_t (*)(const DocumentInput*, const DocumentOptions*, DocumentStructure**);
    using FreeDocFn = int32_t (*)(DocumentStructure*, void*);
    using MatchFn = uint32_t (*)(const DocumentInput*, const DocumentOptions*, DocumentStructure**, MatchResult**,
                                 int32_t*);
    using FreeMatchFn = uint32_t (*)(MatchResult*);
    plat::HMODULE module = plat::LoadLibraryA((kCoreDir + "/dic/orientocr.dll").c_str());
    TableFn table = nullptr;
    ResultFn result = nullptr;
    LayoutFn tableFigure = nullptr;
    FreeLayoutFn freeLayout = nullptr;
    ExtractFn extractKeyword = nullptr;
    DocumentFn layoutStructure = nullptr;
    FreeDocFn freeDocument = nullptr;
    DocumentFn extractWords = nullptr;
    MatchFn match = nullptr;
    FreeMatchFn freeMatch = nullptr;
    uint32_t started = 1;
    Engine() {
        if (!module) return;
        const auto init = reinterpret_cast<InitFn>(plat::GetProcAddress(module, "yobl_ocr_init"));
        const auto mqdf = reinterpret_cast<PathFn>(plat::GetProcAddress(module, "yobl_ocr_init_mqdf"));
        table = reinterpret_cast<TableFn>(plat::GetProcAddress(module, "yobl_ocr_table"));
        result = reinterpret_cast<ResultFn>(plat::GetProcAddress(module, "yobl_ocr_result"));
        tableFigure = reinterpret_cast<LayoutFn>(plat::GetProcAddress(module, "yobl_ocr_tablefigure"));
        freeLayout = reinterpret_cast<FreeLayoutFn>(plat::GetProcAddress(module, "yobl_ocr_free_segment_result"));
        extractKeyword = reinterpret_cast<ExtractFn>(plat::GetProcAddress(module, "yobl_ocr_extract_keyword"));
        layoutStructure =
            reinterpret_cast<DocumentFn>(plat::GetProcAddress(module, "yobl_ocr_recognize_layout_structure"));
        freeDocument = reinterpret_cast<FreeDocFn>(plat::GetProcAddress(module, "yobl_ocr_free_document_structure"));
        extractWords = reinterpret_cast<DocumentFn>(plat::GetProcAddress(module, "yobl_ext_ocr_extract_keyword"));
        match = reinterpret_cast<MatchFn>(plat::GetProcAddress(module, "yobl_ocr_document_matching"));
        freeMatch = reinterpret_cast<FreeMatchFn>(plat::GetProcAddress(module, "yobl_ocr_free_match_result"));
        if (!extractKeyword || !layoutStructure || !freeDocument || !init || !mqdf || !table || !result ||
            !tableFigure || !freeLayout || !extractWords || !match || !freeMatch)
            return;
        const std::string dir = kCoreDir + "/dic/";
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        started = init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                       p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        if (started == 0) started = mqdf((dir + "3all_reduceM.mqdf").c_str());
    }
    ~Engine() {
        if (!module) return;
        if (const auto end = reinterpret_cast<EndFn>(plat::GetProcAddress(module, "yobl_ocr_end")); end && started == 0) end();
        plat::FreeLibrary(module);
    }
};

// Every category of the classifier.
constexpr uint32_t kCategories = 0x0201FFFF;

// A character code of the engine with full-width letters and digits folded
// to ASCII.
uint16_t Folded(uint16_t c) {
    if (c >= 0x8260 && c <= 0x8279) return static_cast<uint16_t>('A' + (c - 0x8260));
    if (c >= 0x824F && c <= 0x8258) return static_cast<uint16_t>('0' + (c - 0x824F));
    return c;
}

// Whether a code is a character of a word: not a space, a line or cell end
// or a rejected mark (such as a speck beside a word).
bool WordCode(uint16_t c) { return c > 0x20 && c != 0x8140 && c != kOcrCodeReject && c < 0xFFFD; }

// Whether codes read are the word, at most one character amiss.
bool ReadAsWord(const std::u32string& word, const std::vector<uint16_t>& got) {
    const std::vector<uint16_t> want = tabletest::WordCodes(word);
    int same = 0;
    for (size_t k = 0; k < want.size() && k < got.size(); ++k) same += want[k] == got[k];
    return same + 1 >= static_cast<int>(want.size()) && got.size() <= want.size() + 1;
}

std::string Hex(const std::vector<uint16_t>& codes) {
    std::string s;
    char b[8];
    for (uint16_t c : codes) std::snprintf(b, sizeof b, " %04X", c), s += b;
    return s;
}

// The OCR comparison's held-out faces, which the dictionaries were not made
// from, in pairs of a Latin and a Japanese face: a geometric sans with a
// gothic, a book serif with a mincho, a casual sans with a rounded gothic.
// The word forms' tests draw their words in each pair in turn.
struct FacePair {
    const char* name;
    const char* latin;
    const char* japanese;
};
constexpr FacePair kHeldOutFaces[] = {
    {"URW Gothic and Ume Gothic", "/usr/share/fonts/opentype/urw-base35/URWGothic-Book.otf",
     "/usr/share/fonts/truetype/horai-umefont/ume-tgo4.ttf"},
    {"URW Bookman and Hanazono Mincho", "/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf",
     "/usr/share/fonts/truetype/hanazono/HanaMinA.ttf"},
    {"Comic Neue and Motoya Maruberi", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
     "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"},
};

bool HeldOutFacesInstalled() {
    for (const FacePair& faces : kHeldOutFaces)
        if (!ocrtest::PageDrawer(faces.latin).ok() || !ocrtest::PageDrawer(faces.japanese).ok()) return false;
    return true;
}

// Forms of the kinds given whose cells hold one word each in faces the
// dictionaries were not made from, Latin and Japanese in turn (11 points,
// 300 dpi), and per form the word of each truth cell (empty where none fit).
struct WordForms {
    std::vector<FormSetPage> forms;
    std::vector<std::vector<std::u32string>> words;
    size_t placed = 0;
};
WordForms MakeWordForms(const std::vector<FormKind>& kinds, unsigned seed, const ocrtest::PageDrawer& latin,
                        const ocrtest::PageDrawer& japanese) {
    WordForms out;
    for (FormKind k : kinds) {
        FormSetPage form = tabletest::MakeFormSetPage(k, seed, 300, 8, false);
        std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
        for (const std::u32string& w : put) out.placed += !w.empty();
        out.forms.push_back(std::move(form));
        out.words.push_back(std::move(put));
    }
    return out;
}

// The 1-bit page the engine's exports read (rows of whole 32-bit words),
// the whole page as the region.
struct EnginePage {
    std::vector<uint8_t> bits;
    OcrBitImage image{};
    explicit EnginePage(const Page& page) {
        const int rowBytes = (page.width + 31) / 32 * 4;
        bits = DarkRows(page, static_cast<size_t>(rowBytes));
        image = OcrBitImage{300u | static_cast<uint32_t>(rowBytes) << 16, static_cast<uint32_t>(page.height), bits.data(), 0,
                            static_cast<uint32_t>(page.width - 1) | static_cast<uint32_t>(page.height - 1) << 16, nullptr, 0};
    }
};

// The table blocks the engine's table and figure layout finds on the page.
std::vector<OcrBox> LayoutTables(const Engine& engine, const OcrBitImage& image) {
    OcrLayoutResult layout{};
    std::vector<OcrBox> tables;
    EXPECT_EQ(engine.tableFigure(image, &layout), 0u);
    for (int b = 0; b < layout.block_count; ++b)
        if (layout.blocks[b].kind == 1) tables.push_back(layout.blocks[b].box);
    engine.freeLayout(&layout);
    return tables;
}

// The cells the library finds on a delivered page in a table region of the
// engine's table and figure layout, called as the OCR engine's table step
// calls it: the region's pixels alone, in a white margin of 64 pixels.
// Whether two cells carry the same row, column and spans.
bool SameNumbering(const tabletest::FormCell& a, const tabletest::FormCell& b) {
    return a.row == b.row && a.col == b.col && a.rowSpan == b.rowSpan && a.colSpan == b.colSpan;
}

// The found cell whose sides lie nearest a drawn cell's (the sum of the four
// sides' distances), for the log of a missed cell; null when none was found.
const tabletest::FormCell* NearestCell(const std::vector<tabletest::FormCell>& found, const tabletest::FormCell& c) {
    const tabletest::FormCell* near = nullptr;
    double best = 1e18;
    for (const tabletest::FormCell& f : found) {
        const double e = std::fabs(f.x0 - c.x0) + std::fabs(f.y0 - c.y0) + std::fabs(f.x1 - c.x1) + std::fabs(f.y1 - c.y1);
        if (e < best) best = e, near = &f;
    }
    return near;
}

std::vector<tabletest::FormCell> FoundCells(const TableLibrary& lib, const Page& page, const OcrBox& region) {
    Bitmap bits(page.width, page.height);
    const std::vector<uint8_t> dark = DarkRows(page, static_cast<size_t>(bits.stride));
    const int x0 = region.x1, x1 = std::min<int>(page.width, region.x2 + 1);
    for (int y = region.y1; y < std::min<int>(page.height, region.y2 + 1); ++y) {
        // The row's bytes over [x0, x1), the bits outside it left clear.
        const uint8_t* from = dark.data() + static_cast<size_t>(y) * bits.stride;
        uint8_t* to = bits.Row(y);
        for (int b = x0 / 8; b <= (x1 - 1) / 8 && x0 < x1; ++b) {
            uint8_t mask = 0xFF;
            if (b == x0 / 8) mask = static_cast<uint8_t>(mask & (0xFF >> (x0 % 8)));
            if (b == (x1 - 1) / 8) mask = static_cast<uint8_t>(mask & (0xFF00 >> ((x1 - 1) % 8 + 1)));
            to[b] = static_cast<uint8_t>(from[b] & mask);
        }
    }
    const tabletest::CutOut cut = tabletest::CutRegion(bits, region.x1, region.y1, region.x2, region.y2);
    std::vector<uint8_t> working = cut.bits.px;
    HyouResultSet set{};
    std::vector<tabletest::FormCell> found;
    if (lib.main(cut.bits.px.data(), working.data(), cut.bits.w, cut.bits.h, cut.bits.w, 300, &set, 1, nullptr, nullptr,
                 nullptr, 0, 0, 0, 1) == 0)
        for (int t = 0; t < set.tableCount; ++t) {
            const std::vector<tabletest::FormCell> cells = tabletest::ResultCells(set.tables[t], t, cut.dx, cut.dy, 300);
            found.insert(found.end(), cells.begin(), cells.end());
        }
    lib.freeAll(set);
    return found;
}

// The number of a form's truth cells that are its outer table's: the
// sub-table's cells of a nested form come last.
// The goal for a kind's cells: 98% on ruled tables, 90% on dotted, dashed,
// rounded and frameless ones.
double CellGoal(FormKind k) { return tabletest::RuledKind(k) ? 0.98 : 0.90; }

// Forms of every kind (solid, thick, double, dotted and dashed rules,
// merged cells, a nested sub-table, no outer frame, rounded corners, a
// shaded header, diagonal rules, text touching the lines), each skewed by
// up to a degree and speckled, printed as grey pictures and scanned at
// 300 dpi in grey and in black and white: the page comes back in the
// picture's geometry, the engine's table and figure layout gives one table
// region on it, and the library called on that region finds the cells of
// the page's table with their rows, columns, spans and boxes (each side
// within 2 pixels of the drawn line's centre). Of a nested form only the
// outer table's cells count: one call gives the table around the
// sub-table, whose cells come from the engine's second pass over the cells
// (below). Asked for: on each page the goal of its kind (98% ruled, 90%
// dotted, dashed, rounded and frameless), and over the ruled pages of a
// scan 98% in grey and in black and white (on thick rules in black and
// white a few sides come out 2 to 2.5 pixels off: the library's labelling
// pixels are two page pixels at 300 dpi).
TEST_F(TableForms, RuledFormsComeBackWithTheirCells) {
    const TableLibrary lib;
    ASSERT_NE(lib.main, nullptr);
    ASSERT_NE(lib.freeAll, nullptr);
    std::vector<FormSetPage> forms;
    for (int k = 0; k < tabletest::kFormKindCount; ++k)
        forms.push_back(tabletest::MakeFormSetPage(static_cast<FormKind>(k), 7, 300, 8));
    for (const TW_UINT16 pixelType : {TW_UINT16(TWPT_GRAY), TW_UINT16(TWPT_BW)}) {
        const char* depth = pixelType == TWPT_GRAY ? "grey" : "black and white";
        SCOPED_TRACE(depth);
        std::vector<Page> pages;
        ASSERT_NO_FATAL_FAILURE(Scan(forms, pixelType, &pages));
        // The engine started once the scan is over (the pipeline's
        // orientation step starts and ends it for its own pages).
        const Engine engine;
        ASSERT_EQ(engine.started, 0u);
        tabletest::CellScore ruled;
        for (size_t n = 0; n < forms.size(); ++n) {
            const FormSetPage& form = forms[n];
            const Page& page = pages[n];
            SCOPED_TRACE(tabletest::FormKindName(form.kind));
            ASSERT_EQ(page.bits, pixelType == TWPT_GRAY ? 8 : 1);
            EXPECT_NEAR(page.width, form.page.w, 2);
            EXPECT_NEAR(page.height, form.page.h, 2);
            const std::vector<OcrBox> regions = LayoutTables(engine, EnginePage(page).image);
            EXPECT_EQ(regions.size(), 1u);
            std::vector<int> missed;
            const std::vector<tabletest::FormCell> truth(form.truth.begin(),
                                                         form.truth.begin() + static_cast<long>(OuterCellCount(form)));
            std::vector<tabletest::FormCell> found;
            for (const OcrBox& region : regions) {
                const std::vector<tabletest::FormCell> cells = FoundCells(lib, page, region);
                found.insert(found.end(), cells.begin(), cells.end());
            }
            const tabletest::CellScore score = tabletest::ScoreCells(truth, found, 2.0, &missed);
            const double goal = CellGoal(form.kind);
            EXPECT_GE(score.Recall(), goal) << score.matched << " of " << score.truth;
            EXPECT_GE(score.Precision(), goal) << score.matched << " of " << score.found << " found";
            if (tabletest::RuledKind(form.kind)) ruled.Add(score);
            std::printf("  %s %s: %d of %d cells found, %d found in all\n", depth, tabletest::FormKindName(form.kind),
                        score.matched, score.truth, score.found);
            // The cells missed, with the found cell nearest each, for the log.
            for (int i : missed) {
                const tabletest::FormCell& c = truth[static_cast<size_t>(i)];
                const tabletest::FormCell* near = NearestCell(found, c);
                std::printf("  %s: missed row %d column %d (%d x %d) at %.1f,%.1f-%.1f,%.1f", tabletest::FormKindName(form.kind),
                            c.row, c.col, c.rowSpan, c.colSpan, c.x0, c.y0, c.x1, c.y1);
                if (near) std::printf("; nearest found %.1f,%.1f-%.1f,%.1f", near->x0, near->y0, near->x1, near->y1);
                std::printf("\n");
            }
        }
        // Over the ruled pages: the goal for ruled tables, in grey and in
        // black and white.
        const double least = 0.98;
        EXPECT_GE(ruled.Recall(), least) << ruled.matched << " of " << ruled.truth;
        EXPECT_GE(ruled.Precision(), least) << ruled.matched << " of " << ruled.found << " found";
    }
}

// One text line of a cell of the table export: the cell's row and column as
// the export numbers them, the line's box and the codes read (folded, only
// the characters of words).
struct ExportLine {
    uint16_t row = 0, column = 0;
    OcrBox box{};
    std::vector<uint16_t> codes;
};

// The lines of the table export's cells in the region (the whole result
// fetched with the result export), and when asked the cells read from its
// marks with their boxes, rows, columns and spans (the marks read as rules
// at the page's skew, in degrees); false when either export fails.
bool ReadTableExport(const Engine& engine, OcrBitImage image, const OcrBox& region, std::vector<ExportLine>* out,
                     std::vector<tabletest::FormCell>* cells = nullptr, double skewDegrees = 0.0) {
    image.region_start = static_cast<uint32_t>(region.x1) | static_cast<uint32_t>(region.y1) << 16;
    image.region_end = static_cast<uint32_t>(region.x2) | static_cast<uint32_t>(region.y2) << 16;
    OcrTextCounts counts{};
    if (engine.table(image, 0, kCategories, nullptr, nullptr, &counts) != 0) return false;
    std::vector<OcrCharResult> chars(OcrCountChars(counts) + 1);
    std::vector<OcrLineResult> lines(OcrCountLines(counts) + 1);
    std::vector<OcrTextMark> marks(OcrCountMarks(counts) + 1);
    OcrResultSet set{nullptr, 0, chars.data(), static_cast<uint32_t>(chars.size()), lines.data(),
                     static_cast<uint32_t>(lines.size()), marks.data(), static_cast<uint32_t>(marks.size())};
    if (engine.result(&set) != 0) return false;
    for (uint32_t l = 0; l < set.line_count; ++l) {
        const OcrLineResult& line = lines[l];
        if (line.cell_word_a == 0xFFFF && line.cell_word_b == 0xFFFF) continue;
        ExportLine e;
        e.row = line.cell_word_a, e.column = line.cell_word_b, e.box = line.box;
        if (line.char_link)
            for (const auto* ch = reinterpret_cast<const OcrCharResult*>(line.char_link);
                 ch < chars.data() + set.char_count && ch->candidates[0].code != kOcrCodeCellEnd &&
                 ch->candidates[0].code != 0xFFFE;
                 ++ch)
                if (WordCode(ch->candidates[0].code)) e.codes.push_back(Folded(ch->candidates[0].code));
        out->push_back(std::move(e));
    }
    if (cells) *cells = tabletest::ExportCells(set, 0, 300, skewDegrees);
    return true;
}

// The row and column the table export gives a truth cell (from 1): rows are
// counted over the grid rows where a cell begins, columns over the cells
// that begin in the cell's row, left to right; a cell spanning rows or
// columns is numbered at its top left.
std::pair<int, int> ExportNumbering(const std::vector<tabletest::FormCell>& truth, size_t i) {
    const tabletest::FormCell& c = truth[i];
    std::vector<int> rows;
    int column = 1;
    for (const tabletest::FormCell& o : truth) {
        if (o.row < c.row && std::find(rows.begin(), rows.end(), o.row) == rows.end()) rows.push_back(o.row);
        column += o.row == c.row && o.col < c.col;
    }
    return {1 + static_cast<int>(rows.size()), column};
}

// A cell of a table block of the document flow: its sides at the centres
// of its four bounding lines at the middle of each side (read as the
// comparison reads the table library's lines), its first row and column and
// its spans by the rank of those lines among the table's lines, and the
// text of its inside.
struct DocumentCell {
    tabletest::FormCell cell;
    bool bounded = false;  // all four lines given
    std::vector<uint16_t> codes;
};

std::vector<DocumentCell> DocumentTableCells(const DocBlock& table, int index) {
    // The table's cells as the library's line records give them: each
    // node's sides, its rows and columns by its bounding lines.
    const tabletest::DocumentBlockGrid grid = tabletest::ReadDocumentBlock(table, index, 300);
    const std::vector<const DocNode*>& nodes = grid.nodes;
    std::vector<DocumentCell> out(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const DocNode& n = *nodes[i];
        DocumentCell& d = out[i];
        d.cell = grid.cells[i];
        d.bounded = n.border_left && n.border_top && n.border_right && n.border_bottom;
        // The characters of the cell's blocks, left to right.
        std::vector<const DocChar*> chars;
        for (uint32_t b = 0; b < n.block_count; ++b)
            for (uint32_t k = 0; n.blocks[b] && k < n.blocks[b]->char_count; ++k)
                if (WordCode(n.blocks[b]->chars[k]->result[0])) chars.push_back(n.blocks[b]->chars[k]);
        std::sort(chars.begin(), chars.end(), [](const DocChar* a, const DocChar* b) { return a->box.x1 < b->box.x1; });
        for (const DocChar* c : chars) d.codes.push_back(Folded(c->result[0]));
    }
    return out;
}

// The document flow's structure of a delivered page (its DIB as it came,
// grey or black and white): tables, figures, ruled lines and cells, text
// blocks and lines, characters, without the colour analysis.
DocumentStructure* PageDocument(const Engine& engine, const Page& page) {
    const DocumentImage image{sizeof(DocumentImage),
                              page.bytes.data(),
                              300,
                              {0, 0, static_cast<uint16_t>(page.width - 1), static_cast<uint16_t>(page.height - 1)},
                              nullptr,
                              0,
                              0};
    const DocumentInput input{&image, nullptr, 0};
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = kCategories;
    options.direction = 4;
    options.flags = 15;
    DocumentStructure* doc = nullptr;
    const uint32_t rc = engine.layoutStructure(&input, &options, &doc);
    EXPECT_EQ(rc, 0u) << std::hex << rc;
    return doc;
}

// Forms whose cells hold words in faces the dictionaries were not made from
// (each pair of the OCR comparison's held-out faces), Latin and Japanese in
// turn, scanned in grey at 300 dpi: the engine's table and
// figure layout finds the table on the delivered page, and its table export
// on that region reads each cell's word, at most one character of a word amiss (rejected
// marks, such as specks beside a word, are not characters); 97% of the words
// are asked for in each pair of faces.
TEST_F(TableForms, TheEnginesLayoutAndTableExportReadEachCellsWord) {
    if (!HeldOutFacesInstalled()) GTEST_SKIP() << "the held-out faces are not installed";
    for (const FacePair& faces : kHeldOutFaces) {
        SCOPED_TRACE(faces.name);
        std::printf("  %s\n", faces.name);
        const ocrtest::PageDrawer latin(faces.latin), japanese(faces.japanese);
        const WordForms w = MakeWordForms({FormKind::Solid, FormKind::Merged, FormKind::Shaded}, 8, latin, japanese);
        ASSERT_GT(w.placed, 40u);
        std::vector<Page> pages;
        ASSERT_NO_FATAL_FAILURE(Scan(w.forms, TWPT_GRAY, &pages));
        // The engine started once the scan is over (the pipeline's orientation
        // step starts and ends it for its own pages).
        const Engine engine;
        ASSERT_EQ(engine.started, 0u);
        int cells = 0, read = 0, kanjiCells = 0, kanjiRead = 0;
        for (size_t n = 0; n < w.forms.size(); ++n) {
            const FormSetPage& form = w.forms[n];
            SCOPED_TRACE(tabletest::FormKindName(form.kind));
            const EnginePage page(pages[n]);
            // The engine's table and figure layout of the page gives the table's
            // region: one table block, on the drawn frame.
            const std::vector<OcrBox> tables = LayoutTables(engine, page.image);
            ASSERT_EQ(tables.size(), 1u);
            EXPECT_NEAR(tables[0].x1, std::min(form.x0, form.x1), 12);
            EXPECT_NEAR(tables[0].y1, form.y0, 12);
            std::vector<ExportLine> lines;
            ASSERT_TRUE(ReadTableExport(engine, page.image, tables[0], &lines));
            // Each line's codes in the truth cell that holds the line's middle.
            std::vector<std::vector<uint16_t>> text(form.truth.size());
            for (const ExportLine& line : lines) {
                const double mx = (line.box.x1 + line.box.x2) / 2.0, my = (line.box.y1 + line.box.y2) / 2.0;
                for (size_t i = 0; i < form.truth.size(); ++i) {
                    const tabletest::FormCell& c = form.truth[i];
                    if (mx >= c.x0 && mx <= c.x1 && my >= c.y0 && my <= c.y1)
                        text[i].insert(text[i].end(), line.codes.begin(), line.codes.end());
                }
            }
            for (size_t i = 0; i < form.truth.size(); ++i) {
                const std::u32string& word = w.words[n][i];
                if (word.empty()) continue;
                const bool kanji = word[0] >= 0x80;
                const bool ok = ReadAsWord(word, text[i]);
                ++cells, kanjiCells += kanji;
                read += ok, kanjiRead += ok && kanji;
                if (!ok) std::printf("  %s: cell %zu read as%s\n", tabletest::FormKindName(form.kind), i, Hex(text[i]).c_str());
            }
        }
        std::printf("  %d of %d words read, %d of %d Japanese\n", read, cells, kanjiRead, kanjiCells);
        EXPECT_GE(read * 100, cells * 97) << read << " of " << cells << " words read";
    }
}

// Counts of one record over the cells of a scan.
struct RecordScore {
    int cells = 0, words = 0;
    int numbered = 0;      // drawn cells with a cell of the record numbered as they are
    int read = 0;          // words read in the cell so numbered
    int boxes = 0;         // drawn cells with a cell whose sides lie within 2 pixels (the table
                           // export's read from its marks)
    int boxesNumbered = 0; // of those, cells numbered as the drawn one
    int innerCells = 0, innerBoxes = 0;  // the same for cells not on the table's frame
    void Add(const RecordScore& o) {
        cells += o.cells, words += o.words, numbered += o.numbered, read += o.read, boxes += o.boxes;
        boxesNumbered += o.boxesNumbered, innerCells += o.innerCells, innerBoxes += o.innerBoxes;
    }
};

// Whether a truth cell has no side on the table's frame.
bool InnerCell(const std::vector<tabletest::FormCell>& truth, const tabletest::FormCell& c) {
    int rows = 0, columns = 0;
    for (const tabletest::FormCell& t : truth) rows = std::max(rows, t.row + t.rowSpan), columns = std::max(columns, t.col + t.colSpan);
    return c.row > 0 && c.col > 0 && c.row + c.rowSpan < rows && c.col + c.colSpan < columns;
}

struct TableForms::RecordGoals {
    int numbered = 98;      // cells numbered as drawn, both records
    int read = 97;          // words read in them
    int exportRead = 97;    // words read in the table export
    int flowReadGrey = 97;  // words read in the document flow on grey
    int boxes = 98;         // cells of the document flow within 2 pixels, frame cells too
    int exportBoxes = 98;   // cells of the table export within 2 pixels numbered as drawn, and
                            // of its cells those within 2 pixels of a drawn one
    int innerBoxes = 95;    // in black and white, cells off the frame within 2 pixels
    int innerBoxesGrey = 0; // in grey, the same (not asked by default)
    bool eachTable = true;  // one table block of the document flow on each page
};

// Counts of one record of a form's cells (the words of `words`, one a truth
// cell) against the drawn cells of `truth` numbered among themselves; the
// table export checked too when its lines are given, and its boxes and
// spans when the cells read from its marks are given.
struct FormRecords {
    RecordScore doc, exported;
    tabletest::CellScore boxes, exportBoxes;
};
FormRecords ScoreRecords(const char* depth, const char* kind, const std::vector<tabletest::FormCell>& truth,
                         const std::vector<std::u32string>& words, const std::vector<DocumentCell>& docCells,
                         const std::vector<ExportLine>* lines,
                         const std::vector<tabletest::FormCell>* exportCells = nullptr) {
    FormRecords out;
    RecordScore& doc = out.doc;
    RecordScore& exported = out.exported;
    std::vector<tabletest::FormCell> sides;
    for (const DocumentCell& c : docCells) sides.push_back(c.cell);
    std::vector<int> missed, match;
    out.boxes = tabletest::ScoreCells(truth, sides, 2.0, &missed, &match);
    std::vector<int> exportMissed, exportMatch(truth.size(), -1);
    if (exportCells) out.exportBoxes = tabletest::ScoreCellBoxes(truth, *exportCells, 2.0, &exportMissed, &exportMatch);
    for (size_t i = 0; i < truth.size(); ++i) {
        const tabletest::FormCell& t = truth[i];
        const std::u32string& word = words[i];
        const bool inner = InnerCell(truth, t);
        for (RecordScore* s : {&doc, &exported}) s->cells += 1, s->words += !word.empty(), s->innerCells += inner;
        // Document flow: the box, then the cell numbered as drawn.
        if (match[i] >= 0) {
            const tabletest::FormCell& d = docCells[static_cast<size_t>(match[i])].cell;
            ++doc.boxes, doc.innerBoxes += inner;
            const bool same = SameNumbering(d, t);
            doc.boxesNumbered += same;
            if (!same)
                std::printf("  %s %s: cell %zu (row %d column %d, %d x %d) found, numbered row %d column %d, %d x %d\n",
                            depth, kind, i, t.row, t.col, t.rowSpan, t.colSpan, d.row, d.col, d.rowSpan, d.colSpan);
        }
        const DocumentCell* numbered = nullptr;
        for (const DocumentCell& d : docCells)
            if (d.bounded && SameNumbering(d.cell, t) && !numbered)
                numbered = &d;
        doc.numbered += numbered != nullptr;
        if (!word.empty()) {
            const bool ok = numbered && ReadAsWord(word, numbered->codes);
            doc.read += ok;
            if (!ok)
                std::printf("  %s %s: document cell row %d column %d%s read as%s\n", depth, kind, t.row, t.col,
                            numbered ? "" : " missing", numbered ? Hex(numbered->codes).c_str() : "");
        }
        if (!lines) continue;
        // Table export: the box read from the cell's marks, with its rows,
        // columns and spans; then the cell of the drawn cell's number.
        if (exportMatch[i] >= 0) {
            const tabletest::FormCell& e = (*exportCells)[static_cast<size_t>(exportMatch[i])];
            ++exported.boxes, exported.innerBoxes += inner;
            const bool same = SameNumbering(e, t);
            exported.boxesNumbered += same;
            if (!same)
                std::printf("  %s %s: exported cell %zu (row %d column %d, %d x %d) found, numbered row %d column %d, %d x %d\n",
                            depth, kind, i, t.row, t.col, t.rowSpan, t.colSpan, e.row, e.col, e.rowSpan, e.colSpan);
        }
        const std::pair<int, int> number = ExportNumbering(truth, i);
        bool present = false;
        std::vector<uint16_t> codes;
        for (const ExportLine& l : *lines)
            if (l.row == number.first && l.column == number.second) {
                present = true;
                codes.insert(codes.end(), l.codes.begin(), l.codes.end());
            }
        exported.numbered += present;
        if (!word.empty()) {
            const bool ok = present && ReadAsWord(word, codes);
            exported.read += ok;
            if (!ok)
                std::printf("  %s %s: exported cell %d,%d%s read as%s\n", depth, kind, number.first, number.second,
                            present ? "" : " missing", Hex(codes).c_str());
        }
    }
    for (int i : missed) {
        const tabletest::FormCell& c = truth[static_cast<size_t>(i)];
        const tabletest::FormCell* near = NearestCell(sides, c);
        std::printf("  %s %s: no document cell within 2 pixels of row %d column %d at %.1f,%.1f-%.1f,%.1f", depth, kind,
                    c.row, c.col, c.x0, c.y0, c.x1, c.y1);
        if (near) std::printf("; nearest %.1f,%.1f-%.1f,%.1f", near->x0, near->y0, near->x1, near->y1);
        std::printf("\n");
    }
    for (int i : exportMissed) {
        const tabletest::FormCell& c = truth[static_cast<size_t>(i)];
        std::printf("  %s %s: no exported cell within 2 pixels of row %d column %d at %.1f,%.1f-%.1f,%.1f\n", depth, kind,
                    c.row, c.col, c.x0, c.y0, c.x1, c.y1);
    }
    return out;
}

// One form's counts of both records in one scan.
struct TableForms::KindRecords {
    bool grey = false;
    FormKind kind = FormKind::Solid;
    int docTables = 0;
    RecordScore doc, exported;
};

void TableForms::CheckCellRecords(const WordForms& w, const RecordGoals& goals, std::vector<KindRecords>* kinds) {
    for (const TW_UINT16 pixelType : {TW_UINT16(TWPT_GRAY), TW_UINT16(TWPT_BW)}) {
        const bool grey = pixelType == TWPT_GRAY;
        const char* depth = grey ? "grey" : "black and white";
        SCOPED_TRACE(depth);
        std::vector<Page> pages;
        ASSERT_NO_FATAL_FAILURE(Scan(w.forms, pixelType, &pages));
        const Engine engine;
        ASSERT_EQ(engine.started, 0u);
        RecordScore docAll, exportAll;
        tabletest::CellScore exportSides;
        for (size_t n = 0; n < w.forms.size(); ++n) {
            const FormSetPage& form = w.forms[n];
            const char* kind = tabletest::FormKindName(form.kind);
            SCOPED_TRACE(kind);
            ASSERT_EQ(pages[n].bits, grey ? 8 : 1);
            // The outer table's cells and a sub-table's, each numbered
            // among themselves as a record numbers a table's cells.
            const size_t outer = OuterCellCount(form);
            std::vector<tabletest::FormCell> truth(form.truth.begin(), form.truth.begin() + static_cast<long>(outer));
            std::vector<tabletest::FormCell> nestedTruth(form.truth.begin() + static_cast<long>(outer), form.truth.end());
            const std::vector<std::u32string> words(w.words[n].begin(), w.words[n].begin() + static_cast<long>(outer));
            const std::vector<std::u32string> nestedWords(w.words[n].begin() + static_cast<long>(outer), w.words[n].end());
            for (std::vector<tabletest::FormCell>* t : {&truth, &nestedTruth})
                tabletest::NumberCells(*t, tabletest::kNumberingTolerance, form.page.style.skewDegrees,
                                       form.page.w / 2.0, form.page.h / 2.0);
            // The document flow's table cells, and those of the tables its
            // nested pass finds in them.
            DocumentStructure* structure = PageDocument(engine, pages[n]);
            std::vector<DocumentCell> docCells, nestedCells;
            int docTables = 0;
            // The page's skew as the flow's first table block gives it, by
            // its ruled lines' ends (the table export's marks are level).
            double skew = 0;
            // The table blocks of the page and those in its tables' cells
            // (a sub-table is a table block of the cell that holds it), each
            // once.
            const std::vector<const DocBlock*> tables =
                structure ? tabletest::DocumentTableBlocks(*structure) : std::vector<const DocBlock*>();
            for (size_t t = 0; t < tables.size(); ++t) {
                const DocBlock* table = tables[t];
                const std::vector<DocumentCell> c = DocumentTableCells(*table, static_cast<int>(t));
                if (table->node && table->node->owner) {
                    nestedCells.insert(nestedCells.end(), c.begin(), c.end());
                } else {
                    if (!docTables++) skew = tabletest::DocumentBlockSkew(*table);
                    docCells.insert(docCells.end(), c.begin(), c.end());
                }
            }
            if (structure) engine.freeDocument(structure, nullptr);
            if (goals.eachTable) {
                EXPECT_EQ(docTables, 1);
            }
            EXPECT_NEAR(skew, form.page.style.skewDegrees, 0.05);
            // The table export's lines on the layout's table region: one
            // table block, also for a grid of dots or dashes (whose frames
            // the library's frame walk closes as runs of cells).
            const EnginePage page(pages[n]);
            const std::vector<OcrBox> regions = LayoutTables(engine, page.image);
            EXPECT_EQ(regions.size(), 1u);
            std::vector<ExportLine> lines;
            std::vector<tabletest::FormCell> exportCells;
            if (!regions.empty()) {
                EXPECT_TRUE(ReadTableExport(engine, page.image, regions[0], &lines, &exportCells, skew));
            }
            FormRecords r = ScoreRecords(depth, kind, truth, words, docCells, &lines, &exportCells);
            EXPECT_EQ(r.boxes.matched, r.doc.boxes);
            exportSides.Add(r.exportBoxes);
            if (!nestedTruth.empty()) {
                // The sub-table through the document flow only: the table
                // export numbers the cells of the table it is given.
                const std::string sub = std::string(kind) + " sub-table";
                const FormRecords in = ScoreRecords(depth, sub.c_str(), nestedTruth, nestedWords, nestedCells, nullptr);
                std::printf("  %s %s: %zu document cells, %d of %d numbered, %d of %d words read, %d boxes within 2 px\n",
                            depth, sub.c_str(), nestedCells.size(), in.doc.numbered, in.doc.cells, in.doc.read,
                            in.doc.words, in.doc.boxes);
                r.doc.Add(in.doc);
            }
            std::printf("  %s %s: document %d of %d cells numbered, %d of %d words read, %d boxes within 2 px (%d of "
                        "%d off the frame); table export %d of %d numbered, %d of %d words read, %d boxes within 2 px "
                        "(%d numbered right) of %d cells, skew %.3f degrees (drawn %.3f)\n",
                        depth, kind, r.doc.numbered, r.doc.cells, r.doc.read, r.doc.words, r.doc.boxes, r.doc.innerBoxes,
                        r.doc.innerCells, r.exported.numbered, r.exported.cells, r.exported.read, r.exported.words,
                        r.exported.boxes, r.exported.boxesNumbered, r.exportBoxes.found, skew,
                        form.page.style.skewDegrees);
            docAll.Add(r.doc);
            exportAll.Add(r.exported);
            if (kinds) kinds->push_back(KindRecords{grey, form.kind, docTables, r.doc, r.exported});
        }
        std::printf("  %s: document %d of %d cells numbered, %d of %d words read, %d boxes within 2 px (%d numbered "
                    "right; %d of %d off the frame); table export %d of %d numbered, %d of %d words read\n",
                    depth, docAll.numbered, docAll.cells, docAll.read, docAll.words, docAll.boxes, docAll.boxesNumbered,
                    docAll.innerBoxes, docAll.innerCells, exportAll.numbered, exportAll.cells, exportAll.read,
                    exportAll.words);
        for (const RecordScore* s : {&docAll, &exportAll}) {
            const int least = s == &docAll ? (grey ? goals.flowReadGrey : goals.read) : goals.exportRead;
            EXPECT_GE(s->numbered * 100, s->cells * goals.numbered) << (s == &docAll ? "document" : "table export");
            EXPECT_GE(s->read * 100, s->words * least) << (s == &docAll ? "document" : "table export");
        }
        EXPECT_EQ(docAll.boxesNumbered, docAll.boxes);
        EXPECT_GE(docAll.boxes * 100, docAll.cells * goals.boxes) << depth << ": cells within 2 pixels";
        EXPECT_GE(docAll.innerBoxes * 100, docAll.innerCells * (grey ? goals.innerBoxesGrey : goals.innerBoxes));
        // The table export's cells read from their marks: boxes within 2
        // pixels, numbered as drawn, and few cells more.
        std::printf("  %s: table export %d of %d boxes within 2 px (%d numbered right), %d of %d cells found within 2 px\n",
                    depth, exportAll.boxes, exportAll.cells, exportAll.boxesNumbered, exportSides.matched, exportSides.found);
        EXPECT_EQ(exportAll.boxesNumbered, exportAll.boxes);
        EXPECT_GE(exportAll.boxes * 100, exportAll.cells * goals.exportBoxes) << depth << ": exported cells within 2 pixels";
        EXPECT_GE(exportSides.matched * 100, exportSides.found * goals.exportBoxes) << exportSides.found << " exported cells";
    }
}

// The ruled forms with a word in each cell (as above: each pair of held-out
// faces, Latin and Japanese in turn), scanned in grey and in black and white at 300 dpi with
// the source's defaults for a form; the engine's own cells are checked
// against the drawn grid, each word through the cell record it is given in.
// - The document flow on the delivered page (its DIB as it came): the cells
//   of its table block, each with its four bounding lines. A cell's row,
//   column and spans are the ranks of those lines among the table's lines;
//   its sides are its lines' centres at the middle of each side, read as the
//   comparison reads the table library's lines, and count when all four lie
//   within 2 pixels of the drawn cell's. The word is read from the cell
//   numbered as the drawn one.
// - The table export on the table region of the engine's layout: its
//   records give a cell's row and column (rows over the grid rows where a
//   cell begins, columns over the cells that begin in that row, left to
//   right) and its text lines, and as marks the rules along its sides. The
//   word is read from the lines of the cell of the drawn cell's number. The
//   cell's box is read from its marks (each the rule through its middle at
//   the page's skew, which the export does not give: it lays its lines
//   level; the skew is read from the ends of the ruled lines of the document
//   flow's table block on the same page), its row, column and spans by the
//   ranks of its sides.
// Asked for over each scan: in both records 98% of the cells numbered as
// drawn; 97% of the words read (at most one character amiss; each word
// missed is printed), in the document flow on grey as well, which reads a
// grey page at half its resolution; in both records every cell found within 2 pixels
// numbered as drawn; in the table export 98% of the drawn cells found within
// 2 pixels and 98% of its cells within 2 pixels of a drawn one; and in black and white 95% of the cells off the
// frame found within 2 pixels, in grey too (the table step takes the grid
// of the 1-bit reading of the scan at its own resolution where it covers the
// grey path's table).
TEST_F(TableForms, TheEnginesCellRecordsMatchTheDrawnGrid) {
    if (!HeldOutFacesInstalled()) GTEST_SKIP() << "the held-out faces are not installed";
    for (const FacePair& faces : kHeldOutFaces) {
        SCOPED_TRACE(faces.name);
        std::printf("  %s\n", faces.name);
        const ocrtest::PageDrawer latin(faces.latin), japanese(faces.japanese);
        const WordForms w = MakeWordForms(
            {FormKind::Solid, FormKind::Thick, FormKind::Merged, FormKind::Shaded, FormKind::Diagonal}, 8, latin, japanese);
        ASSERT_GT(w.placed, 120u);
        RecordGoals goals;
        goals.innerBoxesGrey = 95;
        CheckCellRecords(w, goals);
    }
}

// A form whose words stand on their cells' bottom rules, into them by half
// their thickness, the same way. Its cells are asked for as above. Its words
// are read by the table export, which reads a cell's rule out from under the
// letters joined to it, and by the document flow, which leaves the touching
// rule's own runs out of a cell's text block: 97% of the words of both, in
// black and white and in grey (every word but one of 35 in grey on this
// skewed page; a rule's piece by a word's end is still read now and then).
TEST_F(TableForms, TheEnginesCellRecordsOfAFormWhoseWordsTouchTheLinesMatchTheDrawnGrid) {
    if (!HeldOutFacesInstalled()) GTEST_SKIP() << "the held-out faces are not installed";
    for (const FacePair& faces : kHeldOutFaces) {
        SCOPED_TRACE(faces.name);
        std::printf("  %s\n", faces.name);
        const ocrtest::PageDrawer latin(faces.latin), japanese(faces.japanese);
        const WordForms w = MakeWordForms({FormKind::Touching}, 8, latin, japanese);
        ASSERT_GT(w.placed, 30u);
        RecordGoals goals;
        goals.innerBoxesGrey = 95;
        goals.read = goals.flowReadGrey = 97;
        CheckCellRecords(w, goals);
    }
}

// The other kinds the same way (double rules, a nested sub-table, no outer
// frame, rounded corners), their words in the same held-out faces. A
// nested form's outer cells are checked as a table's, its host cell without
// a word (the sub-table stands in its middle); the
// sub-table's cells come from the document flow's nested pass over the
// cells and count in the flow's figures, numbered among themselves. Asked
// for as above; the table export reads a rounded corner cell without the
// patch cut off at its corner (read alone, the patch gave the corner's arc
// and the cell's word was lost), and in grey 95% of the cells off the frame
// within 2 pixels (the grid of the 1-bit reading at the scan's resolution).
// Dotted and dashed grids have a test of their own (below).
TEST_F(TableForms, TheEnginesCellRecordsOfTheOtherKindsMatchTheDrawnGrid) {
    if (!HeldOutFacesInstalled()) GTEST_SKIP() << "the held-out faces are not installed";
    for (const FacePair& faces : kHeldOutFaces) {
        SCOPED_TRACE(faces.name);
        std::printf("  %s\n", faces.name);
        const ocrtest::PageDrawer latin(faces.latin), japanese(faces.japanese);
        const WordForms w =
            MakeWordForms({FormKind::Double, FormKind::Nested, FormKind::Frameless, FormKind::Rounded}, 8, latin, japanese);
        ASSERT_GT(w.placed, 100u);
        RecordGoals goals;
        goals.innerBoxesGrey = 95;
        CheckCellRecords(w, goals);
    }
}

// The keyword export's fields of a page given as a DIB at its resolution,
// the definitions in the working folder.
fieldtest::FieldScore DibFields(const Engine& engine, const fieldtest::FieldForm& form, const uint8_t* dib, int width,
                                int height, std::string* log, int dpi = 300) {
    DocumentImage image{static_cast<uint32_t>(sizeof(DocumentImage)),
                        const_cast<uint8_t*>(dib),
                        dpi,
                        {0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1)},
                        nullptr,
                        0,
                        0};
    DocumentImage* slot = &image;
    DocumentOptions options{};
    options.size = sizeof(DocumentOptions);
    options.categories = 0x0201FFFF;
    options.flags = 1;
    DocumentStructure* doc = nullptr;
    EXPECT_EQ(engine.extractKeyword(&slot, &options, &doc), 0u);
    const fieldtest::FieldScore score = fieldtest::ScoreForm(form, doc, 6, log);
    if (doc) engine.freeDocument(doc, nullptr);
    return score;
}

// A 24-bit DIB as the document exports take it, with the options of the
// drawn forms' extended export: tables and the text recognition.
struct DibInput {
    DocumentImage image;
    DocumentInput input{&image, nullptr, 0};
    DocumentOptions options{};
    DibInput(const uint8_t* dib, int width, int height)
        : image{static_cast<uint32_t>(sizeof(DocumentImage)),
                const_cast<uint8_t*>(dib),
                300,
                {0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1)},
                nullptr,
                0,
                0} {
        options.size = sizeof(DocumentOptions);
        options.categories = 0x0201FFFF;
        options.flags = 5;
    }
};

// The extended keyword export's label and value regions of a page given as
// a DIB, the extraction words in the working folder.
std::vector<fieldtest::Region> DibWords(const Engine& engine, const uint8_t* dib, int width, int height) {
    const DibInput in(dib, width, height);
    DocumentStructure* doc = nullptr;
    EXPECT_EQ(engine.extractWords(&in.input, &in.options, &doc), 0u);
    EXPECT_NE(doc, nullptr);
    std::vector<fieldtest::Region> regions = fieldtest::Regions(doc);
    if (doc) engine.freeDocument(doc, nullptr);
    return regions;
}

// The document matching's two best entries of the database in the working
// folder for a page given as a DIB (none when it failed).
std::vector<MatchResult> DibMatch(const Engine& engine, const uint8_t* dib, int width, int height) {
    const DibInput in(dib, width, height);
    DocumentStructure* doc = nullptr;
    MatchResult* result = nullptr;
    int32_t count = 2;
    EXPECT_EQ(engine.match(&in.input, &in.options, &doc, &result, &count), 0u);
    if (doc) engine.freeDocument(doc, nullptr);
    std::vector<MatchResult> best;
    for (int32_t i = 0; result && i < count; ++i) best.push_back(result[i]);
    if (result) {
        EXPECT_EQ(engine.freeMatch(result), 0u);
    }
    return best;
}

// A delivered grey or colour page (an 8-bit DIB with its palette, or a
// 24-bit one) as the 24-bit DIB of its grey levels or colours, rows
// bottom-up: the keyword export takes 24 bits only.
std::vector<uint8_t> Dib24(const Page& page) {
    uint32_t header = 0, used = 0;
    std::memcpy(&header, &page.bytes[0], 4);
    std::memcpy(&used, &page.bytes[32], 4);
    const bool colour = page.bits == 24;
    const uint8_t* palette = page.bytes.data() + header;
    const uint8_t* pixels = palette + (colour ? 0 : 4 * (used ? used : 256));
    int32_t h = 0;
    std::memcpy(&h, &page.bytes[8], 4);
    if (colour && h > 0) return page.bytes;
    const size_t from = (static_cast<size_t>(page.width) * (colour ? 3 : 1) + 3) / 4 * 4;
    const size_t stride = (static_cast<size_t>(page.width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + stride * static_cast<size_t>(page.height), 0);
    std::memcpy(dib.data(), page.bytes.data(), 40);
    const uint16_t bits = 24;
    const uint32_t none = 0;
    const int32_t rows = page.height;
    // The image's size is the 24-bit rows' (an 8-bit page's is a third of
    // it: a copy of the DIB as long as that header says is short).
    const auto size = static_cast<uint32_t>(stride * static_cast<size_t>(page.height));
    std::memcpy(&dib[8], &rows, 4);
    std::memcpy(&dib[14], &bits, 2);
    std::memcpy(&dib[20], &size, 4);
    std::memcpy(&dib[32], &none, 4);
    std::memcpy(&dib[36], &none, 4);
    for (int y = 0; y < page.height; ++y) {
        // A top-down page's rows are turned over.
        const uint8_t* src = pixels + from * static_cast<size_t>(h > 0 ? y : page.height - 1 - y);
        uint8_t* dst = &dib[40 + stride * static_cast<size_t>(y)];
        if (colour) {
            std::memcpy(dst, src, static_cast<size_t>(page.width) * 3);
            continue;
        }
        for (int x = 0; x < page.width; ++x, dst += 3) {
            const uint8_t* c = palette + 4 * src[x];
            dst[0] = c[0], dst[1] = c[1], dst[2] = c[2];
        }
    }
    return dib;
}

// The engine's logical-tree exports of both generations and their data-area
// verification, bound by name from the same library, with the definitions
// of the form's keys (the second generation's made through the
// definition-editing exports).
struct TreeEngine {
    using SegmentFn = uint32_t (*)(const ColorRecognitionInput*, const uint32_t*, DocumentStructure**);
    using RecognizeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, void*);
    using ExtendedRecognizeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, const OcrExtendedParams*);
    using VerifyFn = uint32_t (*)(void*, void*, void*, void*, void*, void*, void*);
    using FreeTreeFn = void (*)(void*, int32_t);
    using DeleteNodeFn = uint32_t (*)(MetaLogicalStructure*, int32_t);
    template <typename T>
    static T Entry(plat::HMODULE module, const char* name) {
        return reinterpret_cast<T>(plat::GetProcAddress(module, name));
    }
    const Engine& engine;
    SegmentFn segment;
    RecognizeFn recognize;
    ExtendedRecognizeFn recognize2;
    VerifyFn verify, verify2;
    FreeTreeFn freeTrees;
    DeleteNodeFn deleteNode;
    fieldtest::FirstGenerationDefinition first;
    LsParams2 defaults{};
    MetaLogicalStructure* meta = nullptr;
    int32_t dataIds[fieldtest::kKeyCount]{};
    uint32_t made = 1;
    explicit TreeEngine(const Engine& e)
        : engine(e),
          segment(Entry<SegmentFn>(e.module, "yobl_ocr_segment_color_recognition")),
          recognize(Entry<RecognizeFn>(e.module, "yobl_ocr_recognize_logical_tree")),
          recognize2(Entry<ExtendedRecognizeFn>(e.module, "yobl_ocr_extended_recognize_logical_tree")),
          verify(Entry<VerifyFn>(e.module, "yobl_ocr_verify_data_area")),
          verify2(Entry<VerifyFn>(e.module, "yobl_ocr_extended_verify_data_area")),
          freeTrees(Entry<FreeTreeFn>(e.module, "yobl_ocr_free_logical_tree")),
          deleteNode(Entry<DeleteNodeFn>(e.module, "yobl_ocr_meta_logical_structure_partial_delete_node")) {
        const fieldtest::MetaCalls calls{
            Entry<decltype(fieldtest::MetaCalls::make_root)>(e.module, "yobl_ocr_meta_logical_structure_make_root_node"),
            Entry<decltype(fieldtest::MetaCalls::add_tuple)>(e.module,
                                                             "yobl_ocr_meta_logical_structure_partial_adding_tuple"),
            Entry<decltype(fieldtest::MetaCalls::add_item)>(e.module, "yobl_ocr_meta_logical_structure_add_logical_item"),
            Entry<decltype(fieldtest::MetaCalls::add_data)>(e.module, "yobl_ocr_meta_logical_structure_add_logical_data"),
            Entry<decltype(fieldtest::MetaCalls::edit_node)>(e.module,
                                                             "yobl_ocr_meta_logical_structure_edit_node_attribute"),
            Entry<decltype(fieldtest::MetaCalls::edit_item)>(
                e.module, "yobl_ocr_meta_logical_structure_edit_logical_item_attribute"),
            Entry<decltype(fieldtest::MetaCalls::edit_data)>(
                e.module, "yobl_ocr_meta_logical_structure_edit_logical_data_attribute"),
            Entry<decltype(fieldtest::MetaCalls::edit_string)>(
                e.module, "yobl_ocr_meta_logical_structure_edit_string_attribute")};
        if (!segment || !recognize || !recognize2 || !verify || !verify2 || !freeTrees || !deleteNode ||
            !calls.make_root || !calls.add_tuple || !calls.add_item || !calls.add_data || !calls.edit_node ||
            !calls.edit_item || !calls.edit_data)
            return;
        made = ls_make_params2(&defaults);
        if (made == 0) made = fieldtest::MakeSecondGenerationDefinition(calls, &defaults, &meta, dataIds);
    }
    ~TreeEngine() {
        ls_params_clear(&defaults);
        if (deleteNode) {
            EXPECT_EQ(fieldtest::ReleaseSecondGenerationDefinition(meta, deleteNode), 0u);
        }
    }
    TreeEngine(const TreeEngine&) = delete;
    TreeEngine& operator=(const TreeEngine&) = delete;
    int32_t DataId(int generation, fieldtest::Key k) const {
        return generation == 1 ? fieldtest::FirstGenerationDefinition::DataId(k) : dataIds[static_cast<int>(k)];
    }
};

// A drawn box on a page of the same sheet scanned at another size (the
// picture stretched over the scan window), widened to whole pixels.
ocrtest::InkBox Scaled(const ocrtest::InkBox& b, double sx, double sy) {
    if (b.empty()) return b;
    ocrtest::InkBox out;
    out.Add(static_cast<int>(std::floor(b.x1 * sx)), static_cast<int>(std::floor(b.y1 * sy)));
    out.Add(static_cast<int>(std::ceil((b.x2 + 1) * sx)) - 1, static_cast<int>(std::ceil((b.y2 + 1) * sy)) - 1);
    return out;
}

// The form's truth over another page of it (the scan at `dpi`): the
// fields' boxes scaled to the scan's size when scanned at another resolution
// than drawn, and the delivered DIB's dark pixels (a palette colour, or a
// colour pixel, darker than mid-grey in each channel, as Page::dark tells)
// as a drawn page's bits, read row by row.
fieldtest::FieldForm OnPage(const fieldtest::FieldForm& form, const Page& page, int dpi = 300) {
    fieldtest::FieldForm out;
    out.layout = form.layout;
    out.seed = form.seed;
    out.fields = form.fields;
    if (dpi != form.page.dpi) {
        const double sx = static_cast<double>(page.width) / form.page.width,
                     sy = static_cast<double>(page.height) / form.page.height;
        for (fieldtest::Field& f : out.fields)
            for (ocrtest::InkBox* b : {&f.box, &f.ink, &f.cell, &f.label}) *b = Scaled(*b, sx, sy);
    }
    ocrtest::DrawnPage& p = out.page;
    const int width = page.width, height = page.height;
    p.width = width, p.height = height, p.dpi = dpi, p.row_bytes = (width + 31) / 32 * 4;
    p.bits.assign(static_cast<size_t>(p.row_bytes) * static_cast<size_t>(height), 0);
    uint32_t header = 0, used = 0;
    int32_t h = 0;
    std::memcpy(&header, &page.bytes[0], 4);
    std::memcpy(&h, &page.bytes[8], 4);
    std::memcpy(&used, &page.bytes[32], 4);
    const size_t colours = page.bits > 8 ? 0 : used ? used : 1u << page.bits;
    const uint8_t* palette = page.bytes.data() + header;
    bool dark[256] = {};
    for (size_t i = 0; i < colours && i < 256; ++i)
        dark[i] = palette[4 * i] < 128 && palette[4 * i + 1] < 128 && palette[4 * i + 2] < 128;
    const uint8_t* pixels = palette + 4 * colours;
    const size_t stride = (static_cast<size_t>(width) * page.bits + 31) / 32 * 4;
    // A 1-bit row's byte as the dark bits it holds.
    uint8_t darkBits[256];
    for (int b = 0; b < 256; ++b) {
        darkBits[b] = 0;
        for (int k = 0; k < 8; ++k)
            if (dark[(b >> (7 - k)) & 1]) darkBits[b] = static_cast<uint8_t>(darkBits[b] | 0x80 >> k);
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + stride * static_cast<size_t>(h > 0 ? height - 1 - y : y);
        uint8_t* dst = p.bits.data() + static_cast<size_t>(y) * p.row_bytes;
        if (page.bits == 1) {
            for (int x = 0; x < (width + 7) / 8; ++x) dst[x] = darkBits[src[x]];
            if (width % 8) dst[(width - 1) / 8] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
        } else if (page.bits == 24) {
            for (int x = 0; x < width; ++x, src += 3)
                if (src[0] < 128 && src[1] < 128 && src[2] < 128)
                    dst[x / 8] = static_cast<uint8_t>(dst[x / 8] | 0x80 >> (x % 8));
        } else {
            for (int x = 0; x < width; ++x)
                if (dark[src[x]]) dst[x / 8] = static_cast<uint8_t>(dst[x / 8] | 0x80 >> (x % 8));
        }
    }
    return out;
}

// A form's page through the colour-document recognition, the tree of the
// generation and the data-area verification of every data node, as a
// caller reads a form's fields: the verified tree scored against the truth.
fieldtest::FieldScore TreeFields(const TreeEngine& t, const fieldtest::FieldForm& form, int generation,
                                 std::string* log, const uint8_t* delivered = nullptr) {
    // The colour-document recognition and the verification read the
    // delivered DIB when given (a grey or colour scan), else the form's 1-bit
    // page.
    const std::vector<uint8_t> drawn = delivered ? std::vector<uint8_t>{} : ocrtest::PageDib(form.page);
    fieldtest::FormPageRecords page(form.page, delivered ? delivered : drawn.data());
    const OcrExtendedParams second{2, 0, nullptr, t.meta};
    auto* first = const_cast<LsNodeDefSet*>(&t.first.defs);
    DocumentStructure* doc = nullptr;
    void* trees = nullptr;
    int32_t count = 0;
    fieldtest::FieldScore score;
    EXPECT_EQ(page.Recognise(t.segment, &doc), 0u);
    if (doc) {
        EXPECT_EQ(generation == 1 ? t.recognize(&page.image, &page.options, doc, &trees, &count, first)
                                  : t.recognize2(&page.image, &page.options, doc, &trees, &count, &second),
                  0u);
        EXPECT_EQ(count, 1);
    }
    LogicalTree* tree = count > 0 ? static_cast<LogicalTree**>(trees)[0] : nullptr;
    if (tree) {
        std::vector<LogicalNode*> nodes = fieldtest::DataNodes(tree);
        const auto n = reinterpret_cast<void*>(static_cast<uintptr_t>(nodes.size()));
        EXPECT_EQ(generation == 1 ? t.verify(&page.input, &page.options, doc, first, tree, nodes.data(), n)
                                  : t.verify2(&page.input, &page.options, doc, const_cast<OcrExtendedParams*>(&second),
                                              tree, nodes.data(), n),
                  0u);
        score = fieldtest::ScoreTree(form, tree, [&](fieldtest::Key k) { return t.DataId(generation, k); }, 6, log);
    }
    if (trees) t.freeTrees(trees, count);
    if (doc) t.engine.freeDocument(doc, nullptr);
    return score;
}

// The dotted and dashed forms the same way (the held-out faces, seed 8).
// The layout's table steps find such a grid by its dots, and its table is
// asked for in both records on each page with every drawn cell numbered as
// drawn, every cell of the document flow and of the table export (its box
// from its marks) within 2 pixels of its drawn sides, numbered as drawn
// (those off the frame too, in grey and in black and white) and 97% of the
// words in both records: in
// both scans the document flow's table block with the cells numbered as
// drawn and their words read (on grey the flow works on the page at half
// its resolution, where a dotted rule's dots are too small for a dotted
// line: the grid is looked for and read on the scan binarised at its own
// resolution; in black and white the borders' dots and dashes are not read
// as text), and one table block of the layout and the table export on it,
// its cells numbered and their words read (a grid of dashes comes back from
// the library as several frames of one table, joined again into one table).
TEST_F(TableForms, TheEnginesCellRecordsOfDottedAndDashedGridsMatchTheDrawnGrid) {
    if (!HeldOutFacesInstalled()) GTEST_SKIP() << "the held-out faces are not installed";
    for (const FacePair& faces : kHeldOutFaces) {
        SCOPED_TRACE(faces.name);
        std::printf("  %s\n", faces.name);
        const ocrtest::PageDrawer latin(faces.latin), japanese(faces.japanese);
        const WordForms w = MakeWordForms({FormKind::Dotted, FormKind::Dashed}, 8, latin, japanese);
        ASSERT_GT(w.placed, 50u);
        RecordGoals goals;
        goals.read = goals.exportRead = goals.flowReadGrey = 0;
        goals.numbered = goals.boxes = goals.innerBoxes = goals.innerBoxesGrey = goals.exportBoxes = 100;
        goals.eachTable = false;
        std::vector<KindRecords> kinds;
        CheckCellRecords(w, goals, &kinds);
        ASSERT_EQ(kinds.size(), 4u);
        for (const KindRecords& k : kinds) {
            SCOPED_TRACE(std::string(k.grey ? "grey " : "black and white ") + tabletest::FormKindName(k.kind));
            EXPECT_EQ(k.docTables, 1);
            EXPECT_EQ(k.doc.numbered, k.doc.cells);
            EXPECT_EQ(k.doc.boxes, k.doc.cells);
            EXPECT_EQ(k.doc.innerBoxes, k.doc.innerCells);
            EXPECT_GE(k.doc.read * 100, k.doc.words * 97);
            EXPECT_EQ(k.exported.numbered, k.exported.cells);
            EXPECT_EQ(k.exported.boxes, k.exported.cells);
            EXPECT_GE(k.exported.read * 100, k.exported.words * 97);
        }
    }
}

// Sets of business forms of every layout (invoices, order forms in cells,
// delivery notes, list tables, cards; Japanese and English) drawn at 11
// points with a seed, the English layouts in the Latin face and the
// Japanese ones in the Japanese face.
struct FieldFormSet {
    const char* name;
    const char* latin;
    const char* japanese;
    uint32_t seed;
};
const FieldFormSet kFieldFormSets[] = {
    // Faces the dictionaries were not made from.
    {"Nimbus Sans and Ume Gothic, seed 21", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
     "/usr/share/fonts/truetype/horai-umefont/ume-tgo4.ttf", 21},
    {"DejaVu Sans and VL Gothic, seed 21", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 21},
    {"DejaVu Sans and VL Gothic, seed 22", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 22},
};
// A case: a set scanned in a pixel type at a resolution with the source's
// defaults. The cases of one pixel type and resolution share one scan.
// A tuning set's pages are read by the extended keyword export and the
// matching too, in one pixel type each (the seeds between them take both;
// both exports in every case cost the sanitizer build's run some 40 s).
struct FieldScanCase {
    size_t set;
    TW_UINT16 pixelType;
    int dpi;
    bool words;
};
const FieldScanCase kFieldScanCases[] = {
    {0, TWPT_BW, 300, false},   {1, TWPT_BW, 300, false},  {1, TWPT_GRAY, 300, true}, {2, TWPT_BW, 300, true},
    {2, TWPT_GRAY, 300, false}, {1, TWPT_RGB, 300, false}, {2, TWPT_BW, 200, false},
};

// The business forms of each set printed into the scanner's picture folder
// and scanned at 300 dpi in black and white, in grey and in colour, and at
// 200 dpi in black and white, each delivered page read as a caller reads a
// form: by the keyword export (which takes a 24-bit DIB: a colour page as it
// came, a grey page as the DIB of its grey levels, a black-and-white one of
// its pixels), and through the colour-document recognition of the delivered
// DIB (a grey or colour page's 8 or 24 bits as they came) into the logical
// tree of each generation with the data-area verification of its data nodes
// on that DIB (the trees' 1-bit page a grey or colour page's pixels darker
// than mid-grey), each at the scan's resolution. In
// every case and mode each defined field of each
// delivered page is read as its value and in its place, and every field
// left off the form is reported missing, never filled; the keyword export's
// regions come in key order. One known loss: the first generation's item
// check turns down the English delivery note's order number when its total
// and date are printed too (the three labels in one column, two values below
// their labels and one beside its own); it is reported missing. Where a
// scanned page misses a field, the drawn page's count is printed beside it.
TEST_F(TableForms, BusinessFormsScannedGiveTheFieldsOfTheDrawnPage) {
    constexpr size_t kSets = std::size(kFieldFormSets);
    std::vector<fieldtest::FieldForm> forms[kSets];
    for (size_t s = 0; s < kSets; ++s) {
        const FieldFormSet& set = kFieldFormSets[s];
        const ocrtest::PageDrawer latin(set.latin), japanese(set.japanese);
        if (!latin.ok() || !japanese.ok()) {
            std::printf("  %s: the faces are not installed\n", set.name);
            continue;
        }
        for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
            const auto layout = static_cast<fieldtest::Layout>(l);
            forms[s].push_back(fieldtest::MakeFieldForm(layout, set.seed, fieldtest::IsJapanese(layout) ? japanese : latin,
                                                        11, 300));
        }
    }
    // Each pixel type and resolution's cases in one scan, their sets' pages
    // in the cases' order; the engine is started after the scans (the
    // pipeline's orientation step starts its own).
    std::vector<std::pair<TW_UINT16, int>> scans;
    std::vector<size_t> scanOf(std::size(kFieldScanCases), 0), firstPage(std::size(kFieldScanCases), 0);
    for (size_t c = 0; c < std::size(kFieldScanCases); ++c) {
        const std::pair<TW_UINT16, int> kind{kFieldScanCases[c].pixelType, kFieldScanCases[c].dpi};
        scanOf[c] = static_cast<size_t>(std::find(scans.begin(), scans.end(), kind) - scans.begin());
        if (scanOf[c] == scans.size()) scans.push_back(kind);
    }
    std::vector<std::vector<Page>> pages(scans.size());
    for (size_t t = 0; t < scans.size(); ++t) {
        const std::string folder = plat::test::MakeTempDir("fieldforms");
        size_t sheets = 0;
        for (size_t c = 0; c < std::size(kFieldScanCases); ++c) {
            if (scanOf[c] != t) continue;
            firstPage[c] = sheets;
            for (const fieldtest::FieldForm& form : forms[kFieldScanCases[c].set]) {
                const ocrtest::DrawnPage& p = form.page;
                std::ofstream f(folder + "/sheet" + std::to_string(10 + sheets++) + ".pgm", std::ios::binary);
                f << "P5\n" << p.width << " " << p.height << "\n255\n";
                std::vector<char> row(static_cast<size_t>(p.width + 7));
                for (int y = 0; y < p.height; ++y) {
                    // Eight pixels a byte of the drawn row, white bytes at once.
                    const uint8_t* bits = p.bits.data() + static_cast<size_t>(y) * p.row_bytes;
                    for (int x = 0; x < p.width; x += 8) {
                        char* out = row.data() + x;
                        if (!bits[x / 8]) {
                            std::memset(out, 0xFF, 8);
                            continue;
                        }
                        for (int k = 0; k < 8; ++k) out[k] = bits[x / 8] & (0x80 >> k) ? 0 : '\xff';
                    }
                    f.write(row.data(), static_cast<std::streamsize>(p.width));
                }
            }
        }
        if (sheets == 0) continue;
        ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
        pages[t].assign(sheets, Page{});
        std::vector<Page>& scanned = pages[t];
        ASSERT_NO_FATAL_FAILURE(ScanLoaded(sheets, scans[t].first, scans[t].second,
                                           [&scanned](size_t i, Page& p) { scanned[i] = std::move(p); }));
        const int bits = scans[t].first == TWPT_RGB ? 24 : scans[t].first == TWPT_GRAY ? 8 : 1;
        for (const Page& page : pages[t]) ASSERT_EQ(page.bits, bits);
    }
    if (std::all_of(pages.begin(), pages.end(), [](const std::vector<Page>& p) { return p.empty(); }))
        GTEST_SKIP() << "the faces are not installed";
    const Engine engine;
    ASSERT_EQ(engine.started, 0u);
    // The definitions are read from the working folder.
    const std::string work = plat::test::MakeTempDir("fieldwork");
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(work.c_str()), 0);
    ASSERT_TRUE(plat::test::WriteFile(work + "/mitsumori_keyword.txt", fieldtest::KeywordDefinitions()));
    ASSERT_TRUE(plat::test::WriteFile(work + "/tokutei_keyword.txt", fieldtest::ExtractionWords(false)));
    ASSERT_TRUE(plat::test::WriteFile(work + "/meishi_db.txt", fieldtest::MatchDatabase()));
    const TreeEngine trees(engine);
    ASSERT_EQ(trees.made, 0u);
    for (size_t c = 0; c < std::size(kFieldScanCases); ++c) {
        const FieldScanCase& scanCase = kFieldScanCases[c];
        const bool grey = scanCase.pixelType == TWPT_GRAY, colour = scanCase.pixelType == TWPT_RGB;
        const int dpi = scanCase.dpi;
        const std::string name = std::string(kFieldFormSets[scanCase.set].name) +
                                 (grey ? ", grey" : colour ? ", colour" : ", black and white") +
                                 (dpi != 300 ? ", " + std::to_string(dpi) + " dpi" : "");
        SCOPED_TRACE(name);
        const std::vector<fieldtest::FieldForm>& set = forms[scanCase.set];
        if (set.empty()) continue;
        std::printf("  %s\n", name.c_str());
        fieldtest::FieldScore scannedAll, scannedTree[2];
        fieldtest::WordScore scannedWords;
        int matched = 0;
        for (size_t n = 0; n < set.size(); ++n) {
            const fieldtest::FieldForm& form = set[n];
            const Page& page = pages[scanOf[c]][firstPage[c] + n];
            SCOPED_TRACE(fieldtest::LayoutName(form.layout));
            const ocrtest::DrawnPage& p = form.page;
            EXPECT_NEAR(page.width, p.width * dpi / p.dpi, 2);
            EXPECT_NEAR(page.height, p.height * dpi / p.dpi, 2);
            const fieldtest::FieldForm scan = OnPage(form, page, dpi);
            std::string log;
            const std::vector<uint8_t> dib = grey || colour ? Dib24(page) : ocrtest::PageDib24(scan.page);
            const fieldtest::FieldScore scanned =
                DibFields(engine, scan, dib.data(), page.width, page.height, &log, dpi);
            EXPECT_TRUE(scanned.ordered);
            EXPECT_EQ(scanned.misplacedRight, 0) << log;
            EXPECT_EQ(scanned.right, scanned.fields) << log;
            EXPECT_EQ(scanned.leftEmpty, scanned.leftOut) << log;
            EXPECT_EQ(scanned.undrawnEmpty, scanned.undrawn) << log;
            std::printf("    %s: %d of %d fields right scanned", fieldtest::LayoutName(form.layout), scanned.right,
                        scanned.fields);
            if (scanned.right < scanned.fields) {
                const fieldtest::FieldScore drawn =
                    DibFields(engine, form, ocrtest::PageDib24(p).data(), p.width, p.height, nullptr);
                std::printf(", %d drawn", drawn.right);
            }
            std::printf("\n%s", log.c_str());
            scannedAll.Add(scanned);
            if (scanCase.words) {
                std::string wordLog;
                const fieldtest::WordScore words =
                    fieldtest::ScoreWords(scan, DibWords(engine, dib.data(), page.width, page.height), &wordLog);
                EXPECT_EQ(words.found, words.fields) << wordLog;
                EXPECT_EQ(words.stray, 0) << wordLog;
                std::printf("    %s, extended export: %d of %d fields right scanned", fieldtest::LayoutName(form.layout),
                            words.found, words.fields);
                if (words.found < words.fields) {
                    std::string drawnLog;
                    const fieldtest::WordScore drawn = fieldtest::ScoreWords(
                        form, DibWords(engine, ocrtest::PageDib24(p).data(), p.width, p.height), &drawnLog);
                    std::printf(", %d drawn\n      drawn:\n%s", drawn.found, drawnLog.c_str());
                }
                std::printf("\n%s", wordLog.c_str());
                scannedWords.Add(words);
                const std::vector<MatchResult> best = DibMatch(engine, dib.data(), page.width, page.height);
                EXPECT_EQ(best.size(), 2u);
                if (best.size() == 2) {
                    EXPECT_EQ(best[0].id, fieldtest::EntryId(form.layout));
                    EXPECT_GE(best[0].score, 750u);
                    EXPECT_LE(best[1].score, 700u);
                    std::printf("    %s, matching: entry %d %u, entry %d %u\n", fieldtest::LayoutName(form.layout),
                                best[0].id, best[0].score, best[1].id, best[1].score);
                    matched += best[0].id == fieldtest::EntryId(form.layout);
                }
            }
            for (const int generation : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "tree of generation " << generation);
                std::string treeLog;
                const fieldtest::FieldScore s =
                    TreeFields(trees, scan, generation, &treeLog, grey || colour ? page.bytes.data() : nullptr);
                const auto present = [&form](fieldtest::Key k) { return form.fields[static_cast<size_t>(k)].present; };
                const bool known = generation == 1 && form.layout == fieldtest::Layout::DeliveryEn &&
                                   present(fieldtest::Key::Order) && present(fieldtest::Key::Total) &&
                                   present(fieldtest::Key::Dated);
                if (known && s.right == s.fields - 1) {
                    EXPECT_NE(treeLog.find("ORDER \"" + fieldtest::Folded(form.fields[static_cast<size_t>(
                                               fieldtest::Key::Order)].value) + "\" read \"\", no string"),
                              std::string::npos)
                        << treeLog;
                } else {
                    EXPECT_EQ(s.right, s.fields) << treeLog;
                }
                EXPECT_EQ(s.misplacedRight, 0) << treeLog;
                EXPECT_EQ(s.leftEmpty, s.leftOut) << treeLog;
                EXPECT_EQ(s.undrawnEmpty, s.undrawn) << treeLog;
                std::printf("    %s, tree %d: %d of %d fields right scanned", fieldtest::LayoutName(form.layout),
                            generation, s.right, s.fields);
                if (s.right < s.fields) std::printf(", %d drawn", TreeFields(trees, form, generation, nullptr).right);
                std::printf("\n%s", treeLog.c_str());
                scannedTree[generation - 1].Add(s);
            }
        }
        std::printf("    all: %d of %d fields right scanned; %d of %d left out empty\n", scannedAll.right,
                    scannedAll.fields, scannedAll.leftEmpty, scannedAll.leftOut);
        if (scanCase.words)
            std::printf("    extended export: %d of %d fields right scanned; matching: %d of %zu forms told\n",
                        scannedWords.found, scannedWords.fields, matched, set.size());
        for (const int generation : {1, 2}) {
            const fieldtest::FieldScore& s = scannedTree[generation - 1];
            std::printf("    tree %d: %d of %d fields right scanned; %d of %d left out empty\n", generation, s.right,
                        s.fields, s.leftEmpty, s.leftOut);
        }
        // The pages hold both drawn and left-out fields.
        EXPECT_GT(scannedAll.fields, 0);
        EXPECT_GT(scannedAll.leftOut, 0);
    }
    EXPECT_EQ(chdir(here), 0);
}

}  // namespace
}  // namespace table_form_stack_tests
}  // namespace e2e
