/*
 * Drives the engine library through its exported functions and checks the codes they answer, along
 * with which companion libraries are in the process before, during and after a start. An Orientocr
 * loads the library and holds its entry points, and a DictionaryFolder supplies the eight files a
 * start reads. The engine's state belongs to the loaded library, so the order of calls matters: a
 * start while it is started answers 0x20012, and an end makes the next start possible. Tests that
 * need a different set of companions first build an engine folder of their own and load the engine
 * from there.
 */
#include "ocr/base/tests/DictionaryFiles.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/base/BayesModel.h"
#include "ocr/base/DictionarySet.h"
#include "platform/base/FileSums.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ocrtest::DictionaryFolder;
using ocrtest::OcrInitOptions;
using ocrtest::Orientocr;

// Starts the engine with the folder's eight paths in index order and null for both language-model
// paths. With the default option 0 no language model is asked for, so a plain start needs none.
uint32_t Init(const Orientocr& e, const DictionaryFolder& d, uint32_t option = 0) {
    const auto& p = d.paths;
    return e.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(), p[6].c_str(),
                  p[7].c_str(), nullptr, nullptr, option);
}

// Walks one engine through end, start, second start, end, end and start again. The refused second
// start must not disturb the running one, and an end with nothing to stop still answers 0.
TEST(EngineLifecycle, StartsWithTheTestDictionariesAndNoOptionalLibrariesRefusesASecondStartAndStops) {
    Orientocr e;
    // Assertions rather than expectations, because everything below calls through these pointers
    // and a null one would crash the test program.
    ASSERT_NE(e.module, nullptr);
    ASSERT_NE(e.init, nullptr);
    ASSERT_NE(e.end, nullptr);
    // The engine runs with the platform's threads, bound from its own folder.
    EXPECT_NE(plat::GetModuleHandleA((plat::test::TreeFile(KORVANE_OCR_DIR) + "/pthread.so").c_str()), nullptr);
    // Nothing of the optional libraries is in the package.
    for (const char* name : {"Onxipq9alocrl.dll", "ANKSEngine.dll", "AlphaNumericRecogEngine.dll",
                             "OnlineLexicon.dll", "Q9cufoil.dll", "VATFormRecognition.dll", "DebugOcr.dll",
                             "q9memctl.dll", "Q9CUFOOT.DLL"})
        EXPECT_FALSE(std::filesystem::exists(plat::test::TreeFile(KORVANE_OCR_DIR) + "/" + plat::MapModuleName(name)))
            << name;

    DictionaryFolder dic;
    EXPECT_EQ(e.end(), 0u);  // not started: nothing to do
    ASSERT_EQ(Init(e, dic), 0u);
    // The companions are in the process now.
    EXPECT_NE(plat::GetModuleHandleA("binarizer.dll"), nullptr);
    // Both companions are looked up by their Windows names, without a folder. They are loaded by
    // the start, unlike pthread, which is already there when the library has been loaded.
    EXPECT_NE(plat::GetModuleHandleA("tableocr.dll"), nullptr);
    EXPECT_EQ(Init(e, dic), 0x20012u);
    EXPECT_EQ(e.end(), 0u);
    EXPECT_EQ(e.end(), 0u);
    // Stopped, it starts again.
    ASSERT_EQ(Init(e, dic), 0u);
    EXPECT_EQ(e.end(), 0u);
    // No bigram table was loaded in this test and the engine is stopped, yet releasing the tables
    // still answers 0.
    EXPECT_EQ(e.endBigram(), 0u);
}

