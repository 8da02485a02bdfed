// The classifier's process-wide dictionary set and its loader: character
// codes with coarse and detail feature vectors of three sub-dictionaries,
// their category ranges, the optional category index and reduction table.
#pragma once

#include "ocr/base/MqdfParams.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// One entry of the basic dictionary's index: the code, its ordinal within
// its run of equal codes, the record index and the run number.
struct BasicIndexEntry {
    uint16_t code;
    uint16_t ordinal;
    uint16_t record;
    uint16_t run;
};

inline constexpr int kIndexSections = 16;
inline constexpr int kCategoryBlockWords = 52;
inline constexpr int kDictionaryRecordBytes = 306;
inline constexpr int kCoarseBytes = 16;
inline constexpr int kDetailBytes = 288;
inline constexpr int kDictionaryHeaderBytes = 16;
// The checksum list the dictionary builder writes beside the files it made
// (platform/base/FileSums.h): a listed file that does not match is refused.
inline constexpr const char* kDictionarySumsList = "dic.crc32";

// The Bayes model a dictionary set may carry for the re-ranking of the
// classifier's leading candidates: per class its code, mean (288 values),
// c eigenvalues and c eigenvectors (288 values each) and two counts; the
// variance s0; k of the c vectors used; the most candidates re-ranked; and
// per recognition category its class (0xFFFF none). log_sums, when set,
// holds per class the sum over its first k eigenvalues of log(lambda + h),
// which depends on the class alone (bayes_class_log_sum). Class b's mean
// is at means + b * mean_stride and its vectors at eigenvectors + b *
// vector_stride (bytes); a stride of 0 means the packed tables (288 and
// c x 288), so a model read in place from its file needs no copy.
struct BayesRerankModel {
    int32_t class_count;
    const uint16_t* codes;
    const int8_t* means;
    const uint16_t* eigenvalues;
    const int8_t* eigenvectors;
    const uint32_t* ca;
    const uint32_t* cb;
    float s0;
    int32_t c;
    int32_t k;
    int32_t max_rerank;
    const uint16_t* category_class;
    uint32_t category_count;
    const float* log_sums;
    size_t mean_stride;
    size_t vector_stride;
};

// The spread s of a class's score terms and its ratio h to the class's
// count. A model without counts or variance has no spread: its terms fall
// back to one rather than divide by zero.
inline float bayes_spread(uint32_t cb, float s0) { return cb * s0 > 0 ? static_cast<float>(cb) * s0 : 1.0f; }
inline float bayes_ratio(float s, uint32_t ca) { return s / static_cast<float>(ca ? ca : 1); }
// The part of a class's score that depends on the class alone: the sum over
// its first k eigenvalues of log(lambda + h).
inline float bayes_class_log_sum(const uint16_t* eigenvalues, uint32_t ca, uint32_t cb, float s0, int k) {
    const float h = bayes_ratio(bayes_spread(cb, s0), ca);
    float L = 0;
    for (int i = 0; i < k; ++i) {
        const float lambda = eigenvalues[i];
        L += std::log(lambda + h);
    }
    return L;
}

struct DictionarySet {
    BasicIndexEntry** basic_index;  // one pointer per basic record
    uint32_t index_words;           // W: 32-bit words per category bit vector
    uint32_t bucket_width;
    uint32_t** index_table_1[kIndexSections];  // per section: bucket pointers to W words
    uint32_t** index_table_2[kIndexSections];
    int32_t* bit_count_table;  // 65 536 entries
    uint32_t index_loaded;
    uint16_t bucket_counts[kIndexSections];
    uint16_t* code_list;         // N codes: basic, user 1, user 2
    int8_t* coarse_features;     // N x 16, 16-byte aligned
    uint8_t* detail_features;    // N x 288, 16-byte aligned
    uint32_t* fast_match_table;  // only without SSE2
    uint16_t category_blocks[6][kCategoryBlockWords];
    uint8_t* record_buffer;  // one record, only while loading
    uint32_t reduction_loaded;
    int16_t* reduction_data[2];  // the reduction matrix and a second classifier buffer
    uint32_t has_sse2;
    MqdfParams mqdf;  // loaded by its own export, not by load_dictionary_set
    uint32_t code_count;  // N
    int32_t bayes_switch;  // 1 or more: the cascade hands its candidates to the Bayes re-ranker
    const BayesRerankModel* bayes_model;  // null: the candidates only take their codes
};

// The engine's one set.
DictionarySet& engine_dictionary_set();

// Path indexes of the loader's eight paths.
enum DictionaryPath {
    kPathReduction = 0,
    kPathCategoryIndex = 1,
    kPathBasic = 2,
    kPathBasicManagement = 3,
    kPathUser1 = 4,
    kPathUser1Management = 5,
    kPathUser2 = 6,
    kPathUser2Management = 7,
};

// Loads the set from the eight paths (0 and 1 may be null); bits 0-2 of the
// mask choose which dictionary files are read. 0 ok, 1 out of memory, 4 a
// file cannot be opened, 5 a read error, 6 a format error (also: a file that
// differs from the checksum list beside it, a category range that is
// reversed or passes its dictionary's count, more than 65536 categories, an
// index whose bit sets do not hold every category), or the reduction
// loader's code. After a failure nothing of the set stays allocated.
uint32_t load_dictionary_set(const char* const paths[8], uint32_t mask, DictionarySet* set);

// Releases everything load_dictionary_set made (not the MQDF set) and clears
// the pointers and index tables.
void release_dictionary_set(DictionarySet* set);

// The readers behind the loader, each on an open file (they serve the fuzz
// target too). Each returns 0, 1, 5 or 6 as the loader does.
//
// A management file into its category block: the keyword line, then up to 26
// lines of name and values.
uint32_t read_management_file(std::FILE* f, bool basic, uint16_t block[kCategoryBlockWords]);
// A dictionary file's header and count records, appended at *next.
uint32_t read_dictionary_records(std::FILE* f, bool basic, uint16_t count, DictionarySet* set, uint32_t* next);
// The 16 sections of a category-index file into the set's index tables; on
// failure the sections read are released.
uint32_t read_category_index(std::FILE* f, DictionarySet* set);
// Releases the index tables and the bit-count table.
void release_category_index(DictionarySet* set);
