// Draws the form pages of FormSet.h into a folder (netpbm pages and their
// truth) and measures the table library's cells on the same pages, for the
// comparison with the ruled-line baseline (compare-baseline.sh).
//
//   tableform_tool write DIR KIND|all FIRST LAST
//   tableform_tool measure KIND|all FIRST LAST [main|main2|cells|engine[HEX]|export]
//
// all is the twelve kinds of one table a page; two (a page of two ruled
// tables one above the other, FormSet.h) is measured by its name. Its
// cells are scored within their tables: a found table stands for the drawn
// table most of its matched cells are of, and a cell of the other drawn
// table counts for none. The library's modes (main, main2, cells) hand each
// drawn table's region over in a call of its own, as the engine hands over
// each table block of its layout.
// measure prints one line a page: kind seed dpi depth truth found matched
// seconds boxes, the seconds those of the library's calls alone; matched
// counts a cell whose box lies within 2 pixels of a drawn cell's and whose
// rows, columns and spans are the drawn cell's (up to one offset a found
// table), boxes the cells matched by their boxes alone. cells is main
// followed by a stand-in for the engine's nested segmentation: each found
// cell's inner box, alone on white, is handed to TableMain again, and the
// tables found there add their cells. engine reads the whole page (its DIB
// at its depth) through the OCR engine's document flow as a caller does, the
// engine started once with the build's dictionaries, and takes the cells of
// every table block, those of the sub-tables in its cells included; its
// seconds are those of the flow's call. engine runs the flow with the table
// option word 15 (tables and cells, text blocks, recognition, no colour
// analysis); engineHEX with the hexadecimal bits HEX added to it (engine40:
// the second generation's table step on the first generation's lines,
// engineCF: on its own lines as well). TABLEFORM_DPI and TABLEFORM_DEPTH
// (1, 8 or 24) draw every page at that resolution or depth.
// export reads each page at 1 bit as a caller of the table export does: the
// table and figure layout (`yobl_ocr_tablefigure`), then per table block the
// table export (`yobl_ocr_table`, `yobl_ocr_result`) on the block's region,
// its cells read from their ruled-line marks at the page's skew as the
// export's test reads them (ExportCells), each block a table of its own; its
// seconds are those of the export's calls; two more figures follow: the
// drawn cells holding text whose text lines carry the cell's row and column
// as drawn (the export's own numbering, ScoreNumbering), and the drawn cells
// holding text.
// TABLEFORM_FACES="LATIN JAPANESE" (two font files) draws each cell's text
// as words in those faces (FormWords.h, as the table stack tests do) in
// place of the block letters; write and measure must be given the same.
// With TABLEFORM_FACES engine also prints a line a page on the standard
// error: "  words" kind seed dpi depth, the words put and those read as
// drawn in the cell that holds each.
// TABLEFORM_PAGES=DIR measures the pages as a scan delivered them in place
// of the drawn ones: DIR/KIND-SEED.bmp, the DIB of the page's scan (written
// by the table stack tests' folder scan, see compare-baseline.sh), scored
// against the drawn page's truth. The engine reads that DIB as it came; the
// library's modes read its 1-bit reading (DibBits) and main2 the DIB too.
// A delivered page of the other shape (turned a quarter by the orientation
// step) is told on the standard error and its cells count as lost.
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/tableocr/TableRecords.h"
#include "ocr/tableocr/tests/FormSet.h"
#include "ocr/tableocr/tests/FormWords.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tabletest;

namespace {

using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t);
using TableMain2Fn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                 const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t, GridInfo*,
                                 const void*, uint32_t, uint32_t, int32_t, int32_t);
using FreeHyouAllFn = void (*)(HyouResultSet);
using FreeGridFn = void (*)(GridInfo*);

// The kinds of a form a page for "all"; a page of two tables by its name.
std::vector<FormKind> Kinds(const char* arg) {
    std::vector<FormKind> out;
    FormKind one;
    if (!std::strcmp(arg, "all"))
        for (int k = 0; k < kFormKindCount; ++k) out.push_back(static_cast<FormKind>(k));
    else if (FormKindOf(arg, &one))
        out.push_back(one);
    return out;
}

