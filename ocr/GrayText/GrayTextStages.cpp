#include "ocr/GrayText/GrayTextStages.h"

uint32_t gray_text_init(void*, void*, void*, void*, void*) { return kGrayTextNotSupported; }
void gray_text_release() {}
