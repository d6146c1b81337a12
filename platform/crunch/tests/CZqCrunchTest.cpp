// Tests of CZqCrunch against real files in a temporary directory.
#include "platform/crunch/CZqCrunch.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class CrunchFiles : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path) { return zq::test::readFile(path); }

    zq::test::TempDir scratch {fs::temp_directory_path(), "zqcrunch"};
    const fs::path dir = scratch.path();
};

TEST_F(CrunchFiles, ZipAndUnzipRestoreEveryContent)
{
    std::string allBytes;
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
    bytes[bytes.size() - 3] ^= 0x55;
    Write("damaged", bytes);
    EXPECT_NE(crunch.Unzip(damaged.c_str()), 0);
    EXPECT_EQ(Read(damaged), bytes) << "a failed Unzip leaves the file as it was";

    EXPECT_NE(crunch.Zip((dir / "missing").c_str(), 6), 0);
}

TEST_F(CrunchFiles, Crc32OfFile)
{
    CZqCrunch crunch("");
    EXPECT_EQ(crunch.CRC32(Write("check", "123456789").c_str()), 0xCBF43926u);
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

    EXPECT_NE(crunch.DecryptString(cipher, "Pass", plain, sizeof plain, 0), 0);
    EXPECT_STREQ(plain, "");

    std::string changed = encrypted;
    changed[10] = changed[10] == 'A' ? 'B' : 'A';
    EXPECT_NE(crunch.DecryptString(changed.c_str(), "pass", plain, sizeof plain, 0), 0);
    EXPECT_STREQ(plain, "");

    for (const char* bad : {"", "ZQE1:", "ZQE1:abc", "plain text", "ZQE1:!!!!"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(crunch.DecryptString(bad, "pass", plain, sizeof plain, 0), 0);
    }

    char tiny[20];
    EXPECT_NE(crunch.EncryptString(text.c_str(), "pass", tiny, sizeof tiny, 0), 0);

    ASSERT_EQ(crunch.EncryptString("", "", cipher, sizeof cipher, 0), 0);
    ASSERT_EQ(crunch.DecryptString(cipher, "", plain, sizeof plain, 0), 0);
    EXPECT_STREQ(plain, "");
}

} // namespace
