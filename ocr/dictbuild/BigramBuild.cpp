// The bigram table builder: character-pair statistics in the engine's table
// format, from word lists of Debian packages.
//   kvr_bigrambuild ascii FORWARD BACKWARD WORDLIST...
//     Latin tables (codes as stored) from word lists of one word a line
//     (wamerican, wbritish); the boundary code stands before and after
//     each word.
//   kvr_bigrambuild jis FORWARD CSV...
//     the Shift_JIS mode's forward table (codes stored as JIS X 0208) from
//     the EUC-JP word lists of mecab-ipadic: each entry's written form and
//     its katakana reading count as words, each between boundary codes.
// An entry's probability is its code's share of all codes; a successor's is
// the probability of the successor code after (forward) or before
// (backward) the entry's code. Deterministic: the files follow the counts.
#include "ocr/dictbuild/BigramWords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxSuccessors = 200;

struct Counts {
    std::map<uint16_t, double> unigram;
    std::map<uint16_t, std::map<uint16_t, double>> pairs;  // entry code -> successor code -> count
};

void PutU16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void PutI32(std::string& s, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
}
int32_t Log(double p) { return static_cast<int32_t>(std::lround(std::log(p) * 100000)); }

// Adds a word's codes: unigrams, and pairs (previous -> current) into
// forward, (next -> current) into backward (when given).
void AddWord(const std::vector<uint16_t>& w, Counts& forward, Counts* backward) {
    for (size_t i = 0; i < w.size(); ++i) {
        forward.unigram[w[i]] += 1;
        if (backward) backward->unigram[w[i]] += 1;
        if (i > 0) forward.pairs[w[i - 1]][w[i]] += 1;
        if (backward && i + 1 < w.size()) backward->pairs[w[i + 1]][w[i]] += 1;
    }
}

bool WriteTable(const std::string& path, const Counts& c) {
    double total = 0;
    for (const auto& [code, n] : c.unigram) total += n;
    std::string s;
    PutI32(s, 0);
    s.append("bpr_ver1", 8);
    PutU16(s, static_cast<uint16_t>(std::min<size_t>(c.unigram.size(), 65535)));
    PutI32(s, Log(1.0 / std::max<size_t>(1, c.unigram.size())));
    PutI32(s, Log(1.0 / std::max(1.0, total)));
    size_t written = 0;
    for (const auto& [code, n] : c.unigram) {
        if (++written > 65535) break;
        PutU16(s, code);
        PutI32(s, Log(n / total));
        std::vector<std::pair<double, uint16_t>> next;
        double from = 0;
        const auto it = c.pairs.find(code);
        if (it != c.pairs.end())
            for (const auto& [second, m] : it->second) {
                next.emplace_back(m, second);
                from += m;
            }
        // The most frequent successors (ties by code), at most kMaxSuccessors.
        std::sort(next.begin(), next.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        if (next.size() > kMaxSuccessors) next.resize(kMaxSuccessors);
        PutU16(s, static_cast<uint16_t>(next.size()));
        for (const auto& [m, second] : next) {
            PutU16(s, second);
            PutI32(s, Log(m / from));
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    out.close();
    if (!out) std::fprintf(stderr, "kvr_bigrambuild: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// Adds the JIS X 0208 words of an EUC-JP text, each between boundary codes.
void EucWords(const std::string& field, Counts& forward) {
    for (std::vector<uint16_t>& w : bigram_euc_words(field)) {
        w.insert(w.begin(), kBigramBoundaryJis);
        w.push_back(kBigramBoundaryJis);
        AddWord(w, forward, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "ascii" && argc >= 5) {
        Counts forward, backward;
        for (int a = 4; a < argc; ++a) {
            std::ifstream in(argv[a]);
            if (!in) {
                std::fprintf(stderr, "kvr_bigrambuild: cannot read %s\n", argv[a]);
                return 1;
            }
            std::string line;
            while (std::getline(in, line)) {
                std::vector<uint16_t> w = bigram_ascii_word(line);
                if (w.empty()) continue;
                w.insert(w.begin(), kBigramBoundaryStored);
                w.push_back(kBigramBoundaryStored);
                AddWord(w, forward, &backward);
            }
        }
        return WriteTable(argv[2], forward) && WriteTable(argv[3], backward) ? 0 : 1;
    }
    if (mode == "jis" && argc >= 4) {
        Counts forward;
        for (int a = 3; a < argc; ++a) {
            std::ifstream in(argv[a], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "kvr_bigrambuild: cannot read %s\n", argv[a]);
                return 1;
            }
            std::string line;
            while (std::getline(in, line)) {
                // Field 1 is the written form, field 12 the reading.
                size_t start = 0;
                for (int field = 1; start <= line.size(); ++field) {
                    const size_t end = std::min(line.find(',', start), line.size());
                    if (field == 1 || field == 12) EucWords(line.substr(start, end - start), forward);
                    start = end + 1;
                }
            }
        }
        return WriteTable(argv[2], forward) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: kvr_bigrambuild ascii FORWARD BACKWARD WORDLIST... | jis FORWARD CSV...\n");
    return 2;
}
