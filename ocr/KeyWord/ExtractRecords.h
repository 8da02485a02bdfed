// The release of keyword definitions, their extracted words and the
// pairing's word tuples. Each returns 0 and accepts null arrays.
#pragma once

#include "ocr/base/KeywordRecords.h"

#include <cstdint>

int ext_FreeKeyWord(YOBLOCR_KEYWORD* definitions, int32_t count);
// The character source of a word's private copy of a character that the
// recognising exports made from a document they released; ext_FreeCharInfo
// frees such copies.
inline constexpr int32_t kWordCharCopied = 3;
// The characters and scores of every word of the item and data words.
int ext_FreeCharInfo(ItemExtractInfo* items, int32_t item_count, DataExtractInfo* data, int32_t data_count);
int ext_FreeItem(ItemExtractInfo* items, int32_t count);
int ext_FreeData(DataExtractInfo* data, int32_t count);
int ext_FreeTuple(WordTuple* tuples, int32_t count);
