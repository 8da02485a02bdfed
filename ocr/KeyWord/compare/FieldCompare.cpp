// The held-out measure of the field extraction on drawn business forms: the
// forms of each layout for the seeds given, drawn in the faces given, go
// through the engine library in the folder given (started with its
// dictionaries), by the keyword export (yobl_ocr_extract_keyword), or
// recognised into a document and a logical tree of the first generation
// (yobl_ocr_recognize_logical_tree, then yobl_ocr_verify_data_area) or of
// the second (the extended exports with a definition made through the
// definition-editing exports); per layout and over all, the share of
// fields read right in their place, of left-out fields left empty (the keys
// a layout could print and the seed left off; the keys it never prints are
// counted apart), and the seconds per page (for the trees: recognition, tree
// and verification).
// The mode "both" reads each page as a caller reads a form for its
// structure: the page recognised once, then the tree of each generation and
// its verification; it gives both trees' shares and the pages a second of
// the process (the page drawing and the scoring not counted).
//   kvr_fieldcompare DIC_DIR JAPANESE_FACE LATIN_FACE POINTS FIRST_SEED COUNT [keyword|tree1|tree2|both]
// FIELDCOMPARE_LOG=1 prints every field missed, seed by seed;
// FIELDCOMPARE_KEYS=1 prints per layout, key by key, the fields lost (no
// value found), read wrong, found off their place, the left-out fields
// filled and the keys filled that the layout never prints.
// FIELDCOMPARE_FILLS=1 prints only the left-out fields filled and the keys
// filled that the layout never prints, each with its layout and seed.
// FIELDCOMPARE_LAYOUTS=8,9 measures only the layouts of those indices (in
// the order of fieldtest::Layout).
// FIELDCOMPARE_GREY=1 hands the trees' colour-document recognition and
// verification each page as an 8-bit grey DIB (ink 0 on paper 255, as a
// grey scan delivers it) in place of its 1-bit DIB.
// FIELDCOMPARE_TIGHTEN=N (tuning only, default off) draws every Latin
// character's advance N pixels shorter, as tightly set print puts
// neighbouring letters' boxes over each other.
#include "ocr/KeyWord/tests/FieldForms.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/tests/FieldFormTrees.h"
#include "platform/module/Module.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using InitFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, uint32_t);
using PathFn = uint32_t (*)(const char*);
using EndFn = uint32_t (*)();
using ExtractFn = uint32_t (*)(void*, void*, void*);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);
using SegmentFn = uint32_t (*)(const ColorRecognitionInput*, const uint32_t*, DocumentStructure**);
using RecognizeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, void*);
using ExtendedRecognizeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, const OcrExtendedParams*);
using VerifyFn = uint32_t (*)(void*, void*, void*, void*, void*, void*, void*);
using FreeTreeFn = void (*)(void*, int32_t);
using DeleteNodeFn = uint32_t (*)(MetaLogicalStructure*, int32_t);

template <typename T>
T Entry(plat::HMODULE module, const char* name) {
    return reinterpret_cast<T>(plat::GetProcAddress(module, name));
}

// The DIB the trees' colour-document recognition and verification read: a
// drawn page's 1-bit one, or its 8-bit grey one when asked.
std::vector<uint8_t> TreeDib(const ocrtest::DrawnPage& page) {
    return std::getenv("FIELDCOMPARE_GREY") ? ocrtest::PageDib8(page) : ocrtest::PageDib(page);
}

