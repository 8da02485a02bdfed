/*
 * Takes a drawn page from pixels to measured ruled lines in one call and leaves the stages'
 * results in LineSteps, where later stages and the caller read them. Two scales are in play:
 * reference and working hold the full page, while labels, masks, runs and lines are found on the
 * reduced page in noiseFree. The horizontal half has to run before the vertical one, because the
 * slant taken from its lines is also used to check the vertical lines.
 */
#include "ocr/tableocr/tests/Pipeline.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/RunExtract.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/LineMeasure.h"
#include "ocr/tableocr/gen1/LineMerge.h"
#include "ocr/tableocr/gen1/LineRefine.h"
#include "ocr/tableocr/gen1/NoiseRemoval.h"
#include "ocr/tableocr/gen1/RuledMasks.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tabletest {

bool LineSteps::Run(const Bitmap& page, int dpi, std::string* error) {
    // Ends the run at the first failing step. The message names the step and its code, as in
    // "DelNoise returned 3", and fields filled before it keep their values.
    auto fail = [&](const std::string& what, int rc) {
        *error = what + " returned " + std::to_string(rc);
        return false;
    };
    // The labelling resolution is read from the globals after this call, so the call has to come
    // first.
    f = SetPageGlobals(page.w, page.h, dpi);
    r = g_tablePage.labelResolution;
    select_tuning_set(0);
    set_mode_flags(0);
    // DelNoise erases in the pixels it is given, so it gets working; reference stays as drawn for
    // the hollow-line and thickness steps.
    reference = page;
    working = page;
    std::vector<int32_t> work(kLabelWorkWords);
    std::vector<int32_t> rows(16 * (page.stride + 2));
    uint8_t* clean = nullptr;
    if (int rc = DelNoise(working.px.data(), 0, 0, nullptr, nullptr, &clean, r, work.data(), rows.data()))
        return fail("DelNoise", rc);
    width = g_tablePage.labelWidth;
    height = g_tablePage.labelHeight;
    // Rows are whole bytes, 75 of them for 600 pixels. The copy lets the tracked buffer be
    // released at once.
    noiseFree.assign(clean, clean + static_cast<size_t>(width / 8) * height);
    tracked_free(clean, "test", __LINE__);
    t30 = r * 30 / 100;
    t20 = r * 20 / 100;
    // At r = 150, t30 is 45 and t20 is 30; the products 0.79 and 0.53 would truncate to 0, so both
    // dash lengths are held at 1 or more.
    dash = std::max(1, static_cast<int>(t30 * 0.07 * 0.25));
    dashV = std::max(1, static_cast<int>(t20 * 0.07 * 0.25));
    map.assign(static_cast<size_t>(width) * height, 0);
    labels.assign(kPageLabelCapacity + 4, LblRect{});
    LblRect* array = labels.data();
    labelCount = newlb3_xy2(noiseFree.data(), map.data(), work.data(), width, 0, 0, width - 1, height - 1, &labelCount,
                            &array);
    // A page without labels counts as a failure too, so the search below has at least one box to
    // choose.
    if (labelCount <= 0) return fail("newlb3_xy2", labelCount);
    long best = -1;
    for (int k = 1; k <= labelCount; ++k) {
        const LblRect& l = labels[static_cast<size_t>(k)];
        const long area = static_cast<long>(l.x2 - l.x1 + 1) * (l.y2 - l.y1 + 1);
        // Strictly greater keeps the lowest-numbered label among boxes of equal area.
        if (area > best) best = area, candidate = k;
    }
    const LblRect& c = labels[static_cast<size_t>(candidate)];
    box = TableBox{c.x1, c.y1, c.x2, c.y2};
    members.clear();
    for (int k = 1; k <= labelCount && members.size() < 100; ++k) {
        const LblRect& l = labels[static_cast<size_t>(k)];
        if (l.x1 < c.x1 || l.y1 < c.y1 || l.x2 > c.x2 || l.y2 > c.y2) continue;
        // Inside the candidate's box a label counts once it is longer than t20 one way: with t20
        // at 30, a 31 x 2 bar is in and a 30 x 30 blob is out.
        if (k == candidate || l.x2 - l.x1 + 1 > t20 || l.y2 - l.y1 + 1 > t20) members.push_back(k);
    }
    g_tablePage.gapTol2 = r / 50;
    g_tablePage.gapTol = r * 5 / 100;
    const size_t pageBytes = static_cast<size_t>(width / 8) * height;
    hmask.assign(pageBytes, 0);
    vmask.assign(pageBytes, 0);
    std::vector<uint8_t> s1(pageBytes + 8), s2(pageBytes + 8);
    MemberPixels source;
    source.labelMap = map.data();
    source.mapRowLength = width;
    if (int rc = SEL_mask_new(members.data(), static_cast<int>(members.size()), labels.data(), t20, noiseFree.data(),
                              hmask.data(), width, source, s1.data(), s2.data(), height))
        return fail("SEL_mask_new", rc);
    if (int rc = SEL_mask_new_tate(members.data(), static_cast<int>(members.size()), labels.data(), t20,
                                   noiseFree.data(), vmask.data(), width, source, s1.data(), s2.data(), height))
        return fail("SEL_mask_new_tate", rc);
    const int rowBytes = width / 8;
    // Sized for the longer side because the horizontal and the vertical extraction share it; its
    // length is passed in bytes, not entries.
    std::vector<int32_t> profile(static_cast<size_t>(std::max(width, height)) + 8);
    const size_t profileBytes = profile.size() * sizeof(int32_t);
    // Horizontal runs and lines.
    if (int rc = extract_yoko_runs(t30, dash, &yokoRunCount, box, yokoRuns.data(), hmask.data(), rowBytes,
                                   profile.data(), profileBytes))
        return fail("extract_yoko_runs", rc);
    tbl_refine_yoko_runs(t30, yokoRuns.data(), yokoRunCount, box, noiseFree.data(), rowBytes,
                         g_tableMode.fullThreshold ? t30 : t30 / 5);
    finish_yoko_runs(dash, yokoRunCount, yokoRuns.data(), Image());
    tbl_merge_stacked_runs(yokoRunCount, yokoRuns.data());
    if (int rc = SEL_YOKO_TOUGOU(yokoRunCount, yokoRuns.data(), &yokoCount, yoko.data(), 0)) return fail("SEL_YOKO_TOUGOU", rc);
    // The page slant from the lines' ends.
    long along = 0, rise = 0;
    for (int i = 0; i < yokoCount; ++i) {
        along += yoko[static_cast<size_t>(i)].rightReach - yoko[static_cast<size_t>(i)].leftReach;
        rise += yoko[static_cast<size_t>(i)].yStart - yoko[static_cast<size_t>(i)].yEnd;
    }
    // Without any line length the page is taken as level, which also avoids a division by zero.
    slope = along > 0 ? static_cast<float>(rise) / static_cast<float>(along) : 0.0f;
    tbl_merge_yoko_lines(yoko.data(), yokoCount, yokoRuns.data(), yokoRunCount);
    tbl_merge_stacked_line_runs(yokoRunCount, yokoRuns.data());
    tbl_mark_hollow_runs(yokoRunCount, yokoRuns.data(), yokoCount, yoko.data(), reference.px.data(), reference.w);
    // The count goes in by address and may change here, so later steps must use yokoCount as this
    // call leaves it.
    tbl_find_hollow_lines(yokoRunCount, yokoRuns.data(), &yokoCount, yoko.data(), reference.px.data());
    tbl_check_yoko_slant(yoko.data(), yokoCount, yokoRuns.data(), yokoRunCount, slope, noiseFree.data(), rowBytes);
    // Vertical runs and lines.
    if (int rc = extract_tate_runs(box, t20, dashV, tateRuns.data(), &tateRunCount, vmask.data(), rowBytes,
                                   profile.data(), profileBytes))
        return fail("extract_tate_runs", rc);
    tbl_refine_tate_runs(t20, tateRuns.data(), tateRunCount, box, noiseFree.data(), rowBytes);
    finish_tate_runs(box, tateRunCount, tateRuns.data(), Image());
    tbl_join_tate_runs(tateRunCount, tateRuns.data());
    if (int rc = build_tate_lines(tateRunCount, &tateCount, 0, tateRuns.data(), tate.data(), 1))
        return fail("build_tate_lines", rc);
    tbl_join_tate_line_runs(tateRunCount, tateRuns.data());
    tbl_mark_hollow_tate_runs(tate.data(), tateCount, tateRuns.data(), tateRunCount, reference.px.data(), reference.w);
    tbl_split_hollow_tate_lines(tateRunCount, tateRuns.data(), &tateCount, tate.data());
    tbl_check_tate_slant(tate.data(), tateCount, tateRuns.data(), tateRunCount, slope, noiseFree.data(), rowBytes);
    rank_tate_lines(tateCount, tate.data());
    tbl_yoko_thickness(t30, yoko.data(), yokoCount, yokoRuns.data(), yokoRunCount, reference.px.data());
    tbl_tate_thickness(t20, tate.data(), tateCount, tateRuns.data(), tateRunCount, reference.px.data());
    return true;
}

}  // namespace tabletest
