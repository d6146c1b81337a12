// Tests of CZqCrunch against real files in a temporary directory.
#include "platform/crunch/CZqCrunch.h"
#include "platform/crunch/CZqCrunchPacker.h"
#include "platform/crunch/CZqCrunchUnpacker.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks compression, checksums and encryption by round trips, by known values and by input
// damaged on purpose. The file tests put bytes on disk with Write, let the library change the file
// in place and look at the result with Read; the stream tests collect sink output in strings and
// cross it with Zip and Unzip, so that both sides must agree on one form. Tests that need no files
// do without the fixture. ASSERT stands where later steps depend on the result, EXPECT where the
// test can usefully go on.
class CrunchFiles : public ::testing::Test
{
protected:
    // Replaces a file of the same name, which the tests use to put damaged bytes in place. The
    // stream is a temporary, so it is closed, and its data handed to the system, before the path
    // is returned.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path) { return zq::test::readFile(path); }

    // Must stay declared before dir, which is initialised from it.
    zq::test::TempDir scratch {fs::temp_directory_path(), "zqcrunch"};
    const fs::path dir = scratch.path();
};

TEST_F(CrunchFiles, ZipAndUnzipRestoreEveryContent)
{
    std::string allBytes;
    // Gives 10240 bytes, each byte value 40 times, so zero bytes and values above 127 are covered
    // too.
    for (int i = 0; i < 256 * 40; ++i)
        allBytes.push_back(static_cast<char>(i % 256));
    const struct { const char* name; std::string bytes; } cases[] = {
        {"empty", ""},
        {"text", std::string(100000, 'a') + "tail"},
        {"binary", allBytes},
    };
    CZqCrunch crunch(dir.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Write(c.name, c.bytes);
        EXPECT_EQ(crunch.IsZipped(path.c_str()), 0);
        ASSERT_EQ(crunch.Zip(path.c_str(), 6), 0) << crunch.GetErrorText();
        EXPECT_NE(crunch.IsZipped(path.c_str()), 0);
        ASSERT_EQ(crunch.Unzip(path.c_str()), 0) << crunch.GetErrorText();
        EXPECT_EQ(Read(path), c.bytes);
        EXPECT_EQ(crunch.IsZipped(path.c_str()), 0);
    }
    // Only the files themselves remain: no scratch files left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST_F(CrunchFiles, UnzipRefusesForeignAndDamagedFiles)
{
    CZqCrunch crunch;
    const auto plain = Write("plain", "not compressed");
    EXPECT_NE(crunch.Unzip(plain.c_str()), 0);
    EXPECT_STRNE(crunch.GetErrorText(), "");
    EXPECT_EQ(Read(plain), "not compressed");

    const auto damaged = Write("damaged", std::string(5000, 'x'));
    ASSERT_EQ(crunch.Zip(damaged.c_str(), 9), 0);
    std::string bytes = Read(damaged);
    // The third byte from the end lies in the four-byte checksum that closes a zlib stream, so the
    // damage shows only after all the data has been decompressed. That is the latest point at
    // which the file could wrongly have been replaced.
    bytes[bytes.size() - 3] ^= 0x55;
    Write("damaged", bytes);
    EXPECT_NE(crunch.Unzip(damaged.c_str()), 0);
    EXPECT_EQ(Read(damaged), bytes) << "a failed Unzip leaves the file as it was";

    EXPECT_NE(crunch.Zip((dir / "missing").c_str(), 6), 0);
}

TEST_F(CrunchFiles, ZipAndUnzipKeepThePermissionBits)
{
    CZqCrunch crunch;
    // 0444 covers a file that its owner may not write to, and 0604 one where others may read but
    // the group may not. The file name carries the mode in decimal, so 0600 gives "mode384".
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0444), mode_t(0755), mode_t(0604)}) {
        SCOPED_TRACE(mode);
        const auto path = Write("mode" + std::to_string(mode), std::string(20000, 'm'));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_EQ(crunch.Zip(path.c_str(), 6), 0) << crunch.GetErrorText();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file type, which st_mode also holds, and keeps the permission, set-id
        // and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode) << "after Zip";
        ASSERT_EQ(crunch.Unzip(path.c_str()), 0) << crunch.GetErrorText();
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << "after Unzip";
    }
}