// Runs two tables of bad arguments against initGlobalization, then the code pages that start
// without a record. One engine serves all rows, so each row must leave it stopped for the next.
TEST(EngineLifecycle, ArgumentChecksGiveTheirCodesAndLeaveTheEngineStopped) {
    Orientocr e;
    ASSERT_NE(e.initGlobalization, nullptr);
    DictionaryFolder dic;
    const auto& p = dic.paths;
    // The first number is the record's size in bytes, the second its option value. A size of 4 is
    // refused as too small, value 1 asks for the language model, 2 is refused, and 0x10 asks for
    // no model.
    const OcrInitOptions small{4, 0}, langModel{8, 1}, badOption{8, 2}, none{8, 0x10};
    const struct {
        const char* name;
        const char* codePage;
        const OcrInitOptions* options;
        // Index of the path replaced by null, or -1 for none; path8 is the first language-model
        // path, the ninth argument.
        int nullPath;
        const char* path8;
        uint32_t result;
    } cases[] = {
        {"ASCII with a language-model path", "ASCII", nullptr, -1, "lm", 0x2000E},
        {"code page names are case-sensitive", "ascii", nullptr, -1, nullptr, 0x20014},
        {"unknown code page", "UTF-8", nullptr, -1, nullptr, 0x20014},
        {"no code page", nullptr, nullptr, -1, nullptr, 0x20002},
        {"option value 2", "SHIFT_JIS", &badOption, -1, nullptr, 0x2000D},
        {"language model without its path", "SHIFT_JIS", &langModel, -1, nullptr, 0x20002},
        {"option record below 8 bytes", "SHIFT_JIS", &small, -1, nullptr, 0x2000E},
        {"no record: language model, no path", "SHIFT_JIS", nullptr, -1, nullptr, 0x20002},
        {"GBK with an option record", "GBK", &none, -1, nullptr, 0x2000E},
        {"basic dictionary missing", "SHIFT_JIS", &none, 2, nullptr, 0x20002},
        {"last management file missing", "EUC_KR", nullptr, 7, nullptr, 0x20002},
        {"language model library absent", "SHIFT_JIS", &langModel, -1, "lm", 0x20007},
    };
    for (const auto& c : cases) {
        const char* a[10];
        // With nullPath at -1 the comparison never holds and all eight paths go through; with 2
        // just the basic dictionary's path becomes null.
        for (int i = 0; i < 8; ++i) a[i] = i == c.nullPath ? nullptr : p[i].c_str();
        a[8] = c.path8;
        a[9] = nullptr;
        EXPECT_EQ(e.initGlobalization(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], c.codePage, c.options),
                  c.result)
            << c.name;
        // Only a failure after the dictionaries are loaded leaves the engine started.
        if (c.result == 0x20007) {
            // The library was looked for after the dictionaries had been loaded, so the engine
            // counts as started although the call failed. A further start shows it by its 0x20012,
            // and the end below is then required.
            EXPECT_EQ(Init(e, dic), 0x20012u) << c.name;
        }
        EXPECT_EQ(e.end(), 0u) << c.name;
    }
    // Pointers that cannot be read are refused before anything is opened
    // (an unmapped address: any read of it would fault).
    const char* const unreadable = reinterpret_cast<const char*>(16);
    // The same address 16, typed as an option record, tests the record pointer in the way the
    // string pointer tests the paths and the code page name.
    const auto* const unreadableRecord = reinterpret_cast<const OcrInitOptions*>(16);
    const struct {
        const char* name;
        int at;  // the path given as the unreadable pointer, -1 none
        const char* codePage;
        const OcrInitOptions* options;
    } unreadables[] = {
        {"optional reduction path", 0, "SHIFT_JIS", &none},
        {"basic dictionary path", 2, "SHIFT_JIS", &none},
        {"second user management path", 7, "GBK", nullptr},
        {"language-model path", 8, "SHIFT_JIS", &langModel},
        {"second language-model path", 9, "SHIFT_JIS", &langModel},
        {"code page name", -1, unreadable, nullptr},
        {"option record", -1, "SHIFT_JIS", unreadableRecord},
    };
    for (const auto& c : unreadables) {
        const char* a[10];
        for (int i = 0; i < 8; ++i) a[i] = p[i].c_str();
        // The second language-model path is tested with a usable first one, so that the refusal
        // comes from the bad pointer and not from a missing path. For at = 9, a[8] is \"lm\" and
        // a[9] the unreadable address; for at = 8, \"lm\" is overwritten two lines down.
        a[8] = c.at >= 8 ? "lm" : nullptr;
        a[9] = nullptr;
        // Has to come after the defaults are filled in, or they would overwrite the bad pointer.
        // The rows with -1 keep eight good paths and put the bad pointer in the code page or the
        // record instead.
        if (c.at >= 0) a[c.at] = unreadable;
        EXPECT_EQ(e.initGlobalization(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], c.codePage, c.options),
                  0x2000Eu)
            << c.name;
        EXPECT_EQ(e.end(), 0u) << c.name;
    }
    // The other code pages start without an option record.
    for (const char* codePage : {"GBK", "BIG5", "EUC_KR", "ASCII"}) {
        // Here a null record means no language model. SHIFT_JIS differs: its row with a null
        // record above answers 0x20002, because the model is then wanted and has no path.
        EXPECT_EQ(e.initGlobalization(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                                      p[5].c_str(), p[6].c_str(), p[7].c_str(), nullptr, nullptr, codePage, nullptr),
                  0u)
            << codePage;
        // Without this end the next code page in the list would meet a started engine.
        EXPECT_EQ(e.end(), 0u);
    }
}

