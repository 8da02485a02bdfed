// Card and form database matching: the entries of "meishi_db.txt", each an
// identifier and weighted keywords, searched for on a recognised page and
// ranked by how well their keywords were found.
#pragma once

#include "ocr/base/KeywordRecords.h"

#include <cstdint>

struct DocumentStructure;

inline constexpr int kMeishiDbBad = 0x10000;
inline constexpr int kMeishiNoMemory = 0x10001;

// One score record per database entry.
struct MatchScore {
    int32_t id;
    uint32_t score;    // 0..1000 for weights of 0 or more
    int32_t* weights;  // per keyword, in keyword order
};

// One ranked result.
struct MatchResult {
    int32_t id;
    uint32_t score;
};

// Reads the database at path: one keyword record (item words only) and one
// score record per entry. 0, 0x10000 for a missing, empty or unreadable file,
// 0x10001 out of memory. What was made stays in the outputs for the caller
// to free (mis_FreeMeishiDB) whatever the result.
int mis_ReadMeishiDB(const char* path, YOBLOCR_KEYWORD** entries, int32_t* entry_count, MatchScore** scores);
// Releases what mis_ReadMeishiDB made; accepts nulls.
void mis_FreeMeishiDB(YOBLOCR_KEYWORD* entries, int32_t entry_count, MatchScore* scores);
// Every entry's score from the match ratios its keywords were found with.
int match_score_entries(const YOBLOCR_KEYWORD* entries, int32_t entry_count, MatchScore* scores);
// The best *count entries (fewer when there are fewer), highest score first,
// equal scores in database order, in a new array for *result. 0 or 0x10001.
int mis_SetMatchResult(const YOBLOCR_KEYWORD* entries, int32_t entry_count, const MatchScore* scores,
                       MatchResult** result, int32_t* count);
// The whole matching of a page against "meishi_db.txt" in the working folder.
uint32_t document_matching_run(const void* page, const void* options, DocumentStructure** document,
                               MatchResult** result, int32_t* count);
