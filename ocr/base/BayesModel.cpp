#include "ocr/base/BayesModel.h"

#include "ocr/base/DictionarySet.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/FileSums.h"
#include "platform/base/FileView.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <memory>
#include <new>
#include <string>

namespace {

BayesModel g_model{};

void ReleaseTables(BayesModel& m) {
    OCR_FREE(m.codes);
    OCR_FREE(m.weights);
    OCR_FREE(m.weights2);
    OCR_FREE(m.variances);
    OCR_FREE(m.logSums);
    delete static_cast<plat::FileView*>(m.mapping);
    m = BayesModel{};
}

// The view of the loaded tables that the engine's dictionary set carries,
// and its category table.
BayesRerankModel g_view{};
uint16_t* g_category_class = nullptr;
DictionarySet* g_attached = nullptr;  // the set that carries the view

// Points the view at the loaded tables with the current parameters.
void SetView() {
    const int32_t n = g_model.subVectors;
    g_view.class_count = kBayesClassCount;
    g_view.codes = g_model.codes;
    g_view.means = reinterpret_cast<const int8_t*>(g_model.vectors);
    g_view.eigenvalues = g_model.variances;
    g_view.eigenvectors = reinterpret_cast<const int8_t*>(g_model.subVectorTable);
    g_view.mean_stride = g_model.classStride;
    g_view.vector_stride = g_model.classStride;
    g_view.ca = g_model.weights;
    g_view.cb = g_model.weights2;
    g_view.s0 = g_model.varianceMean;
    g_view.c = n;
    g_view.k = g_model.params[0] ? static_cast<int32_t>(std::min<uint32_t>(g_model.params[0], static_cast<uint32_t>(n))) : n;
    g_view.max_rerank = g_model.params[1] ? static_cast<int32_t>(std::min<uint32_t>(g_model.params[1], 70)) : kBayesDefaultRerank;
    // The classes' log sums for the vectors now used, summed once here
    // rather than at each score.
    for (int c = 0; c < kBayesClassCount; ++c)
        g_model.logSums[c] = bayes_class_log_sum(g_model.variances + static_cast<size_t>(c) * static_cast<size_t>(n),
                                                 g_model.weights[c], g_model.weights2[c], g_model.varianceMean,
                                                 g_view.k);
    g_view.log_sums = g_model.logSums;
}

// Each category of the set given the class of its code in model m (each
// code's first class; 0xFFFF for a code m lacks). Null out of memory.
uint16_t* CategoryClasses(const BayesModel& m, const DictionarySet& set) {
    auto* by_code = static_cast<uint16_t*>(OCR_MALLOC(65536 * sizeof(uint16_t)));
    auto* table = static_cast<uint16_t*>(OCR_MALLOC(set.code_count * sizeof(uint16_t)));
    if (!by_code || !table) {
        OCR_FREE(by_code);
        OCR_FREE(table);
        return nullptr;
    }
    std::fill(by_code, by_code + 65536, uint16_t{0xFFFF});
    for (int c = kBayesClassCount - 1; c >= 0; --c) by_code[m.codes[c]] = static_cast<uint16_t>(c);
    for (uint32_t i = 0; i < set.code_count; ++i) table[i] = by_code[set.code_list[i]];
    OCR_FREE(by_code);
    return table;
}

// Hands the loaded model to the set with its category table (taken over);
// no set carries the view before.
void Install(DictionarySet* set, uint16_t* table) {
    g_category_class = table;
    SetView();
    g_view.category_class = g_category_class;
    g_view.category_count = set->code_count;
    set->bayes_model = &g_view;
    set->bayes_switch = 1;
    g_attached = set;
}

uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The sum of a record's 288 big-endian variances: 256 times the sum of the
// high bytes plus the sum of the low bytes (exact in 32 bits), sixteen
// bytes a step.
uint32_t VarianceRowSum(const uint8_t* p) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), high = _mm_set1_epi16(0x00FF);
    __m128i highs = zero, lows = zero;
    for (int i = 0; i < 2 * kBayesDimensions; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        highs = _mm_add_epi64(highs, _mm_sad_epu8(_mm_and_si128(v, high), zero));
        lows = _mm_add_epi64(lows, _mm_sad_epu8(_mm_srli_epi16(v, 8), zero));
    }
    const __m128i sum = _mm_add_epi64(_mm_slli_epi64(highs, 8), lows);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum)) +
           static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sum, sum)));
#else
    uint32_t sum = 0;
    for (int d = 0; d < kBayesDimensions; ++d) sum += BigEndian16(p + 2 * d);
    return sum;
#endif
}

}  // namespace

const BayesModel& bayes_model() { return g_model; }

