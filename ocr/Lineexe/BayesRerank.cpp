#include "ocr/Lineexe/BayesRerank.h"

#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/GlobalData.h"

int bayes_rerank_candidates(const uint8_t*, DetailEntry* list, int count, uint32_t*, RecognitionWork* work) {
    const DictionarySet* set = work->dictionaries;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (list[i].index < set->code_count) list[n++] = DetailEntry{set->code_list[list[i].index], list[i].dist};
    return n;
}
