/*
 * Carries a page bitmap through reduction, labelling, line masks, runs and finally lines, keeping
 * the intermediate results in the members so that they can be inspected afterwards. Preparation
 * must succeed before the line steps, which reuse its working image, candidate box and derived
 * lengths. The horizontal pass comes first because it yields the slope that the vertical stroke
 * test also takes. Failures are returned as a short text, and an empty string means success.
 */
#include "ocr/tableocr/tests/HocrSteps.h"

#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/RunExtract.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcSELkkcall/HocrCells.h"
#include "ocr/tableocr/SrcSELkkcall/HocrLines.h"
#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>

namespace tabletest {

std::string HocrSteps::Prepare(const Bitmap& page, int dpi) {
    f = SetPageGlobals(page.w, page.h, dpi);
    // Read after SetPageGlobals, since the lengths below are all derived from this resolution.
    r = g_tablePage.labelResolution;
    select_tuning_set(100);
    set_mode_flags(1);
    working = Reduce(page, f);
    t30 = r * 30 / 100, t20 = r * 20 / 100;
    // Truncation can give 0 at low resolutions, hence the floor of 1. With r = 400, t30 is 120 and
    // 120 * 0.07 * 0.25 = 2.1 gives 2, while t20 is 80 and 1.4 gives 1.
    yokoWin = std::max(1, static_cast<int>(t30 * 0.07 * 0.25));
    tateWin = std::max(1, static_cast<int>(t20 * 0.07 * 0.25));
    std::vector<int32_t> work(kLabelWorkWords);
    // Labels are used from index 1 to n, so one extra entry is allocated and entry 0 is not
    // considered below.
    labels.assign(kPageLabelCapacity + 1, LblRect{});
    LblRect* array = labels.data();
    int count = 0;
    const int n = lbefs_xy2_label(working.px.data(), nullptr, work.data(), working.w, 0, 0, working.w - 1,
                                  working.h - 1, &count, &array);
    if (n <= 0) return "labelling failed";
    labelCount = n;
    long best = -1;
    for (int k = 1; k <= n; ++k) {
        const LblRect& l = labels[static_cast<size_t>(k)];
        // Corners are inclusive, hence the + 1. This is the area of the bounding box, not a pixel
        // count, and on a tie the lower label stays.
        const long area = static_cast<long>(l.x2 - l.x1 + 1) * (l.y2 - l.y1 + 1);
        if (area > best) best = area, candidate = k;
    }
    cand = labels[static_cast<size_t>(candidate)];
    // The table is an isolated component: it draws as its box window.
    info.assign(static_cast<size_t>(n) + 1, LblInfo{});
    info[static_cast<size_t>(candidate)] = LblInfo{candidate, 1, 1, {0, 0}, cand.x1, cand.y1, cand.x2, cand.y2};
    return "";
}

// The masks, runs and stroke tests work on the reduced image, while the thickness steps also read
// the full page. An early return leaves the counts as far as they got, so results are complete
// only when the text is empty.
std::string HocrSteps::Lines(const Bitmap& page) {
    yokoRunCount = tateRunCount = yokoCount = tateCount = 0;
    const size_t bytes = static_cast<size_t>(working.stride) * working.h;
    hmask.assign(bytes, 0);
    vmask.assign(bytes, 0);
    std::vector<uint8_t> drawing(bytes + 64), scratch(bytes + 64);
    const int32_t members[1] = {candidate};
    if (SEL_mask_new_hocr_yoko(members, 1, labels.data(), t20, working.px.data(), hmask.data(), working.w,
                               info.data(), nullptr, nullptr, 0, 0, drawing.data(), scratch.data(), working.h))
        return "yoko mask";
    if (SEL_mask_new_hocr_tate(members, 1, labels.data(), t20, working.px.data(), vmask.data(), working.w,
                               info.data(), nullptr, nullptr, 0, 0, drawing.data(), scratch.data(), working.w))
        return "tate mask";
    const TableBox box{cand.x1, cand.y1, cand.x2, cand.y2};
    // One buffer serves both directions, so it is sized by the longer side of the image.
    std::vector<int32_t> profile(static_cast<size_t>(std::max(working.w, working.h)) + 8);
    const size_t profileBytes = profile.size() * sizeof(int32_t);
    if (extract_yoko_runs(t30, yokoWin, &yokoRunCount, box, yokoRuns.data(), hmask.data(), working.stride,
                          profile.data(), profileBytes))
        return "yoko runs";
    refine_yoko_runs(t30, yokoRunCount, cand, yokoRuns.data(), working.px.data(), working.stride, t30 / 5);
    finish_yoko_runs(yokoWin, yokoRunCount, yokoRuns.data(), Image());
    if (SEL_YOKO_TOUGOU_hocr(yokoRunCount, yokoRuns.data(), &yokoCount, yoko.data())) return "yoko lines";
    // The page slant from the lines' ends, as the line-end tracing gives it.
    long along = 0, rise = 0;
    for (int i = 0; i < yokoCount; ++i) {
        along += yoko[i].rightReach - yoko[i].leftReach;
        rise += yoko[i].yStart - yoko[i].yEnd;
    }
    // Summing before dividing lets longer lines weigh more than short ones. A total rise of 10
    // over 1000 columns gives 0.01, and with no lines or no extent the slope is 0.
    slope = along >= 1 ? static_cast<float>(rise) / static_cast<float>(along) : 0.0f;
    reject_stroke_yoko(cand, yokoWin, yokoRunCount, yokoRuns.data(), working.px.data(), working.stride,
                       yoko.data(), yokoCount, slope);
    join_parallel_yoko(yokoCount, yoko.data(), yokoRunCount, yokoRuns.data());
    measure_yoko_thickness(t30, yokoRunCount, cand, page.px.data(), yoko.data(), yokoCount, yokoRuns.data(), r);
    // The vertical steps mirror the horizontal ones, but are scaled by t20 and tateWin and read
    // vmask.
    if (extract_tate_runs(box, t20, tateWin, tateRuns.data(), &tateRunCount, vmask.data(), working.stride,
                          profile.data(), profileBytes))
        return "tate runs";
    refine_tate_runs(t20, tateRunCount, cand, tateRuns.data(), working.px.data(), working.stride, t20 / 5);
    finish_tate_runs(box, tateRunCount, tateRuns.data(), Image());
    if (build_tate_lines(tateRunCount, &tateCount, 0, tateRuns.data(), tate.data(), 1)) return "tate lines";
    reject_stroke_tate(cand, tateWin, tateRunCount, tateRuns.data(), working.px.data(), working.stride,
                       tate.data(), tateCount, slope);
    measure_tate_thickness(t20, tateRunCount, cand, page.px.data(), tate.data(), tateCount, tateRuns.data(), r);
    order_tate_lines(tateCount, tate.data());
    return "";
}

std::string HocrSteps::Run(const Bitmap& page, int dpi) {
    const std::string e = Prepare(page, dpi);
    return e.empty() ? Lines(page) : e;
}

// The drawn table is kept in the member, so the page and its known content remain available for
// comparison after the run.
std::string HocrSteps::RunDrawn(const TableSpec& spec) {
    drawn = DrawTable(spec);
    return Run(drawn.page, spec.dpi);
}

// Returns indices into yoko, not copies, sorted from top to bottom; they hold until the lines are
// built again. Entries marked -1 stay in the array and are skipped here.
std::vector<int> HocrSteps::LongYoko(int minLength) const {
    std::vector<int> out;
    for (int i = 0; i < yokoCount; ++i)
        if (yoko[i].deleted != -1 && yoko[i].xe - yoko[i].xs >= minLength) out.push_back(i);
    std::sort(out.begin(), out.end(), [&](int a, int b) { return yoko[a].top < yoko[b].top; });
    return out;
}
// As LongYoko, but length is measured from top to bottom and the order is left to right.
std::vector<int> HocrSteps::LongTate(int minLength) const {
    std::vector<int> out;
    for (int i = 0; i < tateCount; ++i)
        if (tate[i].deleted != -1 && tate[i].bottom - tate[i].top >= minLength) out.push_back(i);
    std::sort(out.begin(), out.end(), [&](int a, int b) { return tate[a].left < tate[b].left; });
    return out;
}

}  // namespace tabletest
