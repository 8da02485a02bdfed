// The stages of region segmentation that turn the labelled components of a
// 1-bit region into component records, text lines and blocks: the component
// filters, the test that sets apart components of given figure boxes, and
// the region flavour of the stage driver (given figure boxes, no
// discrimination passes).
#pragma once

#include <cstdint>

struct PtrList;
struct RegionBox;
struct SegComponent;

// 1 when the component takes part: at least 4 pixels in one direction.
int docseg_component_passes(const SegComponent& c);
// The layout flavour's filter: the minimum size 3, raised (up to 10) when
// there are more than 5000 components so that about 5000 remain. Writes a
// new tracked array of the kept components (null when none) and their
// number; 0, or 1 when memory runs out.
int docseg_filter_components(const SegComponent* in, int count, SegComponent** out, int* out_count);
// 1 when the component is a thin line, or large and matching a given box
// (region coordinates) on all four edges within resolution / 100; else 0.
int docseg_component_excluded(const SegComponent& c, int resolution, const RegionBox* given, int given_count);
// The region flavour: the components that pass and are not excluded, their
// nested boxes merged, the given boxes (page coordinates; origin_x and
// origin_y the region's) as separators of kind 0x20 in S, the component
// records in C, and the tree line extraction (selector = mode) into W, L
// and B; B is the first region list. With new_textblock the lines step is
// left to the caller (the tree text-block extraction of the region entry):
// C and S are ready for it and W, L and B stay empty. 0; 1 no memory; 8 no
// usable component; a step's code.
int docseg_stages_region(const SegComponent* components, int count, int width, int height, int resolution, int mode,
                         const RegionBox* given, int given_count, int origin_x, int origin_y, int new_textblock,
                         PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S);