// Breaks the file at index 3 in two ways and repairs it. A missing file gives 0x20004, and a file
// whose content does not fit gives 0x20006.
TEST(EngineLifecycle, DictionaryFailuresAreFoldedAndLeaveTheEngineStopped) {
    Orientocr e;
    DictionaryFolder dic;
    std::remove(dic.paths[3].c_str());
    EXPECT_EQ(Init(e, dic), 0x20004u);
    dic.Write(3, "BASICKANRIFILE\nMOJI_NUM 4\n");  // one more than the dictionary holds
    EXPECT_EQ(Init(e, dic), 0x20006u);
    // The count now agrees with the dictionary's three characters. The success also proves that
    // neither failure left the engine started, since that would have answered 0x20012.
    dic.Write(3, "BASICKANRIFILE\nMOJI_NUM 3\n");
    EXPECT_EQ(Init(e, dic), 0u);
}

// A Bayes model beside the basic dictionary is loaded by the start: one that
// is short fails it with the dictionaries' format code, and the engine
// starts again once the file is gone (the recogniser then has no model).
TEST(EngineLifecycle, AShortBayesModelBesideTheDictionariesFailsTheStart) {
    Orientocr e;
    DictionaryFolder dic;
    // No argument names this file: the start finds it in the folder of the dictionaries, so
    // writing it there is enough to make the same call fail.
    plat::test::WriteFile(dic.dir + "/3all_reduceM.bys", std::string(6628, '\0'));
    EXPECT_EQ(Init(e, dic), 0x20006u);
    std::remove((dic.dir + "/3all_reduceM.bys").c_str());
    EXPECT_EQ(Init(e, dic), 0u);
    EXPECT_EQ(e.end(), 0u);
}

// A whole model that the checksum list names starts the engine while it
// matches the list; one byte changed refuses the start.
TEST(EngineLifecycle, ABayesModelThatDiffersFromItsChecksumFailsTheStart) {
    Orientocr e;
    DictionaryFolder dic;
    const std::string model = dic.dir + "/3all_reduceM.bys";
    // Exactly the size of a whole model, so the length check passes and the checksum alone decides
    // the outcome.
    std::string bytes(static_cast<size_t>(kBayesClassCount) * kBayesRecordBytes, '\0');
    plat::test::WriteFile(model, bytes);
    // The list must be written after the model, because it records the sum of the bytes on disk at
    // this moment.
    ASSERT_TRUE(plat::WriteFileSums(dic.dir, kDictionarySumsList, {"3all_reduceM.bys"}));
    EXPECT_EQ(Init(e, dic), 0u);
    EXPECT_EQ(e.end(), 0u);
    // One byte in the middle changes while the length stays the same, and the list still holds the
    // old sum. The start then fails with the code it also gives for a short model.
    bytes[bytes.size() / 2] = 1;
    plat::test::WriteFile(model, bytes);
    EXPECT_EQ(Init(e, dic), 0x20006u);
    std::remove(model.c_str());
    std::remove((dic.dir + "/" + kDictionarySumsList).c_str());
}

