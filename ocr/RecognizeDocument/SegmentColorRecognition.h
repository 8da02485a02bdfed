// The segment-colour recognition flow behind
// yobl_ocr_segment_color_recognition (segment_color_recognition_run,
// declared with the other document flows) and its steps.
#pragma once

#include <cstdint>

struct DocumentInput;
struct DocumentStructure;
struct BinaryRecognitionTask;

// The text recognition loop of one participant of the threaded path: 0,
// the first unaccepted recognition result, or 1 / 14 when its mutex fails
// (out of memory / otherwise).
uint32_t binary_recognition_worker(BinaryRecognitionTask* task);
// Removes the top-level text blocks that share a pixel with a text block
// inside a table cell. 1, or 0 when the cell blocks cannot be collected.
int remove_overlapping_text_blocks(DocumentStructure* doc);
// Empties the oversized-character text blocks (also inside tables) into
// figures and sorts the block list by kind.
void demote_big_char_blocks(DocumentStructure* doc, const DocumentInput* input);
