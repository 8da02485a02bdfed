// The second-generation driver: the stages from the booking height through
// keyword finding, pairing, selection and tree writing to the closing pass,
// each run only after every earlier one succeeded, and the release of every
// working record on every path.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsBookingArea.h"
#include "ocr/logstructure/LsDataLocation2.h"
#include "ocr/logstructure/LsMain2.h"
#include "ocr/logstructure/LsPairDistance.h"
#include "ocr/logstructure/LsSelect2.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSetFilters.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/LsTree2.h"
#include "ocr/logstructure/LsWeighting.h"

namespace {

// Owns the working records of one run, so that any return from ls_main2_run_with releases what
// exists by then. A pointer and its count must be set so that the count never exceeds the
// allocated entries.
struct MnRun {
    LsBooking* booking = nullptr;
    LsWork* works = nullptr;
    uint16_t work_count = 0;
    LsHitSet** hits = nullptr;
    int32_t hit_count = 0;
    LsConvert* conv = nullptr;
    LsSubCellMap2* maps = nullptr;
    int32_t map_count = 0;

    ~MnRun() {
        // The maps go first, while the works they were built from still exist. The null tests in
        // the loops cover a run that ended before the arrays were made.
        for (int32_t i = 0; maps && i < map_count; ++i) ls_SetSubCellMap2_free(&maps[i]);
        OCR_FREE(maps);
        if (hits) ls_free_hitsets(hits, hit_count);
        for (uint16_t i = 0; works && i < work_count; ++i) ls_free(&works[i]);
        OCR_FREE(works);
        ls_free_booking(booking);
        // ls_free_convert empties the record, and the record itself is freed separately because
        // the run allocated it.
        if (conv) {
            ls_free_convert(conv);
            OCR_FREE(conv);
        }
    }
};

}  // namespace

// The same run with the built-in keyword stage; ls_main2_run_with takes the stage as a parameter
// so that another can be put in its place.
uint32_t ls_main2_run(const DocPageImage* page, void* options, DocStructure* doc, const LogicalTreeRequest* request,
                      LogicalTree* tree, const uint16_t* keyword_areas, int32_t keyword_area_count, int32_t pass_flag) {
    return ls_main2_run_with(page, options, doc, request, tree, keyword_areas, keyword_area_count, pass_flag,
                             ls_main_keyword2);
}

// Works on one given tree. A tree without nodes is filled from scratch, including the data
// locations; a tree that has nodes is updated in place. Both ways end in the same itemless and
// closing steps. The page, document, request, definition, tree and stage must all be given, but
// the options and areas are passed on unchecked.
uint32_t ls_main2_run_with(const DocPageImage* page, void* options, DocStructure* doc,
                           const LogicalTreeRequest* request, LogicalTree* tree, const uint16_t* keyword_areas,
                           int32_t keyword_area_count, int32_t pass_flag, LsKeywordStage2 keyword_stage) {
    if (!page || !doc || !request || !request->meta || !tree || !keyword_stage) return kLsMissing;
    const MetaLogicalStructure* meta = request->meta;
    const LsParams2* defaults = &meta->defaults;
    const int32_t node_count = meta->node_count, class_count = meta->class_count;
    MnRun run;
    // Stage 1: the definition may ask for the second pass.
    if (pass_flag == 0 && defaults->mode && defaults->mode->words[1] == 1) pass_flag = 1;
    uint32_t r = ls_make_booking(&run.booking);
    if (!r) r = ls_calculate_bookingarea2(page, doc, defaults, run.booking, pass_flag);
    if (!r) r = ls_collect_bar_lines(doc, defaults, run.booking);
    if (!r) r = ls_collect_dotted_runs(doc, defaults, run.booking);
    if (!r) r = ls_make_subcell2(doc, defaults, run.booking, &run.works, &run.work_count, static_cast<uint16_t>(node_count));
    // The counts are written even when the fill of this record failed; the loop then ends and the
    // function returns with the error.
    for (uint16_t w = 0; !r && w < run.work_count; ++w) {
        r = ls_fill_empty_boxes(&run.works[w]);
        run.works[w].node_count = static_cast<uint16_t>(node_count);
        run.works[w].extra_count = static_cast<uint16_t>(class_count);
    }
    if (r) return r;
    // Set before the keyword stage runs, because the stage may hand over hit sets along with an
    // error and the destructor needs their number. Sets of nodes come first, then those of
    // classes.
    run.hit_count = node_count + class_count;
    r = keyword_stage(page, options, doc, meta, tree, run.booking, &run.hits, keyword_areas, keyword_area_count,
                      pass_flag);
    if (!r) r = ls_link_hit_cells(doc, meta, run.booking, run.hits, run.works, run.work_count);
    if (!r)
        r = ls_group_table2(meta, defaults, run.booking, run.hits, run.works, run.work_count, page->resolution);
    if (r) return r;
    // Allocated zeroed and stored in run at once, so a failure inside ls_make_convert is released
    // by the destructor like any later one.
    run.conv = static_cast<LsConvert*>(OCR_CALLOC(1, sizeof(LsConvert)));
    if (!run.conv) return kLsNoMemory;
    LsConvert* conv = run.conv;
    r = ls_make_convert(request, run.booking, conv, tree, run.hits);
    if (!r) r = ls_set_mark_contained(conv);
    // The reset precedes the distances, pruning and counting, and selection comes after them,
    // because each step works on the pair state in conv that the previous one left.
    if (!r) r = ls_pair_reset2(meta, run.booking, conv);
    if (!r)
        r = ls_pair_distance2(doc, page->resolution, ls_params2_chars(defaults).base_dpi, meta, conv, run.booking,
                              run.works, run.work_count);
    if (!r) r = ls_prune_pairs2(doc, conv);
    if (!r) r = ls_counting_booking2(doc, meta, conv, run.booking, run.works, run.work_count);
    if (!r) r = ls_select2(doc, conv, conv->root, meta, run.booking, run.works, run.work_count);
    if (!r) r = ls_fix_unique2(doc, conv);
    if (!r) r = ls_char(doc, conv);
    if (r) return r;
    // A missing node array marks a tree that has not been built yet. It is converted first, then
    // the chosen cells are marked, and after that the sub-cell maps and data locations are worked
    // out against the new nodes.
    if (!tree->nodes) {
        if ((r = ls_convert(conv, tree)) != 0) return r;
        if ((r = ls_mark_chosen_cells(0, 0, conv)) != 0) return r;
        if (run.work_count > 0) {
            run.maps = static_cast<LsSubCellMap2*>(OCR_CALLOC(run.work_count, sizeof(LsSubCellMap2)));
            if (!run.maps) return kLsNoMemory;
            for (uint16_t w = 0; w < run.work_count; ++w) {
                LsSubCellMapInput in{&run.works[w], &run.maps[w], tree, doc->root, doc};
                // Raised before the map is filled, so a map that fails halfway is still released.
                // If the third fill fails, map_count is 3 and maps 0 to 2 are freed.
                run.map_count = w + 1;
                if ((r = ls_SetSubCellMap2(&in)) != 0) return r;
            }
            r = FU_FixDataLocation2(page, run.maps, run.map_count, doc, defaults, run.booking, tree, meta, run.hits,
                                    node_count);
            // Listing needs the locations the fixing step has settled, so it runs as a second loop
            // over the works and not inside the first.
            for (uint16_t w = 0; !r && w < run.work_count; ++w) r = ls_list_data2(&run.works[w], doc, tree, conv);
            if (r) return r;
        }
    } else if ((r = ls_convert_update(conv, tree)) != 0) {
        return r;
    }
    if (!r) r = ls_itemless2(page, conv, tree, run.booking);
    if (!r) r = ls_itemless2_leaves(page, conv, tree, run.booking);
    if (!r) r = ls_close_data_areas(tree, conv, doc);
    return r;
}