// The OCR engine of the build, bound by name from its folder as the
// orientation plug-in binds it, started with the folder's dictionaries.
struct Engine {
    using InitFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                const char*, const char*, const char*, const char*, uint32_t);
    using PathFn = uint32_t (*)(const char*);
    using EndFn = uint32_t (*)();
    using DocumentFn = uint32_t (*)(const DocumentInput*, const DocumentOptions*, DocumentStructure**);
    using FreeDocFn = int32_t (*)(DocumentStructure*, void*);
    using LayoutFn = uint32_t (*)(OcrBitImage, OcrLayoutResult*);
    using FreeLayoutFn = void (*)(OcrLayoutResult*);
    using TableTextFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, const uint16_t*, void*, OcrTextCounts*);
    using ResultFn = uint32_t (*)(OcrResultSet*);
    plat::HMODULE module = nullptr;
    DocumentFn layoutStructure = nullptr;
    FreeDocFn freeDocument = nullptr;
    LayoutFn tableFigure = nullptr;
    FreeLayoutFn freeLayout = nullptr;
    TableTextFn table = nullptr;
    ResultFn result = nullptr;
    EndFn end = nullptr;
    uint32_t started = 1;
    explicit Engine(const std::string& dir) {
        module = plat::LoadLibraryExA((dir + "/orientocr.dll").c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module) return;
        const auto init = reinterpret_cast<InitFn>(plat::GetProcAddress(module, "yobl_ocr_init"));
        const auto mqdf = reinterpret_cast<PathFn>(plat::GetProcAddress(module, "yobl_ocr_init_mqdf"));
        end = reinterpret_cast<EndFn>(plat::GetProcAddress(module, "yobl_ocr_end"));
        layoutStructure =
            reinterpret_cast<DocumentFn>(plat::GetProcAddress(module, "yobl_ocr_recognize_layout_structure"));
        freeDocument = reinterpret_cast<FreeDocFn>(plat::GetProcAddress(module, "yobl_ocr_free_document_structure"));
        tableFigure = reinterpret_cast<LayoutFn>(plat::GetProcAddress(module, "yobl_ocr_tablefigure"));
        freeLayout = reinterpret_cast<FreeLayoutFn>(plat::GetProcAddress(module, "yobl_ocr_free_segment_result"));
        table = reinterpret_cast<TableTextFn>(plat::GetProcAddress(module, "yobl_ocr_table"));
        result = reinterpret_cast<ResultFn>(plat::GetProcAddress(module, "yobl_ocr_result"));
        if (!init || !mqdf || !end || !layoutStructure || !freeDocument || !tableFigure || !freeLayout || !table ||
            !result)
            return;
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + "/" + n);
        started = init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                       p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        if (started == 0) started = mqdf((dir + "/3all_reduceM.mqdf").c_str());
    }
    ~Engine() {
        if (end && started == 0) end();
        if (module) plat::FreeLibrary(module);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

// The page as the bottom-up DIB a caller hands the engine: 1 bit (palette
// white, black) or the 8 or 24 bits of PageDib.
std::vector<uint8_t> CallerDib(const FormSetPage& p) {
    if (p.depth != 1) return PageDib(p.page, p.depth);
    const Bitmap bits = PageBits(p.page);
    const size_t stride = static_cast<size_t>(p.page.w + 31) / 32 * 4, used = static_cast<size_t>(p.page.w + 7) / 8;
    std::vector<uint8_t> dib(48 + stride * static_cast<size_t>(p.page.h), 0);
    const int32_t head[] = {40, p.page.w, p.page.h};
    std::memcpy(dib.data(), head, sizeof head);
    dib[12] = 1, dib[14] = 1;
    dib[40] = dib[41] = dib[42] = 0xFF;
    for (int y = 0; y < p.page.h; ++y) std::memcpy(&dib[48 + stride * static_cast<size_t>(p.page.h - 1 - y)], bits.Row(y), used);
    return dib;
}

// The words of the cells read as drawn: per truth cell with a word, the
// codes of the characters of the flow's cell node that holds the cell's
// middle (full-width letters and digits folded to ASCII; spaces, line ends
// and rejected specks left out) against the word's. Adds to *placed and
// returns the words read.
size_t CellWordsRead(const DocumentStructure& doc, const FormSetPage& p, const std::vector<std::u32string>& put,
                     size_t* placed) {
    const std::vector<const DocBlock*> tables = DocumentTableBlocks(doc);
    size_t read = 0;
    for (size_t i = 0; i < p.truth.size() && i < put.size(); ++i) {
        if (put[i].empty()) continue;
        ++*placed;
        const FormCell& c = p.truth[i];
        const double mx = (c.x0 + c.x1) / 2, my = (c.y0 + c.y1) / 2;
        const DocNode* cell = nullptr;
        for (const DocBlock* b : tables)
            for (uint32_t k = 0; k < b->sub_node_count; ++k) {
                const DocNode* n = b->sub_nodes[k];
                if (n && n->flags != 0x80000000u && mx >= n->box.x1 && mx <= n->box.x2 && my >= n->box.y1 &&
                    my <= n->box.y2)
                    cell = n;
            }
        std::vector<const DocChar*> chars;
        for (uint32_t b = 0; cell && b < cell->block_count; ++b)
            for (uint32_t j = 0; cell->blocks[b] && j < cell->blocks[b]->char_count; ++j) chars.push_back(cell->blocks[b]->chars[j]);
        std::sort(chars.begin(), chars.end(), [](const DocChar* a, const DocChar* b) { return a->box.x1 < b->box.x1; });
        std::vector<uint16_t> codes;
        for (const DocChar* ch : chars) {
            uint16_t code = ch->result[0];
            if (code <= 0x20 || code == 0x8140 || code >= kOcrCodeReject) continue;
            if (code >= 0x8260 && code <= 0x8279) code = static_cast<uint16_t>('A' + code - 0x8260);
            if (code >= 0x824F && code <= 0x8258) code = static_cast<uint16_t>('0' + code - 0x824F);
            codes.push_back(code);
        }
        const bool ok = codes == WordCodes(put[i]);
        read += ok;
        if (!ok && std::getenv("TABLEFORM_DEBUG")) {
            std::fprintf(stderr, "  word of cell %zu (r%d c%d) read as", i, c.row, c.col);
            for (const uint16_t code : codes) std::fprintf(stderr, " %04X", code);
            std::fprintf(stderr, "  cell %.0f,%.0f-%.0f,%.0f", c.x0, c.y0, c.x1, c.y1);
            for (uint32_t b = 0; cell && b < cell->block_count; ++b)
                if (cell->blocks[b])
                    std::fprintf(stderr, " [%d,%d-%d,%d %u]", cell->blocks[b]->box.x1, cell->blocks[b]->box.y1,
                                 cell->blocks[b]->box.x2, cell->blocks[b]->box.y2, cell->blocks[b]->char_count);
            std::fprintf(stderr, "\n");
            // The cell node's box, its blocks' and their characters'.
            if (cell) std::fprintf(stderr, "    node %d,%d-%d,%d\n", cell->box.x1, cell->box.y1, cell->box.x2, cell->box.y2);
            for (uint32_t b = 0; cell && b < cell->block_count; ++b) {
                const DocBlock* k = cell->blocks[b];
                if (!k) continue;
                std::fprintf(stderr, "    block %d,%d-%d,%d:", k->box.x1, k->box.y1, k->box.x2, k->box.y2);
                for (uint32_t j = 0; j < k->char_count; ++j)
                    std::fprintf(stderr, " %04X@%d,%d-%d,%d", k->chars[j]->result[0], k->chars[j]->box.x1,
                                 k->chars[j]->box.y1, k->chars[j]->box.x2, k->chars[j]->box.y2);
                std::fprintf(stderr, "\n");
            }
        }
    }
    return read;
}

// The cells of every table block of a document: the page's blocks and the
// table blocks in their cells (a sub-table is a table block of the cell
// that holds it), each block once.
std::vector<FormCell> DocumentCells(const DocumentStructure& doc, int dpi) {
    std::vector<FormCell> out;
    const std::vector<const DocBlock*> tables = DocumentTableBlocks(doc);
    for (size_t n = 0; n < tables.size(); ++n) {
        const DocBlock* t = tables[n];
        if (std::getenv("TABLEFORM_LINES"))
            for (uint32_t i = 0; i < t->ruled_line_count; ++i) {
                const DocRuledLine& l = *t->ruled_lines[i];
                std::fprintf(stderr, "  line %d,%d-%d,%d kind %u weight %.2f\n", l.box.x1, l.box.y1, l.box.x2, l.box.y2, l.kind,
                             static_cast<double>(l.weight));
            }
        const std::vector<FormCell> cells = ReadDocumentBlock(*t, static_cast<int>(n), dpi).cells;
        if (std::getenv("TABLEFORM_DEBUG"))
            std::fprintf(stderr, "  block %d,%d-%d,%d: %zu cells\n", t->box.x1, t->box.y1, t->box.x2, t->box.y2, cells.size());
        out.insert(out.end(), cells.begin(), cells.end());
    }
    return out;
}

// The page of a kind and seed, at the resolution and depth of
// TABLEFORM_DPI and TABLEFORM_DEPTH when they are set (a grey seed forced
// to 1 bit, say), else at its own.
FormSetPage Page(FormKind k, unsigned s, std::vector<std::u32string>* words = nullptr) {
    const auto number = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::atoi(v) : 0;
    };
    // The faces of TABLEFORM_FACES, opened once.
    struct Faces {
        std::unique_ptr<ocrtest::PageDrawer> latin, japanese;
        Faces() {
            const char* v = std::getenv("TABLEFORM_FACES");
            if (!v) return;
            const std::string both = v;
            const size_t space = both.find(' ');
            if (space == std::string::npos) {
                std::fprintf(stderr, "TABLEFORM_FACES: give a Latin and a Japanese font file\n");
                std::exit(2);
            }
            latin = std::make_unique<ocrtest::PageDrawer>(both.substr(0, space));
            japanese = std::make_unique<ocrtest::PageDrawer>(both.substr(space + 1));
            if (!latin->ok() || !japanese->ok()) {
                std::fprintf(stderr, "TABLEFORM_FACES: cannot open %s\n", v);
                std::exit(2);
            }
        }
    };
    static const Faces faces;
    if (!faces.latin) return MakeFormSetPage(k, s, number("TABLEFORM_DPI"), number("TABLEFORM_DEPTH"));
    FormSetPage page = MakeFormSetPage(k, s, number("TABLEFORM_DPI"), number("TABLEFORM_DEPTH"), false);
    const std::vector<std::u32string> put = PutFormWords(page, *faces.latin, *faces.japanese);
    if (words) *words = put;
    return page;
}

