// bench_key_derivation [runs]: the key derivation of the database cipher
// (PBKDF2-HMAC-SHA512, 256,000 iterations), the floor under every run of the program.
// Prints the median wall and CPU seconds of one derivation, two lines: OpenSSL's
// PKCS5_PBKDF2_HMAC (the bare derivation the targets are stated against), then the
// program's own (both keys of a database, as a connection derives them).

#include "data/page_cipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr char kPassphrase[] = "bench passphrase";

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(int runs, const std::function<void()>& derive)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        derive();
        cpu.push_back(cpuSeconds() - cpuStart);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%.3f %.3f\n", median(wall), median(cpu));
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const pt::data::Salt salt = pt::data::randomSalt();
    measure(runs, [&] {
        std::array<unsigned char, 32> key{};
        if (PKCS5_PBKDF2_HMAC(kPassphrase, sizeof kPassphrase - 1, salt.data(), static_cast<int>(salt.size()),
                              pt::data::kKdfIterations, EVP_sha512(), static_cast<int>(key.size()),
                              key.data()) != 1)
            std::exit(1);
    });
    measure(runs, [&] { pt::data::PageKeys keys(kPassphrase, salt); });
    return 0;
}
