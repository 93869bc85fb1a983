// The primitives over Windows CNG (bcrypt), so the Windows program needs no OpenSSL.
#include "crypto/crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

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

// A hash object. Its state lives in `object` when one is given (the caller wipes it
// after the hash is gone), else in memory CNG allocates.
class Hash {
public:
    Hash(const Algorithm& algorithm, std::span<const std::uint8_t> secret,
         std::span<std::uint8_t> object = {})
        : what_(algorithm.what())
    {
        check(BCryptCreateHash(algorithm.get(), &handle_, object.data(), static_cast<ULONG>(object.size()),
                               const_cast<PUCHAR>(secret.empty() ? nullptr : secret.data()),
                               static_cast<ULONG>(secret.size()), 0),
              what_);
    }
    // A hash that goes on from where `prepared` stands, which stays as it is.
    static Hash continuing(const Hash& prepared, std::span<std::uint8_t> object)
    {
        return Hash(prepared, object);
    }
    ~Hash()
    {
        if (handle_)
            BCryptDestroyHash(handle_);
    }
    Hash(Hash&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)), what_(other.what_) {}
    Hash& operator=(const Hash&) = delete;
    void update(const void* data, std::size_t size)
    {
        if (size == 0)
            return;
        check(BCryptHashData(handle_, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size),
                             0),
              what_);
    }
    void finish(std::uint8_t* out, std::size_t size)
    {
        check(BCryptFinishHash(handle_, out, static_cast<ULONG>(size), 0), what_);
    }

private:
    Hash(const Hash& prepared, std::span<std::uint8_t> object) : what_(prepared.what_)
    {
        check(BCryptDuplicateHash(prepared.handle_, &handle_, object.data(),
                                  static_cast<ULONG>(object.size()), 0),
              what_);
    }

    BCRYPT_HASH_HANDLE handle_ = nullptr;
    const char* what_;
};

constexpr std::size_t kSha512BlockSize = 128;

// Room for a hash object of ours on the stack; CNG allocates when its object is larger.
constexpr std::size_t kHashObjectRoom = 1024;

// Bytes that are wiped when they go: declared before the hashes that live in them, they
// outlive them.
template <std::size_t Size>
struct WipedBytes {
    std::array<std::uint8_t, Size> bytes{};
    ~WipedBytes() { SecureZeroMemory(bytes.data(), bytes.size()); }
    std::span<std::uint8_t> room(std::size_t size, std::size_t offset = 0)
    {
        return offset + size <= Size ? std::span<std::uint8_t>(bytes).subspan(offset, size)
                                     : std::span<std::uint8_t>();
    }
};

std::size_t hashObjectSize(const Algorithm& algorithm)
{
    DWORD size = 0;
    ULONG written = 0;
    check(BCryptGetProperty(algorithm.get(), BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&size),
                            sizeof size, &written, 0),
          algorithm.what());
    return size;
}

// HMAC-SHA512 under one key as two plain SHA-512 hashes that have taken the key's padded
// block (key XOR ipad, key XOR opad): each MAC goes on from duplicates of them, so the
// key is hashed once instead of once per MAC, as CNG's own HMAC and PBKDF2 do. The hash
// states, which hold what the key gives, live in memory of ours that is wiped.
class PreparedHmac {
public:
    PreparedHmac(std::span<const std::uint8_t> key, const char* what)
        : sha512_(BCRYPT_SHA512_ALGORITHM, 0, what),
          objectSize_(hashObjectSize(sha512_)),
          inner_(sha512_, {}, objects_.room(objectSize_)),
          outer_(sha512_, {}, objects_.room(objectSize_, kHashObjectRoom))
    {
        // A key longer than a block is replaced by its digest, as HMAC says.
        WipedBytes<kSha512BlockSize> block;
        if (key.size() > kSha512BlockSize) {
            Hash digest(sha512_, {});
            digest.update(key.data(), key.size());
            digest.finish(block.bytes.data(), kSha512Size);
        } else {
            std::copy(key.begin(), key.end(), block.bytes.begin());
        }
        absorbPadded(inner_, block.bytes, 0x36);
        absorbPadded(outer_, block.bytes, 0x5c);
    }

    // The MAC of `first` followed by `second`; `mac` may be `first` or `second`.
    void sign(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
              std::span<std::uint8_t, kSha512Size> mac) const
    {
        WipedBytes<kHashObjectRoom> working;
        {
            Hash inner = Hash::continuing(inner_, working.room(objectSize_));
            inner.update(first.data(), first.size());
            inner.update(second.data(), second.size());
            inner.finish(mac.data(), mac.size());
        }
        Hash outer = Hash::continuing(outer_, working.room(objectSize_));
        outer.update(mac.data(), mac.size());
        outer.finish(mac.data(), mac.size());
    }

private:
    static void absorbPadded(Hash& hash, const std::array<std::uint8_t, kSha512BlockSize>& key,
                             std::uint8_t pad)
    {
        WipedBytes<kSha512BlockSize> block;
        for (std::size_t i = 0; i < kSha512BlockSize; ++i)
            block.bytes[i] = key[i] ^ pad;
        hash.update(block.bytes.data(), kSha512BlockSize);
    }

    Algorithm sha512_;
    std::size_t objectSize_;
    WipedBytes<2 * kHashObjectRoom> objects_;
    Hash inner_;
    Hash outer_;
};

}  // namespace

// PBKDF2 over the prepared HMAC: two SHA-512 compressions an iteration, where
// BCryptDeriveKeyPBKDF2 (and Wine's version of it) keys a new HMAC every iteration.
void pbkdf2HmacSha512(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                      int iterations, std::span<std::uint8_t> key)
{
    if (iterations < 1 || key.empty())
        throw std::runtime_error("key derivation failed");
    const PreparedHmac hmac(password, "key derivation failed");
    std::array<std::uint8_t, kSha512Size> u{};
    std::array<std::uint8_t, kSha512Size> t{};
    std::uint32_t blockNumber = 1;
    for (std::size_t done = 0; done < key.size(); ++blockNumber) {
        const std::array<std::uint8_t, 4> counter{
            static_cast<std::uint8_t>(blockNumber >> 24), static_cast<std::uint8_t>(blockNumber >> 16),
            static_cast<std::uint8_t>(blockNumber >> 8), static_cast<std::uint8_t>(blockNumber)};
        hmac.sign(salt, counter, u);
        t = u;
        for (int i = 1; i < iterations; ++i) {
            hmac.sign(u, {}, u);
            for (std::size_t j = 0; j < t.size(); ++j)
                t[j] ^= u[j];
        }
        const std::size_t take = std::min(t.size(), key.size() - done);
        std::copy_n(t.begin(), take, key.begin() + static_cast<std::ptrdiff_t>(done));
        done += take;
    }
    SecureZeroMemory(u.data(), u.size());
    SecureZeroMemory(t.data(), t.size());
}

struct HmacSha512::State {
    explicit State(std::span<const std::uint8_t> key) : hmac(key, "HMAC-SHA512 failed") {}
    PreparedHmac hmac;
};

HmacSha512::HmacSha512(std::span<const std::uint8_t> key) : state_(std::make_unique<State>(key)) {}

// The prepared hash states wipe their memory themselves.
HmacSha512::~HmacSha512() = default;

void HmacSha512::sign(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                      std::span<std::uint8_t, kSha512Size> mac) const
{
    state_->hmac.sign(first, second, mac);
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