// A companion that cannot be loaded fails the start late. The engine gives back the companion it
// had already loaded but counts as started, so the caller owes it an end even after the failure.
TEST(EngineLifecycle, AMissingTableLibraryFailsTheStartWithTheEngineStartedUntilItsEnd) {
    // An engine folder without tableocr.
    const std::string folder = plat::test::MakeTreeFolder(KORVANE_OCR_DIR);
    // The package's files except tableocr. Loading the library needs nothing more, so the lack
    // shows up at the start and not at the load.
    for (const char* f : {"orientocr.so", "pthread.so", "binarizer.so"})
        std::filesystem::copy_file(plat::test::TreeFile(KORVANE_OCR_DIR) + "/" + f, folder + "/" + f);
    Orientocr e(folder);
    ASSERT_NE(e.module, nullptr);
    DictionaryFolder dic;
    EXPECT_EQ(Init(e, dic), 0x20010u);
    EXPECT_EQ(plat::GetModuleHandleA((folder + "/binarizer.so").c_str()), nullptr);  // released again
    EXPECT_EQ(Init(e, dic), 0x20012u);
    EXPECT_EQ(e.end(), 0u);
    // After the end the start is tried afresh and fails for the missing library again, instead of
    // answering that the engine is already started.
    EXPECT_EQ(Init(e, dic), 0x20010u);
}

// The dictionaries and bigram tables the build puts into the engine's folder
// start the engine as the orientation plug-in starts it.
TEST(EngineLifecycle, StartsWithTheDictionariesOfTheTree) {
    Orientocr e;
    ASSERT_NE(e.module, nullptr);
    const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
    std::vector<std::string> p;
    // The order is that of the init parameters; the files are told apart by position alone, so two
    // names swapped here would hand the engine the wrong files.
    for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag", "USER1.dic",
                          "USER1.mag", "USER2.dic", "USER2.mag"})
        p.push_back(dir + n);
    ASSERT_EQ(e.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(), p[6].c_str(),
                     p[7].c_str(), nullptr, nullptr, 0),
              0u);
    // The recognition tables go in after the start, because the engine refuses MQDF parameters
    // while it is stopped. They are released in reverse order before the end.
    EXPECT_EQ(e.initMqdf((dir + "3all_reduceM.mqdf").c_str()), 0u);
    using BigramFn = uint32_t (*)(const char*, const char*, uint32_t);
    const auto bigram = e.Entry<BigramFn>("yobl_ocr_init_bigram");
    ASSERT_NE(bigram, nullptr);
    EXPECT_EQ(bigram((dir + "bigram_jis.bpr").c_str(), nullptr, 0), 0u);
    EXPECT_EQ(e.endBigram(), 0u);
    EXPECT_EQ(e.endMqdf(), 0u);
    EXPECT_EQ(e.end(), 0u);
    // The Latin tables, in an ASCII start with the same dictionaries.
    ASSERT_EQ(e.initGlobalization(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                                  p[6].c_str(), p[7].c_str(), nullptr, nullptr, "ASCII", nullptr),
              0u);
    // The ASCII tables come as a pair, one path in each slot, where the start above gave one table
    // and null.
    EXPECT_EQ(bigram((dir + "bigram_ascii_fwd.bpr").c_str(), (dir + "bigram_ascii_bwd.bpr").c_str(), 0), 0u);
    EXPECT_EQ(e.endBigram(), 0u);
    EXPECT_EQ(e.end(), 0u);
}

