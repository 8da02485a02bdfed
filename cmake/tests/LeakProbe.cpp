// Leaks one block from a function of ours when asked to, so that the test of
// the leak filter sees a real report with a frame of ours in it.
#include <cstdio>
#include <cstring>

namespace {

__attribute__((noinline)) int* KeepABlock() {
    static int* volatile kept = nullptr;
    kept = new int[16];
    int* block = kept;
    kept = nullptr;
    return block;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "leak") == 0) {
        int* block = KeepABlock();
        block[0] = 1;
        std::printf("[  PASSED  ] 1 test.\n");
        return 0;
    }
    std::printf("[  PASSED  ] 1 test.\n");
    return 0;
}
