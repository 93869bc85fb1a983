#include "data/cipher_vfs.h"

#include "data/page_checksums.h"
#include "data/page_cipher.h"

#include "crypto/crypto.h"
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pt::data {
namespace {

constexpr int kKeyDerivationCountOp = 0x70740001;
constexpr int kSealKeyOp = 0x70740002;
constexpr sqlite3_int64 kPage = static_cast<sqlite3_int64>(kPageSize);
constexpr sqlite3_int64 kWalHeaderSize = 32;
constexpr sqlite3_int64 kFrameHeaderSize = 24;
constexpr sqlite3_int64 kFrameSize = kFrameHeaderSize + kPage;

using Page = std::array<std::uint8_t, kPageSize>;

// An SQLite result code carried out of a helper; caught at the C boundary.
struct IoFailure {
    int rc;
};

// The passphrase of one database file and, once its salt is known, the keys.
class Codec {
public:
    ~Codec() { wipe(); }

    void setPassphrase(std::string_view text)
    {
        wipe();
        passphrase_.assign(text);
        keys_.reset();
        saltConfirmed_ = false;
    }
    bool keyed() const { return !passphrase_.empty(); }
    // Once the connection is set up, the key stays as it is for the connection's life.
    void seal() { sealed_ = true; }
    bool sealed() const { return sealed_; }
    int derivations() const { return derivations_; }

    // Derives the keys ahead of the first read when the file has its salt already, so
    // the slow derivation happens before the connection takes its lock. The salt is read
    // without a lock: the first locked read confirms it (see keys()).
    void deriveAhead(sqlite3_file* databaseFile)
    {
        if (keys_ || !keyed())
            return;
        Salt salt{};
        if (databaseFile->pMethods->xRead(databaseFile, salt.data(), kSaltSize, 0) != SQLITE_OK)
            return;  // a new file gets a fresh salt on first use
        keys_ = std::make_unique<PageKeys>(passphrase_, salt);
        ++derivations_;
    }

    // The keys, derived on first use: from the salt at the start of the file, or a fresh
    // salt for a file that is still empty.
    const PageKeys& keys(sqlite3_file* databaseFile)
    {
        if (keys_ && !saltConfirmed_) {
            if (readSalt(databaseFile).value_or(keys_->salt()) != keys_->salt())
                keys_.reset();  // the file was replaced since the key was given
            saltConfirmed_ = true;
        }
        if (!keys_) {
            const std::optional<Salt> stored = readSalt(databaseFile);
            const Salt salt = stored ? *stored : randomSalt();
            keys_ = std::make_unique<PageKeys>(passphrase_, salt);
            ++derivations_;
            saltConfirmed_ = true;
        }
        return *keys_;
    }

private:
    // The salt at the start of the file; nothing for a file that is still empty.
    static std::optional<Salt> readSalt(sqlite3_file* databaseFile)
    {
        sqlite3_int64 size = 0;
        if (int rc = databaseFile->pMethods->xFileSize(databaseFile, &size); rc != SQLITE_OK)
            throw IoFailure{rc};
        if (size == 0)
            return std::nullopt;
        Salt salt{};
        int rc = databaseFile->pMethods->xRead(databaseFile, salt.data(), kSaltSize, 0);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            throw IoFailure{rc};
        return salt;
    }

    void wipe()
    {
        crypto::wipe(passphrase_.data(), passphrase_.size());
        passphrase_.clear();
    }

    std::string passphrase_;
    std::unique_ptr<PageKeys> keys_;
    int derivations_ = 0;
    bool saltConfirmed_ = false;
    bool sealed_ = false;
};

enum class FileKind { Plain, Database, Journal, Wal };

// A checksum that the journal's next 4-byte access at `offset` must be shifted by.
struct PendingChecksum {
    sqlite3_int64 offset = -1;
    std::uint32_t delta = 0;
};

// Checksums of the WAL's frames as stored (over ciphertext) and as SQLite expects them
// (over plaintext); entry i-1 belongs to frame i.
struct WalChain {
    struct Link {
        WalChecksum cipher;
        WalChecksum plain;
    };
    std::optional<std::array<std::uint8_t, kWalHeaderSize>> header;
    std::vector<Link> links;
};

struct FileState {
    FileKind kind = FileKind::Plain;
    sqlite3_file* real = nullptr;
    std::unique_ptr<Codec> codec;   // Database
    FileState* database = nullptr;  // Journal and Wal: the file they belong to
    PendingChecksum pendingWrite;   // Journal
    PendingChecksum pendingRead;    // Journal
    WalChain chain;                 // Wal
    bool lockedAhead = false;       // Database: exclusive while SQLite asked for shared

    Codec* activeCodec() const
    {
        Codec* c = kind == FileKind::Database ? codec.get() : database ? database->codec.get() : nullptr;
        return c && c->keyed() ? c : nullptr;
    }
    sqlite3_file* databaseFile() const { return kind == FileKind::Database ? real : database->real; }
};

constexpr std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
constexpr std::size_t kStateOffset = roundUp(sizeof(sqlite3_file), alignof(FileState));
constexpr std::size_t kRealOffset = roundUp(kStateOffset + sizeof(FileState), 16);

FileState& state(sqlite3_file* file)
{
    return *std::launder(reinterpret_cast<FileState*>(reinterpret_cast<char*>(file) + kStateOffset));
}

sqlite3_vfs* underlying(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// ---- plain access to the real file -------------------------------------------------

int realRead(const FileState& s, void* buffer, sqlite3_int64 amount, sqlite3_int64 offset)
{
    return s.real->pMethods->xRead(s.real, buffer, static_cast<int>(amount), offset);
}

int realWrite(const FileState& s, const void* buffer, sqlite3_int64 amount, sqlite3_int64 offset)
{
    return s.real->pMethods->xWrite(s.real, buffer, static_cast<int>(amount), offset);
}

void readExactly(const FileState& s, void* buffer, sqlite3_int64 amount, sqlite3_int64 offset)
{
    if (int rc = realRead(s, buffer, amount, offset); rc != SQLITE_OK)
        throw IoFailure{rc};
}

void writeExactly(const FileState& s, const void* buffer, sqlite3_int64 amount, sqlite3_int64 offset)
{
    if (int rc = realWrite(s, buffer, amount, offset); rc != SQLITE_OK)
        throw IoFailure{rc};
}

sqlite3_int64 realSize(const FileState& s)
{
    sqlite3_int64 size = 0;
    if (int rc = s.real->pMethods->xFileSize(s.real, &size); rc != SQLITE_OK)
        throw IoFailure{rc};
    return size;
}

std::span<const std::uint8_t> bytes(const void* p, sqlite3_int64 n)
{
    return {static_cast<const std::uint8_t*>(p), static_cast<std::size_t>(n)};
}

// ---- the database file -------------------------------------------------------------

int databaseRead(FileState& s, Codec& codec, std::uint8_t* out, sqlite3_int64 amount, sqlite3_int64 offset)
{
    const PageKeys& keys = codec.keys(s.real);
    const sqlite3_int64 fileSize = realSize(s);
    const sqlite3_int64 end = offset + amount;
    bool shortRead = false;
    for (sqlite3_int64 pageStart = offset - offset % kPage; pageStart < end; pageStart += kPage) {
        const auto pgno = static_cast<std::uint32_t>(pageStart / kPage + 1);
        const sqlite3_int64 from = std::max(offset, pageStart);
        const sqlite3_int64 to = std::min(end, pageStart + kPage);
        std::uint8_t* dest = out + (from - offset);
        if (pageStart >= fileSize) {
            std::memset(dest, 0, static_cast<std::size_t>(to - from));
            shortRead = true;
            continue;
        }
        Page cipher;
        Page plain;
        const int rc = realRead(s, cipher.data(), kPage, pageStart);
        const bool damaged =
            rc == SQLITE_IOERR_SHORT_READ || (rc == SQLITE_OK && !keys.decrypt(pgno, cipher, plain));
        if (damaged)
            return pgno == 1 ? SQLITE_NOTADB : SQLITE_CORRUPT;
        if (rc != SQLITE_OK)
            return rc;
        std::memcpy(dest, plain.data() + (from - pageStart), static_cast<std::size_t>(to - from));
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int databaseWrite(FileState& s, Codec& codec, const std::uint8_t* in, sqlite3_int64 amount,
                  sqlite3_int64 offset)
{
    const PageKeys& keys = codec.keys(s.real);
    const sqlite3_int64 end = offset + amount;
    for (sqlite3_int64 pageStart = offset - offset % kPage; pageStart < end; pageStart += kPage) {
        const auto pgno = static_cast<std::uint32_t>(pageStart / kPage + 1);
        const sqlite3_int64 from = std::max(offset, pageStart);
        const sqlite3_int64 to = std::min(end, pageStart + kPage);
        Page plain{};
        if (to - from < kPage) {
            const int rc = databaseRead(s, codec, plain.data(), kPage, pageStart);
            if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
                return rc;
        }
        std::memcpy(plain.data() + (from - pageStart), in + (from - offset),
                    static_cast<std::size_t>(to - from));
        Page cipher;
        keys.encrypt(pgno, plain, cipher);
        writeExactly(s, cipher.data(), kPage, pageStart);
    }
    return SQLITE_OK;
}

// ---- the rollback journal ----------------------------------------------------------
// A record is a 4-byte page number, the page and a 4-byte checksum: the journal's nonce
// plus sampled bytes of the page as stored. Records start 8-byte aligned, so a page
// image is the one page-sized access at an offset of 4 modulo 8.

bool isJournalPage(sqlite3_int64 amount, sqlite3_int64 offset) { return amount == kPage && offset % 8 == 4; }

std::uint32_t journalPageNumber(const FileState& s, sqlite3_int64 pageOffset)
{
    std::uint8_t number[4];
    readExactly(s, number, 4, pageOffset - 4);
    return readBigEndian32(number);
}

int journalRead(FileState& s, Codec& codec, std::uint8_t* out, sqlite3_int64 amount, sqlite3_int64 offset)
{
    const int rc = realRead(s, out, amount, offset);
    if (rc != SQLITE_OK)
        return rc;
    if (isJournalPage(amount, offset)) {
        Page plain;
        if (!codec.keys(s.databaseFile()).decrypt(journalPageNumber(s, offset), bytes(out, amount), plain)) {
            // A torn or foreign record: make its checksum fail so playback stops here.
            s.pendingRead = {offset + kPage, 1};
            return SQLITE_OK;
        }
        s.pendingRead = {offset + kPage,
                         journalSampleSum(plain.data(), kPageSize) - journalSampleSum(out, kPageSize)};
        std::memcpy(out, plain.data(), kPageSize);
    } else if (amount == 4 && offset == s.pendingRead.offset) {
        writeBigEndian32(out, readBigEndian32(out) + s.pendingRead.delta);
        s.pendingRead = {};
    }
    return SQLITE_OK;
}

int journalWrite(FileState& s, Codec& codec, const std::uint8_t* in, sqlite3_int64 amount,
                 sqlite3_int64 offset)
{
    if (isJournalPage(amount, offset)) {
        Page cipher;
        codec.keys(s.databaseFile()).encrypt(journalPageNumber(s, offset), bytes(in, amount), cipher);
        s.pendingWrite = {offset + kPage,
                          journalSampleSum(cipher.data(), kPageSize) - journalSampleSum(in, kPageSize)};
        return realWrite(s, cipher.data(), kPage, offset);
    }
    if (amount == 4 && offset == s.pendingWrite.offset) {
        std::uint8_t checksum[4];
        writeBigEndian32(checksum, readBigEndian32(in) + s.pendingWrite.delta);
        s.pendingWrite = {};
        return realWrite(s, checksum, 4, offset);
    }
    return realWrite(s, in, amount, offset);
}

// ---- the WAL ----------------------------------------------------------------------
// On disk the frames hold ciphertext and their cumulative checksums run over it; SQLite
// sees plaintext frames whose checksums run over the plaintext. The WAL index therefore
// holds plaintext checksums, which is why the shim offers no shared memory (see
// kIoMethods): the index lives in the process's own memory.

sqlite3_int64 frameStart(sqlite3_int64 frame) { return kWalHeaderSize + (frame - 1) * kFrameSize; }

WalChecksum storedChecksum(const std::uint8_t* frameHeader)
{
    return {readBigEndian32(frameHeader + 16), readBigEndian32(frameHeader + 20)};
}

void storeChecksum(std::uint8_t* frameHeader, WalChecksum sum)
{
    writeBigEndian32(frameHeader + 16, sum.s1);
    writeBigEndian32(frameHeader + 20, sum.s2);
}

struct WalHeader {
    std::array<std::uint8_t, kWalHeaderSize> raw{};
    bool bigEndian() const { return readBigEndian32(raw.data()) & 1; }
    WalChecksum seed() const { return {readBigEndian32(raw.data() + 24), readBigEndian32(raw.data() + 28)}; }
    bool usable() const { return readBigEndian32(raw.data() + 8) == kPageSize; }
};

std::optional<WalHeader> readWalHeader(const FileState& s)
{
    WalHeader header;
    if (realRead(s, header.raw.data(), kWalHeaderSize, 0) != SQLITE_OK || !header.usable())
        return std::nullopt;
    return header;
}

WalChecksum frameChecksum(bool bigEndian, WalChecksum previous, const std::uint8_t* frameHeader,
                          const std::uint8_t* page)
{
    return walChecksum(bigEndian, page, kPageSize, walChecksum(bigEndian, frameHeader, 8, previous));
}

// The checksum stored in frame `frame - 1` (the header's seed for the first frame).
WalChecksum previousStoredChecksum(const FileState& s, const WalHeader& header, sqlite3_int64 frame)
{
    if (frame == 1)
        return header.seed();
    std::uint8_t previous[kFrameHeaderSize];
    readExactly(s, previous, kFrameHeaderSize, frameStart(frame - 1));
    return storedChecksum(previous);
}

// The plaintext checksum of `frame`, or nothing when the chain on disk is broken at or
// before it (SQLite then sees the stored value, which fails, and ends the log there).
std::optional<WalChecksum> plainChecksum(FileState& s, Codec& codec, sqlite3_int64 frame)
{
    const auto header = readWalHeader(s);
    if (!header)
        return std::nullopt;
    auto& chain = s.chain;
    if (!chain.header || *chain.header != header->raw) {
        chain.header = header->raw;
        chain.links.clear();
    }
    if (static_cast<sqlite3_int64>(chain.links.size()) >= frame) {
        std::uint8_t frameHeader[kFrameHeaderSize];
        readExactly(s, frameHeader, kFrameHeaderSize, frameStart(frame));
        if (storedChecksum(frameHeader) == chain.links[frame - 1].cipher)
            return chain.links[frame - 1].plain;
        chain.links.clear();
    }
    const PageKeys& keys = codec.keys(s.databaseFile());
    const bool bigEndian = header->bigEndian();
    std::vector<std::uint8_t> buffer(kFrameSize);
    for (auto j = static_cast<sqlite3_int64>(chain.links.size()) + 1; j <= frame; ++j) {
        if (realRead(s, buffer.data(), kFrameSize, frameStart(j)) != SQLITE_OK)
            return std::nullopt;
        const std::uint8_t* frameHeader = buffer.data();
        const std::uint8_t* page = buffer.data() + kFrameHeaderSize;
        if (std::memcmp(frameHeader + 8, header->raw.data() + 16, 8) != 0)
            return std::nullopt;
        const WalChecksum previousCipher = j == 1 ? header->seed() : chain.links[j - 2].cipher;
        const WalChecksum previousPlain = j == 1 ? header->seed() : chain.links[j - 2].plain;
        const WalChecksum cipherSum = frameChecksum(bigEndian, previousCipher, frameHeader, page);
        if (cipherSum != storedChecksum(frameHeader))
            return std::nullopt;
        Page plain;
        if (!keys.decrypt(readBigEndian32(frameHeader), bytes(page, kPage), plain))
            return std::nullopt;
        chain.links.push_back(
            {cipherSum, frameChecksum(bigEndian, previousPlain, frameHeader, plain.data())});
    }
    return chain.links[frame - 1].plain;
}

int walRead(FileState& s, Codec& codec, std::uint8_t* out, sqlite3_int64 amount, sqlite3_int64 offset)
{
    const int rc = realRead(s, out, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    const sqlite3_int64 end = offset + amount;
    if (end <= kWalHeaderSize || !readWalHeader(s))
        return rc;
    const sqlite3_int64 available = rc == SQLITE_OK ? end : realSize(s);
    const sqlite3_int64 firstFrame = (std::max(offset, kWalHeaderSize) - kWalHeaderSize) / kFrameSize + 1;
    for (sqlite3_int64 frame = firstFrame; frameStart(frame) < end; ++frame) {
        const sqlite3_int64 start = frameStart(frame);
        if (start + kFrameSize > available)
            break;
        // Copies the overlap of [partStart, partStart + partSize) with the request.
        auto place = [&](const std::uint8_t* part, sqlite3_int64 partStart, sqlite3_int64 partSize) {
            const sqlite3_int64 from = std::max(offset, partStart);
            const sqlite3_int64 to = std::min(end, partStart + partSize);
            if (from < to)
                std::memcpy(out + (from - offset), part + (from - partStart),
                            static_cast<std::size_t>(to - from));
        };
        std::uint8_t frameHeader[kFrameHeaderSize];
        readExactly(s, frameHeader, kFrameHeaderSize, start);
        const bool wantsHeader = offset < start + kFrameHeaderSize;
        if (wantsHeader) {
            if (auto sum = plainChecksum(s, codec, frame)) {
                std::uint8_t plainHeader[kFrameHeaderSize];
                std::memcpy(plainHeader, frameHeader, kFrameHeaderSize);
                storeChecksum(plainHeader, *sum);
                place(plainHeader, start, kFrameHeaderSize);
            }
        }
        if (end > start + kFrameHeaderSize) {
            Page cipher;
            Page plain;
            readExactly(s, cipher.data(), kPage, start + kFrameHeaderSize);
            if (codec.keys(s.databaseFile()).decrypt(readBigEndian32(frameHeader), cipher, plain))
                place(plain.data(), start + kFrameHeaderSize, kPage);
            else if (!wantsHeader)
                return SQLITE_CORRUPT;
        }
    }
    return rc;
}

void writeFrameHeader(FileState& s, const WalHeader& header, sqlite3_int64 frame,
                      const std::uint8_t* plainHeader)
{
    const sqlite3_int64 start = frameStart(frame);
    Page page{};
    const int rc = realRead(s, page.data(), kPage, start + kFrameHeaderSize);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        throw IoFailure{rc};
    std::uint8_t stored[kFrameHeaderSize];
    std::memcpy(stored, plainHeader, kFrameHeaderSize);
    const WalChecksum cipherSum =
        frameChecksum(header.bigEndian(), previousStoredChecksum(s, header, frame), plainHeader, page.data());
    storeChecksum(stored, cipherSum);
    writeExactly(s, stored, kFrameHeaderSize, start);

    auto& chain = s.chain;
    const auto known = static_cast<sqlite3_int64>(chain.links.size());
    if (chain.header == header.raw && known >= frame - 1) {
        chain.links.resize(static_cast<std::size_t>(frame - 1));
        chain.links.push_back({cipherSum, storedChecksum(plainHeader)});
    } else {
        chain.header = header.raw;
        chain.links.clear();
        if (frame == 1)
            chain.links.push_back({cipherSum, storedChecksum(plainHeader)});
    }
}

void writeFramePage(FileState& s, Codec& codec, const WalHeader& header, sqlite3_int64 frame,
                    const std::uint8_t* plain)
{
    const sqlite3_int64 start = frameStart(frame);
    std::uint8_t frameHeader[kFrameHeaderSize];
    readExactly(s, frameHeader, kFrameHeaderSize, start);
    Page cipher;
    codec.keys(s.databaseFile()).encrypt(readBigEndian32(frameHeader), bytes(plain, kPage), cipher);
    writeExactly(s, cipher.data(), kPage, start + kFrameHeaderSize);
    // The header went out first, with a checksum over the old page: redo it.
    const WalChecksum cipherSum = frameChecksum(header.bigEndian(), previousStoredChecksum(s, header, frame),
                                                frameHeader, cipher.data());
    storeChecksum(frameHeader, cipherSum);
    writeExactly(s, frameHeader + 16, 8, start + 16);
    auto& chain = s.chain;
    if (static_cast<sqlite3_int64>(chain.links.size()) >= frame) {
        chain.links[frame - 1].cipher = cipherSum;
        chain.links.resize(static_cast<std::size_t>(frame));
    }
}

int walWrite(FileState& s, Codec& codec, const std::uint8_t* in, sqlite3_int64 amount, sqlite3_int64 offset)
{
    if (offset < kWalHeaderSize) {
        s.chain = {};
        return realWrite(s, in, amount, offset);
    }
    const auto header = readWalHeader(s);
    if (!header)
        return SQLITE_IOERR_WRITE;
    const sqlite3_int64 frame = (offset - kWalHeaderSize) / kFrameSize + 1;
    const sqlite3_int64 within = (offset - kWalHeaderSize) % kFrameSize;
    if (within == 0 && amount == kFrameHeaderSize)
        writeFrameHeader(s, *header, frame, in);
    else if (within == kFrameHeaderSize && amount == kPage)
        writeFramePage(s, codec, *header, frame, in);
    else
        return SQLITE_IOERR_WRITE;  // SQLite writes a frame as its header, then its page
    return SQLITE_OK;
}

// ---- io methods -------------------------------------------------------------------

template <class F>
int guarded(F&& body)
{
    try {
        return body();
    } catch (const IoFailure& failure) {
        return failure.rc;
    } catch (const std::bad_alloc&) {
        return SQLITE_IOERR_NOMEM;
    } catch (...) {
        return SQLITE_IOERR;
    }
}

int fileClose(sqlite3_file* file)
{
    FileState& s = state(file);
    int rc = SQLITE_OK;
    if (s.real->pMethods)
        rc = s.real->pMethods->xClose(s.real);
    s.~FileState();
    file->pMethods = nullptr;
    return rc;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    FileState& s = state(file);
    return guarded([&] {
        Codec* codec = s.activeCodec();
        auto* out = static_cast<std::uint8_t*>(buffer);
        if (!codec)
            return realRead(s, buffer, amount, offset);
        switch (s.kind) {
        case FileKind::Database: return databaseRead(s, *codec, out, amount, offset);
        case FileKind::Journal: return journalRead(s, *codec, out, amount, offset);
        case FileKind::Wal: return walRead(s, *codec, out, amount, offset);
        case FileKind::Plain: break;
        }
        return realRead(s, buffer, amount, offset);
    });
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    FileState& s = state(file);
    return guarded([&] {
        Codec* codec = s.activeCodec();
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        if (!codec)
            return realWrite(s, buffer, amount, offset);
        switch (s.kind) {
        case FileKind::Database: return databaseWrite(s, *codec, in, amount, offset);
        case FileKind::Journal: return journalWrite(s, *codec, in, amount, offset);
        case FileKind::Wal: return walWrite(s, *codec, in, amount, offset);
        case FileKind::Plain: break;
        }
        return realWrite(s, buffer, amount, offset);
    });
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    FileState& s = state(file);
    s.chain = {};
    return s.real->pMethods->xTruncate(s.real, size);
}

int fileSync(sqlite3_file* file, int flags)
{
    return state(file).real->pMethods->xSync(state(file).real, flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return state(file).real->pMethods->xFileSize(state(file).real, size);
}
// The connection keeps the database file locked exclusively from its first read (its
// WAL index lives in its own memory), so it takes the whole lock at once or nothing.
// Holding a shared lock while it waits for the rest would keep every other connection
// that waits the same way from ever getting it; with nothing held between tries, one of
// them gets through and the others go on waiting.
int fileLock(sqlite3_file* file, int level)
{
    FileState& s = state(file);
    sqlite3_file* real = s.real;
    if (s.kind != FileKind::Database || level != SQLITE_LOCK_SHARED)
        return real->pMethods->xLock(real, level);
    if (int rc = real->pMethods->xLock(real, SQLITE_LOCK_SHARED); rc != SQLITE_OK)
        return rc;
    const int rc = real->pMethods->xLock(real, SQLITE_LOCK_EXCLUSIVE);
    if (rc != SQLITE_OK)
        real->pMethods->xUnlock(real, SQLITE_LOCK_NONE);
    s.lockedAhead = rc == SQLITE_OK;
    return rc;
}
int fileUnlock(sqlite3_file* file, int level)
{
    FileState& s = state(file);
    s.lockedAhead = false;
    return s.real->pMethods->xUnlock(s.real, level);
}
// Asked with a shared lock, to tell a hot journal from one a live writer holds. Our own
// exclusive lock would answer "reserved" and hide a hot journal; while it is held no
// other connection can hold a reserved lock.
int fileCheckReservedLock(sqlite3_file* file, int* out)
{
    FileState& s = state(file);
    if (s.lockedAhead) {
        *out = 0;
        return SQLITE_OK;
    }
    return s.real->pMethods->xCheckReservedLock(s.real, out);
}

bool isSetting(const char* name, const char* wanted) { return name && sqlite3_stricmp(name, wanted) == 0; }

// The cipher's settings arrive as pragmas SQLite does not know itself.
int cipherPragma(FileState& s, char** args)
{
    const char* name = args[1];
    const char* value = args[2];
    if (isSetting(name, "key") || isSetting(name, "rekey")) {
        if (s.codec->sealed() || isSetting(name, "rekey")) {
            args[0] = sqlite3_mprintf("the key can only be set while connecting");
            return SQLITE_ERROR;
        }
        if (value) {
            s.codec->setPassphrase(value);
            s.codec->deriveAhead(s.real);
        }
        return SQLITE_OK;
    }
    if (isSetting(name, "cipher")) {
        if (value && sqlite3_stricmp(value, "sqlcipher") != 0) {
            args[0] = sqlite3_mprintf("unsupported cipher: only 'sqlcipher' is available");
            return SQLITE_ERROR;
        }
        return SQLITE_OK;
    }
    if (isSetting(name, "legacy")) {
        if (value && std::strcmp(value, "4") != 0) {
            args[0] = sqlite3_mprintf("unsupported legacy setting: only 4 is available");
            return SQLITE_ERROR;
        }
        return SQLITE_OK;
    }
    return SQLITE_NOTFOUND;
}

int fileControl(sqlite3_file* file, int op, void* arg)
{
    FileState& s = state(file);
    if (s.kind == FileKind::Database) {
        if (op == SQLITE_FCNTL_PRAGMA) {
            const int rc = guarded([&] { return cipherPragma(s, static_cast<char**>(arg)); });
            if (rc != SQLITE_NOTFOUND)
                return rc;
        } else if (op == kKeyDerivationCountOp) {
            *static_cast<int*>(arg) = s.codec->derivations();
            return SQLITE_OK;
        } else if (op == kSealKeyOp) {
            s.codec->seal();
            return SQLITE_OK;
        }
    }
    return s.real->pMethods->xFileControl(s.real, op, arg);
}

int fileSectorSize(sqlite3_file* file) { return state(file).real->pMethods->xSectorSize(state(file).real); }
int fileDeviceCharacteristics(sqlite3_file* file)
{
    return state(file).real->pMethods->xDeviceCharacteristics(state(file).real);
}
// Version 1: no shared memory and no memory-mapped pages. Mapped pages would bypass
// the cipher, and a WAL index shared through "-shm" would carry checksums over our
// plaintext frames to a real SQLCipher writing the same WAL, which chains its next
// frames from them; its recovery later rejects those frames. SQLite then opens a WAL
// database only in exclusive locking mode, with the index in the process's own memory.
const sqlite3_io_methods kIoMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ---- vfs methods ------------------------------------------------------------------

// Sort spills, temporary tables and statement journals hold decrypted rows and pages;
// they must stay in memory (the connection sets temp_store), never reach a plain file.
constexpr int kTemporaryFiles =
    SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    file->pMethods = nullptr;
    if (flags & kTemporaryFiles)
        return SQLITE_CANTOPEN;
    FileState* s = new (reinterpret_cast<char*>(file) + kStateOffset) FileState;
    s->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    s->real->pMethods = nullptr;
    if (flags & SQLITE_OPEN_MAIN_DB) {
        s->kind = FileKind::Database;
        s->codec = std::make_unique<Codec>();
    } else if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) && name) {
        sqlite3_file* databaseFile = sqlite3_database_file_object(name);
        if (databaseFile && databaseFile->pMethods == &kIoMethods) {
            s->kind = (flags & SQLITE_OPEN_WAL) ? FileKind::Wal : FileKind::Journal;
            s->database = &state(databaseFile);
        }
    }
    sqlite3_vfs* real = underlying(vfs);
    const int rc = real->xOpen(real, name, s->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (s->real->pMethods)
            s->real->pMethods->xClose(s->real);
        s->~FileState();
        return rc;
    }
    file->pMethods = &kIoMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return underlying(vfs)->xDelete(underlying(vfs), name, syncDir);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return underlying(vfs)->xAccess(underlying(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return underlying(vfs)->xFullPathname(underlying(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name)
{
    return underlying(vfs)->xDlOpen(underlying(vfs), name);
}
void vfsDlError(sqlite3_vfs* vfs, int size, char* out)
{
    underlying(vfs)->xDlError(underlying(vfs), size, out);
}
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return underlying(vfs)->xDlSym(underlying(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) { underlying(vfs)->xDlClose(underlying(vfs), handle); }
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out)
{
    return underlying(vfs)->xRandomness(underlying(vfs), size, out);
}
int vfsSleep(sqlite3_vfs* vfs, int micros) { return underlying(vfs)->xSleep(underlying(vfs), micros); }
int vfsCurrentTime(sqlite3_vfs* vfs, double* out)
{
    return underlying(vfs)->xCurrentTime(underlying(vfs), out);
}
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    return underlying(vfs)->xGetLastError(underlying(vfs), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return underlying(vfs)->xCurrentTimeInt64(underlying(vfs), out);
}

}  // namespace

const char* cipherVfsName()
{
    static sqlite3_vfs vfs{};
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(kRealOffset) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = "pt-sqlcipher";
        vfs.pAppData = real;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

bool sealKey(sqlite3* db) { return sqlite3_file_control(db, "main", kSealKeyOp, nullptr) == SQLITE_OK; }

int keyDerivationCount(sqlite3* db)
{
    int count = -1;
    if (sqlite3_file_control(db, "main", kKeyDerivationCountOp, &count) != SQLITE_OK)
        return -1;
    return count;
}

}  // namespace pt::data
