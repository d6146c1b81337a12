// CZqCrunch over zlib (compression, CRC32) and OpenSSL (MD5, AES-256-GCM, PBKDF2).
#include "platform/crunch/CZqCrunch.h"

#include "platform/crunch/CZqCrunchPacker.h"
#include "platform/crunch/CZqCrunchUnpacker.h"
#include "platform/crunch/CrunchFormat.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Marks an encrypted text and is checked before decoding. The array includes the ending zero,
// hence the sizeof minus 1 where its length is needed.
constexpr char kCipherTag[] = "ZQE1:";
// The encrypted bytes are laid out as salt, nonce, cipher text and tag. These sizes and the
// iteration count are part of that format: after a change, texts encrypted before can no longer be
// read.
constexpr int kSaltSize = 16;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;
// Bounds both the read buffer and the pieces passed to zlib, whose lengths are of type uInt.
constexpr std::size_t kChunk = 64 * 1024;

// A scratch file beside the target: written piece by piece, then renamed
// over the target with the target's permission bits; removed when it goes
// away without being committed.
class ScratchFile
{
public:
    // Does not throw; a failure is kept in m_error, and callers must ask ok() before they write.
    explicit ScratchFile(const std::string& target) : m_target(target)
    {
        const auto slash = target.find_last_of('/');
        // A plain file name means the current directory. For "/name" the directory is empty, and
        // adding "/" below gives the root.
        const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
        // The scratch file has to be in the target's directory, because rename cannot move a file
        // to another file system.
        std::string pattern = dir + "/.zqcrunch-XXXXXX";
        // mkstemp replaces the X characters in place, so it needs a writable buffer that ends in
        // zero and holds the real name afterwards.
        m_name.assign(pattern.begin(), pattern.end());
        m_name.push_back('\0');
        m_fd = ::mkstemp(m_name.data());
        if (m_fd < 0)
            m_error = "Cannot create a scratch file beside " + target + ": " + std::strerror(errno);
    }
    ~ScratchFile()
    {
        // Commit sets m_fd to -1 once it has closed the file, so it is not closed twice.
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed && !m_name.empty() && m_name[0])
            ::unlink(m_name.data());
    }
    // A copy would close the same descriptor and remove the same file a second time.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool ok() const { return m_fd >= 0 && m_error.empty(); }
    const std::string& error() const { return m_error; }

    bool Write(const char* data, std::size_t size)
    {
        // write may take fewer bytes than asked for, so the loop goes on with the rest. After an
        // error ok() stays false, and later calls and Commit refuse as well.
        while (size > 0 && ok()) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n <= 0) {
                m_error = "Cannot write " + m_target + ": " + std::strerror(errno);
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return ok();
    }

    // Replaces the target, keeping its permission bits.
    bool Commit()
    {
        if (!ok())
            return false;
        struct stat st {};
        // mkstemp creates the file for its owner only, so the target's bits are copied while the
        // descriptor is still open. If the target is gone by now, the narrow permissions stay.
        if (::stat(m_target.c_str(), &st) == 0)
            ::fchmod(m_fd, st.st_mode & 07777);
        // The result of close counts, because some file systems report a failed write only here;
        // the target must not be replaced then.
        const int rc = ::close(m_fd);
        m_fd = -1;
        // If this fails, the target still has its old content, and the destructor removes the
        // scratch file.
        if (rc != 0 || std::rename(m_name.data(), m_target.c_str()) != 0) {
            m_error = "Cannot replace " + m_target + ": " + std::strerror(errno);
            return false;
        }
        m_committed = true;
        return true;
    }

private:
    std::string m_target;
    std::vector<char> m_name;
    int m_fd = -1;
    bool m_committed = false;
    std::string m_error;
};

// Reads a file in chunks; `piece` answers false to stop. False when the
// file cannot be read to its end.
template <class Piece>
bool ReadChunks(const std::string& path, Piece&& piece)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> chunk(kChunk);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = in.gcount();
        // The last read usually comes up short and puts the stream in a failed state, but its
        // bytes still have to be delivered. An empty file never calls `piece` and counts as read.
        if (got > 0 && !piece(chunk.data(), static_cast<std::size_t>(got)))
            return false;
    }
    // Reaching the end also sets the fail bit, so only bad() tells a real read error.
    return !in.bad();
}

