// Filler cells for the second-generation driver: the one cell-fill step of
// both drivers (ls_cell_fill), under the name the driver calls it by.
#include "ocr/logstructure/LsSteps.h"

uint32_t ls_fill_empty_boxes(LsWork* w) { return ls_cell_fill(w); }
