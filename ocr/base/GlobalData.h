// The per-thread engine state (GlobalData, kept under a thread key), the
// three process-wide engine locks, and the work record of one recognition.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct DictionarySet;

struct GlobalData {
    int16_t dictionary_flags;  // sub-dictionaries 1-3 of the current call (bits 0x1, 0x2, 0x4)
    uint8_t text_mode;
    uint32_t category_word;
    int32_t pending_kind;  // kOcrPending*
    OcrResultSet pending_results;
    OcrTextCounts pending_counts;
    char* search_text;
    uint16_t search_text_length;
    uint32_t stage_a_on;
    uint32_t stage_b_on;
    uint32_t stages_off;
    uint32_t twin_categories;
    uint32_t second_category_word;
    uint8_t line_direction;
    uint32_t next_group_id;  // counter (low 16) | region_tag << 16
    int32_t region_tag;
    void* texture_pages_head;
    void* texture_pages_tail;
    uint32_t class_filter_word;  // classes the classifier's last filter step removes (0: none)
    uint16_t worker_slot;        // 1 in the layout analysis' worker thread, 0 in the calling thread
    // 1 while the orientation entry's recognition runs: its vertical reading
    // leaves the column forms of the turned symbols out (category_ranges_build).
    uint8_t orientation_reading;
};

// Creates the thread key and, with the thread library bound, the three
// mutexes. 1 ok, 0 failed (nothing is left then).
int global_data_init();
// Destroys the mutexes and deletes the key.
void global_data_release();
// The calling thread's record, created on first use; null without a key or
// when it cannot be made.
GlobalData* global_data_get();
GlobalData* global_data_create();
// The key's destructor: releases the pending results, the search text and
// the record (null accepted).
void global_data_destroy(void* record);
// Destroys the calling thread's record. 0, 1 out of memory or 14 failed.
int global_data_release_thread();
// The calling thread's line direction, 3 when it has no record.
int get_line_direction();

// The engine locks: 0 ok, 1 out of memory, 14 failed. Without the thread
// library they answer 0 at once.
int global_lock_lang();
int global_unlock_lang();
int global_lock_table();
int global_unlock_table();
int global_lock_threads();
int global_unlock_threads();

// True while the thread key exists.
bool global_data_key_present();

// The work record of one recognition call: the dictionary set, the thread's
// state and work buffers sized from the set (N codes, W index words).
struct RecognitionWork {
    const DictionarySet* dictionaries;
    GlobalData* global;
    uint32_t* scores_a;   // N
    uint32_t* scores_b;   // N
    uint32_t* scores_c;   // N
    uint64_t* keys;       // N
    uint8_t* buffer_280;
    uint8_t* buffer_16388;
    uint32_t* index_bits;  // W
    uint32_t counters[3];
    // The classifier's vectors of the character being classified (the
    // feature vector and its reduced form), and the previous-character
    // context of the post-checks (prev_code 0xFFFF: none).
    alignas(16) uint8_t features[288];
    alignas(16) int8_t reduced[16];
    uint16_t prev_code;
    uint16_t prev_code_saved;
    int16_t prev_dist;
    uint16_t gbk_context[2];
};

// A new record (zero-filled, 16-byte aligned) for the engine's set, or null.
RecognitionWork* global_data_create_work();
void global_data_free_work(RecognitionWork* work);