// Makes sure there is a tree to work on and passes the first one to the run. When the caller
// brings trees of its own, the count is left alone and entries after the first are not touched.
uint32_t ls_main2_with(const DocPageImage* page, void* options, DocStructure* document,
                       const LogicalTreeRequest* request, LogicalTree*** trees, int32_t* count,
                       const uint16_t* keyword_areas, int32_t keyword_area_count, int32_t pass_flag,
                       LsKeywordStage2 keyword_stage) {
    if (!document || !trees || !count) return kLsMissing;
    if (!*trees) {
        // A caller without trees gets exactly one, made here; a failure after
        // the array exists leaves it to the caller's release.
        *trees = static_cast<LogicalTree**>(OCR_CALLOC(1, sizeof(LogicalTree*)));
        if (!*trees) return kLsNoMemory;
        *count = 1;
        (*trees)[0] = static_cast<LogicalTree*>(OCR_CALLOC(1, sizeof(LogicalTree)));
        // The count is already 1 here although the entry is null, so the caller's release has to
        // cope with a null tree.
        if (!(*trees)[0]) return kLsNoMemory;
    }
    return ls_main2_run_with(page, options, document, request, (*trees)[0], keyword_areas, keyword_area_count,
                             pass_flag, keyword_stage);
}

uint32_t ls_main2(const DocPageImage* page, void* options, DocStructure* document, const LogicalTreeRequest* request,
                  LogicalTree*** trees, int32_t* count, const uint16_t* keyword_areas, int32_t keyword_area_count,
                  int32_t pass_flag) {
    return ls_main2_with(page, options, document, request, trees, count, keyword_areas, keyword_area_count,
                         pass_flag, ls_main_keyword2);
}

// Recognises into one tree the caller already holds. No tree means there is nothing to do, which
// counts as success, whereas a missing document is an error and is tested first.
uint32_t ls_main2_partial_with(const DocPageImage* page, void* options, DocStructure* document,
                               const LogicalTreeRequest* request, LogicalTree* tree, const uint16_t* keyword_areas,
                               int32_t keyword_area_count, int32_t pass_flag, LsKeywordStage2 keyword_stage) {
    if (!document) return kLsMissing;
    if (!tree) return 0;
    return ls_main2_run_with(page, options, document, request, tree, keyword_areas, keyword_area_count, pass_flag,
                             keyword_stage);
}

// The partial run with the built-in keyword stage.
uint32_t ls_main2_partial(const DocPageImage* page, void* options, DocStructure* document,
                          const LogicalTreeRequest* request, LogicalTree* tree, const uint16_t* keyword_areas,
                          int32_t keyword_area_count, int32_t pass_flag) {
    return ls_main2_partial_with(page, options, document, request, tree, keyword_areas, keyword_area_count,
                                 pass_flag, ls_main_keyword2);
}
