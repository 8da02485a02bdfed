/*
 * Wraps the input's region in a minimal document, one root node with one text block, and runs the
 * text recognition on that block, so that the character sizes can be read from the resulting tree.
 * Input is checked first, then the tree is built, and only then is it handed out and recognised.
 */
#include "ocr/RecognizeDocument/CharSizeEstimation.h"

#include "ocr/RecognizeDocument/DocumentChecks.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RegionRecognition.h"
#include "ocr/base/TrackedAlloc.h"

OCR_EXPORT uint32_t yobl_ocr_charsize_estimation(const DocumentInput* input, const DocumentOptions* options,
                                                 DocumentStructure** out) {
    if (!out) return 0x20002;
    *out = nullptr;
    if (!input || !input->image || !options) return 0x20002;
    DocumentImage image{};
    DocumentOptions opts{};
    if (!document_image_read(input->image, &image) || !document_options_read(options, &opts)) return 0x20002;
    // The recognition reads the region's pixels: a region outside the
    // bitmap is refused before anything is read.
    if (const uint32_t rc = check_document_image(&image)) return 0x20000 | rc;
    // The recognition takes no exclusions; only the region is brought inside.
    if (clamp_document_region(&image, nullptr, 0) < 0) return 0x20009;
    auto* doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    auto* root = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    auto** blocks = static_cast<DocBlock**>(OCR_CALLOC(1, sizeof(DocBlock*)));
    auto* block = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    // All four allocations are tested together, so one exit gives back whichever of them
    // succeeded; *out is still null at that point.
    if (!doc || !root || !blocks || !block) {
        OCR_FREE(doc);
        OCR_FREE(root);
        OCR_FREE(blocks);
        OCR_FREE(block);
        return 1;
    }
    // Taken after the clamp, so node and block both carry the clamped box, not the one the caller
    // passed.
    const OcrBox region{image.region[0], image.region[1], image.region[2], image.region[3]};
    root->box = region;
    root->blocks = blocks;
    root->block_count = 1;
    block->node = root;
    block->kind = kDocBlockText;
    block->box = region;
    blocks[0] = block;
    doc->root = root;
    *out = doc;
    // Points at the local image copy, because that one holds the clamped region.
    const DocumentInput in{&image, input->chars, input->char_count};
    return callBinaryRecognition(&in, &opts, block, nullptr, kRegionText);
}
