// The frame extraction's line steps run in their order over a drawn table
// page, for the tests and the benchmark: noise removal and reduction,
// labelling with a label map, band masks of the largest component, runs,
// ruled lines with their refinements and thickness.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <string>
#include <vector>

namespace tabletest {

struct LineSteps {
    int f = 1, r = 0, t30 = 0, t20 = 0, dash = 1, dashV = 1;
    Bitmap reference, working;
    std::vector<uint8_t> noiseFree;  // the labelling page
    int width = 0, height = 0;       // of the labelling page
    std::vector<int32_t> map;
    std::vector<LblRect> labels;
    int labelCount = 0;
    int candidate = 0;
    TableBox box{};
    std::vector<int> members;
    std::vector<uint8_t> hmask, vmask;
    std::vector<YokoRun> yokoRuns = std::vector<YokoRun>(kMaxTableRuns + 8);
    std::vector<TateRun> tateRuns = std::vector<TateRun>(kMaxTableRuns + 8);
    std::vector<YokoLine> yoko = std::vector<YokoLine>(kMaxTableLines + 8);
    std::vector<TateLine> tate = std::vector<TateLine>(kMaxTableLines + 8);
    int yokoRunCount = 0, tateRunCount = 0, yokoCount = 0, tateCount = 0;
    float slope = 0;

    // Runs every step; false (with a message) when one fails.
    bool Run(const Bitmap& page, int dpi, std::string* error);
    TraceImage Image() const { return TraceImage{noiseFree.data(), width / 8, height}; }
};

}  // namespace tabletest