// The same call gives opposite answers by code page. After a GBK start null is accepted and a path
// refused with 0x2000E; after a plain start null is refused with 0x20002 and a path is opened.
TEST(EngineLifecycle, MqdfParametersFollowTheCodePage) {
    Orientocr e;
    DictionaryFolder dic;
    ASSERT_NE(e.initMqdf, nullptr);
    EXPECT_EQ(e.initMqdf("x"), 0x20015u);  // not started
    const auto& p = dic.paths;
    ASSERT_EQ(e.initGlobalization(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                                  p[6].c_str(), p[7].c_str(), nullptr, nullptr, "GBK", nullptr),
              0u);
    EXPECT_EQ(e.initMqdf(nullptr), 0u);
    EXPECT_EQ(e.initMqdf("x"), 0x2000Eu);
    EXPECT_EQ(e.end(), 0u);
    ASSERT_EQ(Init(e, dic), 0u);
    EXPECT_EQ(e.initMqdf(nullptr), 0x20002u);
    EXPECT_EQ(e.initMqdf(reinterpret_cast<const char*>(16)), 0x2000Eu);  // not a readable string
    // The bigram tables' paths alike: an unreadable one empties the slots.
    using BigramFn = uint32_t (*)(const char*, const char*, uint32_t);
    const auto initBigram = e.Entry<BigramFn>("yobl_ocr_init_bigram");
    ASSERT_NE(initBigram, nullptr);
    EXPECT_EQ(initBigram(reinterpret_cast<const char*>(16), nullptr, 0), 0x2000Eu);
    // A readable path with no file behind it gives 0x20004, the code a missing dictionary gives
    // too.
    EXPECT_EQ(e.initMqdf((dic.dir + "/none.mqdf").c_str()), 0x20004u);
    // An MQDF file with no categories.
    std::string empty;
    ocrtest::PutU32(empty, 0x40000000);
    // Appends 0, 100 and 100 after the first word, which makes a file of four 32-bit words with
    // nothing following. A category count of zero is accepted as a valid file.
    for (int i = 0; i < 3; ++i) ocrtest::PutU32(empty, i == 0 ? 0 : 100);
    plat::test::WriteFile(dic.dir + "/empty.mqdf", empty);
    EXPECT_EQ(e.initMqdf((dic.dir + "/empty.mqdf").c_str()), 0u);
    EXPECT_EQ(e.endMqdf(), 0u);
    EXPECT_EQ(e.end(), 0u);
    // The result is left unchecked on purpose of what follows: a start with null for every path
    // does not start the engine, so the MQDF call answers as it did before the first start.
    e.init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(e.initMqdf("x"), 0x20015u);  // ASCII and stopped alike
}

// Needs no started engine. Parameter names are matched with their case, so UseTHREAD is refused,
// while the value is taken as both true and TRUE.
TEST(EngineLifecycle, ParametersAndDebugExportsAnswerThroughTheInterface) {
    Orientocr e;
    ASSERT_NE(e.setParam, nullptr);
    EXPECT_EQ(e.setParam("UseThread", "true"), 0u);
    EXPECT_EQ(e.setParam("EnableProfile", "TRUE"), 0u);
    EXPECT_EQ(e.setParam("EnableProfile", "false"), 0u);
    EXPECT_NE(e.setParam("UseTHREAD", "true"), 0u);
    EXPECT_NE(e.setParam(nullptr, nullptr), 0u);
    // Eleven digits, a number beyond the range of 32 bits, is refused.
    EXPECT_NE(e.setParam("TblMaxLabel", "12345678901"), 0u);
    for (const char* name : {"yobl_ocr_debug_set", "yobl_ocr_debug_gettime", "yobl_ocr_debug_getlangout"}) {
        auto f = e.Entry<ocrtest::WordFn>(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f(12345), 0) << name;
    }
    // Only the engine's exports leave the library.
    EXPECT_EQ(e.Entry<void (*)()>("load_dictionary_set"), nullptr);
    // Entry gives null for a name the library does not export, which is how internal functions are
    // shown to stay hidden.
    EXPECT_EQ(e.Entry<void (*)()>("engine_param_UseThread"), nullptr);
}

}  // namespace

namespace {

// The record handed to yobl_ocr_result: four pairs of a buffer and its count. The engine writes
// the counts back through the pointer, so field order and sizes are part of the binary interface
// and must not be changed here alone.
struct CallerSet {
    void* blocks;
    uint32_t block_count;
    void* chars;
    uint32_t char_count;
    void* lines;
    uint32_t line_count;
    void* marks;
    uint32_t mark_count;
};

// A null record gives 0x20002 and a valid one without a result waiting gives 0x20003. The engine
// is not started here, so the fetch does not depend on a start.
TEST(ResultHandoverExport, WithoutAPendingResultTheCountsAreClearedAndTheFetchRefused) {
    Orientocr e;
    auto result = e.Entry<uint32_t (*)(CallerSet*)>("yobl_ocr_result");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result(nullptr), 0x20002u);
    std::vector<uint8_t> room(60 * 4);
    // The counts start at 2, 4, 1 and 3, so that the sum of 0 below can come only from the engine
    // clearing them. The 240 bytes of room match the 4 characters at 60 bytes each.
    CallerSet set{nullptr, 2, room.data(), 4, nullptr, 1, nullptr, 3};
    EXPECT_EQ(result(&set), 0x20003u);
    EXPECT_EQ(set.block_count + set.char_count + set.line_count + set.mark_count, 0u);
}

