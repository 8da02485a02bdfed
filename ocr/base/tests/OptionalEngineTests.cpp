/*
 * Checks what the engine's wrappers around its optional libraries answer when a library is absent,
 * refuses to start, or is bound and called. A test that needs a library first puts a double into
 * the process, binds the engine to it, calls through the wrappers and compares the results with
 * what that double is known to compute. Bindings, the code page and the engine parameters are
 * shared by the whole process, so the tests unbind and reset what they set before they end. Arrays
 * that the engine hands back or takes over are allocated and freed with its own OCR_ macros.
 */
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Relies on no double being in the process, since binding by name would take it. The answers for
// an absent library differ by wrapper: the ANKS calls give 2, the form calls 4, the handwriting
// calls 0, so there is no common failure value to test for.
TEST(OptionalEngines, EveryBindingIsOffWithoutItsLibrary) {
    EXPECT_EQ(lang_model_bind("/nonexistent", "a", nullptr), 7u);
    EXPECT_FALSE(lang_model_bound());
    EXPECT_EQ(lang_model_unbind(), 0u);
    EXPECT_EQ(anks_bind("../DicAnks"), 4u);
    EXPECT_EQ(anks_available(), 0);
    const uintptr_t ten[10] = {};
    const uintptr_t twelve[12] = {};
    EXPECT_EQ(call_recog_anks(ten), 2);
    EXPECT_EQ(anks_end(), 2);

    // The code page is looked at before the library: under Shift-JIS the bind and both calls
    // answer 0, while under ASCII the same absent library gives -1.
    code_page_bits = kCodePageShiftJis;
    EXPECT_EQ(alnum_bind(), 0);  // other code pages do not use it
    EXPECT_EQ(call_AlphaNumericCharStringNN(twelve), 0);
    EXPECT_EQ(call_nProcessLineCPP(ten), 0);
    code_page_bits = kCodePageAscii;
    EXPECT_EQ(alnum_bind(), -1);
    EXPECT_EQ(call_AlphaNumericCharStringNN(twelve), -1);
    EXPECT_EQ(call_nProcessLineCPP(ten), -1);
    alnum_end();
    code_page_bits = 0;

    EXPECT_EQ(handwriting_bind(), 0);
    EXPECT_EQ(handwriting_end(), 0);
    OcrBitImage image{};
    // The count and the pointer start with values the call must overwrite, so 0 and nullptr below
    // prove that it writes both outputs even when it recognises nothing.
    int count = -1;
    OcrCharResult* chars = reinterpret_cast<OcrCharResult*>(&image);
    EXPECT_EQ(hand_write_recognize(image, &count, &chars), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(chars, nullptr);

    form_recognition_load();
    EXPECT_FALSE(form_recognition_loaded());
    EXPECT_EQ(call_ExtractStamp(1, 2, 3, 4, 5), 4);
    EXPECT_EQ(call_ExtractTextPattern(1, 2, 3, 4), 4);
    EXPECT_EQ(call_FreeEstimatedOutput(nullptr), 4);

    // The language-model steps report failure without the library.
    LangLattice lattice{nullptr, 0};
    uint16_t selection[4] = {0, 0, 0, 0};
    EXPECT_EQ(lang_path_process2(LangLine{}, &lattice, nullptr, nullptr, nullptr, 0, selection, nullptr), 0u);
    EXPECT_EQ(lang_path_process(LangLine{}, &lattice, nullptr, nullptr, nullptr, 0), 13u);
}

// A test double put into the process by its path, as a library found by the
// normal search would be: binding by name then takes it.
struct Double {
    // Null when the load failed; the tests assert on it before they bind.
    plat::HMODULE module;
    explicit Double(const char* file) : module(plat::LoadLibraryA(std::string(KORVANE_OCR_DOUBLES_DIR "/").append(file).c_str())) {}
    // A test declares its Double first, so this runs last, after the engine has let go of the
    // library, and also when an ASSERT leaves the test early. It frees one load, so the object is
    // passed by reference and not copied.
    ~Double() {
        if (module) plat::FreeLibrary(module);
    }
};

// Follows one page through a bound recogniser: switched off by parameter, then switched on, then
// ended.
TEST(OptionalEngines, HandwritingItemsBecomeCharacterRecordsUntilTheSecondKindOne) {
    Double lib("Q9cufoil.so");
    ASSERT_NE(lib.module, nullptr);
    ASSERT_EQ(handwriting_bind(), 1);
    EXPECT_EQ(handwriting_available(), 1);
    std::vector<uint8_t> page(4 * 16, 0);
    OcrBitImage image{};
    // Two 16-bit halves share each field: 200 is the resolution and 4 the bytes per row, which
    // gives 32 pixels across. With 16 rows that matches the 4 * 16 byte buffer, and the region
    // ends at the inclusive corner x 31, y 15.
    image.resolution_rowbytes = 200 | 4u << 16;
    image.rows = 16;
    image.pixels = page.data();
    image.region_start = 0;
    image.region_end = 31 | 15u << 16;

    // With the parameter at "false" the call answers 0 although the library is bound. Setting it
    // to nullptr afterwards lets the next call recognise again.
    engine_param_set("RecognizeHandText", "false");
    int count = 0;
    OcrCharResult* chars = nullptr;
    EXPECT_EQ(hand_write_recognize(image, &count, &chars), 0);
    engine_param_set("RecognizeHandText", nullptr);

    ASSERT_EQ(hand_write_recognize(image, &count, &chars), 1);
    ASSERT_EQ(count, 4);
    // The double's items that become records, by their number: item 1 yields none, so record 1
    // carries item 2, with code 0x102 and a box starting at x 20.
    const int items[] = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        const int i = items[k];
        EXPECT_EQ(chars[k].candidates[0].code, 0x100 + i);
        EXPECT_EQ(chars[k].candidates[0].distance, 50);
        EXPECT_EQ(chars[k].box.x1, 10 * i);
        EXPECT_EQ(chars[k].second_box.x2, 10 * i + 5);
        EXPECT_EQ(chars[k].confidence, 999);
    }
    // The closing record is included in the count: three characters and this one make 4.
    EXPECT_EQ(chars[3].candidates[0].code, kOcrCodeEnd);
    EXPECT_EQ(chars[3].confidence, 999);
    OCR_FREE(chars);

    auto terms = reinterpret_cast<int (*)()>(plat::GetProcAddress(lib.module, "HandwritingDoubleTerms"));
    ASSERT_NE(terms, nullptr);
    // The double's count is compared as a difference, so that calls made earlier in the process do
    // not matter.
    const int before = terms();
    EXPECT_EQ(handwriting_end(), 1);
    EXPECT_EQ(terms(), before + 1);
    EXPECT_EQ(handwriting_available(), 0);
}

