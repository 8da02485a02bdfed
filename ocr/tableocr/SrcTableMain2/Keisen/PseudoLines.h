// Pseudo lines at open table edges: where at least three long horizontal
// lines begin (or end) at nearly the same x and no drawn vertical line
// covers that edge, a vertical line of kind 101 and thickness 2 is added.
#pragma once

#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenArea.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"
#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

inline constexpr int32_t kPseudoLineKind = 101;

// 0, or 1 when the vertical list cannot grow (the list unchanged).
int addPseudoLines(int hCount, const KeisenLine* hLines, int* vCount, KeisenLine** vLines, const KeisenArea* area,
                   const KeisenParam* param);
int findLongLineEnds(const KeisenLine* hLines, int hCount, int minLen, int* left, int* right, const KeisenParam* param);
int collectLineEnds(int x, int* sum, int leftSide, const KeisenParam* param, const KeisenLine* hLines, int hCount,
                    int* top, int* bottom);
int makePseudoLine(KeisenLine* line, int leftSide, const KeisenLine* hLines, int hCount, int x,
                   const KeisenParam* param);
int trimPseudoLine(KeisenLine* line, const KeisenLine* vLines, int vCount, int* changed, int leftSide,
                   const KeisenParam* param);
int countLinesAtPseudoLine(const KeisenLine* line, const KeisenParam* param, const KeisenLine* hLines, int hCount,
                           int leftSide);
int appendPseudoLine(KeisenLine** vLines, const KeisenLine* line, int* vCount);
