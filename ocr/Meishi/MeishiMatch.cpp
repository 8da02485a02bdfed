#include "ocr/Meishi/MeishiMatch.h"

#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstdio>
#include <cstring>

namespace {

// Lines of at most 255 characters; a longer one reads as several.
constexpr int kLineChars = 255;

// The lines of the file, each without its end ("\n" or "\r\n").
class LineReader {
public:
    explicit LineReader(std::FILE* f) : f_(f) {}

    // The next line into line (kLineChars + 1 bytes); false at the end of
    // the file. *blank is set for a line that is only its end. A line longer
    // than kLineChars goes on in the next call; the end that follows a full
    // piece belongs to it, so it makes no blank line.
    bool Next(char* line, bool* blank) {
        int n = 0;
        for (;;) {
            const int c = Get();
            if (c == EOF) {
                if (n == 0) return false;
                break;
            }
            if (c == '\n' || (c == '\r' && AtNewline())) break;
            line[n++] = static_cast<char>(c);
            if (n == kLineChars) {
                TakeLineEnd();
                break;
            }
        }
        line[n] = '\0';
        *blank = n == 0;
        return true;
    }

    // Back to the file's start; false when the file cannot be rewound.
    bool Rewind() {
        held_ = EOF;
        return std::fseek(f_, 0, SEEK_SET) == 0;
    }

private:
    int Get() {
        if (held_ != EOF) {
            const int c = held_;
            held_ = EOF;
            return c;
        }
        return std::getc(f_);
    }

    // After a carriage return: true (and the newline taken) when a newline
    // follows, so that the pair ends the line.
    bool AtNewline() {
        const int d = Get();
        if (d == '\n') return true;
        if (d != EOF) std::ungetc(d, f_);
        return false;
    }

    void TakeLineEnd() {
        const int c = Get();
        if (c == '\n' || c == EOF) return;
        if (c == '\r' && AtNewline()) return;
        held_ = c;
    }

    std::FILE* f_;
    int held_ = EOF;  // a character read ahead, given back by Get
};

// Counts the groups of consecutive non-blank lines from the file's start.
int32_t CountEntries(LineReader& in, char* line) {
    int32_t n = 0;
    bool inside = false, blank = false;
    while (in.Next(line, &blank)) {
        if (blank) {
            inside = false;
        } else if (!inside) {
            inside = true;
            ++n;
        }
    }
    return n;
}

// Reads up to the next non-blank line (the header); false at end of file.
bool NextHeader(LineReader& in, char* line) {
    bool blank = false;
    while (in.Next(line, &blank))
        if (!blank) return true;
    return false;
}

// Reads the next keyword line of the entry into line; false at a blank line
// or the end of the file.
bool NextKeywordLine(LineReader& in, char* line) {
    bool blank = false;
    return in.Next(line, &blank) && !blank;
}

int ReadPasses(std::FILE* f, YOBLOCR_KEYWORD** entries, int32_t* entry_count, MatchScore** scores) {
    LineReader in(f);
    char line[kLineChars + 1];
    const int32_t n = CountEntries(in, line);
    if (std::ferror(f) || n == 0) return kMeishiDbBad;
    *entries = static_cast<YOBLOCR_KEYWORD*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(YOBLOCR_KEYWORD)));
    if (!*entries) return kMeishiNoMemory;
    *entry_count = n;
    *scores = static_cast<MatchScore*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(MatchScore)));
    if (!*scores) return kMeishiNoMemory;

    // Second pass: the number of keyword lines of each entry.
    if (!in.Rewind()) return kMeishiDbBad;
    for (int32_t e = 0; e < n; ++e) {
        if (!NextHeader(in, line)) return kMeishiDbBad;
        int32_t k = 0;
        while (NextKeywordLine(in, line)) ++k;
        if (k == 0) continue;
        YOBLOCR_KEYWORD& entry = (*entries)[e];
        entry.items = static_cast<ItemExtractInfo*>(OCR_CALLOC(static_cast<size_t>(k), sizeof(ItemExtractInfo)));
        if (!entry.items) return kMeishiNoMemory;
        entry.item_count = k;
        (*scores)[e].weights = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(k), sizeof(int32_t)));
        if (!(*scores)[e].weights) return kMeishiNoMemory;
    }

    // Third pass: identifiers, weights and keywords. A field a line does not
    // hold stays 0 (the identifier, the weight) or empty (the keyword): the
    // rest of the database is still read.
    if (!in.Rewind()) return kMeishiDbBad;
    for (int32_t e = 0; e < n; ++e) {
        if (!NextHeader(in, line)) return kMeishiDbBad;
        MatchScore& score = (*scores)[e];
        // The number that starts the header; the rest is the entry's name.
        if (std::sscanf(line, "%d", &score.id) != 1) score.id = 0;
        YOBLOCR_KEYWORD& entry = (*entries)[e];
        for (int32_t j = 0; j < entry.item_count; ++j) {
            if (!NextKeywordLine(in, line)) return kMeishiDbBad;
            ItemExtractInfo& item = entry.items[j];
            item.text = static_cast<char*>(OCR_CALLOC(std::strlen(line) + 1, 1));
            if (!item.text) return kMeishiNoMemory;
            // The keyword is the first token after the weight.
            if (std::sscanf(line, "%d %s", &score.weights[j], item.text) < 1) score.weights[j] = 0;
        }
        // The file was read to the entry's end in the second pass; a line
        // more now means it changed under the reader.
        if (NextKeywordLine(in, line)) return kMeishiDbBad;
    }
    return std::ferror(f) ? kMeishiDbBad : 0;
}

