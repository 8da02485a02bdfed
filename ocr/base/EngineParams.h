// The engine parameters: named values a host sets as text, kept as short
// strings (at most 10 characters) and read through one getter per parameter
// with its type and default. Process-wide; emptied by every successful
// start-up.
#pragma once

#include <cstdint>

// Sets a parameter (value null or empty: back to its default; over 10
// characters: not stored). EnableProfile switches the profiler at once and
// is not stored. 0 when stored, cleared or switched; non-zero for a null
// name, a name not in the table (names are case-sensitive) or a value too
// long.
uint32_t engine_param_set(const char* name, const char* value);
// Empties every slot.
void engine_param_reset_all();

#define OCR_ENGINE_PARAMS(FLAG, INT, REAL)                    \
    FLAG(RecognizeHorzStrInVertStr, false)                    \
    FLAG(RecoveryLangMiss, false)                             \
    FLAG(DecideCandByVote, false)                             \
    FLAG(CompressSameCand, true)                              \
    INT(DivTouchDistanceTh, 1000)                             \
    INT(CenparmiClassifierType, 1)                            \
    FLAG(UseOnlineLexicon, false)                             \
    FLAG(OnlineLexiconApplyWordFreq, true)                    \
    INT(OnlineLexiconLngSubsToRun, -1)                        \
    FLAG(RecognizeDataAreaNoLimitCategory, false)             \
    FLAG(UseCenparmiEngine, true)                             \
    FLAG(RemoveJapaneseHalfSymbols, false)                    \
    REAL(SameCharSizeTh, 0.3)                                 \
    FLAG(TextColorByTB, false)                                \
    FLAG(UseContrastFreeWithNewTB, true)                      \
    FLAG(NewTBEveryCells, true)                               \
    INT(KeisenHeightMax, 0)                                   \
    INT(SeparatorHeightMax, 0)                                \
    FLAG(UseLayoutStructure2OnSegmentColorRecognition, false) \
    FLAG(ForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition, false) \
    INT(BigCharTh, 0)                                         \
    FLAG(RemoveBigCharOnLayoutStructure, false)               \
    FLAG(UseHandTypeCheck, false)                             \
    FLAG(OutputHandText, false)                               \
    FLAG(RecognizeHandText, true)                             \
    FLAG(NewTBOnlyEnglish, false)                             \
    FLAG(UseANKSEngine, false)                                \
    FLAG(DeskewByANKS, false)                                 \
    FLAG(DeslantByANKS, false)                                \
    FLAG(ForceRowExtractWhenTB, false)                        \
    FLAG(RemoveOverlapTBs, true)                              \
    FLAG(UseThread, false)                                    \
    INT(TblMaxLabel, 0)

#define OCR_DECLARE_FLAG(name, def) int engine_param_##name();
#define OCR_DECLARE_INT(name, def) int engine_param_##name();
#define OCR_DECLARE_REAL(name, def) double engine_param_##name();
OCR_ENGINE_PARAMS(OCR_DECLARE_FLAG, OCR_DECLARE_INT, OCR_DECLARE_REAL)
#undef OCR_DECLARE_FLAG
#undef OCR_DECLARE_INT
#undef OCR_DECLARE_REAL