namespace {

// Builds a model of subVectors vectors a class from a mapped model file
// (taken over: the model's byte tables point into it) and puts it in place
// of the loaded one: 0, 1 out of memory, 5 short.
int32_t LoadModel(std::unique_ptr<plat::FileView> file, int32_t subVectors) {
    // The new model is built beside the one loaded, which stays until the
    // file has been read whole.
    BayesModel m{};
    const size_t n = static_cast<size_t>(subVectors);
    const size_t classes = kBayesClassCount;
    m.codes = static_cast<uint16_t*>(OCR_MALLOC(classes * sizeof(uint16_t)));
    m.weights = static_cast<uint32_t*>(OCR_MALLOC(classes * sizeof(uint32_t)));
    m.weights2 = static_cast<uint32_t*>(OCR_MALLOC(classes * sizeof(uint32_t)));
    m.variances = static_cast<uint16_t*>(OCR_MALLOC(classes * n * sizeof(uint16_t)));
    m.logSums = static_cast<float*>(OCR_MALLOC(classes * sizeof(float)));
    if (!m.codes || !m.weights || !m.weights2 || !m.variances || !m.logSums) {
        ReleaseTables(m);
        return 1;
    }
    const uint8_t* data = file->data();
    if (file->size() < classes * kBayesRecordBytes) {
        ReleaseTables(m);
        return 5;
    }
    // The vectors and the first N sub-vectors of each record are bytes,
    // read where they lie in the file (on every host: they have no byte
    // order); the model owns the mapping from here.
    m.vectors = data + 4;
    m.subVectorTable = data + 4 + 3 * kBayesDimensions;
    m.classStride = kBayesRecordBytes;
    m.mapping = file.release();
    // Record after record; the full variance row is summed, its first N kept.
    float total = 0.0f;
    for (size_t c = 0; c < classes; ++c) {
        const uint8_t* record = data + c * kBayesRecordBytes;
        m.codes[c] = BigEndian16(record);
        m.weights[c] = m.weights2[c] = BigEndian16(record + 2);
        const uint8_t* variances = record + 4 + kBayesDimensions;
        for (size_t d = 0; d < n; ++d) m.variances[c * n + d] = BigEndian16(variances + 2 * d);
        total += static_cast<float>(VarianceRowSum(variances));
    }
    m.varianceMean = total / static_cast<float>(kBayesClassCount * kBayesDimensions);
    m.subVectors = subVectors;
    std::copy(std::begin(g_model.params), std::end(g_model.params), std::begin(m.params));
    // The set that carried the model, or the engine's once started,
    // re-ranks with the new tables.
    DictionarySet& engine = engine_dictionary_set();
    DictionarySet* target = g_attached ? g_attached : engine.code_list ? &engine : nullptr;
    // The set's category table for the new model is made first, so that
    // the model loaded and its attachment stay when that fails.
    uint16_t* table = nullptr;
    if (target && target->code_list && target->code_count && !(table = CategoryClasses(m, *target))) {
        ReleaseTables(m);
        return 1;
    }
    if (g_attached) bayes_model_detach(g_attached);
    ReleaseTables(g_model);
    g_model = m;
    if (table) Install(target, table);
    return 0;
}

}  // namespace

OCR_EXPORT int32_t yobl_ocr_init_bayes(const char* path, int32_t subVectors) {
    if (subVectors < 1 || subVectors > kBayesMaxSubVectors) return 2;
    if (!path) return 4;
    std::unique_ptr<plat::FileView> file(new (std::nothrow) plat::FileView(path));
    if (!file) return 1;
    if (file->state() == plat::FileView::State::CannotOpen) return 4;
    if (file->state() == plat::FileView::State::ReadError) return 5;
    return LoadModel(std::move(file), subVectors);
}

OCR_EXPORT int32_t yobl_ocr_bayes_paramset(const uint32_t* params) {
    if (params) {
        g_model.params[0] = params[0];
        g_model.params[1] = params[1];
        if (g_attached) SetView();
    }
    return 0;
}

OCR_EXPORT int32_t yobl_ocr_end_bayes() {
    if (g_attached) bayes_model_detach(g_attached);
    ReleaseTables(g_model);
    return 0;
}

OCR_EXPORT int32_t yobl_ocr_learn(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    return 0;
}

int32_t bayes_model_attach(DictionarySet* set) {
    if (g_attached) bayes_model_detach(g_attached);
    if (!g_model.codes || !set->code_list || set->code_count == 0) return 0;
    uint16_t* table = CategoryClasses(g_model, *set);
    if (!table) return 1;
    Install(set, table);
    return 0;
}

void bayes_model_detach(DictionarySet* set) {
    if (!set || set != g_attached) return;
    set->bayes_model = nullptr;
    set->bayes_switch = 0;
    OCR_FREE(g_category_class);
    g_category_class = nullptr;
    g_view = BayesRerankModel{};
    g_attached = nullptr;
}

uint32_t bayes_model_load_beside(const char* basic_dictionary, DictionarySet* set) {
    if (!basic_dictionary) return 0;
    const std::string dictionary(basic_dictionary);
    const size_t cut = dictionary.find_last_of('/');
    const std::string path = (cut == std::string::npos ? std::string() : dictionary.substr(0, cut + 1)) + kBayesModelFile;
    // The model is checked and read from one copy of the file.
    std::unique_ptr<plat::FileView> file(new (std::nothrow) plat::FileView(path));
    if (!file) return 1;
    if (file->state() == plat::FileView::State::CannotOpen) return 0;
    if (file->state() == plat::FileView::State::ReadError ||
        plat::CheckFileSum(path, kDictionarySumsList, file->data(), file->size()) == plat::FileSumCheck::Mismatch)
        return 6;
    const int32_t r = LoadModel(std::move(file), kBayesModelVectors);
    if (r != 0) return r == 1 ? 1 : 6;
    return static_cast<uint32_t>(bayes_model_attach(set));
}
