// The held-out measure of the keyword export on drawn business forms: the
// forms of each layout for the seeds given, drawn in the faces given, go
// through yobl_ocr_extract_keyword of the engine library in the folder
// given (started with its dictionaries); per layout and over all, the share
// of fields read right in their place, of left-out fields left empty, and
// the seconds per page.
//   kvr_fieldcompare DIC_DIR JAPANESE_FACE LATIN_FACE POINTS FIRST_SEED COUNT
#include "ocr/KeyWord/tests/FieldForms.h"
#include "ocr/base/DocumentRecords.h"
#include "platform/module/Module.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using InitFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, uint32_t);
using PathFn = uint32_t (*)(const char*);
using EndFn = uint32_t (*)();
using ExtractFn = uint32_t (*)(void*, void*, void*);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s DIC_DIR JAPANESE_FACE LATIN_FACE POINTS FIRST_SEED COUNT\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const ocrtest::PageDrawer ja(argv[2]), en(argv[3]);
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
    if (!init || !mqdf || !end || !extract || !freeDoc) return 1;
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

    fieldtest::FieldScore all;
    double seconds = 0;
    int pages = 0;
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        const auto layout = static_cast<fieldtest::Layout>(l);
        fieldtest::FieldScore s;
        std::string log;
        for (uint32_t seed = first; seed < first + count; ++seed) {
            const fieldtest::FieldForm form =
                fieldtest::MakeFieldForm(layout, seed, fieldtest::IsJapanese(layout) ? ja : en, points, 300);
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
        std::printf("%-32s %4d of %4d fields right (%5.1f%%; %d read, %d placed); %3d of %3d left out empty\n",
                    fieldtest::LayoutName(layout), s.right, s.fields, s.fields ? 100.0 * s.right / s.fields : 0.0, s.read,
                    s.placed, s.leftEmpty, s.leftOut);
        if (std::getenv("FIELDCOMPARE_LOG")) std::printf("%s", log.c_str());
        all.Add(s);
    }
    std::printf("all: %d of %d fields right (%.1f%%); %d of %d left out empty (%.1f%%); %.3f s a page\n", all.right,
                all.fields, all.fields ? 100.0 * all.right / all.fields : 0.0, all.leftEmpty, all.leftOut,
                all.leftOut ? 100.0 * all.leftEmpty / all.leftOut : 0.0, seconds / pages);
    end();
    plat::FreeLibrary(module);
    std::remove((std::string(work) + "/mitsumori_keyword.txt").c_str());
    rmdir(work);
    return 0;
}