// A refused bind passes on the library's code, 9 here, and leaves nothing bound, so the next bind
// starts afresh. Ending a bound library answers 0, against 2 when there is none.
TEST(OptionalEngines, AnksIsBoundWhenPresentAndReleasedWhenItRefuses) {
    Double lib("ANKSEngine.so");
    ASSERT_NE(lib.module, nullptr);
    EXPECT_EQ(anks_bind("refuse"), 9u);
    EXPECT_EQ(anks_available(), 0);
    ASSERT_EQ(anks_bind("../DicAnks"), 0u);
    // The double adds its arguments up: 1 to 10 make 55, which shows that all ten words arrive.
    const uintptr_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(call_recog_anks(ten), 55);
    EXPECT_EQ(anks_end(), 0);
    EXPECT_EQ(anks_available(), 0);
}

}  // namespace

namespace {

// The cast is unchecked, so F has to match the export's real signature. An unknown name gives
// null, which the callers assert against before calling.
template <typename F>
F DoubleEntry(const Double& lib, const char* name) {
    return reinterpret_cast<F>(plat::GetProcAddress(lib.module, name));
}

// A line lattice of the given codes, in an engine-owned array.
LangLattice Lattice(std::initializer_list<uint16_t> codes) {
    // Allocated with the engine's allocator because the language steps work on the array in place
    // of the caller, and the test later frees whatever pointer the lattice then holds. Apart from
    // the first candidate's code, the fields stay zero.
    LangLattice l{static_cast<OcrCharResult*>(OCR_CALLOC(codes.size(), sizeof(OcrCharResult))),
                  static_cast<uint16_t>(codes.size())};
    int i = 0;
    for (uint16_t c : codes) l.chars[i++].candidates[0].code = c;
    return l;
}

// Reads the first candidate of each record; a count of 0 gives an empty list without touching the
// array.
std::vector<uint16_t> Codes(const LangLattice& l) {
    std::vector<uint16_t> v;
    for (int i = 0; i < l.count; ++i) v.push_back(l.chars[i].candidates[0].code);
    return v;
}

// The double reverses the characters on success, and the last argument of a step selects how it
// behaves. The lattice is carried from one call to the next, so the expected order depends on how
// many calls have succeeded so far.
TEST(OptionalEngines, TheLanguageModelRewritesALinesLatticeOrLeavesItsCharacters) {
    Double lib("Onxipq9alocrl.so");
    ASSERT_NE(lib.module, nullptr);
    auto destroys = DoubleEntry<int (*)()>(lib, "LangDoubleDestroys");
    auto lastContext = DoubleEntry<void (*)(uint32_t*)>(lib, "LangDoubleLastContext");
    ASSERT_NE(destroys, nullptr);
    ASSERT_NE(lastContext, nullptr);
    // A refusal unbinds the library, which ends its context first.
    const int unbound = destroys();
    EXPECT_EQ(lang_model_bind(KORVANE_OCR_DOUBLES_DIR, "refuse", nullptr), 0x2000Du);
    EXPECT_FALSE(lang_model_bound());
    EXPECT_EQ(destroys(), unbound + 1);
    ASSERT_EQ(lang_model_bind(KORVANE_OCR_DOUBLES_DIR, "data", "more"), 0u);

    // The third value is 7 so that the masking shows: 7 & 3 is 3, which the double reports back as
    // context[3].
    const LangLine line{0x81, 0x1234, 7};
    LangLattice lattice = Lattice({1, 2, 3});
    // Flag 0: the library's characters replace the line's.
    ASSERT_EQ(lang_path_process(line, &lattice, nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(Codes(lattice), (std::vector<uint16_t>{3, 2, 1}));
    uint32_t context[4];
    lastContext(context);
    EXPECT_EQ(context[0], 42u);  // the handle its initialiser wrote
    EXPECT_EQ(context[1], 0x81u);
    EXPECT_EQ(context[2], 0x1234u);
    EXPECT_EQ(context[3], 3u);  // the mode byte & 3
    // Flag 1: the library fails and the lattice stays.
    EXPECT_EQ(lang_path_process(line, &lattice, nullptr, nullptr, nullptr, 1), 13u);
    EXPECT_EQ(Codes(lattice), (std::vector<uint16_t>{3, 2, 1}));
    // Flag 2: no characters back; the library's result is destroyed.
    const int before = destroys();
    EXPECT_EQ(lang_path_process(line, &lattice, nullptr, nullptr, nullptr, 2), 1u);
    EXPECT_EQ(lattice.count, 0);
    EXPECT_EQ(destroys(), before + 1);
    OCR_FREE(lattice.chars);

    // The selection variant: no work without a selection, else the value the
    // library leaves behind the cleared copy lands in the selection.
    lattice = Lattice({5, 6});
    int extra = 0;
    // Work needs both the first and the third element to be non-zero. The two arrays with a zero
    // there answer 0 under flag 1, where the full selection gives the library's 7, so the library
    // was not reached.
    uint16_t noFirst[4] = {0, 0, 4, 9}, noThird[4] = {1, 0, 0, 9}, selection[4] = {1, 0, 4, 9};
    EXPECT_EQ(lang_path_process2(line, &lattice, nullptr, nullptr, nullptr, 1, nullptr, &extra), 0u);
    EXPECT_EQ(lang_path_process2(line, &lattice, nullptr, nullptr, nullptr, 1, noFirst, &extra), 0u);
    EXPECT_EQ(lang_path_process2(line, &lattice, nullptr, nullptr, nullptr, 1, noThird, &extra), 0u);
    EXPECT_EQ(lang_path_run(line, &lattice, selection, &extra, nullptr, nullptr, nullptr, 1), 7u);
    EXPECT_EQ(selection[2], 0x55);
    EXPECT_EQ(selection[3], 9);  // the caller's record is not the copy
    EXPECT_EQ(Codes(lattice), (std::vector<uint16_t>{5, 6}));
    // Without the extra pointer the run takes the plain step.
    ASSERT_EQ(lang_path_run(line, &lattice, selection, nullptr, nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(Codes(lattice), (std::vector<uint16_t>{6, 5}));
    // A failed evaluation must leave {6, 5} alone: the success that follows reverses it once to
    // {5, 6}, whereas a change by the failed call would show up as {6, 5}.
    EXPECT_EQ(lang_path_evaluate(&extra, line, &lattice, nullptr, nullptr, nullptr, 1), 9u);
    ASSERT_EQ(lang_path_evaluate(&extra, line, &lattice, nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(Codes(lattice), (std::vector<uint16_t>{5, 6}));
    OCR_FREE(lattice.chars);

    // Unbinding ends the library's context exactly once.
    const int bound = destroys();
    EXPECT_EQ(lang_model_unbind(), 0u);
    EXPECT_EQ(destroys(), bound + 1);
    EXPECT_FALSE(lang_model_bound());
}

// The lattice mode's step: a reading whose confidence averages above 543
// (line ends and the codes from 0xFFFD up left out) has the library build
// the search text from the recognisers' lattice; any reading is then
// corrected on a copy (the double reverses it) and the lattice released.
TEST(OptionalEngines, TheLatticeStepBuildsTheSearchTextOnlyForAConfidentReading) {
    Double lib("Onxipq9alocrl.so");
    ASSERT_NE(lib.module, nullptr);
    ASSERT_EQ(lang_model_bind(KORVANE_OCR_DOUBLES_DIR, "data", nullptr), 0u);
    // The structural values are chosen so that counting them would turn the result round. In the
    // second case (3 * 543 + 2 * 999) / 5 is about 725 and would build the text; in the third (3 *
    // 600 + 0) / 5 is 360 and would not.
    const struct {
        const char* name;
        int32_t confidence;    // of the three characters
        int32_t structural;    // of the line end and the end record
        bool built;
    } cases[] = {
        {"above 543", 544, 0, true},
        {"at 543", 543, 999, false},
        {"line ends left out", 600, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two hypotheses of the chosen path and one off it, in page coordinates.
        std::vector<CandidatePair> store(3 * HYP_CANDIDATES, CandidatePair{0x8250, 400});
        CutHypothesis hyps[3] = {};
        const int16_t boxes[3][4] = {{100, 20, 130, 52}, {131, 20, 160, 52}, {100, 20, 160, 52}};
        for (int i = 0; i < 3; ++i) {
            hyps[i].cands = &store[static_cast<size_t>(i) * HYP_CANDIDATES];
            hyps[i].x1 = boxes[i][0], hyps[i].y1 = boxes[i][1], hyps[i].x2 = boxes[i][2], hyps[i].y2 = boxes[i][3];
            // State 5 marks a hypothesis on the chosen path. The third box, which spans the other
            // two, has state 4 and so does not appear in the text.
            hyps[i].state = i < 2 ? 5 : 4;
        }
        int total = 0;
        int32_t status = 0;
        // Has to run before the step in every round, because the step leaves lang_seg_record
        // without hypotheses.
        lang_seg_collect(hyps, 3, &total, &status);
        ASSERT_EQ(status, 0);

        GlobalData g{};
        LangLattice chars = Lattice({0x8250, 0x8251, 0x8252, 0x000A, 0xFFFE});
        for (int i = 0; i < chars.count; ++i) chars.chars[i].confidence = i < 3 ? c.confidence : c.structural;
        // From here the array belongs to g: the step may put another in its place, so the pointer
        // freed at the end is the one in pending_results and not the one in chars.
        g.pending_results.chars = chars.chars;
        g.pending_results.char_count = chars.count;
        constexpr uint16_t kCapacity = 500;
        g.search_text = static_cast<char*>(OCR_CALLOC(kCapacity + 1, 1));
        // Goes in as the capacity, without the terminating zero, and comes out as the length of
        // the built text: two lines of 14 characters make 28. When nothing is built it stays at
        // 500.
        g.search_text_length = kCapacity;

        ASSERT_EQ(text_lattice_language_step(&g, LangLine{0, 0xFFFF, 1}, 0), 0u);
        const std::string text = g.search_text;
        if (c.built) {
            EXPECT_EQ(text, "100,20,130,52\n131,20,160,52\n");
            EXPECT_EQ(g.search_text_length, text.size());
        } else {
            EXPECT_EQ(text, "");
            EXPECT_EQ(g.search_text_length, kCapacity);
        }
        EXPECT_EQ(lang_seg_record.hyps, nullptr);
        const LangLattice corrected{g.pending_results.chars, static_cast<uint16_t>(g.pending_results.char_count)};
        // All five records are reversed, line end and end record included, whether or not the text
        // was built.
        EXPECT_EQ(Codes(corrected), (std::vector<uint16_t>{0xFFFE, 0x000A, 0x8252, 0x8251, 0x8250}));
        OCR_FREE(g.pending_results.chars);
        OCR_FREE(g.search_text);
    }
    EXPECT_EQ(lang_model_unbind(), 0u);
}

TEST(OptionalEngines, TheAlphanumericEngineServesTheAsciiCodePageOnly) {
    Double engine("AlphaNumericRecogEngine.so"), lexicon("OnlineLexicon.so");
    ASSERT_NE(engine.module, nullptr);
    ASSERT_NE(lexicon.module, nullptr);
    auto setInit = DoubleEntry<void (*)(int)>(engine, "AlnumDoubleSetInit");
    auto counts = DoubleEntry<void (*)(int*)>(engine, "AlnumDoubleCounts");
    ASSERT_NE(setInit, nullptr);
    ASSERT_NE(counts, nullptr);
    // Must be set before the bind, which under another code page answers 0 without binding.
    code_page_bits = kCodePageAscii;
    // The initialiser's answer is passed on by the bind: -5 leaves the engine unbound, 3 binds it.
    setInit(-5);
    EXPECT_EQ(alnum_bind(), -5);
    EXPECT_FALSE(alnum_bound());
    setInit(3);
    ASSERT_EQ(alnum_bind(), 3);
    EXPECT_TRUE(alnum_bound());
    const uintptr_t twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const uintptr_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(call_AlphaNumericCharStringNN(twelve), 78);
    EXPECT_EQ(call_nProcessLineCPP(ten), 55);
    int block = 0;
    call_FreeMemInDLL(&block);
    // Another code page calls nothing.
    code_page_bits = kCodePageShiftJis;
    EXPECT_EQ(call_AlphaNumericCharStringNN(twelve), 0);
    EXPECT_EQ(call_nProcessLineCPP(ten), 0);
    call_FreeMemInDLL(&block);
    // Put back so that the last call shows the unbound engine's -1; under Shift-JIS it would
    // answer 0 either way.
    code_page_bits = kCodePageAscii;
    alnum_end();
    EXPECT_FALSE(alnum_bound());
    int c[3];
    counts(c);
    EXPECT_EQ(c[0], 2);  // both initialisations
    EXPECT_EQ(c[1], 1);  // the end released the engine's memory once
    EXPECT_EQ(c[2], 1);
    EXPECT_EQ(call_AlphaNumericCharStringNN(twelve), -1);
    code_page_bits = 0;
}

// The double adds up the stamp arguments, so 1 to 5 give 15. An entry the library lacks answers 4,
// just as an absent library does.
TEST(OptionalEngines, FormRecognitionLooksEachEntryUpWhenItIsCalled) {
    Double lib("VATFormRecognition.so");
    ASSERT_NE(lib.module, nullptr);
    form_recognition_load();
    ASSERT_TRUE(form_recognition_loaded());
    EXPECT_EQ(call_ExtractStamp(1, 2, 3, 4, 5), 15);
    EXPECT_EQ(call_FreeEstimatedOutput(nullptr), 0);
    EXPECT_EQ(call_ExtractTextPattern(1, 2, 3, 4), 4);  // this library has no such entry
    // The double is still in the process here, so the 4 that follows comes from the engine having
    // dropped its handle.
    form_recognition_release();
    EXPECT_FALSE(form_recognition_loaded());
    EXPECT_EQ(call_ExtractStamp(1, 2, 3, 4, 5), 4);
}

}  // namespace