// The log's missed fields counted key by key: each line of a miss starts
// with two spaces and the key's name, and ends by what went wrong.
void PrintKeyBreakdown(const std::string& log) {
    struct Misses {
        int lost = 0, wrong = 0, offPlace = 0, filled = 0, undrawnFilled = 0;
    };
    std::map<std::string, Misses> keys;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  ", 0) != 0) continue;
        const std::string key = line.substr(2, line.find(' ', 2) - 2);
        Misses& m = keys[key];
        const auto endsWith = [&](const char* tail) {
            const std::string t(tail);
            return line.size() >= t.size() && line.compare(line.size() - t.size(), t.size(), t) == 0;
        };
        if (line.find(" left out, filled with ") != std::string::npos && endsWith(" (not on the layout)"))
            ++m.undrawnFilled;
        else if (line.find(" left out, filled with ") != std::string::npos)
            ++m.filled;
        else if (endsWith(", no string") || endsWith(", not found"))
            ++m.lost;
        else if (line.find(", off its place") != std::string::npos)
            ++m.offPlace;
        else
            ++m.wrong;
    }
    for (const auto& [key, m] : keys)
        std::printf("    %-6s lost %3d, read wrong %3d, off its place %3d; left out filled %3d; undrawn filled %3d\n",
                    key.c_str(), m.lost, m.wrong, m.offPlace, m.filled, m.undrawnFilled);
}

