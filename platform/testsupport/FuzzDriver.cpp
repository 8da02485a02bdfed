// Runs a fuzz target (LLVMFuzzerTestOneInput) as an ordinary test: every file
// of the seed corpus, then a fixed number of deterministic mutations of the
// seeds, each under a fresh state root. A crash or sanitizer report fails the
// test, and so does an input that leaves blocks held when the target counts
// them (FuzzDriver.h); the same run always feeds the same inputs, so a
// failure repeats.
//   <program> <corpus folder> [runs]
#include "platform/testsupport/FuzzDriver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Null in a target that counts nothing.
extern "C" long KorvaneFuzzHeldBlocks() __attribute__((weak));

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadCorpus(const fs::path& dir, std::vector<fs::path>* files) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) files->push_back(e.path());
    std::sort(files->begin(), files->end());
    std::vector<std::string> seeds;
    for (const auto& f : *files) {
        std::ifstream in(f, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// Byte-level mutations that reach most parser edge cases: flips, interesting
// bytes, cut, repeated and spliced chunks.
std::string Mutate(const std::vector<std::string>& seeds, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    std::string s = seeds[pick(seeds.size())];
    static const char kInteresting[] = {'\0', '\n', '\r', '=', '[', ']', ';', '\\', '"', '%', ' ',
                                        '\t', '\x7f', '\xff', '\x80', '|', '#', '/', '.', '-'};
    const int steps = 1 + int(pick(6));
    for (int i = 0; i < steps; ++i) {
        switch (pick(7)) {
        case 0:
            if (!s.empty()) s[pick(s.size())] ^= char(1u << pick(8));
            break;
        case 1:
            if (!s.empty()) s[pick(s.size())] = kInteresting[pick(sizeof kInteresting)];
            break;
        case 2:
            s.insert(s.begin() + pick(s.size() + 1), kInteresting[pick(sizeof kInteresting)]);
            break;
        case 3:
            if (!s.empty()) s.resize(pick(s.size()));
            break;
        case 4:
            if (!s.empty()) {
                size_t at = pick(s.size()), len = 1 + pick(std::min<size_t>(s.size() - at, 64));
                s.erase(at, len);
            }
            break;
        case 5:
            if (!s.empty() && s.size() < (1u << 16)) {
                size_t at = pick(s.size()), len = 1 + pick(std::min<size_t>(s.size() - at, 256));
                std::string chunk = s.substr(at, len);
                size_t times = 1 + pick(8);
                for (size_t t = 0; t < times; ++t) s.insert(pick(s.size() + 1), chunk);
            }
            break;
        default: {
            const std::string& other = seeds[pick(seeds.size())];
            if (!other.empty()) {
                size_t at = pick(other.size());
                s.insert(pick(s.size() + 1), other.substr(at, 1 + pick(other.size() - at)));
            }
        }
        }
    }
    return s;
}

// Runs one input; false when it left more blocks held than before it.
// `held` is what the target held before and is left at what it holds after.
bool RunOne(const std::string& input, const fs::path& base, size_t index, long* held) {
    fs::path root = base / std::to_string(index);
    fs::create_directories(root);
    setenv("KORVANE_ROOT", root.c_str(), 1);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    std::error_code ec;
    fs::remove_all(root, ec);
    if (!KorvaneFuzzHeldBlocks) return true;
    const long before = *held;
    *held = KorvaneFuzzHeldBlocks();
    return *held <= before;
}

// Names the input that left blocks held and fails the run. A mutation is
// written out into a folder of its own (kept), which the program replays as
// its corpus with no mutations.
[[noreturn]] void FailHeld(const char* program, const std::string& what, const std::string* mutation, long held,
                           const fs::path& base) {
    std::string replay;
    std::error_code ec;
    if (!mutation) {
        fs::remove_all(base, ec);
    } else {
        const fs::path dir = base / "held";
        fs::create_directories(dir, ec);
        std::ofstream(dir / "input", std::ios::binary) << *mutation;
        replay = ", written to " + (dir / "input").string() + " (replay: " + program + " " + dir.string() + " 0)";
    }
    std::fprintf(stderr, "%s: %s left %ld more blocks held than before it%s\n", program, what.c_str(), held,
                 replay.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [runs]\n", argv[0]);
        return 2;
    }
    const long runs = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 2000;
    std::vector<fs::path> files;
    std::vector<std::string> seeds = ReadCorpus(argv[1], &files);
    if (seeds.empty()) {
        std::fprintf(stderr, "%s: no seed files in %s\n", argv[0], argv[1]);
        return 2;
    }
    char tmpl[] = "/tmp/korvane-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const fs::path base = tmpl;
    size_t index = 0;
    long held = KorvaneFuzzHeldBlocks ? KorvaneFuzzHeldBlocks() : 0;
    for (size_t i = 0; i < seeds.size(); ++i) {
        const long before = held;
        if (!RunOne(seeds[i], base, index++, &held))
            FailHeld(argv[0], "seed " + files[i].string(), nullptr, held - before, base);
    }
    std::mt19937 rng(0x4b6f7276u);
    for (long i = 0; i < runs; ++i) {
        const std::string input = Mutate(seeds, rng);
        const long before = held;
        if (!RunOne(input, base, index++, &held))
            FailHeld(argv[0], "mutation " + std::to_string(i + 1) + " of " + std::to_string(runs), &input,
                     held - before, base);
    }
    std::error_code ec;
    fs::remove_all(base, ec);
    std::printf("%zu inputs (%zu seeds, %ld mutations), no failure%s\n", index, seeds.size(), runs,
                KorvaneFuzzHeldBlocks ? ", none left a block held" : "");
    return 0;
}