// On failure both results cover only the part that was read. An empty file gives 0 for both.
bool CrcAndSize(const std::string& path, std::uint32_t& crc, std::uint64_t& size)
{
    uLong c = crc32(0L, Z_NULL, 0);
    size = 0;
    const bool ok = ReadChunks(path, [&](const char* data, std::size_t n) {
        c = crc32(c, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
        size += n;
        return true;
    });
    crc = static_cast<std::uint32_t>(c);
    return ok;
}

// Lets the context be freed on every way out of a method, early returns included.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// The same password gives another key for each salt, so decryption must pass the salt stored in
// the text.
bool DeriveKey(const char* password, const unsigned char* salt, unsigned char* key)
{
    return PKCS5_PBKDF2_HMAC(password, static_cast<int>(std::strlen(password)), salt, kSaltSize,
                             CZqCrunch::PbkdfIterations, EVP_sha256(), kKeySize, key) == 1;
}

} // namespace

CZqCrunch::CZqCrunch(const char*) {}

// Returns 1, the error result of the methods that answer 0 on success, so that they can store the
// text and leave in one statement.
int CZqCrunch::Fail(const std::string& text)
{
    m_error = text;
    return 1;
}

// The file is replaced under its own name, but only by the Commit at the end. Any earlier return
// leaves it as it was.
int CZqCrunch::Zip(const char* path, int ratio)
{
    m_error.clear();
    if (!path || !*path)
        return Fail("Zip: no file name");
    // Two passes over the file, one buffer each: the size and CRC that head
    // the compressed form, then the compression itself.
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    if (!CrcAndSize(path, crc, size))
        return Fail(std::string("Zip: cannot read ") + path);
    ScratchFile scratch(path);
    if (!scratch.ok())
        return Fail("Zip: " + scratch.error());
    // The packer writes through this function into the scratch file, which is declared first and
    // so outlives it.
    CZqCrunchPacker packer(ratio, size, crc, [&](const char* data, std::size_t n) { return scratch.Write(data, n); });
    const bool read = ReadChunks(path, [&](const char* data, std::size_t n) { return packer.Write(data, n) == 0; });
    // Finish is asked before `read` is looked at, because `read` is false both when the file fails
    // and when the packer does. This way the packer's own error text comes first.
    if (packer.Finish() != 0)
        return Fail(packer.GetErrorText());
    if (!read)
        return Fail(std::string("Zip: cannot read ") + path);
    if (!scratch.Commit())
        return Fail("Zip: " + scratch.error());
    return 0;
}

// Looks only at the magic at the start and does not check the content. Null, an unreadable file
// and one shorter than the header all give 0, and the error text is left alone.
int CZqCrunch::IsZipped(const char* path)
{
    if (!path)
        return 0;
    std::ifstream in(path, std::ios::binary);
    char head[zq::crunch::kHeaderSize];
    if (!in.read(head, sizeof head))
        return 0;
    return CZqCrunchUnpacker::HasMagic(head, sizeof head) ? 1 : 0;
}

