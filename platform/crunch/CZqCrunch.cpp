// CZqCrunch over zlib (compression, CRC32) and OpenSSL (MD5, AES-256-GCM, PBKDF2).
#include "platform/crunch/CZqCrunch.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Compressed form: magic, 8-byte original size, 4-byte CRC32 of the original
// (both little-endian), then one zlib stream.
constexpr char kMagic[5] = {'Z', 'Q', 'C', 'Z', '\x01'};
constexpr std::size_t kHeaderSize = sizeof(kMagic) + 8 + 4;
// zlib never compresses better than about 1032:1; a header promising more is corrupt.
constexpr std::uint64_t kMaxRatio = 1100;

constexpr char kCipherTag[] = "ZQE1:";
constexpr int kSaltSize = 16;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void PutLE(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t GetLE(const std::string& in, std::size_t pos, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    return value;
}

std::uint32_t Crc(const char* data, std::size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (length > 0) {
        const uInt chunk = length > (1u << 30) ? (1u << 30) : static_cast<uInt>(length);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        length -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

bool DeriveKey(const char* password, const unsigned char* salt, unsigned char* key)
{
    return PKCS5_PBKDF2_HMAC(password, static_cast<int>(std::strlen(password)), salt, kSaltSize,
                             CZqCrunch::PbkdfIterations, EVP_sha256(), kKeySize, key) == 1;
}

} // namespace

CZqCrunch::CZqCrunch(const char*) {}

int CZqCrunch::Fail(const std::string& text)
{
    m_error = text;
    return 1;
}

std::string CZqCrunch::ScratchPathFor(const std::string& path) const
{
    // The scratch file sits beside the target so that the final rename is atomic.
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    return dir + "/.zqcrunch-XXXXXX";
}

int CZqCrunch::RewriteFile(const std::string& path, const std::string& bytes)
{
    struct stat st {};
    const bool haveMode = ::stat(path.c_str(), &st) == 0;
    std::string scratch = ScratchPathFor(path);
    std::vector<char> name(scratch.begin(), scratch.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return Fail("Cannot create a scratch file beside " + path + ": " + std::strerror(errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(name.data());
            return Fail("Cannot write " + path + ": " + std::strerror(err));
        }
        written += static_cast<std::size_t>(n);
    }
    if (haveMode)
        ::fchmod(fd, st.st_mode & 07777);
    if (::close(fd) != 0 || std::rename(name.data(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(name.data());
        return Fail("Cannot replace " + path + ": " + std::strerror(err));
    }
    return 0;
}

int CZqCrunch::Zip(const char* path, int ratio)
{
    m_error.clear();
    if (!path || !*path)
        return Fail("Zip: no file name");
    std::string original;
    if (!ReadWholeFile(path, original))
        return Fail(std::string("Zip: cannot read ") + path);
    const int level = ratio >= 0 && ratio <= 9 ? ratio : Z_DEFAULT_COMPRESSION;
    uLongf bound = compressBound(static_cast<uLong>(original.size()));
    std::string packed(kHeaderSize + bound, '\0');
    packed.replace(0, sizeof(kMagic), kMagic, sizeof(kMagic));
    std::string header;
    PutLE(header, original.size(), 8);
    PutLE(header, Crc(original.data(), original.size()), 4);
    packed.replace(sizeof(kMagic), 12, header);
    const int rc = compress2(reinterpret_cast<Bytef*>(packed.data() + kHeaderSize), &bound,
                             reinterpret_cast<const Bytef*>(original.data()),
                             static_cast<uLong>(original.size()), level);
    if (rc != Z_OK)
        return Fail(std::string("Zip: compression failed: ") + zError(rc));
    packed.resize(kHeaderSize + bound);
    return RewriteFile(path, packed);
}

int CZqCrunch::IsZipped(const char* path)
{
    if (!path)
        return 0;
    std::ifstream in(path, std::ios::binary);
    char head[kHeaderSize];
    if (!in.read(head, kHeaderSize))
        return 0;
    return std::memcmp(head, kMagic, sizeof(kMagic)) == 0 ? 1 : 0;
}

int CZqCrunch::Unzip(const char* path)
{
    m_error.clear();
    if (!path || !*path)
        return Fail("Unzip: no file name");
    std::string packed;
    if (!ReadWholeFile(path, packed))
        return Fail(std::string("Unzip: cannot read ") + path);
    if (packed.size() < kHeaderSize || std::memcmp(packed.data(), kMagic, sizeof(kMagic)) != 0)
        return Fail(std::string("Unzip: not a compressed file: ") + path);
    const std::uint64_t size = GetLE(packed, sizeof(kMagic), 8);
    const auto crc = static_cast<std::uint32_t>(GetLE(packed, sizeof(kMagic) + 8, 4));
    const std::uint64_t body = packed.size() - kHeaderSize;
    if (size > (body + 64) * kMaxRatio)
        return Fail(std::string("Unzip: damaged header in ") + path);
    std::string original(size, '\0');
    uLongf outLength = static_cast<uLongf>(size);
    const int rc = uncompress(reinterpret_cast<Bytef*>(original.data()), &outLength,
                              reinterpret_cast<const Bytef*>(packed.data() + kHeaderSize),
                              static_cast<uLong>(body));
    if (rc != Z_OK || outLength != size || Crc(original.data(), original.size()) != crc)
        return Fail(std::string("Unzip: damaged data in ") + path);
    return RewriteFile(path, original);
}

std::uint32_t CZqCrunch::CRC32(const char* path)
{
    m_error.clear();
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) {
        Fail(std::string("CRC32: cannot read ") + (path ? path : ""));
        return 0;
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<char> chunk(1 << 16);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = in.gcount();
        if (got > 0)
            crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(got));
    }
    return static_cast<std::uint32_t>(crc);
}

int CZqCrunch::Fingerprint_MD5(const void* data, std::size_t length, char* out, std::size_t outSize)
{
    m_error.clear();
    if (!out || outSize < 33)
        return Fail("Fingerprint_MD5: output buffer too small");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(data, length, digest, &digestLength, EVP_md5(), nullptr) != 1 || digestLength != 16)
        return Fail("Fingerprint_MD5: digest failed");
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned i = 0; i < 16; ++i) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 0x0F];
    }
    out[32] = '\0';
    return 0;
}

