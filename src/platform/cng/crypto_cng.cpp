// The primitives over Windows CNG (bcrypt), so the Windows program needs no OpenSSL.
#include "crypto/crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace pt::crypto {

namespace {

void check(NTSTATUS status, const char* what)
{
    if (!BCRYPT_SUCCESS(status))
        throw std::runtime_error(what);
}

// An algorithm provider, opened for one operation.
class Algorithm {
public:
    Algorithm(LPCWSTR id, ULONG flags, const char* what) : what_(what)
    {
        check(BCryptOpenAlgorithmProvider(&handle_, id, nullptr, flags), what);
    }
    ~Algorithm() { BCryptCloseAlgorithmProvider(handle_, 0); }
    Algorithm(const Algorithm&) = delete;
    Algorithm& operator=(const Algorithm&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }
    const char* what() const { return what_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
    const char* what_;
};

class Hash {
public:
    Hash(const Algorithm& algorithm, std::span<const std::uint8_t> secret) : what_(algorithm.what())
    {
        check(BCryptCreateHash(algorithm.get(), &handle_, nullptr, 0,
                               const_cast<PUCHAR>(secret.empty() ? nullptr : secret.data()),
                               static_cast<ULONG>(secret.size()), 0),
              what_);
    }
    ~Hash() { BCryptDestroyHash(handle_); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    void update(const void* data, std::size_t size)
    {
        check(BCryptHashData(handle_, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size),
                             0),
              what_);
    }
    void finish(std::uint8_t* out, std::size_t size)
    {
        check(BCryptFinishHash(handle_, out, static_cast<ULONG>(size), 0), what_);
    }

private:
    BCRYPT_HASH_HANDLE handle_ = nullptr;
    const char* what_;
};

}  // namespace

void pbkdf2HmacSha512(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                      int iterations, std::span<std::uint8_t> key)
{
    const Algorithm hmac(BCRYPT_SHA512_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG, "key derivation failed");
    check(BCryptDeriveKeyPBKDF2(hmac.get(), const_cast<PUCHAR>(password.data()),
                                static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt.data()),
                                static_cast<ULONG>(salt.size()), static_cast<ULONGLONG>(iterations),
                                key.data(), static_cast<ULONG>(key.size()), 0),
          "key derivation failed");
}

struct HmacSha512::State {
    Algorithm algorithm{BCRYPT_SHA512_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG, "HMAC-SHA512 failed"};
    std::vector<std::uint8_t> key;
};

HmacSha512::HmacSha512(std::span<const std::uint8_t> key) : state_(std::make_unique<State>())
{
    state_->key.assign(key.begin(), key.end());
}

HmacSha512::~HmacSha512() { SecureZeroMemory(state_->key.data(), state_->key.size()); }

void HmacSha512::sign(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                      std::span<std::uint8_t, kSha512Size> mac) const
{
    Hash hash(state_->algorithm, state_->key);
    hash.update(first.data(), first.size());
    hash.update(second.data(), second.size());
    hash.finish(mac.data(), mac.size());
}

void aes256Cbc(Direction direction, std::span<const std::uint8_t, kAesKeySize> key,
               std::span<const std::uint8_t, kAesBlockSize> iv, std::span<const std::uint8_t> in,
               std::span<std::uint8_t> out)
{
    if (in.size() % kAesBlockSize != 0 || out.size() < in.size())
        throw std::runtime_error("AES-256-CBC failed");
    const Algorithm aes(BCRYPT_AES_ALGORITHM, 0, "AES-256-CBC failed");
    check(BCryptSetProperty(aes.get(), BCRYPT_CHAINING_MODE,
                            reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                            sizeof(BCRYPT_CHAIN_MODE_CBC), 0),
          "AES-256-CBC failed");
    BCRYPT_KEY_HANDLE handle = nullptr;
    check(BCryptGenerateSymmetricKey(aes.get(), &handle, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                     static_cast<ULONG>(key.size()), 0),
          "AES-256-CBC failed");
    // CNG updates the IV it is given; the caller's stays as it was.
    std::array<std::uint8_t, kAesBlockSize> chain{};
    std::copy(iv.begin(), iv.end(), chain.begin());
    ULONG done = 0;
    const NTSTATUS status =
        direction == Direction::Encrypt
            ? BCryptEncrypt(handle, const_cast<PUCHAR>(in.data()), static_cast<ULONG>(in.size()), nullptr,
                            chain.data(), static_cast<ULONG>(chain.size()), out.data(),
                            static_cast<ULONG>(out.size()), &done, 0)
            : BCryptDecrypt(handle, const_cast<PUCHAR>(in.data()), static_cast<ULONG>(in.size()), nullptr,
                            chain.data(), static_cast<ULONG>(chain.size()), out.data(),
                            static_cast<ULONG>(out.size()), &done, 0);
    BCryptDestroyKey(handle);
    check(status, "AES-256-CBC failed");
    if (done != in.size())
        throw std::runtime_error("AES-256-CBC failed");
}

void randomBytes(std::span<std::uint8_t> out)
{
    check(
        BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG),
        "no random bytes");
}

bool equalInConstantTime(const void* a, const void* b, std::size_t size)
{
    const auto* x = static_cast<const volatile std::uint8_t*>(a);
    const auto* y = static_cast<const volatile std::uint8_t*>(b);
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < size; ++i)
        difference = static_cast<std::uint8_t>(difference | (x[i] ^ y[i]));
    return difference == 0;
}

void wipe(void* data, std::size_t size) { SecureZeroMemory(data, size); }

struct Sha256::State {
    Algorithm algorithm{BCRYPT_SHA256_ALGORITHM, 0, "SHA-256 failed"};
    Hash hash{algorithm, {}};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) { state_->hash.update(bytes.data(), bytes.size()); }

std::array<std::uint8_t, kSha256Size> Sha256::finish()
{
    std::array<std::uint8_t, kSha256Size> digest{};
    state_->hash.finish(digest.data(), digest.size());
    return digest;
}

}  // namespace pt::crypto
