// CZqCrunch: file compression in place, CRC32 of a file, MD5 fingerprint of bytes
// and authenticated encryption of a text under a password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CZqCrunch
{
public:
    // workDir is accepted for the callers that name one; scratch files always
    // sit beside the file being worked on, so that replacing it is one rename.
    explicit CZqCrunch(const char* workDir = nullptr);

    // Compresses the file in place (ratio 0..9 is the zlib level; anything else
    // means the default level). 0 = success, else failure with GetErrorText set.
    // Zip and Unzip work through buffers of 64 kB, whatever the file's size,
    // and keep the file's permission bits; a failure leaves the file as it was.
    // The stream classes CZqCrunchPacker/CZqCrunchUnpacker make and read the
    // same form piece by piece.
    int Zip(const char* path, int ratio);
    // Non-zero when the file holds this library's compressed form.
    int IsZipped(const char* path);
    // Restores a file compressed by Zip in place. 0 = success.
    int Unzip(const char* path);
    // CRC32 (zlib polynomial) of the file's bytes; 0 when it cannot be read
    // (the error text is set then).
    std::uint32_t CRC32(const char* path);
    // The same CRC32 over bytes that arrive in pieces: start with 0 and hand
    // each piece with the value so far.
    static std::uint32_t UpdateCRC32(std::uint32_t crc, const void* data, std::size_t size);

    // MD5 (RFC 1321) of the bytes as 32 upper-case hex digits plus a zero into
    // out (at least 33 bytes). 0 = success.
    int Fingerprint_MD5(const void* data, std::size_t length, char* out, std::size_t outSize);

    // Encrypts text under key into a printable text "ZQE1:" + base64 of
    // salt | nonce | cipher text | tag (AES-256-GCM, key by PBKDF2-HMAC-SHA256).
    // out receives the zero-terminated result. 0 = success. flags are reserved.
    int EncryptString(const char* text, const char* key, char* out, int outSize, int flags);
    // Reverses EncryptString. A wrong key or a changed byte fails (non-zero) and
    // leaves out empty.
    int DecryptString(const char* text, const char* key, char* out, int outSize, int flags);

    const char* GetErrorText() const { return m_error.c_str(); }

    static constexpr int PbkdfIterations = 120000;

private:
    int Fail(const std::string& text);

    std::string m_error;
};