TEST_F(CrunchFiles, StreamsMakeAndReadTheFormOfZipInPiecesOfAnySize)
{
    std::string original;
    // The unsigned factor matters: the product goes up to about 2.37 billion, which is too much
    // for a 32-bit int but fits an unsigned one. The pattern repeats every 251 bytes, and the run
    // of 'z' after it compresses far better, so input and output move at different speeds.
    for (int i = 0; i < 300000; ++i)
        original += static_cast<char>((i * 7919u) % 251);
    original += std::string(200000, 'z');
    const uint32_t crc = CZqCrunch().CRC32(Write("original", original).c_str());
    // Single bytes split the header at every point; 65536 is exactly one buffer; 1 << 20 is more
    // than the 500000 bytes, so the packer gets them in one Write and cuts them into eight chunks
    // itself.
    for (size_t piece : {size_t(1), size_t(777), size_t(65536), size_t(1) << 20}) {
        SCOPED_TRACE(piece);
        std::string packed;
        CZqCrunchPacker packer(6, original.size(), crc, [&](const char* d, size_t n) {
            EXPECT_LE(n, CZqCrunchPacker::BufferSize);
            packed.append(d, n);
            return true;
        });
        for (size_t off = 0; off < original.size(); off += piece)
            ASSERT_EQ(packer.Write(original.data() + off, std::min(piece, original.size() - off)), 0);
        ASSERT_EQ(packer.Finish(), 0) << packer.GetErrorText();
        // Zip's form: Unzip restores it, and the unpacker reads Zip's output.
        const auto path = Write("packed", packed);
        CZqCrunch crunch;
        EXPECT_NE(crunch.IsZipped(path.c_str()), 0);
        ASSERT_EQ(crunch.Unzip(path.c_str()), 0) << crunch.GetErrorText();
        EXPECT_EQ(Read(path), original);
        // Starts from the file just restored, so the unpacker below reads what Zip made and not
        // what the packer made.
        ASSERT_EQ(crunch.Zip(path.c_str(), 6), 0);
        const std::string zipped = Read(path);
        std::string restored;
        CZqCrunchUnpacker unpacker([&](const char* d, size_t n) {
            EXPECT_LE(n, CZqCrunchUnpacker::BufferSize);
            restored.append(d, n);
            return true;
        });
        for (size_t off = 0; off < zipped.size(); off += piece)
            ASSERT_EQ(unpacker.Write(zipped.data() + off, std::min(piece, zipped.size() - off)), 0)
                << unpacker.GetErrorText();
        ASSERT_EQ(unpacker.Finish(), 0) << unpacker.GetErrorText();
        EXPECT_EQ(restored, original);
    }
}