// The scanned page of a kind and seed when TABLEFORM_PAGES names a folder
// of them: its DIB in *dib, the truth and the table's box moved onto it
// (ScanPlace), kScanned. kDrawn without TABLEFORM_PAGES; a page missing
// from the folder ends the run. A page more than 8 pixels off the drawn
// page's size (the orientation step turned it a quarter) cannot take the
// truth: kOtherShape, with the message, and its cells count as lost.
enum class Scan { kDrawn, kScanned, kOtherShape };

Scan ScannedPage(FormSetPage& p, std::vector<uint8_t>* dib) {
    const char* folder = std::getenv("TABLEFORM_PAGES");
    if (!folder) return Scan::kDrawn;
    const std::string path = std::string(folder) + "/" + FormKindName(p.kind) + "-" + std::to_string(p.seed) + ".bmp";
    if (!ReadDibFile(path, dib)) {
        std::fprintf(stderr, "no scanned page %s\n", path.c_str());
        std::exit(1);
    }
    const Bitmap bits = DibBits(*dib);
    if (std::abs(bits.w - p.page.w) > 8 || std::abs(bits.h - p.page.h) > 8) {
        std::fprintf(stderr, "%s: %d x %d, the drawn page %d x %d, its cells counted as lost\n", path.c_str(), bits.w,
                     bits.h, p.page.w, p.page.h);
        return Scan::kOtherShape;
    }
    const int w = p.page.w, h = p.page.h;
    for (FormCell& c : p.truth)
        c.x0 = ScanPlace(c.x0, w, bits.w), c.x1 = ScanPlace(c.x1, w, bits.w), c.y0 = ScanPlace(c.y0, h, bits.h),
        c.y1 = ScanPlace(c.y1, h, bits.h);
    p.x0 = ScanPlace(p.x0, w, bits.w), p.x1 = ScanPlace(p.x1, w, bits.w);
    p.y0 = ScanPlace(p.y0, h, bits.h), p.y1 = ScanPlace(p.y1, h, bits.h);
    for (std::array<double, 4>& b : p.boxes)
        b = {ScanPlace(b[0], w, bits.w), ScanPlace(b[1], h, bits.h), ScanPlace(b[2], w, bits.w), ScanPlace(b[3], h, bits.h)};
    return Scan::kScanned;
}

