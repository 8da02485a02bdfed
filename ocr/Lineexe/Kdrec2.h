// The default line recogniser: every line of a list is cut into characters
// (size groups, touching-character split, cut hypotheses, classification,
// best path), its boxes replaced by the recognised characters with their
// candidates, and the whole list post-checked.
#pragma once

#include <cstdint>

struct LineRecogniserArgs;

// Recognises the lines of args.lines. Returns the number of characters of
// all lines (16-bit) with *args.status REC_OK, or 0 with the failing status
// (REC_NO_MEMORY, REC_CANCELLED when the progress callback answered 0, or
// the status of a stage). Everything it allocates for itself is freed on
// every path; lines recognised before a failure keep their characters.
int kdrec2_recognize_lines(const LineRecogniserArgs& args);
