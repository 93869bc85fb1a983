// PBKDF2-HMAC-SHA512 and keyed HMAC-SHA512 over HMAC states prepared once.
//
// OpenSSL's PKCS5_PBKDF2_HMAC copies, clears and frees HMAC contexts on every
// iteration, which costs more than the two SHA-512 compressions an iteration needs.
// Here the key's inner and outer states (key XOR ipad, key XOR opad) are hashed once
// and every iteration continues from plain copies of them. The SHA512_CTX calls are
// deprecated in OpenSSL 3 in favour of EVP, whose context copies allocate; this file
// alone uses them.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace pt::crypto {

namespace {

// SHA-512 states after the key's padded block, inner and outer.
struct HmacKeyStates {
    SHA512_CTX inner;
    SHA512_CTX outer;
};

void absorbPaddedKey(SHA512_CTX& state, const std::uint8_t* key, std::uint8_t pad)
{
    std::array<std::uint8_t, SHA512_CBLOCK> block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = key[i] ^ pad;
    if (SHA512_Init(&state) != 1 || SHA512_Update(&state, block.data(), block.size()) != 1)
        throw std::runtime_error("key derivation failed");
    OPENSSL_cleanse(block.data(), block.size());
}

void prepareKey(std::span<const std::uint8_t> key, HmacKeyStates& states)
{
    // A key longer than a block is replaced by its digest, as HMAC says.
    std::array<std::uint8_t, SHA512_CBLOCK> block{};
    if (key.size() > block.size())
        SHA512(key.data(), key.size(), block.data());
    else if (!key.empty())
        std::memcpy(block.data(), key.data(), key.size());
    absorbPaddedKey(states.inner, block.data(), 0x36);
    absorbPaddedKey(states.outer, block.data(), 0x5c);
    OPENSSL_cleanse(block.data(), block.size());
}

}  // namespace

void pbkdf2HmacSha512(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                      int iterations, std::span<std::uint8_t> key)
{
    if (iterations < 1 || key.empty())
        throw std::runtime_error("key derivation failed");
    HmacKeyStates states;
    prepareKey(password, states);
    SHA512_CTX state;
    std::array<std::uint8_t, SHA512_DIGEST_LENGTH> u{};
    std::array<std::uint8_t, SHA512_DIGEST_LENGTH> t{};
    std::uint32_t blockNumber = 1;
    for (std::size_t done = 0; done < key.size(); ++blockNumber) {
        const std::uint8_t counter[4] = {
            static_cast<std::uint8_t>(blockNumber >> 24), static_cast<std::uint8_t>(blockNumber >> 16),
            static_cast<std::uint8_t>(blockNumber >> 8), static_cast<std::uint8_t>(blockNumber)};
        state = states.inner;
        SHA512_Update(&state, salt.data(), salt.size());
        SHA512_Update(&state, counter, sizeof counter);
        SHA512_Final(u.data(), &state);
        state = states.outer;
        SHA512_Update(&state, u.data(), u.size());
        SHA512_Final(u.data(), &state);
        t = u;
        for (int i = 1; i < iterations; ++i) {
            state = states.inner;
            SHA512_Update(&state, u.data(), u.size());
            SHA512_Final(u.data(), &state);
            state = states.outer;
            SHA512_Update(&state, u.data(), u.size());
            SHA512_Final(u.data(), &state);
            for (std::size_t j = 0; j < t.size(); ++j)
                t[j] ^= u[j];
        }
        const std::size_t take = std::min(t.size(), key.size() - done);
        std::memcpy(key.data() + done, t.data(), take);
        done += take;
    }
    OPENSSL_cleanse(&states, sizeof states);
    OPENSSL_cleanse(&state, sizeof state);
    OPENSSL_cleanse(u.data(), u.size());
    OPENSSL_cleanse(t.data(), t.size());
}

struct HmacSha512::State {
    HmacKeyStates key;
};

HmacSha512::HmacSha512(std::span<const std::uint8_t> key) : state_(std::make_unique<State>())
{
    prepareKey(key, state_->key);
}

HmacSha512::~HmacSha512() { OPENSSL_cleanse(&state_->key, sizeof state_->key); }

void HmacSha512::sign(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                      std::span<std::uint8_t, kSha512Size> mac) const
{
    SHA512_CTX state = state_->key.inner;
    SHA512_Update(&state, first.data(), first.size());
    SHA512_Update(&state, second.data(), second.size());
    SHA512_Final(mac.data(), &state);
    state = state_->key.outer;
    SHA512_Update(&state, mac.data(), mac.size());
    SHA512_Final(mac.data(), &state);
    OPENSSL_cleanse(&state, sizeof state);
}

}  // namespace pt::crypto