// The result line of a page none of whose cells was found.
void PrintLostPage(const FormSetPage& p) {
    const CellScore score = ScoreCells(p.truth, {}, 2.0, nullptr, nullptr);
    std::printf("%s %u %d %d %d 0 0 0.0000 0\n", FormKindName(p.kind), p.seed, p.page.style.dpi, p.depth, score.truth);
}

// The size of a DIB.
std::pair<int, int> DibSize(const std::vector<uint8_t>& dib) {
    int32_t w = 0, h = 0;
    std::memcpy(&w, dib.data() + 4, 4);
    std::memcpy(&h, dib.data() + 8, 4);
    return {w, h < 0 ? -h : h};
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Prints the found cells no truth cell took (`match`: the found cell each
// truth cell took, or -1).
void PrintExtraCells(const std::vector<FormCell>& found, const std::vector<int>& match) {
    std::vector<bool> taken(found.size(), false);
    for (int j : match)
        if (j >= 0) taken[static_cast<size_t>(j)] = true;
    for (size_t j = 0; j < found.size(); ++j)
        if (!taken[j])
            std::fprintf(stderr, "  extra t%d r%d c%d %dx%d %.1f,%.1f-%.1f,%.1f\n", found[j].table, found[j].row,
                         found[j].col, found[j].rowSpan, found[j].colSpan, found[j].x0, found[j].y0, found[j].x1,
                         found[j].y1);
}

// Prints the truth cells whose box matched but whose numbering did not
// (`match` of the full score, `boxes` of the boxes alone).
void PrintMisnumberedCells(const std::vector<FormCell>& truth, const std::vector<FormCell>& found,
                           const std::vector<int>& match, const std::vector<int>& boxes) {
    for (size_t i = 0; i < truth.size(); ++i) {
        if (match[i] >= 0 || boxes[i] < 0) continue;
        const FormCell &t = truth[i], &c = found[static_cast<size_t>(boxes[i])];
        std::fprintf(stderr, "  misnumbered r%d c%d %dx%d as t%d r%d c%d %dx%d %.1f,%.1f-%.1f,%.1f\n", t.row, t.col,
                     t.rowSpan, t.colSpan, c.table, c.row, c.col, c.rowSpan, c.colSpan, t.x0, t.y0, t.x1, t.y1);
    }
}

// The cells the table export gives for the table blocks of the page's
// layout, each block's cells a table of their own (ExportCells), and the
// seconds of the export's calls. A failing call is told on the standard
// error and its block gives no cell.
// The export's own numbering: per block, each drawn cell of the page's
// table (a sub-table's cells left out) whose middle lies in the block and
// holding one of the block's text lines is filled, and numbered when one
// of those lines carries the cell's row and column as drawn among the
// block's cells (rows counted over the grid rows where a cell begins,
// columns over the cells beginning in that row).
struct ExportNumbering {
    int filled = 0, numbered = 0;
};

void ScoreNumbering(const FormSetPage& p, const OcrBox& block, const OcrResultSet& set, ExportNumbering* score) {
    std::vector<const FormCell*> in;
    for (const FormCell& c : p.truth) {
        const double mx = (c.x0 + c.x1) / 2, my = (c.y0 + c.y1) / 2;
        if (c.table == 0 && mx >= block.x1 && mx <= block.x2 && my >= block.y1 && my <= block.y2) in.push_back(&c);
    }
    for (const FormCell* c : in) {
        std::vector<int> rows;
        int column = 1;
        for (const FormCell* o : in) {
            if (o->row < c->row && std::find(rows.begin(), rows.end(), o->row) == rows.end()) rows.push_back(o->row);
            column += o->row == c->row && o->col < c->col;
        }
        const int row = 1 + static_cast<int>(rows.size());
        bool inside = false, found = false;
        for (uint32_t l = 0; l < set.line_count; ++l) {
            const OcrLineResult& line = set.lines[l];
            if (line.cell_word_a == 0xFFFF) continue;
            const double mx = (line.box.x1 + line.box.x2) / 2.0, my = (line.box.y1 + line.box.y2) / 2.0;
            if (mx < c->x0 || mx > c->x1 || my < c->y0 || my > c->y1) continue;
            inside = true;
            found = found || (line.cell_word_a == row && line.cell_word_b == column);
        }
        score->filled += inside;
        score->numbered += found;
        if (inside && !found && std::getenv("TABLEFORM_DEBUG"))
            std::fprintf(stderr, "  numbered wrong r%d c%d (as drawn row %d column %d) %.1f,%.1f-%.1f,%.1f\n", c->row,
                         c->col, row, column, c->x0, c->y0, c->x1, c->y1);
    }
}

std::vector<FormCell> ExportedCells(const Engine& engine, const FormSetPage& p, double* seconds,
                                    ExportNumbering* numbering) {
    const Bitmap bits = PageBits(p.page);
    const int dpi = p.page.style.dpi, rowBytes = (bits.w + 31) / 32 * 4;
    std::vector<uint8_t> padded(static_cast<size_t>(rowBytes) * static_cast<size_t>(bits.h), 0);
    for (int y = 0; y < bits.h; ++y)
        std::memcpy(&padded[static_cast<size_t>(rowBytes) * static_cast<size_t>(y)], bits.Row(y), static_cast<size_t>(bits.stride));
    const uint32_t end = static_cast<uint32_t>(bits.w - 1) | static_cast<uint32_t>(bits.h - 1) << 16;
    OcrBitImage image{static_cast<uint32_t>(dpi) | static_cast<uint32_t>(rowBytes) << 16, static_cast<uint32_t>(bits.h),
                      padded.data(), 0, end, nullptr, 0};
    *seconds = 0;
    std::vector<FormCell> out;
    OcrLayoutResult layout{};
    if (const uint32_t rc = engine.tableFigure(image, &layout)) {
        std::fprintf(stderr, "%s %u: the table and figure layout answered 0x%x\n", FormKindName(p.kind), p.seed, rc);
        return out;
    }
    std::vector<OcrBox> tables;
    for (int b = 0; b < layout.block_count; ++b)
        if (layout.blocks[b].kind == 1) tables.push_back(layout.blocks[b].box);
    engine.freeLayout(&layout);
    int index = 0;
    for (const OcrBox& t : tables) {
        image.region_start = static_cast<uint32_t>(t.x1) | static_cast<uint32_t>(t.y1) << 16;
        image.region_end = static_cast<uint32_t>(t.x2) | static_cast<uint32_t>(t.y2) << 16;
        const auto t0 = std::chrono::steady_clock::now();
        OcrTextCounts counts{};
        uint32_t rc = engine.table(image, 0, 0x0201FFFF, nullptr, nullptr, &counts);
        std::vector<OcrCharResult> chars(OcrCountChars(counts) + 1u, OcrCharResult{});
        std::vector<OcrLineResult> lines(OcrCountLines(counts) + 1u, OcrLineResult{});
        std::vector<OcrTextMark> marks(OcrCountMarks(counts) + 1u, OcrTextMark{});
        OcrResultSet set{nullptr, 0, chars.data(), static_cast<uint32_t>(chars.size()), lines.data(),
                         static_cast<uint32_t>(lines.size()), marks.data(), static_cast<uint32_t>(marks.size())};
        if (rc == 0) rc = engine.result(&set);
        *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rc != 0) {
            std::fprintf(stderr, "%s %u: the table export answered 0x%x on %d,%d-%d,%d\n", FormKindName(p.kind), p.seed,
                         rc, t.x1, t.y1, t.x2, t.y2);
            continue;
        }
        if (std::getenv("TABLEFORM_LINES")) {
            // Each cell's text lines and its ruled-line marks, a cell a line.
            uint32_t m = 0;
            for (uint32_t l = 0; l < set.line_count; ++l) {
                const OcrLineResult& line = set.lines[l];
                if (line.cell_word_a != 0xFFFF || line.cell_word_b != 0xFFFF) {
                    std::fprintf(stderr, "  text %d,%d-%d,%d r%d c%d", line.box.x1, line.box.y1, line.box.x2, line.box.y2,
                                 line.cell_word_a, line.cell_word_b);
                    continue;
                }
                std::fprintf(stderr, " rules");
                for (; m < set.mark_count && set.marks[m].kind != kOcrMarkBreak && set.marks[m].kind != kOcrMarkEnd; ++m)
                    if (set.marks[m].kind == kOcrMarkRuledLine)
                        std::fprintf(stderr, " %d,%d-%d,%d", set.marks[m].box.x1, set.marks[m].box.y1, set.marks[m].box.x2,
                                     set.marks[m].box.y2);
                if (m < set.mark_count && set.marks[m].kind == kOcrMarkBreak) ++m;
                std::fprintf(stderr, "\n");
            }
        }
        ScoreNumbering(p, t, set, numbering);
        const std::vector<FormCell> cells = ExportCells(set, index++, dpi, p.page.style.skewDegrees);
        if (std::getenv("TABLEFORM_DEBUG"))
            std::fprintf(stderr, "  block %d,%d-%d,%d: %zu cells\n", t.x1, t.y1, t.x2, t.y2, cells.size());
        out.insert(out.end(), cells.begin(), cells.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (std::strcmp(argv[1], "write") && std::strcmp(argv[1], "measure"))) {
        std::fprintf(stderr, "usage: %s write DIR KIND|all FIRST LAST | measure KIND|all FIRST LAST [main|main2|cells|engine[HEX]|export]\n",
                     argv[0]);
        return 2;
    }
    const bool write = !std::strcmp(argv[1], "write");
    if (write && argc < 6) return 2;
    const int a = write ? 3 : 2;
    const std::vector<FormKind> kinds = Kinds(argv[a]);
    const unsigned first = static_cast<unsigned>(std::strtoul(argv[a + 1], nullptr, 10));
    const unsigned last = static_cast<unsigned>(std::strtoul(argv[a + 2], nullptr, 10));
    if (kinds.empty() || last < first) {
        std::fprintf(stderr, "no such kind or seeds\n");
        return 2;
    }
    if (write) {
        for (FormKind k : kinds)
            for (unsigned s = first; s <= last; ++s) {
                const FormSetPage p = Page(k, s);
                const std::string base = std::string(argv[2]) + "/" + FormKindName(k) + "-" + std::to_string(s);
                const std::vector<uint8_t> image = PageNetpbm(p);
                const std::string truth = TruthText(p);
                if (!WriteFile(base + (p.depth == 1 ? ".pbm" : p.depth == 8 ? ".pgm" : ".ppm"), image.data(), image.size()) ||
                    !WriteFile(base + ".truth", truth.data(), truth.size())) {
                    std::fprintf(stderr, "cannot write %s\n", base.c_str());
                    return 1;
                }
            }
        return 0;
    }
    const char* mode = argc > a + 3 ? argv[a + 3] : "main";
    const bool second = !std::strcmp(mode, "main2"), cellPass = !std::strcmp(mode, "cells"),
               engineFlow = !std::strncmp(mode, "engine", 6), exportCells = !std::strcmp(mode, "export");
    // The flow's table option word: 15 with the hexadecimal bits after "engine".
    uint32_t optionWord = 15;
    if (engineFlow && mode[6]) {
        char* end = nullptr;
        optionWord |= static_cast<uint32_t>(std::strtoul(mode + 6, &end, 16));
        if (*end) {
            std::fprintf(stderr, "no such option bits: %s\n", mode + 6);
            return 2;
        }
    }
    if (!second && !cellPass && !engineFlow && !exportCells && std::strcmp(mode, "main")) {
        std::fprintf(stderr, "no such measure mode: %s\n", mode);
        return 2;
    }
    if (engineFlow || exportCells) {
        const Engine engine(TABLEFORM_OCR_DIR);
        if (!engine.module || engine.started != 0) {
            std::fprintf(stderr, "cannot start the OCR engine of %s (%u)\n", TABLEFORM_OCR_DIR, engine.started);
            return 1;
        }
        for (FormKind k : kinds)
            for (unsigned s = first; s <= last; ++s) {
                std::vector<std::u32string> words;
                FormSetPage p = Page(k, s, &words);
                const int dpi = p.page.style.dpi;
                if (k == FormKind::Two && std::getenv("TABLEFORM_DEBUG"))
                    std::fprintf(stderr, "  tables %s and %s, skew %.3f\n", FormKindName(p.kinds[0]), FormKindName(p.kinds[1]),
                                 p.page.style.skewDegrees);
                if (exportCells) {
                    // 1 bit, as the table export takes a page.
                    if (p.depth != 1) p = MakeFormSetPage(k, s, dpi, 1);
                    double seconds = 0;
                    ExportNumbering numbering;
                    const std::vector<FormCell> found = ExportedCells(engine, p, &seconds, &numbering);
                    std::vector<int> missed, match, boxes;
                    const CellScore score = ScoreCells(p.truth, found, 2.0, &missed, &match);
                    ScoreCellBoxes(p.truth, found, 2.0, nullptr, &boxes);
                    if (std::getenv("TABLEFORM_DEBUG")) {
                        for (const int i : missed) {
                            const FormCell& t = p.truth[static_cast<size_t>(i)];
                            std::fprintf(stderr, "  missed r%d c%d %dx%d %.1f,%.1f-%.1f,%.1f\n", t.row, t.col, t.rowSpan,
                                         t.colSpan, t.x0, t.y0, t.x1, t.y1);
                        }
                        PrintExtraCells(found, boxes);
                        PrintMisnumberedCells(p.truth, found, match, boxes);
                    }
                    std::printf("%s %u %d %d %d %d %d %.4f %d %d %d\n", FormKindName(k), s, dpi, p.depth, score.truth,
                                score.found, score.matched, seconds, score.boxes, numbering.numbered, numbering.filled);
                    continue;
                }
                std::vector<uint8_t> dib;
                const Scan scan = ScannedPage(p, &dib);
                if (scan == Scan::kOtherShape) {
                    PrintLostPage(p);
                    continue;
                }
                if (scan == Scan::kDrawn) dib = CallerDib(p);
                const std::pair<int, int> size = DibSize(dib);
                const DocumentImage image{sizeof(DocumentImage),
                                          dib.data(),
                                          dpi,
                                          {0, 0, static_cast<uint16_t>(size.first - 1), static_cast<uint16_t>(size.second - 1)},
                                          nullptr,
                                          0,
                                          0};
                const DocumentInput input{&image, nullptr, 0};
                // Every category, the direction found by the engine, the
                // option word of the mode (by default the whole flow:
                // layout, tables, text, characters).
                DocumentOptions options{};
                options.size = sizeof options;
                options.categories = 0x0201FFFF;
                options.direction = 4;
                options.flags = optionWord;
                DocumentStructure* doc = nullptr;
                const auto t0 = std::chrono::steady_clock::now();
                const uint32_t rc = engine.layoutStructure(&input, &options, &doc);
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                if (rc != 0)
                    std::fprintf(stderr, "%s %u: the document flow answered 0x%x\n", FormKindName(k), s, rc);
                const std::vector<FormCell> found = rc == 0 && doc ? DocumentCells(*doc, dpi) : std::vector<FormCell>();
                if (rc == 0 && doc && !words.empty()) {
                    size_t placed = 0;
                    const size_t read = CellWordsRead(*doc, p, words, &placed);
                    std::fprintf(stderr, "  words %s %u %d %d %zu %zu\n", FormKindName(k), s, dpi, p.depth, placed, read);
                }
                if (doc) engine.freeDocument(doc, nullptr);
                std::vector<int> match, boxes;
                const CellScore score = ScoreCells(p.truth, found, 2.0, nullptr, &match);
                ScoreCellBoxes(p.truth, found, 2.0, nullptr, &boxes);
                if (std::getenv("TABLEFORM_DEBUG")) {
                    // Each truth cell beside the found cell nearest it.
                    for (size_t i = 0; i < p.truth.size(); ++i) {
                        const FormCell& t = p.truth[i];
                        const FormCell* best = nullptr;
                        double d = 1e18;
                        for (const FormCell& c : found) {
                            const double e = std::fabs(c.x0 - t.x0) + std::fabs(c.y0 - t.y0) + std::fabs(c.x1 - t.x1) +
                                             std::fabs(c.y1 - t.y1);
                            if (e < d) d = e, best = &c;
                        }
                        std::fprintf(stderr, "  %s r%d c%d %dx%d %.1f,%.1f-%.1f,%.1f", match[i] >= 0 ? "matched" : "missed",
                                     t.row, t.col, t.rowSpan, t.colSpan, t.x0, t.y0, t.x1, t.y1);
                        if (best) std::fprintf(stderr, "  nearest %.1f,%.1f-%.1f,%.1f", best->x0, best->y0, best->x1, best->y1);
                        std::fprintf(stderr, "\n");
                    }
                    PrintExtraCells(found, boxes);
                    PrintMisnumberedCells(p.truth, found, match, boxes);
                }
                std::printf("%s %u %d %d %d %d %d %.4f %d\n", FormKindName(k), s, dpi, p.depth, score.truth, score.found,
                            score.matched, seconds, score.boxes);
            }
        return 0;
    }
    plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
    if (!lib) {
        std::fprintf(stderr, "cannot load %s\n", TABLEOCR_TEST_LIBRARY);
        return 1;
    }
    const auto main1 = reinterpret_cast<TableMainFn>(plat::GetProcAddress(lib, "TableMain"));
    const auto main2 = reinterpret_cast<TableMain2Fn>(plat::GetProcAddress(lib, "TableMain2"));
    const auto freeAll = reinterpret_cast<FreeHyouAllFn>(plat::GetProcAddress(lib, "FreeHYOUALL"));
    const auto freeGrid = reinterpret_cast<FreeGridFn>(plat::GetProcAddress(lib, "FreeGrid"));
    if (!main1 || !main2 || !freeAll || !freeGrid) return 1;
    for (FormKind k : kinds)
        for (unsigned s = first; s <= last; ++s) {
            FormSetPage p = Page(k, s);
            const int dpi = p.page.style.dpi, m = dpi / 30;
            // The region the engine hands over: the table's box with a margin.
            std::vector<uint8_t> dib;
            const Scan scan = ScannedPage(p, &dib);
            if (scan == Scan::kOtherShape) {
                PrintLostPage(p);
                continue;
            }
            const bool scanned = scan == Scan::kScanned;
            const Bitmap bits = scanned ? DibBits(dib) : PageBits(p.page);
            if (!scanned && p.depth > 1) dib = PageDib(p.page, p.depth);
            if (p.depth == 1) dib.clear();
            // Each drawn table's region in a call of its own (a page of two
            // tables has two), the tables found numbered on through the page.
            std::vector<FormCell> found;
            double seconds = 0;
            int tables = 0;
            for (const std::array<double, 4>& box : p.boxes) {
                const CutOut cut = CutRegion(bits, static_cast<int>(box[0]) - m, static_cast<int>(box[1]) - m,
                                             static_cast<int>(box[2]) + m, static_cast<int>(box[3]) + m);
                std::vector<uint8_t> working = cut.bits.px;
                HyouResultSet set{};
                GridInfo grid{};
                const auto t0 = std::chrono::steady_clock::now();
                const int rc = second
                                   ? main2(cut.bits.px.data(), working.data(), cut.bits.w, cut.bits.h, cut.bits.w, dpi, &set,
                                           1, dib.empty() ? nullptr : dib.data(), dib.empty() ? nullptr : dib.data(), nullptr,
                                           0, 0, 0, 3, &grid, dib.empty() ? nullptr : dib.data(),
                                           static_cast<uint32_t>(cut.x0 | cut.y0 << 16),
                                           static_cast<uint32_t>(cut.x1 | cut.y1 << 16), cut.dx, cut.dy)
                                   : main1(cut.bits.px.data(), working.data(), cut.bits.w, cut.bits.h, cut.bits.w, dpi, &set,
                                           1, nullptr, nullptr, nullptr, 0, 0, 0, 1);
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                if (std::getenv("TABLEFORM_LINES"))
                    for (int t = 0; rc == 0 && t < set.tableCount; ++t)
                        for (int i = 0; i < set.tables[t].side1_count; ++i) {
                            const HyouLine& l = set.tables[t].side1[i];
                            std::fprintf(stderr, "  h %d,%d-%d,%d type %u thick %.2f\n", l.box.x1 + cut.dx, l.box.y1 + cut.dy,
                                         l.box.x2 + cut.dx, l.box.y2 + cut.dy, l.type, static_cast<double>(l.thickness));
                        }
                if (std::getenv("TABLEFORM_LINES"))
                    for (int t = 0; rc == 0 && t < set.tableCount; ++t)
                        for (int i = 0; i < set.tables[t].side2_count; ++i) {
                            const HyouLine& l = set.tables[t].side2[i];
                            std::fprintf(stderr, "  v %d,%d-%d,%d type %u thick %.2f\n", l.box.x1 + cut.dx, l.box.y1 + cut.dy,
                                         l.box.x2 + cut.dx, l.box.y2 + cut.dy, l.type, static_cast<double>(l.thickness));
                        }
                if (std::getenv("TABLEFORM_LINES"))
                    for (int t = 0; rc == 0 && t < set.tableCount; ++t)
                        for (int i = 0; i < set.tables[t].cell_count; ++i) {
                            const HYOUCell& c = set.tables[t].cells[i];
                            std::fprintf(stderr, "  cell %d,%d-%d,%d lines %d %d %d %d\n", c.box.x1 + cut.dx,
                                         c.box.y1 + cut.dy, c.box.x2 + cut.dx, c.box.y2 + cut.dy, c.lines[0], c.lines[1],
                                         c.lines[2], c.lines[3]);
                        }
                const int first = tables;
                for (int t = 0; rc == 0 && t < set.tableCount; ++t) {
                    const std::vector<FormCell> cells = ResultCells(set.tables[t], first + t, cut.dx, cut.dy, dpi, second);
                    found.insert(found.end(), cells.begin(), cells.end());
                }
                if (rc == 0) tables += set.tableCount;
                if (cellPass && rc == 0) {
                    // The engine's next pass: every cell's inner box on its own.
                    std::vector<HyouBox> inner;
                    for (int t = 0; t < set.tableCount; ++t)
                        for (int i = 0; i < set.tables[t].cell_count; ++i) inner.push_back(set.tables[t].cells[i].box);
                    for (const HyouBox& b : inner) {
                        const int x0 = b.x1 + cut.dx, y0 = b.y1 + cut.dy, x1 = b.x2 + cut.dx, y1 = b.y2 + cut.dy;
                        if (x1 - x0 < 2 * m || y1 - y0 < 2 * m) continue;
                        CutOut in = CutRegion(bits, x0, y0, x1, y1);
                        for (int y = 0; y < in.bits.h; ++y)
                            for (int x = 0; x < in.bits.w; ++x)
                                if (x < in.x0 || x > in.x1 || y < in.y0 || y > in.y1) in.bits.Clear(x, y);
                        std::vector<uint8_t> work = in.bits.px;
                        HyouResultSet sub{};
                        const auto s0 = std::chrono::steady_clock::now();
                        const int subRc = main1(in.bits.px.data(), work.data(), in.bits.w, in.bits.h, in.bits.w, dpi, &sub, 1,
                                                nullptr, nullptr, nullptr, 0, 0, 0, 1);
                        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
                        for (int t = 0; subRc == 0 && t < sub.tableCount; ++t) {
                            const std::vector<FormCell> cells = ResultCells(sub.tables[t], tables++, in.dx, in.dy, dpi);
                            found.insert(found.end(), cells.begin(), cells.end());
                        }
                        freeAll(sub);
                    }
                }
                freeAll(set);
                freeGrid(&grid);
            }
            if (std::getenv("TABLEFORM_DEBUG"))
                std::fprintf(stderr, "  skew %s %u %.3f\n", FormKindName(k), s, p.page.style.skewDegrees);
            std::vector<int> missed, match, boxes;
            const CellScore score = ScoreCells(p.truth, found, 2.0, &missed, &match);
            ScoreCellBoxes(p.truth, found, 2.0, nullptr, &boxes);
            if (std::getenv("TABLEFORM_DEBUG")) {
                PrintExtraCells(found, boxes);
                PrintMisnumberedCells(p.truth, found, match, boxes);
            }
            if (std::getenv("TABLEFORM_DEBUG"))
                for (int i : missed) {
                    // The found cell nearest the missed one.
                    const FormCell& t = p.truth[static_cast<size_t>(i)];
                    const FormCell* best = nullptr;
                    double d = 1e18;
                    for (const FormCell& c : found) {
                        const double e = std::fabs(c.x0 - t.x0) + std::fabs(c.y0 - t.y0) + std::fabs(c.x1 - t.x1) + std::fabs(c.y1 - t.y1);
                        if (e < d) d = e, best = &c;
                    }
                    std::fprintf(stderr, "  missed r%d c%d %dx%d %.1f,%.1f-%.1f,%.1f", t.row, t.col, t.rowSpan, t.colSpan,
                                 t.x0, t.y0, t.x1, t.y1);
                    if (best)
                        std::fprintf(stderr, "  nearest r%d c%d %dx%d %.1f,%.1f-%.1f,%.1f", best->row, best->col,
                                     best->rowSpan, best->colSpan, best->x0, best->y0, best->x1, best->y1);
                    std::fprintf(stderr, "\n");
                }
            std::printf("%s %u %d %d %d %d %d %.4f %d\n", FormKindName(k), s, dpi, p.depth, score.truth, score.found,
                        score.matched, seconds, score.boxes);
        }
    plat::FreeLibrary(lib);
    return 0;
}
