// The SEL_kkcall path's line steps run in their order over a page, for the
// tests and the benchmark: the page reduced by the page globals' stretch is
// the working image, its largest component the table candidate; line masks,
// runs and their refinement, horizontal lines, stroke tests, joining,
// vertical lines and the full-resolution thickness.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LabelTables.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <string>
#include <vector>

namespace tabletest {

struct HocrSteps {
    DrawnTable drawn;  // the page of RunDrawn
    Bitmap working;
    int f = 1, r = 0, t30 = 0, t20 = 0, yokoWin = 1, tateWin = 1;
    std::vector<LblRect> labels;
    int labelCount = 0;
    std::vector<LblInfo> info;
    int candidate = 0;
    LblRect cand{};
    std::vector<uint8_t> hmask, vmask;
    std::vector<YokoRun> yokoRuns = std::vector<YokoRun>(kMaxTableRuns + 8);
    std::vector<TateRun> tateRuns = std::vector<TateRun>(kMaxTableRuns + 8);
    std::vector<YokoLine> yoko = std::vector<YokoLine>(kMaxTableLines + 8);
    std::vector<TateLine> tate = std::vector<TateLine>(kMaxTableLines + 8);
    int yokoRunCount = 0, tateRunCount = 0, yokoCount = 0, tateCount = 0;
    float slope = 0;  // rise to the left per column

    TraceImage Image() const { return TraceImage{working.px.data(), working.stride, working.h}; }

    // Reduces and labels the page; picks the candidate. "" or what failed.
    std::string Prepare(const Bitmap& page, int dpi);
    // The line steps on the prepared page (full: the page itself).
    std::string Lines(const Bitmap& full);
    std::string Run(const Bitmap& page, int dpi);
    std::string RunDrawn(const TableSpec& spec);

    // The kept lines at least minLength long, by position.
    std::vector<int> LongYoko(int minLength) const;
    std::vector<int> LongTate(int minLength) const;
};

}  // namespace tabletest