// The line records that the recognition added from index first on belong to
// no region, so the document's release would not reach them: they are
// released here once the extraction is done, and their characters unlinked.
void ReleaseLooseLines(DocumentStructure* doc, uint32_t first) {
    if (!doc || !doc->lines) return;
    uint32_t kept = first;
    for (uint32_t i = first; i < doc->line_count; ++i) {
        DocLine* line = doc->lines[i];
        if (line && line->block) {
            doc->lines[kept++] = line;
            continue;
        }
        for (uint32_t k = 0; line && line->chars && k < line->char_count; ++k)
            if (line->chars[k] && line->chars[k]->line == line) line->chars[k]->line = nullptr;
        if (line) OCR_FREE(line->chars);
        OCR_FREE(line);
    }
    for (uint32_t i = kept; i < doc->line_count; ++i) doc->lines[i] = nullptr;
    doc->line_count = kept;
}

uint32_t Packed(const uint16_t* r, int k) { return r[2 * k] | static_cast<uint32_t>(r[2 * k + 1]) << 16; }

}  // namespace

int mis_ReadMeishiDB(const char* path, YOBLOCR_KEYWORD** entries, int32_t* entry_count, MatchScore** scores) {
    *entries = nullptr;
    *entry_count = 0;
    *scores = nullptr;
    std::FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) return kMeishiDbBad;
    const int rc = ReadPasses(f, entries, entry_count, scores);
    std::fclose(f);
    return rc;
}

void mis_FreeMeishiDB(YOBLOCR_KEYWORD* entries, int32_t entry_count, MatchScore* scores) {
    for (int32_t e = 0; scores && e < entry_count; ++e) OCR_FREE(scores[e].weights);
    OCR_FREE(scores);
    ext_FreeKeyWord(entries, entry_count);
}

int match_score_entries(const YOBLOCR_KEYWORD* entries, int32_t entry_count, MatchScore* scores) {
    for (int32_t e = 0; e < entry_count; ++e) {
        const YOBLOCR_KEYWORD& entry = entries[e];
        MatchScore& score = scores[e];
        uint32_t points = 0;
        // The weights' true sum: a 32-bit one could wrap to 0 and divide by it.
        int64_t weight_sum = 0;
        for (int32_t j = 0; j < entry.item_count; ++j) {
            const ItemExtractInfo& item = entry.items[j];
            float best = 0.0f;
            for (int32_t w = 0; item.words && w < item.word_count; ++w)
                if (item.words[w].match_ratio > best) best = item.words[w].match_ratio;
            const uint32_t scaled = static_cast<uint32_t>(score.weights[j]) * 1000u;
            points += static_cast<uint32_t>(static_cast<double>(scaled) * best + 0.5);
            weight_sum += score.weights[j];
        }
        score.score = weight_sum < 1 ? 0u : static_cast<uint32_t>(points / static_cast<uint64_t>(weight_sum));
    }
    return 0;
}

int mis_SetMatchResult(const YOBLOCR_KEYWORD*, int32_t entry_count, const MatchScore* scores, MatchResult** result,
                       int32_t* count) {
    const int32_t wanted = *count > 0 ? *count : 0;
    const int32_t n = wanted < entry_count ? wanted : entry_count;
    *count = 0;
    if (n <= 0) return 0;
    auto* list = static_cast<MatchResult*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(MatchResult)));
    if (!list) return kMeishiNoMemory;
    int32_t placed = 0;
    for (int32_t e = 0; e < entry_count; ++e) {
        const uint32_t s = scores[e].score;
        int32_t at = 0;
        while (at < placed && list[at].score >= s) ++at;
        if (at >= n) continue;  // behind a full list
        const int32_t last = placed < n ? placed : n - 1;
        std::memmove(list + at + 1, list + at, sizeof(MatchResult) * static_cast<size_t>(last - at));
        list[at] = MatchResult{scores[e].id, s};
        if (placed < n) ++placed;
    }
    *result = list;
    *count = n;
    return 0;
}

uint32_t document_matching_run(const void* page, const void* options, DocumentStructure** document,
                               MatchResult** result, int32_t* count) {
    if (!document || !result || !count) return kMeishiDbBad;
    const auto* input = static_cast<const DocumentInput*>(page);
    const uint32_t first_line = *document ? (*document)->line_count : 0;
    int rc = ext_make_result(input, static_cast<const DocumentOptions*>(options), document, 0);

    DocumentStructure* doc = *document;
    if (!doc) {
        doc = *document = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
        if (!doc && !rc) rc = kMeishiNoMemory;
    }
    if (doc && !ext_ensure_root_page(doc) && !rc) rc = kMeishiNoMemory;

    YOBLOCR_KEYWORD* entries = nullptr;
    int32_t entry_count = 0;
    MatchScore* scores = nullptr;
    if (!rc) rc = mis_ReadMeishiDB("meishi_db.txt", &entries, &entry_count, &scores);
    if (!rc) {
        const DocumentImage* im = input ? input->image : nullptr;
        if (!im) {
            rc = kMeishiDbBad;
        } else {
            rc = extract_word_run(im->resolution, Packed(im->region, 0), Packed(im->region, 1), im->exclusions,
                                  im->exclusion_count, doc, entries, entry_count, doc->char_count);
        }
    }
    if (!rc) rc = match_score_entries(entries, entry_count, scores);
    if (!rc) rc = mis_SetMatchResult(entries, entry_count, scores, result, count);
    mis_FreeMeishiDB(entries, entry_count, scores);
    ReleaseLooseLines(doc, first_line);
    return static_cast<uint32_t>(rc);
}