int CZqCrunch::EncryptString(const char* text, const char* key, char* out, int outSize, int)
{
    m_error.clear();
    if (!out || outSize <= 0)
        return Fail("EncryptString: no output buffer");
    out[0] = '\0';
    if (!text || !key)
        return Fail("EncryptString: missing text or key");
    const int textLength = static_cast<int>(std::strlen(text));
    std::vector<unsigned char> blob(kSaltSize + kNonceSize + textLength + kTagSize);
    unsigned char* salt = blob.data();
    unsigned char* nonce = salt + kSaltSize;
    unsigned char* cipher = nonce + kNonceSize;
    unsigned char* tag = cipher + textLength;
    if (RAND_bytes(salt, kSaltSize + kNonceSize) != 1)
        return Fail("EncryptString: no random bytes");
    unsigned char derived[kKeySize];
    if (!DeriveKey(key, salt, derived))
        return Fail("EncryptString: key derivation failed");
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, derived, nonce) == 1
        && EVP_EncryptUpdate(ctx.get(), cipher, &length, reinterpret_cast<const unsigned char*>(text), textLength) == 1
        && EVP_EncryptFinal_ex(ctx.get(), cipher + length, &length) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    OPENSSL_cleanse(derived, sizeof derived);
    if (!ok)
        return Fail("EncryptString: encryption failed");
    const int tagLength = static_cast<int>(sizeof(kCipherTag) - 1);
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
    for (int i = encodedLength - 1; i >= 0 && encoded[i] == '='; --i)
        --blobLength;
    const int cipherLength = blobLength - kSaltSize - kNonceSize - kTagSize;
    if (cipherLength < 0)
        return Fail("DecryptString: damaged text");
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
