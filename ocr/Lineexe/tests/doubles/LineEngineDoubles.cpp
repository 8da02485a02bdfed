// Test doubles of the outside line engines, built from this one source:
// ANKS_DOUBLE "ANKSEngine.dll", ALNUM_DOUBLE "AlphaNumericRecogEngine.dll",
// LEXICON_DOUBLE "OnlineLexicon.dll". The two recognisers cut their image
// into characters at the columns without ink, as a plain segmenter would,
// so that the boxes they answer are the drawn ink boxes; the codes and
// scores are fixed values the tests read back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

using W = uintptr_t;

namespace {

struct Box {
    int x1, y1, x2, y2;
};

// Characters of the window (x1..x2, y1..y2) of an image whose pixel (x, y)
// is black when black(x, y).
template <typename Black>
std::vector<Box> Segment(int x1, int y1, int x2, int y2, Black black) {
    std::vector<Box> out;
    bool in = false;
    Box cur{};
    for (int x = x1; x <= x2 + 1; ++x) {
        int top = -1, bottom = -1;
        if (x <= x2)
            for (int y = y1; y <= y2; ++y)
                if (black(x, y)) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        if (top >= 0) {
            if (!in) cur = Box{x, top, x, bottom}, in = true;
            cur.x2 = x;
            if (top < cur.y1) cur.y1 = top;
            if (bottom > cur.y2) cur.y2 = bottom;
        } else if (in) {
            out.push_back(cur);
            in = false;
        }
    }
    return out;
}

}  // namespace

#ifdef ANKS_DOUBLE
namespace {
// The layout of the engine's result record (60 bytes).
struct Record {
    uint16_t pairs[10][2];
    int32_t confidence;
    int16_t box[4];
    int16_t frame[4];
};
static_assert(sizeof(Record) == 60);
int g_calls = 0, g_silent = 0, g_frees = 0;
W g_last[3] = {};
}  // namespace

DOUBLE_EXPORT int init_anks_engine(const char*) { return 0; }
DOUBLE_EXPORT int end_anks_engine() { return 0; }
// Recognises the line box (x1 | y1 << 16, x2 | y2 << 16) of the 1-bit image;
// the silent call answers no character.
DOUBLE_EXPORT int recog_anks(W image, W width, W, W mask, W start, W end, W deskew, W deslant, W result, W count) {
    ++g_calls;
    g_last[0] = mask, g_last[1] = deskew, g_last[2] = deslant;
    *reinterpret_cast<Record**>(result) = nullptr;
    *reinterpret_cast<int32_t*>(count) = 0;
    if (g_calls == g_silent) return 0;
    const auto* pixels = reinterpret_cast<const uint8_t*>(image);
    const int stride = (static_cast<int>(width) + 7) / 8;
    const int x1 = static_cast<int>(start & 0xFFFF), y1 = static_cast<int>(start >> 16);
    const int x2 = static_cast<int>(end & 0xFFFF), y2 = static_cast<int>(end >> 16);
    const std::vector<Box> boxes = Segment(x1, y1, x2, y2, [&](int x, int y) {
        return (pixels[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8) & 1) != 0;
    });
    auto* records = static_cast<Record*>(std::calloc(boxes.size() + 1, sizeof(Record)));
    for (size_t k = 0; k < boxes.size(); ++k) {
        Record& r = records[k];
        const uint16_t pairs[4][2] = {{static_cast<uint16_t>('a' + k), static_cast<uint16_t>(10 + k)},
                                      {'b', 20}, {'c', 30}, {'z', 99}};
        std::memcpy(r.pairs, pairs, sizeof(pairs));
        const Box& b = boxes[k];
        const int16_t box[4] = {static_cast<int16_t>(b.x1 - x1), static_cast<int16_t>(b.y1 - y1),
                                static_cast<int16_t>(b.x2 - x1), static_cast<int16_t>(b.y2 - y1)};
        std::memcpy(r.box, box, sizeof(box));
        for (int i = 0; i < 4; ++i) r.frame[i] = static_cast<int16_t>(box[i] + (i < 2 ? -1 : 1));
    }
    *reinterpret_cast<Record**>(result) = records;
    *reinterpret_cast<int32_t*>(count) = static_cast<int32_t>(boxes.size());
    return 0;
}
DOUBLE_EXPORT void free_anks_result(void* result, W) {
    ++g_frees;
    std::free(result);
}

// The call (counted from 1 after the set) that answers nothing; 0 none.
DOUBLE_EXPORT void AnksLineDoubleSetSilentCall(int n) { g_calls = 0, g_silent = n; }
DOUBLE_EXPORT int AnksLineDoubleFrees() { return g_frees; }
// The category mask and the two flags of the last call.
DOUBLE_EXPORT void AnksLineDoubleLast(W out[3]) { std::memcpy(out, g_last, sizeof(g_last)); }
#endif

