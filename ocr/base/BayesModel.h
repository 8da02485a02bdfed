// The per-class statistical model of the Bayes exports: loaded from its file
// into process-wide tables by yobl_ocr_init_bayes, tuned by
// yobl_ocr_bayes_paramset and released by yobl_ocr_end_bayes. The character
// recognition re-ranks its candidates with it through the dictionary set it
// is attached to (bayes_model_attach); the tables are unprotected, so load
// and release them while no other thread uses the engine.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstddef>
#include <cstdint>

inline constexpr int kBayesClassCount = 3525;
inline constexpr int kBayesDimensions = 288;
inline constexpr int kBayesMaxSubVectors = 20;
inline constexpr int kBayesRecordBytes = 2 + 2 + kBayesDimensions + 2 * kBayesDimensions + kBayesMaxSubVectors * kBayesDimensions;
static_assert(kBayesRecordBytes == 6628);

// The byte tables (vectors and sub-vectors) are read in place from the
// mapped model file: class c's are at vectors + c * classStride and
// subVectorTable + c * classStride, with the file's record size as stride.
// The 16-bit fields (codes, weights, variances) are big-endian in the file
// and are converted into tables of their own.
struct BayesModel {
    int32_t subVectors;            // N, 0 while no model is loaded
    uint16_t* codes;               // class codes
    uint32_t* weights;             // the weights, twice
    uint32_t* weights2;
    const uint8_t* vectors;        // per class 288 values
    uint16_t* variances;           // classes x N, the first N variances of each class
    const uint8_t* subVectorTable; // per class N x 288 values
    size_t classStride;            // bytes from one class's vectors to the next's
    float varianceMean;            // mean of all classes x 288 variances
    uint32_t params[2];
    float* logSums;                // per class its log sum for the vectors used
    void* mapping;                 // the mapped model file (a plat::FileView, owned)
};


// The loaded model (all null while none is).
const BayesModel& bayes_model();

// Loads the model file with N (1-20) sub-vectors per class: 0, 4 when the
// file cannot be opened, 1 out of memory, 5 when it holds fewer than 3 525
// records, 2 for an N outside 1-20. A model loaded earlier is replaced once
// the new one is read whole and ready for the set it is attached to; it
// stays (with its parameters and its set) when loading fails.
OCR_EXPORT int32_t yobl_ocr_init_bayes(const char* path, int32_t subVectors);
// Copies the two words into the model's parameters: 0 (a null pointer leaves them).
OCR_EXPORT int32_t yobl_ocr_bayes_paramset(const uint32_t* params);
// Releases the tables, clears the parameters and N: 0.
OCR_EXPORT int32_t yobl_ocr_end_bayes();
// An empty entry: 0.
OCR_EXPORT int32_t yobl_ocr_learn(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

// The dictionary set's use of the model: the file the dictionary builder
// writes beside the basic dictionary, the sub-vectors the engine loads from
// it, and the most candidates re-ranked while the second parameter word is 0.
inline constexpr const char* kBayesModelFile = "3all_reduceM.bys";
inline constexpr int kBayesModelVectors = 10;
inline constexpr int kBayesDefaultRerank = 10;

struct DictionarySet;
// Hands the loaded model to the set's re-ranking: a view of the tables, each
// category's class from the set's codes, the switch on. The first parameter
// word, when nonzero, is the number of vectors used (at most N), the second
// the most candidates re-ranked. Without a model or without codes in the set
// the set is left without one. 0, or 1 out of memory (the set then has none).
int32_t bayes_model_attach(DictionarySet* set);
// Takes the model from the set: the switch off, its category table released.
void bayes_model_detach(DictionarySet* set);
// Engine start: loads the model file beside the basic dictionary into the
// tables and hands it to the set. 0 also when there is no such file (the set
// then has no model); 1 out of memory; 6 when the file differs from the
// checksum list beside it or is short.
uint32_t bayes_model_load_beside(const char* basic_dictionary, DictionarySet* set);