TEST(ResultHandoverExport, TheEngineLoadedAgainInTheSameProcessHasItsThreadStateAgain) {
    // The orientation plug-in may load and free the engine more than once.
    for (int round = 0; round < 3; ++round) {
        // Declared inside the loop, so each round loads the library and unloads it again; outside,
        // all three rounds would share one load.
        Orientocr e;
        ASSERT_NE(e.module, nullptr) << round;
        DictionaryFolder dic;
        ASSERT_EQ(Init(e, dic), 0u) << round;
        auto result = e.Entry<uint32_t (*)(CallerSet*)>("yobl_ocr_result");
        ASSERT_NE(result, nullptr);
        std::vector<uint8_t> room(60 * 4);
        CallerSet set{nullptr, 0, room.data(), 4, nullptr, 0, nullptr, 0};
        // A fetch that reaches the check for a pending result has found its thread state, so this
        // code is the proof that the reload set it up.
        EXPECT_EQ(result(&set), 0x20003u) << round;
        EXPECT_EQ(e.end(), 0u) << round;
    }
}

}  // namespace

namespace {

// An engine folder of its own, with the allocator-library double of the
// given kind beside the engine.
std::string EngineFolderWithMemctl(const char* kind) {
    // The kind also names the folder, which keeps the two variants apart. The copies below throw
    // if a file is already there, so the folder has to start without them.
    const std::string folder = plat::test::MakeTreeFolder(KORVANE_OCR_DIR, kind);
    for (const char* f : {"orientocr.so", "pthread.so", "binarizer.so", "tableocr.so"})
        std::filesystem::copy_file(plat::test::TreeFile(KORVANE_OCR_DIR) + "/" + f, folder + "/" + f);
    std::filesystem::copy_file(std::string(KORVANE_OCR_DOUBLES_DIR) + "/memctl_" + kind + "/q9memctl.so",
                               folder + "/q9memctl.so");
    return folder;
}

TEST(TrackedAllocator, TheEngineAllocatesThroughACompleteAllocatorLibraryOnly) {
    // The partial library first: a complete one left in the process would be
    // taken by name.
    for (const char* kind : {"partial", "full"}) {
        const std::string folder = EngineFolderWithMemctl(kind);
        int calls = -1;
        {
            // The inner block unloads this engine before the next kind is tried, so the second
            // round binds its allocator afresh.
            Orientocr e(folder);
            ASSERT_NE(e.module, nullptr) << kind;
            // Taken before the start and possibly null: an engine may have dropped an incomplete
            // library already at load.
            plat::HMODULE memctl = plat::GetModuleHandleA((folder + "/q9memctl.so").c_str());
            DictionaryFolder dic;
            ASSERT_EQ(Init(e, dic), 0u) << kind;
            if (memctl) {
                auto count = reinterpret_cast<int (*)()>(plat::GetProcAddress(memctl, "MemctlDoubleCalls"));
                ASSERT_NE(count, nullptr);
                // Read while the engine is still up, since the double's function can be called
                // only as long as its library stays loaded.
                calls = count();
            } else {
                calls = 0;  // not even kept loaded
            }
            EXPECT_EQ(e.end(), 0u);
        }
        if (std::string(kind) == "full")
            EXPECT_GT(calls, 0);
        else
            EXPECT_EQ(calls, 0);
    }
}

}  // namespace