#if defined(ALNUM_DOUBLE) || defined(LEXICON_DOUBLE)
namespace {
struct Record {
    uint8_t code;
    uint8_t unused1[3];
    float score;
    uint8_t unused2[12];
    int32_t x1, y1, x2, y2;
};
static_assert(sizeof(Record) == 36);
}  // namespace
#endif

#ifdef ALNUM_DOUBLE
namespace {
int g_answer = 0, g_frees = 0, g_type = -1;
char g_text[256] = "";
}  // namespace

DOUBLE_EXPORT int Init() { return 0; }
DOUBLE_EXPORT int FreeEngineMemory() { return 0; }
DOUBLE_EXPORT void FreeMemInDLL(void* block) {
    if (!block) return;
    ++g_frees;
    std::free(block);
}
// Cuts the 8-bit image (1 = black) into characters; the k-th gets the k-th
// letter of the set text and the score 0.25 x (k + 1).
DOUBLE_EXPORT int AlphaNumericCharStringNN(W type, W image, W width, W height, W records, W count, W aux, W, W, W, W,
                                           W) {
    g_type = static_cast<int>(type);
    *reinterpret_cast<Record**>(records) = nullptr;
    *reinterpret_cast<int32_t*>(count) = 0;
    *reinterpret_cast<void**>(aux) = nullptr;
    if (g_answer < 0) return g_answer;
    const auto* pixels = reinterpret_cast<const uint8_t*>(image);
    const int w = static_cast<int>(width);
    const std::vector<Box> boxes = Segment(0, 0, w - 1, static_cast<int>(height) - 1,
                                           [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x] != 0; });
    auto* out = static_cast<Record*>(std::calloc(boxes.size() + 1, sizeof(Record)));
    const size_t letters = std::strlen(g_text);
    for (size_t k = 0; k < boxes.size(); ++k) {
        out[k].code = static_cast<uint8_t>(k < letters ? g_text[k] : '?');
        out[k].score = 0.25f * static_cast<float>(k + 1);
        out[k].x1 = boxes[k].x1, out[k].y1 = boxes[k].y1, out[k].x2 = boxes[k].x2, out[k].y2 = boxes[k].y2;
    }
    *reinterpret_cast<Record**>(records) = out;
    *reinterpret_cast<int32_t*>(count) = static_cast<int32_t>(boxes.size());
    *reinterpret_cast<void**>(aux) = std::malloc(16);
    return static_cast<int>(boxes.size());
}

DOUBLE_EXPORT void AlnumLineDoubleSet(const char* text, int answer) {
    std::strncpy(g_text, text, sizeof(g_text) - 1);
    g_answer = answer;
}
// Blocks released through FreeMemInDLL; the classifier type of the last call.
DOUBLE_EXPORT int AlnumLineDoubleFrees() { return g_frees; }
DOUBLE_EXPORT int AlnumLineDoubleType() { return g_type; }
#endif

#ifdef LEXICON_DOUBLE
namespace {
int g_mode = 0, g_calls = 0;
char g_text[2048] = "";
W g_params[2] = {};
}  // namespace

// Answers the records it got with the codes of the text it got and the
// scores of the score list. Mode 1 fails, mode 2 answers no record.
DOUBLE_EXPORT int nProcessLineCPP(W text, W records, W count, W out_text, W out_records, W out_count, W scores,
                                  W subsets, W word_freq, W) {
    ++g_calls;
    const auto* t = reinterpret_cast<const char*>(text);
    std::strncpy(g_text, t, sizeof(g_text) - 1);
    g_params[0] = subsets, g_params[1] = word_freq;
    if (g_mode == 1) return -1;
    const int n = g_mode == 2 ? 0 : static_cast<int>(count);
    const auto* in = reinterpret_cast<const Record*>(records);
    auto* out = reinterpret_cast<Record*>(out_records);
    const auto* s = reinterpret_cast<const float*>(scores);
    for (int i = 0; i < n; ++i) {
        out[i] = in[i];
        out[i].code = static_cast<uint8_t>(t[i]);
        out[i].score = s[i];
    }
    std::memcpy(reinterpret_cast<char*>(out_text), t, static_cast<size_t>(n));
    *reinterpret_cast<int32_t*>(out_count) = n;
    return 0;
}

DOUBLE_EXPORT void LexiconDoubleSetMode(int mode) { g_mode = mode; }
DOUBLE_EXPORT int LexiconDoubleCalls() { return g_calls; }
DOUBLE_EXPORT const char* LexiconDoubleLastText() { return g_text; }
DOUBLE_EXPORT void LexiconDoubleLastParams(W out[2]) { std::memcpy(out, g_params, sizeof(g_params)); }
#endif