TEST_F(CrunchFiles, StreamsRefuseChangedSourcesAndDamagedData)
{
    std::string original;
    for (int i = 0; i < 20000; ++i)
        original += std::to_string(i * 37) + (i % 3 ? " " : "\n");
    const uint32_t crc = CZqCrunch().CRC32(Write("q", original).c_str());
    const auto pack = [&](const std::string& data, uint64_t size, uint32_t sum, std::string& out) {
        CZqCrunchPacker packer(9, size, sum, [&](const char* d, size_t n) {
            out.append(d, n);
            return true;
        });
        // The result can be ignored because a failed Write makes Finish fail as well.
        packer.Write(data.data(), data.size());
        return packer.Finish();
    };
    std::string packed;
    // A source that changed after its size and CRC were taken is refused.
    EXPECT_NE(pack(original + "x", original.size(), crc, packed), 0);
    // Even a refused run has already sent its output to the sink, so the string must be emptied
    // before the next one.
    packed.clear();
    std::string other = original;
    // The length stays the same, so only the CRC comparison in Finish can notice this change.
    other[100] ^= 1;
    EXPECT_NE(pack(other, original.size(), crc, packed), 0);
    packed.clear();
    ASSERT_EQ(pack(original, original.size(), crc, packed), 0);
    const auto unpack = [](const std::string& data) {
        std::string out;
        CZqCrunchUnpacker unpacker([&](const char* d, size_t n) {
            out.append(d, n);
            return true;
        });
        if (unpacker.Write(data.data(), data.size()) != 0)
            return 1;
        return unpacker.Finish();
    };
    EXPECT_EQ(unpack(packed), 0);
    // The cases fail at different points. "empty" and "header only" pass Write and are refused by
    // Finish, and so is "cut short", which has lost the closing checksum and never reaches the end
    // of the stream. "not the form" already fails in Write on the magic, and "trailing bytes" on
    // what follows the end of the stream.
    const struct {
        const char* name;
        std::string data;
    } damaged[] = {
        {"not the form", "plain bytes that are long enough"},
        {"empty", ""},
        {"header only", packed.substr(0, CZqCrunchUnpacker::HeaderSize())},
        {"cut short", packed.substr(0, packed.size() - 5)},
        {"trailing bytes", packed + "tail"},
        {"flipped byte", [&] {
             std::string d = packed;
             d[d.size() / 2] ^= 0x40;
             return d;
         }()},
        {"size lies", [&] {
             std::string d = packed;
             // Offset 5 is the lowest byte of the size. The original has 136994 bytes, so the
             // header now says 136995; the stream itself still decompresses, and Finish finds one
             // byte too few.
             d[5] ^= 0x01;
             return d;
         }()},
        {"crc lies", [&] {
             std::string d = packed;
             // Offset 13 is the lowest byte of the CRC, after 5 bytes of magic and 8 of size. Data
             // and length stay right, so this case rests on the CRC comparison alone.
             d[13] ^= 0x01;
             return d;
         }()},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(unpack(c.data), 0);
    }
    // A sink that refuses stops the stream with an error.
    CZqCrunchUnpacker refusing([](const char*, size_t) { return false; });
    EXPECT_NE(refusing.Write(packed.data(), packed.size()), 0);
    EXPECT_STRNE(refusing.GetErrorText(), "");
}

TEST_F(CrunchFiles, Crc32OfFile)
{
    CZqCrunch crunch("");
    EXPECT_EQ(crunch.CRC32(Write("check", "123456789").c_str()), 0xCBF43926u);
    // An empty file gives 0, the same value as a file that cannot be read; only the error text
    // tells the two apart.
    EXPECT_EQ(crunch.CRC32(Write("none", "").c_str()), 0u);
}

TEST(CZqCrunch, Md5OfKnownTexts)
{
    const struct { std::string in; const char* md5; } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    };
    CZqCrunch crunch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        char out[33];
        ASSERT_EQ(crunch.Fingerprint_MD5(c.in.data(), c.in.size(), out, sizeof out), 0);
        EXPECT_STREQ(out, c.md5);
    }
    // Too small for the 33 bytes needed, so the call must refuse and not cut the digits short.
    char small[10];
    EXPECT_NE(crunch.Fingerprint_MD5("a", 1, small, sizeof small), 0);
}

