// bench_key_derivation [runs]: the bare key derivation of the database cipher
// (PBKDF2-HMAC-SHA512, 256,000 iterations), the floor under every run of the program.
// Prints the median wall and CPU seconds of one derivation.

#include "data/page_cipher.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const pt::data::Salt salt = pt::data::randomSalt();
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        pt::data::PageKeys keys("bench passphrase", salt);
        cpu.push_back(cpuSeconds() - cpuStart);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%.3f %.3f\n", median(wall), median(cpu));
    return 0;
}
