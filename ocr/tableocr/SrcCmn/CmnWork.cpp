/*
 * Sets up and frees the work record of a table candidate and appends the corner pieces found at
 * line ends to it. SetCmn has to run first, since it allocates the lists that the two record
 * functions fill through counters kept in the record. free_cmn ends that use and zeroes the
 * record, counters included.
 */
#include "ocr/tableocr/SrcCmn/CmnWork.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* kCmnUnit = "SrcCmn/CmnWork";
}

int SetCmn(CmnWork* cmn, int resolution, int callerValue) {
    std::memset(cmn, 0, sizeof(*cmn));
    // Integer division truncates: a resolution of 200 gives 30 here and 10 for minArc.
    cmn->minCellSize = resolution * 15 / 100;
    cmn->cornerSize = resolution * 15 / 100;
    cmn->completionOffset = 0;
    cmn->minArc = resolution * 5 / 100;
    cmn->callerValue = callerValue;
    cmn->pieceCapacity = kCmnListCapacity;
    cmn->rounded = 1;
    cmn->tatePieces = static_cast<CornerPiece*>(tracked_calloc(kCmnListCapacity, sizeof(CornerPiece), kCmnUnit, __LINE__));
    cmn->yokoPieces = static_cast<CornerPiece*>(tracked_calloc(kCmnListCapacity, sizeof(CornerPiece), kCmnUnit, __LINE__));
    cmn->frames = static_cast<HyouFrame*>(tracked_calloc(kCmnListCapacity, sizeof(HyouFrame), kCmnUnit, __LINE__));
    if (cmn->tatePieces && cmn->yokoPieces && cmn->frames) return 0;
    // A partial allocation is undone as a whole, so a caller that gets 10 holds no list.
    free_cmn(cmn);
    return 10;
}

int free_cmn(CmnWork* cmn) {
    tracked_free(cmn->tatePieces, kCmnUnit, __LINE__);
    tracked_free(cmn->yokoPieces, kCmnUnit, __LINE__);
    tracked_free(cmn->frames, kCmnUnit, __LINE__);
    std::memset(cmn, 0, sizeof(*cmn));
    return 0;
}

// The pieces are stored as boxes (x1 <= x2, y1 <= y2) and accumulate.
int record_yoko_round_end(CmnWork* cmn, YokoLine* line, int a, int e, int b, int d, int s) {
    if (d > 0) {
        line->xe = e;
        line->rightReach = e;
    } else {
        line->xs = e;
        line->leftReach = e;
    }
    // Tested after the line end has moved, so a full list loses the piece but not the new end.
    if (!cmn->yokoPieces || cmn->yokoPieceCount >= cmn->pieceCapacity) return 10;
    // With d = 1, e = 100, a = 40 and b = 50 the stored box is 97, 40, 100, 50.
    const int along0 = d > 0 ? e - 3 : e, along1 = d > 0 ? e : e + 3;
    const int across0 = s > 0 ? a : b, across1 = s > 0 ? b : a;
    cmn->yokoPieces[cmn->yokoPieceCount++] = {std::min(along0, along1), std::min(across0, across1),
                                              std::max(along0, along1), std::max(across0, across1)};
    return 0;
}

int record_tate_round_end(CmnWork* cmn, TateLine* line, int a, int b, int e, int s, int d) {
    if (d > 0) {
        line->bottom = e;
        line->bottomReach = e;
    } else {
        line->top = e;
        line->topReach = e;
    }
    if (!cmn->tatePieces || cmn->tatePieceCount >= cmn->pieceCapacity) return 10;
    // The sign of s decides on which side of e the piece lies: for e = 80, s = 1 gives rows 77..80
    // and s = -1 gives rows 80..83.
    const int along0 = d > 0 ? e - 3 * s : e, along1 = d > 0 ? e : e - 3 * s;
    const int across0 = s > 0 ? a : b, across1 = s > 0 ? b : a;
    cmn->tatePieces[cmn->tatePieceCount++] = {std::min(across0, across1), std::min(along0, along1),
                                              std::max(across0, across1), std::max(along0, along1)};
    return 0;
}