int CZqCrunch::Unzip(const char* path)
{
    m_error.clear();
    if (!path || !*path)
        return Fail("Unzip: no file name");
    struct stat st {};
    if (::stat(path, &st) != 0)
        return Fail(std::string("Unzip: cannot read ") + path);
    {
        std::ifstream in(path, std::ios::binary);
        char head[zq::crunch::kHeaderSize];
        if (!in || !in.read(head, sizeof head) || !CZqCrunchUnpacker::HasMagic(head, sizeof head))
            return Fail(std::string("Unzip: not a compressed file: ") + path);
        // The unpacked size stands right after the magic, as 8 bytes with the lowest first.
        const std::uint64_t size = zq::crunch::GetLE(head + sizeof(zq::crunch::kMagic), 8);
        const std::uint64_t body = static_cast<std::uint64_t>(st.st_size) - zq::crunch::kHeaderSize;
        // Refuses a size the body cannot yield before anything is unpacked. The 64 extra bytes
        // give very short bodies some room: a body of 36 bytes may claim up to 100 times
        // kMaxRatio.
        if (size > (body + 64) * zq::crunch::kMaxRatio)
            return Fail(std::string("Unzip: damaged header in ") + path);
    }
    ScratchFile scratch(path);
    if (!scratch.ok())
        return Fail("Unzip: " + scratch.error());
    CZqCrunchUnpacker unpacker([&](const char* data, std::size_t n) { return scratch.Write(data, n); });
    const bool read = ReadChunks(path, [&](const char* data, std::size_t n) { return unpacker.Write(data, n) == 0; });
    // Same order as in Zip: the unpacker's error comes before the general read error, and the file
    // is replaced only when both are absent.
    if (unpacker.Finish() != 0)
        return Fail(std::string(unpacker.GetErrorText()) + " in " + path);
    if (!read)
        return Fail(std::string("Unzip: cannot read ") + path);
    if (!scratch.Commit())
        return Fail("Unzip: " + scratch.error());
    return 0;
}

// Continues a checksum: start with 0 and pass each result on to the next call. A size of 0 returns
// crc unchanged.
std::uint32_t CZqCrunch::UpdateCRC32(std::uint32_t crc, const void* data, std::size_t size)
{
    uLong c = crc;
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes the length as uInt, which can be narrower than size_t, so large data goes in
        // pieces: 150,000 bytes become 65,536, 65,536 and 18,928.
        const auto n = static_cast<uInt>(std::min<std::size_t>(size, kChunk));
        c = crc32(c, p, n);
        p += n;
        size -= n;
    }
    return static_cast<std::uint32_t>(c);
}

// Returns 0 on failure, but 0 is also the checksum of an empty file, so only the error text tells
// the two apart.
std::uint32_t CZqCrunch::CRC32(const char* path)
{
    m_error.clear();
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    if (!CrcAndSize(path ? path : "", crc, size)) {
        Fail(std::string("CRC32: cannot read ") + (path ? path : ""));
        return 0;
    }
    return crc;
}

int CZqCrunch::Fingerprint_MD5(const void* data, std::size_t length, char* out, std::size_t outSize)
{
    m_error.clear();
    // 16 bytes give 32 hex digits, plus the ending zero.
    if (!out || outSize < 33)
        return Fail("Fingerprint_MD5: output buffer too small");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(data, length, digest, &digestLength, EVP_md5(), nullptr) != 1 || digestLength != 16)
        return Fail("Fingerprint_MD5: digest failed");
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned i = 0; i < 16; ++i) {
        // The upper half of the byte comes first: 0x3A becomes "3A".
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 0x0F];
    }
    out[32] = '\0';
    return 0;
}

// Writes the tag and then, in Base64, the salt, nonce, cipher text and GCM tag. The last parameter
// is not used.
int CZqCrunch::EncryptString(const char* text, const char* key, char* out, int outSize, int)
{
    m_error.clear();
    if (!out || outSize <= 0)
        return Fail("EncryptString: no output buffer");
    // Done before the other checks, so that the caller finds an empty string after any later
    // failure.
    out[0] = '\0';
    if (!text || !key)
        return Fail("EncryptString: missing text or key");
    const int textLength = static_cast<int>(std::strlen(text));
    std::vector<unsigned char> blob(kSaltSize + kNonceSize + textLength + kTagSize);
    unsigned char* salt = blob.data();
    unsigned char* nonce = salt + kSaltSize;
    unsigned char* cipher = nonce + kNonceSize;
    unsigned char* tag = cipher + textLength;
    // Salt and nonce lie side by side, so one call fills both. They are new each time, so equal
    // texts under the same key give different results.
    if (RAND_bytes(salt, kSaltSize + kNonceSize) != 1)
        return Fail("EncryptString: no random bytes");
    unsigned char derived[kKeySize];
    if (!DeriveKey(key, salt, derived))
        return Fail("EncryptString: key derivation failed");
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    // The chain stops at the first step that fails. The GCM tag can be fetched only after the
    // final step.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, derived, nonce) == 1
        && EVP_EncryptUpdate(ctx.get(), cipher, &length, reinterpret_cast<const unsigned char*>(text), textLength) == 1
        && EVP_EncryptFinal_ex(ctx.get(), cipher + length, &length) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    // Comes before the test of `ok`, so that the key is wiped on failure too.
    OPENSSL_cleanse(derived, sizeof derived);
    if (!ok)
        return Fail("EncryptString: encryption failed");
    const int tagLength = static_cast<int>(sizeof(kCipherTag) - 1);
    // Base64 turns each started group of 3 bytes into 4 characters. A text of 10 bytes makes a
    // blob of 54, which gives 72 characters; with the 5 of the tag and the ending zero the caller
    // needs 78 bytes. EVP_EncodeBlock writes that zero itself.
    const int encodedLength = 4 * ((static_cast<int>(blob.size()) + 2) / 3);
    if (tagLength + encodedLength + 1 > outSize)
        return Fail("EncryptString: output buffer too small");
    std::memcpy(out, kCipherTag, tagLength);
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out + tagLength), blob.data(), static_cast<int>(blob.size()));
    return 0;
}

