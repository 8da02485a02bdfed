// The pairing of item and data words, the result regions they and the
// keyword values become in a document, and the directional gap test.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"
#include "ocr/base/KeywordRecords.h"

#include <cstdint>

struct DocumentStructure;

// Releases a document made for the recognition-and-extraction exports.
int ext_FreeResult(DocumentStructure* doc);
