// Text-line segmentation of one region of a 1-bit page image: ruled lines,
// photographs and figures, framed areas and tables are sorted out, text
// lines are built from the remaining components, split and ordered, and the
// region records written.
#pragma once

#include <cstdint>

struct AreaSet;
struct LabelRect;
struct RegionResultList;

// Segments the region: image rows of (width + 7) / 8 bytes, most
// significant bit first, 1 black (the call's own copy: the underline pass
// changes it). Direction mode 0 horizontal, 1 vertical, 2 judged from the
// components. The result list gets a zeroed record array for the kept
// components (the caller's on success; released on failure). *dominant
// receives the dominant character size. 0; 1 out of memory; 8 when no
// component exceeds 2 pixels (the list untouched); or a failed step's code.
// A frame check that answers 8 (in any pass) ends the call with 0 and an
// empty result: records written by earlier passes are cleared.
int doc_segmant_s_run(uint8_t* image, int width, int height, int direction_mode, RegionResultList* out,
                      const LabelRect* components, uint16_t component_count, int resolution, int* dominant);

// Test seam: the frame check the passes call, ry_frame_check's form, on
// this thread (nullptr: ry_frame_check itself).
using SegmentFrameCheckFn = int (*)(const LabelRect* components, uint16_t count, AreaSet* set, LabelRect* inside,
                                    uint16_t* inside_count, int direction_mode, int resolution, int width, int height,
                                    int max_nesting);
void doc_segmant_s_set_frame_check(SegmentFrameCheckFn check);
