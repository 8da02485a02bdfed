#include "ocr/base/BayesModel.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

BayesModel g_model{};

void ReleaseTables(BayesModel& m) {
    OCR_FREE(m.codes);
    OCR_FREE(m.weights);
    OCR_FREE(m.weights2);
    OCR_FREE(m.vectors);
    OCR_FREE(m.variances);
    OCR_FREE(m.subVectorTable);
    m = BayesModel{};
}

uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

const BayesModel& bayes_model() { return g_model; }

OCR_EXPORT int32_t yobl_ocr_init_bayes(const char* path, int32_t subVectors) {
    if (subVectors < 1 || subVectors > kBayesMaxSubVectors) return 2;
    std::unique_ptr<std::FILE, FileCloser> file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) return 4;
    // The new model is built beside the one loaded, which stays until the
    // file has been read whole.
    BayesModel m{};
    const size_t n = static_cast<size_t>(subVectors);
    const size_t classes = kBayesClassCount;
    m.codes = static_cast<uint16_t*>(OCR_MALLOC(classes * sizeof(uint16_t)));
    m.weights = static_cast<uint32_t*>(OCR_MALLOC(classes * sizeof(uint32_t)));
    m.weights2 = static_cast<uint32_t*>(OCR_MALLOC(classes * sizeof(uint32_t)));
    m.vectors = static_cast<uint8_t*>(OCR_MALLOC(classes * kBayesDimensions));
    m.variances = static_cast<uint16_t*>(OCR_MALLOC(classes * n * sizeof(uint16_t)));
    m.subVectorTable = static_cast<uint8_t*>(OCR_MALLOC(classes * n * kBayesDimensions));
    if (!m.codes || !m.weights || !m.weights2 || !m.vectors || !m.variances || !m.subVectorTable) {
        ReleaseTables(m);
        return 1;
    }
    // One record at a time; the full variance row is summed, its first N kept.
    uint8_t record[kBayesRecordBytes];
    float total = 0.0f;
    for (size_t c = 0; c < classes; ++c) {
        if (std::fread(record, 1, sizeof record, file.get()) != sizeof record) {
            ReleaseTables(m);
            return 5;
        }
        m.codes[c] = BigEndian16(record);
        m.weights[c] = m.weights2[c] = BigEndian16(record + 2);
        const uint8_t* vector = record + 4;
        const uint8_t* variances = vector + kBayesDimensions;
        const uint8_t* subs = variances + 2 * kBayesDimensions;
        std::copy(vector, vector + kBayesDimensions, m.vectors + c * kBayesDimensions);
        uint32_t rowSum = 0;
        for (int d = 0; d < kBayesDimensions; ++d) {
            const uint16_t v = BigEndian16(variances + 2 * d);
            rowSum += v;
            if (static_cast<size_t>(d) < n) m.variances[c * n + static_cast<size_t>(d)] = v;
        }
        total += static_cast<float>(rowSum);
        std::copy(subs, subs + n * kBayesDimensions, m.subVectorTable + c * n * kBayesDimensions);
    }
    m.varianceMean = total / static_cast<float>(kBayesClassCount * kBayesDimensions);
    m.subVectors = subVectors;
    std::copy(std::begin(g_model.params), std::end(g_model.params), std::begin(m.params));
    ReleaseTables(g_model);
    g_model = m;
    return 0;
}

OCR_EXPORT int32_t yobl_ocr_bayes_paramset(const uint32_t* params) {
    if (params) {
        g_model.params[0] = params[0];
        g_model.params[1] = params[1];
    }
    return 0;
}

OCR_EXPORT int32_t yobl_ocr_end_bayes() {
    ReleaseTables(g_model);
    return 0;
}

OCR_EXPORT int32_t yobl_ocr_learn(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    return 0;
}
