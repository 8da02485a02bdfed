// The process-wide segmentation variant switch: set to 0 for layout mode 4
// and to 1 for layout mode 5 before a region is segmented; -1 until set.
#pragma once

void segmentation_variant_set(int value);
int segmentation_variant();
