// The segment-colour recognition flow behind
// yobl_ocr_segment_color_recognition (segment_color_recognition_run,
// declared with the other document flows) and its steps.
#pragma once

#include <cstdint>

struct DocumentImage;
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
// Flattens the recognised page: a new root node over the region holding
// the top-level blocks; the nodes (root first, a sentinel last), ruled lines
// and blocks of every table, also nested, in flat lists (text inside a cell
// becomes kind 10); the characters of every block in one list with a
// separator (12) after each text-bearing block and one end record (0xFFFE)
// last; the text lines released. 0 or 0x20001 (the caller frees the
// structure, which stays whole).
uint32_t build_flat_lists(DocumentStructure* doc, const DocumentImage& image);
// Empties the oversized-character text blocks (also inside tables) into
// figures and sorts the block list by kind.
void demote_big_char_blocks(DocumentStructure* doc, const DocumentInput* input);