TEST(CZqCrunch, EncryptedTextRoundTripsAndFailsCleanly)
{
    CZqCrunch crunch;
    const std::string text = "DBTYPE=3;DBSID=;DBUSR=SYSDBA;DBPWD=s#rcret;";
    char cipher[16200];
    ASSERT_EQ(crunch.EncryptString(text.c_str(), "pass", cipher, sizeof cipher, 0), 0);
    const std::string encrypted = cipher;
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(encrypted.rfind("ZQE1:", 0), 0u);
    EXPECT_EQ(encrypted.find(text), std::string::npos);
    for (char c : encrypted)
        EXPECT_TRUE(c > ' ' && c < 127) << "printable for an INI value";

    char again[16200];
    ASSERT_EQ(crunch.EncryptString(text.c_str(), "pass", again, sizeof again, 0), 0);
    EXPECT_NE(encrypted, std::string(again)) << "fresh salt and nonce each time";

    char plain[16200];
    ASSERT_EQ(crunch.DecryptString(cipher, "pass", plain, sizeof plain, 0), 0);
    EXPECT_EQ(std::string(plain), text);

    // The key differs only in the case of one letter. plain still holds the text from the call
    // before, so finding it empty proves that the failed call cleared it.
    EXPECT_NE(crunch.DecryptString(cipher, "Pass", plain, sizeof plain, 0), 0);
    EXPECT_STREQ(plain, "");

    std::string changed = encrypted;
    // The prefix takes 5 characters, so index 10 is the sixth base64 character. Swapping 'A' and
    // 'B' keeps the text valid base64 and always changes it, so the refusal must come from the
    // authentication, not from the decoding.
    changed[10] = changed[10] == 'A' ? 'B' : 'A';
    EXPECT_NE(crunch.DecryptString(changed.c_str(), "pass", plain, sizeof plain, 0), 0);
    EXPECT_STREQ(plain, "");

    for (const char* bad : {"", "ZQE1:", "ZQE1:abc", "plain text", "ZQE1:!!!!"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(crunch.DecryptString(bad, "pass", plain, sizeof plain, 0), 0);
    }

    // The text has 43 characters, and their base64 alone takes 60, so 20 bytes cannot hold the
    // result.
    char tiny[20];
    EXPECT_NE(crunch.EncryptString(text.c_str(), "pass", tiny, sizeof tiny, 0), 0);

    // An output buffer of exactly the needed size (text and its zero) is
    // enough; one byte less is refused without writing past it; one more works.
    for (const int extra : {-1, 0, 1}) {
        SCOPED_TRACE(extra);
        // Gives 43, 44 and 45 bytes for a text that needs 44 with its zero.
        const int size = static_cast<int>(text.size()) + 1 + extra;
        // The 16 extra bytes are not told to the callee; they keep their '#' unless it writes past
        // the size it was given.
        std::vector<char> buffer(static_cast<size_t>(size) + 16, '#');
        const int rc = crunch.DecryptString(cipher, "pass", buffer.data(), size, 0);
        if (extra < 0) {
            EXPECT_NE(rc, 0);
            EXPECT_EQ(buffer[0], '\0');
        } else {
            ASSERT_EQ(rc, 0) << crunch.GetErrorText();
            EXPECT_EQ(std::string(buffer.data()), text);
        }
        for (size_t i = static_cast<size_t>(size); i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '#') << "written past the buffer at " << i;
    }

    // An empty text and an empty key are valid input. plain may already be empty from the failed
    // calls above, so the return codes carry this check.
    ASSERT_EQ(crunch.EncryptString("", "", cipher, sizeof cipher, 0), 0);
    ASSERT_EQ(crunch.DecryptString(cipher, "", plain, sizeof plain, 0), 0);
    EXPECT_STREQ(plain, "");
}

} // namespace

TEST(CZqCrunch, CrcOfPiecesIsTheCrcOfTheFile)
{
    // The check value of CRC32: "123456789" gives 0xCBF43926.
    std::uint32_t crc = 0;
    crc = CZqCrunch::UpdateCRC32(crc, "1234", 4);
    // An empty piece in the middle must leave the running value as it is and not start it again.
    crc = CZqCrunch::UpdateCRC32(crc, "", 0);
    crc = CZqCrunch::UpdateCRC32(crc, "56789", 5);
    EXPECT_EQ(crc, 0xCBF43926u);
    EXPECT_EQ(CZqCrunch::UpdateCRC32(0, "", 0), 0u);
}
