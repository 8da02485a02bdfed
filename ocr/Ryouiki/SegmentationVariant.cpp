/*
 * Holds the segmentation variant in one process-wide atomic integer; relaxed order keeps values
 * whole but orders no other memory.
 */
#include "ocr/Ryouiki/SegmentationVariant.h"

#include <atomic>

namespace segmentation_variant_impl {
std::atomic<int> value{-1};
}  // namespace segmentation_variant_impl

void segmentation_variant_set(int v) { segmentation_variant_impl::value.store(v, std::memory_order_relaxed); }
int segmentation_variant() { return segmentation_variant_impl::value.load(std::memory_order_relaxed); }