namespace {

// Uses a double of the language-model library that accepts or refuses according to the path it is
// given. It is loaded by a start that asks for it, released by the end, and left alone otherwise.
TEST(EngineLifecycle, ALanguageModelLibraryBesideTheEngineIsBoundAndItsRefusalFailsTheStart) {
    const std::string folder = plat::test::MakeTreeFolder(KORVANE_OCR_DIR, "lm");
    for (const char* f : {"orientocr.so", "pthread.so", "binarizer.so", "tableocr.so"})
        std::filesystem::copy_file(plat::test::TreeFile(KORVANE_OCR_DIR) + "/" + f, folder + "/" + f);
    std::filesystem::copy_file(std::string(KORVANE_OCR_DOUBLES_DIR) + "/Onxipq9alocrl.so",
                               folder + "/Onxipq9alocrl.so");
    Orientocr e(folder);
    ASSERT_NE(e.module, nullptr);
    DictionaryFolder dic;
    const auto& p = dic.paths;
    const OcrInitOptions withModel{8, 1};
    // The argument goes in as the first language-model path, and the record's value 1 makes the
    // engine pass it on to the double.
    auto start = [&](const char* data) {
        return e.initGlobalization(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                                   p[5].c_str(), p[6].c_str(), p[7].c_str(), data, nullptr, "SHIFT_JIS", &withModel);
    };
    ASSERT_EQ(start("data"), 0u);
    EXPECT_NE(plat::GetModuleHandleA((folder + "/Onxipq9alocrl.so").c_str()), nullptr);
    EXPECT_EQ(e.end(), 0u);
    EXPECT_EQ(plat::GetModuleHandleA((folder + "/Onxipq9alocrl.so").c_str()), nullptr);  // released by the end
    // A refusal ends the start-up after the dictionaries are loaded.
    EXPECT_EQ(start("refuse"), 0x2000Du);
    // The refused start still counts as a start, so another one is turned away until the end is
    // called.
    EXPECT_EQ(start("data"), 0x20012u);
    EXPECT_EQ(e.end(), 0u);
    // Without the option bit the library is not used at all.
    EXPECT_EQ(Init(e, dic, 0x10), 0u);
    EXPECT_EQ(plat::GetModuleHandleA((folder + "/Onxipq9alocrl.so").c_str()), nullptr);
}

}  // namespace