// The log's fills alone: a field the seed left out, or a key the layout
// never prints, given a value (a neighbour's, as a rule).
void PrintFills(const char* layout, const std::string& log) {
    std::istringstream in(log);
    std::string seed;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("seed ", 0) == 0)
            seed = line;
        else if (line.find(" left out, filled with ") != std::string::npos)
            std::printf("%s %s:%s\n", layout, seed.c_str(), line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 8 ? argv[7] : "keyword";
    if ((argc != 7 && argc != 8) || (mode != "keyword" && mode != "tree1" && mode != "tree2" && mode != "both")) {
        std::fprintf(stderr,
                     "usage: %s DIC_DIR JAPANESE_FACE LATIN_FACE POINTS FIRST_SEED COUNT [keyword|tree1|tree2|both]\n"
                     "  FIELDCOMPARE_LOG=1 every field missed; FIELDCOMPARE_KEYS=1 misses key by key;\n"
                     "  FIELDCOMPARE_FILLS=1 only the left-out and undrawn keys filled;\n"
                     "  FIELDCOMPARE_LAYOUTS=I,J,... only the layouts of those indices;\n"
                     "  FIELDCOMPARE_GREY=1 the trees read each page as an 8-bit grey DIB;\n"
                     "  FIELDCOMPARE_TIGHTEN=N (tuning) each Latin advance drawn N pixels shorter\n",
                     argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    ocrtest::PageDrawer ja(argv[2]), en(argv[3]);
    if (const char* t = std::getenv("FIELDCOMPARE_TIGHTEN")) en.set_latin_tightening(std::atoi(t));
    const double points = std::atof(argv[4]);
    const uint32_t first = static_cast<uint32_t>(std::atoi(argv[5])), count = static_cast<uint32_t>(std::atoi(argv[6]));
    if (!ja.ok() || !en.ok() || points <= 0 || count == 0) {
        std::fprintf(stderr, "kvr_fieldcompare: a face could not be read, or the size or count is not right\n");
        return 2;
    }
    plat::HMODULE module = plat::LoadLibraryA((dir + "orientocr.dll").c_str());
    if (!module) {
        std::fprintf(stderr, "kvr_fieldcompare: no engine library in %s\n", argv[1]);
        return 1;
    }
    const auto init = reinterpret_cast<InitFn>(plat::GetProcAddress(module, "yobl_ocr_init"));
    const auto mqdf = reinterpret_cast<PathFn>(plat::GetProcAddress(module, "yobl_ocr_init_mqdf"));
    const auto end = reinterpret_cast<EndFn>(plat::GetProcAddress(module, "yobl_ocr_end"));
    const auto extract = reinterpret_cast<ExtractFn>(plat::GetProcAddress(module, "yobl_ocr_extract_keyword"));
    const auto freeDoc = reinterpret_cast<FreeDocFn>(plat::GetProcAddress(module, "yobl_ocr_free_document_structure"));
    const auto segment = Entry<SegmentFn>(module, "yobl_ocr_segment_color_recognition");
    const auto recognize = Entry<RecognizeFn>(module, "yobl_ocr_recognize_logical_tree");
    const auto recognize2 = Entry<ExtendedRecognizeFn>(module, "yobl_ocr_extended_recognize_logical_tree");
    const auto verify = Entry<VerifyFn>(module, "yobl_ocr_verify_data_area");
    const auto verify2 = Entry<VerifyFn>(module, "yobl_ocr_extended_verify_data_area");
    const auto freeTrees = Entry<FreeTreeFn>(module, "yobl_ocr_free_logical_tree");
    const fieldtest::MetaCalls calls{
        Entry<decltype(fieldtest::MetaCalls::make_root)>(module, "yobl_ocr_meta_logical_structure_make_root_node"),
        Entry<decltype(fieldtest::MetaCalls::add_tuple)>(module, "yobl_ocr_meta_logical_structure_partial_adding_tuple"),
        Entry<decltype(fieldtest::MetaCalls::add_item)>(module, "yobl_ocr_meta_logical_structure_add_logical_item"),
        Entry<decltype(fieldtest::MetaCalls::add_data)>(module, "yobl_ocr_meta_logical_structure_add_logical_data"),
        Entry<decltype(fieldtest::MetaCalls::edit_node)>(module, "yobl_ocr_meta_logical_structure_edit_node_attribute"),
        Entry<decltype(fieldtest::MetaCalls::edit_item)>(module,
                                                         "yobl_ocr_meta_logical_structure_edit_logical_item_attribute"),
        Entry<decltype(fieldtest::MetaCalls::edit_data)>(module,
                                                         "yobl_ocr_meta_logical_structure_edit_logical_data_attribute"),
        Entry<decltype(fieldtest::MetaCalls::edit_string)>(module,
                                                           "yobl_ocr_meta_logical_structure_edit_string_attribute")};
    const auto deleteNode = Entry<DeleteNodeFn>(module, "yobl_ocr_meta_logical_structure_partial_delete_node");
    if (!init || !mqdf || !end || !extract || !freeDoc || !segment || !recognize || !recognize2 || !verify ||
        !verify2 || !freeTrees || !calls.make_root || !calls.add_tuple || !calls.add_item || !calls.add_data || !calls.edit_node || !deleteNode)
        return 1;
    std::vector<std::string> p;
    for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag", "USER1.dic",
                          "USER1.mag", "USER2.dic", "USER2.mag"})
        p.push_back(dir + n);
    if (init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(), p[6].c_str(),
             p[7].c_str(), nullptr, nullptr, 0) != 0 ||
        mqdf((dir + "3all_reduceM.mqdf").c_str()) != 0) {
        std::fprintf(stderr, "kvr_fieldcompare: the engine did not start\n");
        return 1;
    }
    // The keyword file is read from the working folder.
    char work[] = "/tmp/fieldcompareXXXXXX";
    if (!mkdtemp(work) || chdir(work) != 0) return 1;
    std::ofstream(std::string(work) + "/mitsumori_keyword.txt", std::ios::binary) << fieldtest::KeywordDefinitions();

    // The definitions of the trees.
    fieldtest::FirstGenerationDefinition firstDef;
    LsParams2 defaults{};
    MetaLogicalStructure* meta = nullptr;
    int32_t dataIds[fieldtest::kKeyCount]{};
    if ((mode == "tree2" || mode == "both") &&
        (ls_make_params2(&defaults) != 0 || fieldtest::MakeSecondGenerationDefinition(calls, &defaults, &meta, dataIds) != 0)) {
        std::fprintf(stderr, "kvr_fieldcompare: the second generation's definition could not be made\n");
        return 1;
    }
    const OcrExtendedParams second{2, 0, nullptr, meta};

    fieldtest::FieldScore all, allBefore, both[2];
    double seconds = 0;
    int pages = 0;
    std::vector<bool> measured(fieldtest::kLayoutCount, true);
    if (const char* only = std::getenv("FIELDCOMPARE_LAYOUTS")) {
        measured.assign(fieldtest::kLayoutCount, false);
        for (std::istringstream in(only); in.good();) {
            int l = -1;
            in >> l;
            if (l >= 0 && l < fieldtest::kLayoutCount) measured[static_cast<size_t>(l)] = true;
            in.ignore(1);
        }
    }
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        if (!measured[static_cast<size_t>(l)]) continue;
        const auto layout = static_cast<fieldtest::Layout>(l);
        fieldtest::FieldScore s, sBefore;
        std::string log;
        for (uint32_t seed = first; seed < first + count; ++seed) {
            const fieldtest::FieldForm form =
                fieldtest::MakeFieldForm(layout, seed, fieldtest::IsJapanese(layout) ? ja : en, points, 300);
            if (mode == "both") {
                const std::vector<uint8_t> dib = TreeDib(form.page);
                fieldtest::FormPageRecords page(form.page, dib.data());
                DocumentStructure* doc = nullptr;
                const auto t0 = std::chrono::steady_clock::now();
                uint32_t rc = page.Recognise(segment, &doc);
                double scoring = 0;
                for (int g = 0; g < 2 && rc == 0; ++g) {
                    void* trees = nullptr;
                    int32_t n = 0;
                    rc = g == 0 ? recognize(&page.image, &page.options, doc, &trees, &n, &firstDef.defs)
                                : recognize2(&page.image, &page.options, doc, &trees, &n, &second);
                    LogicalTree* tree = rc == 0 && n > 0 ? static_cast<LogicalTree**>(trees)[0] : nullptr;
                    if (tree) {
                        std::vector<LogicalNode*> nodes = fieldtest::DataNodes(tree);
                        const auto k = reinterpret_cast<void*>(static_cast<uintptr_t>(nodes.size()));
                        rc = g == 0 ? verify(&page.input, &page.options, doc, &firstDef.defs, tree, nodes.data(), k)
                                    : verify2(&page.input, &page.options, doc, const_cast<OcrExtendedParams*>(&second),
                                              tree, nodes.data(), k);
                    }
                    const auto s0 = std::chrono::steady_clock::now();
                    both[g].Add(fieldtest::ScoreTree(form, rc == 0 ? tree : nullptr, [&](fieldtest::Key key) {
                        return g == 0 ? fieldtest::FirstGenerationDefinition::DataId(key) : dataIds[static_cast<int>(key)];
                    }, 4, nullptr));
                    scoring += std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
                    if (trees) freeTrees(trees, n);
                }
                if (doc) freeDoc(doc, nullptr);
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - scoring;
                ++pages;
                if (rc != 0) std::fprintf(stderr, "%s seed %u: the run answered %#x\n", fieldtest::LayoutName(layout), seed, rc);
                continue;
            }
            if (mode != "keyword") {
                const std::vector<uint8_t> dib = TreeDib(form.page);
                fieldtest::FormPageRecords page(form.page, dib.data());
                DocumentStructure* doc = nullptr;
                void* trees = nullptr;
                int32_t count = 0;
                const auto t0 = std::chrono::steady_clock::now();
                uint32_t rc = page.Recognise(segment, &doc);
                if (rc == 0)
                    rc = mode == "tree1" ? recognize(&page.image, &page.options, doc, &trees, &count, &firstDef.defs)
                                         : recognize2(&page.image, &page.options, doc, &trees, &count, &second);
                LogicalTree* tree = rc == 0 && count > 0 ? static_cast<LogicalTree**>(trees)[0] : nullptr;
                const auto dataId = [&](fieldtest::Key k) {
                    return mode == "tree1" ? fieldtest::FirstGenerationDefinition::DataId(k) : dataIds[static_cast<int>(k)];
                };
                fieldtest::FieldScore before;
                double scoring = 0;
                if (tree) {
                    const auto s0 = std::chrono::steady_clock::now();
                    before = fieldtest::ScoreTree(form, tree, dataId, 4, nullptr);
                    scoring = std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
                    std::vector<LogicalNode*> nodes = fieldtest::DataNodes(tree);
                    const auto n = reinterpret_cast<void*>(static_cast<uintptr_t>(nodes.size()));
                    rc = mode == "tree1" ? verify(&page.input, &page.options, doc, &firstDef.defs, tree, nodes.data(), n)
                                         : verify2(&page.input, &page.options, doc,
                                                   const_cast<OcrExtendedParams*>(&second), tree, nodes.data(), n);
                }
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - scoring;
                ++pages;
                if (rc != 0) std::fprintf(stderr, "%s seed %u: the %s run answered %#x\n", fieldtest::LayoutName(layout), seed, mode.c_str(), rc);
                log += "seed " + std::to_string(seed) + "\n";
                s.Add(fieldtest::ScoreTree(form, rc == 0 ? tree : nullptr, dataId, 4, &log));
                sBefore.Add(before);
                if (trees) freeTrees(trees, count);
                if (doc) freeDoc(doc, nullptr);
                continue;
            }
            const std::vector<uint8_t> dib = ocrtest::PageDib24(form.page);
            DocumentImage image{static_cast<uint32_t>(sizeof(DocumentImage)),
                                dib.data(),
                                300,
                                {0, 0, static_cast<uint16_t>(form.page.width - 1),
                                 static_cast<uint16_t>(form.page.height - 1)},
                                nullptr,
                                0,
                                0};
            DocumentImage* slot = &image;
            DocumentOptions options{};
            options.size = sizeof(DocumentOptions);
            options.categories = 0x0201FFFF;
            options.flags = 1;
            DocumentStructure* doc = nullptr;
            const auto t0 = std::chrono::steady_clock::now();
            const uint32_t rc = extract(&slot, &options, &doc);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++pages;
            if (rc != 0) std::fprintf(stderr, "%s seed %u: the export answered %#x\n", fieldtest::LayoutName(layout), seed, rc);
            log += "seed " + std::to_string(seed) + "\n";
            s.Add(fieldtest::ScoreForm(form, rc == 0 ? doc : nullptr, 4, &log));
            if (doc) freeDoc(doc, nullptr);
        }
        if (mode != "both")
            std::printf("%-32s %4d of %4d fields right (%5.1f%%; %d read, %d placed); %3d of %3d left out empty; "
                        "%3d of %3d undrawn empty\n",
                        fieldtest::LayoutName(layout), s.right, s.fields, s.fields ? 100.0 * s.right / s.fields : 0.0,
                        s.read, s.placed, s.leftEmpty, s.leftOut, s.undrawnEmpty, s.undrawn);
        if (std::getenv("FIELDCOMPARE_LOG")) std::printf("%s", log.c_str());
        if (std::getenv("FIELDCOMPARE_KEYS")) PrintKeyBreakdown(log);
        if (std::getenv("FIELDCOMPARE_FILLS")) PrintFills(fieldtest::LayoutName(layout), log);
        all.Add(s);
        allBefore.Add(sBefore);
    }
    if (mode == "both") {
        for (int g = 0; g < 2; ++g)
            std::printf("tree %d: %d of %d fields right (%.1f%%); %d of %d left out empty\n", g + 1, both[g].right,
                        both[g].fields, both[g].fields ? 100.0 * both[g].right / both[g].fields : 0.0, both[g].leftEmpty,
                        both[g].leftOut);
        std::printf("pages %d, %.3f s, %.2f pages a second\n", pages, seconds, seconds > 0 ? pages / seconds : 0.0);
    } else if (mode != "keyword")
        std::printf("before the verification: %d of %d fields right (%.1f%%); %d of %d left out empty\n",
                    allBefore.right, allBefore.fields, allBefore.fields ? 100.0 * allBefore.right / allBefore.fields : 0.0,
                    allBefore.leftEmpty, allBefore.leftOut);
    if (mode != "both")
        std::printf("all: %d of %d fields right (%.1f%%); %d of %d left out empty (%.1f%%); %d of %d undrawn empty; "
                    "%.3f s a page\n",
                    all.right, all.fields, all.fields ? 100.0 * all.right / all.fields : 0.0, all.leftEmpty, all.leftOut,
                    all.leftOut ? 100.0 * all.leftEmpty / all.leftOut : 0.0, all.undrawnEmpty, all.undrawn, seconds / pages);
    // The definition's nodes go back to the library; its root and lists,
    // released by no export, go with the process.
    for (int k = 0; meta && k < fieldtest::kTreeKeyCount; ++k) deleteNode(meta, dataIds[k] - 1);
    ls_params_clear(&defaults);
    end();
    plat::FreeLibrary(module);
    std::remove((std::string(work) + "/mitsumori_keyword.txt").c_str());
    rmdir(work);
    return 0;
}
