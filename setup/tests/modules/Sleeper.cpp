// A program that only waits (at most 60 s), standing for another program
// in the process tests.
#include <chrono>
#include <thread>

int main() {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