namespace {

// An engine folder of its own with the package's files and the given doubles.
std::string EngineFolderWith(const char* name, std::initializer_list<const char*> doubles) {
    const std::string folder = plat::test::MakeTreeFolder(KORVANE_OCR_DIR, name);
    for (const char* f : {"orientocr.so", "pthread.so", "binarizer.so", "tableocr.so"})
        std::filesystem::copy_file(plat::test::TreeFile(KORVANE_OCR_DIR) + "/" + f, folder + "/" + f);
    // The doubles are copied under their own names beside the engine, where it looks for them; an
    // empty list gives just the package's four files.
    for (const char* f : doubles)
        std::filesystem::copy_file(std::string(KORVANE_OCR_DOUBLES_DIR "/").append(f), folder + "/" + f);
    return folder;
}

// Both libraries are present before Init and gone once the Orientocr is destroyed, so they follow
// the load and unload of the engine, not its start and end.
TEST(EngineLifecycle, TheLoadBindsTheThreadsAndTheCutterFromTheEngineFolderAndTheUnloadReleasesThem) {
    const std::string folder = EngineFolderWith("cutter", {"Q9CUFOOT.so"});
    {
        Orientocr e(folder);
        ASSERT_NE(e.module, nullptr);
        EXPECT_NE(plat::GetModuleHandleA((folder + "/Q9CUFOOT.so").c_str()), nullptr);
        EXPECT_NE(plat::GetModuleHandleA((folder + "/pthread.so").c_str()), nullptr);
        DictionaryFolder dic;
        ASSERT_EQ(Init(e, dic), 0u);
        EXPECT_EQ(e.end(), 0u);
    }
    EXPECT_EQ(plat::GetModuleHandleA((folder + "/Q9CUFOOT.so").c_str()), nullptr);
    EXPECT_EQ(plat::GetModuleHandleA((folder + "/pthread.so").c_str()), nullptr);
}

TEST(EngineLifecycle, AnAlphanumericEngineThatRefusesToStartLeavesTheAsciiStartUpSucceeding) {
    // In the process already, as the normal library search would find them.
    const std::string doubles = KORVANE_OCR_DOUBLES_DIR;
    // The test holds its own handles on both doubles for the whole run, so their counters and
    // function pointers outlast the engine's loading and releasing.
    plat::HMODULE engine = plat::LoadLibraryA((doubles + "/AlphaNumericRecogEngine.so").c_str());
    plat::HMODULE lexicon = plat::LoadLibraryA((doubles + "/OnlineLexicon.so").c_str());
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(lexicon, nullptr);
    auto setInit = reinterpret_cast<void (*)(int)>(plat::GetProcAddress(engine, "AlnumDoubleSetInit"));
    auto counts = reinterpret_cast<void (*)(int*)>(plat::GetProcAddress(engine, "AlnumDoubleCounts"));
    ASSERT_NE(setInit, nullptr);
    ASSERT_NE(counts, nullptr);
    {
        Orientocr e;
        DictionaryFolder dic;
        const auto& p = dic.paths;
        auto start = [&](const char* codePage) {
            return e.initGlobalization(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                                       p[5].c_str(), p[6].c_str(), p[7].c_str(), nullptr, nullptr, codePage, nullptr);
        };
        // The double keeps running totals: index 0 counts the starts asked of it, index 1 the
        // ends. Checks therefore compare two readings. From 0 and 0, the refused start gives 1 and
        // 0, the accepted one with its end 2 and 1.
        int before[3], after[3];
        counts(before);
        setInit(-5);
        EXPECT_EQ(start("ASCII"), 0u);
        counts(after);
        EXPECT_EQ(after[0], before[0] + 1);  // asked, refused, released
        EXPECT_EQ(e.end(), 0u);
        // From here before holds the newer reading. It is compared with after to show that the end
        // called nothing, and then serves as the baseline for the next start.
        counts(before);
        EXPECT_EQ(before[1], after[1]);  // nothing to end
        setInit(0);
        EXPECT_EQ(start("ASCII"), 0u);
        EXPECT_EQ(e.end(), 0u);
        counts(after);
        EXPECT_EQ(after[0], before[0] + 1);
        EXPECT_EQ(after[1], before[1] + 1);  // the end released the engine's memory
        // Another code page does not use it.
        EXPECT_EQ(start("EUC_KR"), 0u);
        EXPECT_EQ(e.end(), 0u);
        // The roles are swapped again: after still holds the totals from before the EUC_KR start,
        // and an equal count shows the double was not asked.
        counts(before);
        EXPECT_EQ(before[0], after[0]);
    }
    // Released after the inner block has destroyed the Orientocr, so the engine is unloaded before
    // the libraries it may have used.
    plat::FreeLibrary(lexicon);
    plat::FreeLibrary(engine);
}

// Loads the library with the system's own calls instead of an Orientocr, so nothing but the
// library's own load-time code can have set up its state.
TEST(EngineLifecycle, AHostThatLoadsTheEngineWithPlainDlopenGetsAnAttachedEngine) {
    // No entry call: the engine attached itself at load.
    const std::string folder = EngineFolderWith("plain", {});
    // RTLD_NOW resolves every symbol at once, so a missing dependency fails here with a message
    // from dlerror and not in a later call.
    void* engine = dlopen((folder + "/orientocr.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(engine, nullptr) << dlerror();
    auto init = reinterpret_cast<ocrtest::InitFn>(dlsym(engine, "yobl_ocr_init"));
    auto end = reinterpret_cast<ocrtest::EndFn>(dlsym(engine, "yobl_ocr_end"));
    auto result = reinterpret_cast<uint32_t (*)(CallerSet*)>(dlsym(engine, "yobl_ocr_result"));
    ASSERT_TRUE(init && end && result);
    DictionaryFolder dic;
    const auto& p = dic.paths;
    ASSERT_EQ(init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(), p[6].c_str(),
                   p[7].c_str(), nullptr, nullptr, 0),
              0u);
    std::vector<uint8_t> room(60 * 4);
    CallerSet set{nullptr, 0, room.data(), 4, nullptr, 0, nullptr, 0};
    EXPECT_EQ(result(&set), 0x20003u);  // no pending result, where 0x10001 said no thread state
    // The end comes before dlclose, so the engine is stopped while its code is still mapped.
    EXPECT_EQ(end(), 0u);
    dlclose(engine);
}

}  // namespace
