/*
 * Runs the colour analysis as one fixed chain: ruled lines are cut, nodes get colours, table
 * regions are clustered, and those regions drive the runs, line splits and colour cells. The
 * boundary groups, the layout tree and the palette carry results from step to step, so the order
 * cannot change. The first failing step ends the chain and leaves earlier results in place for the
 * caller to release.
 */
#include "ocr/RecognizeDocument/DocumentFlowColor.h"

#include <cstring>

#include "ocr/RecognizeDocument/ColorCells.h"
#include "ocr/RecognizeDocument/ColorClustIsNear.h"
#include "ocr/RecognizeDocument/ColorFrame.h"
#include "ocr/RecognizeDocument/ColorLineSplit.h"
#include "ocr/RecognizeDocument/ColorRegions.h"

uint32_t document_color_analysis(void* dib, const OcrBitImage* bilevel, const DocumentOptions* options,
                                 DocNode* root, int resolution, ColorPalette* palette, ColorBoundaryGroups** groups,
                                 CellFrameColors** frames) {
    *groups = nullptr;
    *frames = nullptr;
    // Both outputs are already null here, so a caller can tell what exists after any return.
    if (!frame_analysis_prepare(groups, root, resolution)) return 0x60001;
    // The measurements read the working resolution from the page.
    const int32_t ppm = static_cast<int32_t>(resolution * 100 / 2.54);
    // Offsets 24 and 28 are the horizontal and vertical pixels-per-metre fields of a
    // BITMAPINFOHEADER; a resolution of 300 gives 30000 / 2.54, stored as 11811.
    std::memcpy(static_cast<uint8_t*>(dib) + 24, &ppm, 4);
    std::memcpy(static_cast<uint8_t*>(dib) + 28, &ppm, 4);
    const int rc = assign_document_colors(dib, bilevel, bilevel, options, nullptr, nullptr, nullptr, root, palette,
                                          frames);
    // Code 1 is mapped to the common out-of-memory status, while a code of 5 becomes 0x60005.
    if (rc) return rc == 1 ? 0x10001 : 0x60000 + static_cast<uint32_t>(rc);
    // The page's colour regions per table, from the colours the clustering
    // step gave the nodes.
    ColorRegionClustering regions{};
    if (!cluster_table_regions(root, &regions)) return 0x10001;
    const int collected = collect_table_colors(*groups, &regions);
    // Released before the result is tested, so both the success and the failure path drop the
    // regions.
    free_region_clustering(&regions);
    // The chain short-circuits: each step works on what the previous one left and none runs after
    // a failure.
    if (!collected || !color_pieces_into_runs(*groups, palette) || !place_runs(*groups, palette) ||
        !split_lines_by_color(root, palette) || !build_color_cells(root, palette) ||
        !refine_color_cells(*groups, root, palette))
        return 0x10001;
    return 0;
}
