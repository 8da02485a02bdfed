#include "ocr/RecognizeDocument/CellTagging.h"

int cell_tagging_color(int, DocCell*, int) { return kCellTaggingNotSupported; }
