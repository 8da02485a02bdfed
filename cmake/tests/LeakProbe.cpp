// Leaks blocks from a function of ours when asked to, so that the test of
// the leak filter sees a real report with a frame of ours in it.
#include <cstdio>
#include <cstring>

namespace {

// Each block's only pointer is overwritten at once, so that no stale copy in
// a register or on the stack keeps it reachable when the process ends.
__attribute__((noinline)) void KeepABlock() {
    static int* volatile kept = nullptr;
    for (int i = 0; i < 16; ++i) {
        kept = new int[16];
        kept[0] = i;
        kept = nullptr;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "leak") == 0) KeepABlock();
    std::printf("[  PASSED  ] 1 test.\n");
    return 0;
}