int CZqCrunch::DecryptString(const char* text, const char* key, char* out, int outSize, int)
{
    m_error.clear();
    if (!out || outSize <= 0)
        return Fail("DecryptString: no output buffer");
    out[0] = '\0';
    if (!text || !key)
        return Fail("DecryptString: missing text or key");
    const std::size_t tagLength = sizeof(kCipherTag) - 1;
    const std::size_t length = std::strlen(text);
    if (length < tagLength || std::memcmp(text, kCipherTag, tagLength) != 0)
        return Fail("DecryptString: not an encrypted text");
    const char* encoded = text + tagLength;
    const int encodedLength = static_cast<int>(length - tagLength);
    if (encodedLength % 4 != 0)
        return Fail("DecryptString: damaged text");
    std::vector<unsigned char> blob(encodedLength / 4 * 3 + 1);
    int blobLength = EVP_DecodeBlock(blob.data(), reinterpret_cast<const unsigned char*>(encoded), encodedLength);
    if (blobLength < 0)
        return Fail("DecryptString: damaged text");
    // EVP_DecodeBlock counts padding as decoded bytes, so each "=" is taken off again. A text of
    // 11 bytes makes a blob of 55, which is 76 characters with two "=": 57 bytes are reported and
    // 55 remain.
    for (int i = encodedLength - 1; i >= 0 && encoded[i] == '='; --i)
        --blobLength;
    // Salt, nonce and tag take 44 bytes. Exactly 44 means an empty text, which is valid; fewer
    // cannot come from EncryptString.
    const int cipherLength = blobLength - kSaltSize - kNonceSize - kTagSize;
    if (cipherLength < 0)
        return Fail("DecryptString: damaged text");
    // Checked before the key is derived, which is slow on purpose.
    if (cipherLength + 1 > outSize)
        return Fail("DecryptString: output buffer too small");
    const unsigned char* salt = blob.data();
    const unsigned char* nonce = salt + kSaltSize;
    const unsigned char* cipher = nonce + kNonceSize;
    unsigned char tag[kTagSize];
    std::memcpy(tag, cipher + cipherLength, kTagSize);
    unsigned char derived[kKeySize];
    if (!DeriveKey(key, salt, derived))
        return Fail("DecryptString: key derivation failed");
    // The plain text is kept here and not written to `out`, because it counts as genuine only
    // after the final step. The extra byte keeps the buffer from being empty for an empty text.
    std::vector<unsigned char> plain(cipherLength + 1);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int produced = 0;
    int finalLength = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, derived, nonce) == 1
        && EVP_DecryptUpdate(ctx.get(), plain.data(), &produced, cipher, cipherLength) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1
        && EVP_DecryptFinal_ex(ctx.get(), plain.data() + produced, &finalLength) == 1;
    OPENSSL_cleanse(derived, sizeof derived);
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return Fail("DecryptString: wrong key or damaged text");
    }
    std::memcpy(out, plain.data(), produced + finalLength);
    out[produced + finalLength] = '\0';
    OPENSSL_cleanse(plain.data(), plain.size());
    return 0;
}
