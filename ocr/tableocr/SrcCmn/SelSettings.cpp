/*
 * Defines the shared settings objects and switches the mode flags as one set; a code other than 0
 * or 1 is refused before a flag is written.
 */
#include "ocr/tableocr/SrcCmn/SelSettings.h"

TablePageGlobals g_tablePage;
TableModeFlags g_tableMode;

int set_mode_flags(int code) {
    if (code != 0 && code != 1) return 1;
    const bool first = code == 0;
    g_tableMode.speckX = g_tableMode.speckY = first ? 1 : 2;
    g_tableMode.markCorners = first ? 1 : 0;
    g_tableMode.keepDiagonal = first ? 1 : 0;
    g_tableMode.completionLimit = first ? 20 : 40;
    g_tableMode.scaleRects = first ? 1 : 0;
    g_tableMode.fullThreshold = first ? 1 : 0;
    g_tableMode.tateCompletion = first ? 0 : 1;
    return 0;
}
