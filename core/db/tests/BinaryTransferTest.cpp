// CDBBinary against a real database through the driver: the picture pair
// (whole values), the streamed file pair (compressed or plain, missing rows,
// damaged data, files that cannot be read or written) and a 200 MB file
// through a BLOB while the process's peak memory stays flat.
#include "DbTestFixture.h"

#include "core/db/CDBBinary.h"

#include "core/CGlobalMem.h"

#include "platform/crunch/CZqCrunch.h"

#include "tests/support/PeakMemory.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sys/stat.h>

using namespace zq::dbtest;

namespace {

// Drives the DATA column of T_KINDS through CDBBinary and checks what the column, the target file,
// the shown messages and the scratch directory hold afterwards. SetUp gives each test new rows 700
// and 701, while 799 is deleted and not inserted, so it serves as the missing row. LoadBinary
// takes a file into the column and SaveBinary writes the column to a file; LoadBinaryData and
// SaveBinaryData go the other way round, column to memory and memory to column. Tests mix the two
// pairs to inspect or damage what a file transfer stored.
std::string readAll(const std::string& path) { return zq::test::readFile(path); }

void writeAll(const std::string& path, const std::string& bytes)
{
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before the next call reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

void setBytes(CLongBinary& blob, const std::string& bytes)
{
    // The earlier block is freed first, so one blob can be filled again and again without leaking.
    if (blob.m_hData)
        zq::GlobalFree(blob.m_hData);
    blob.m_hData = zq::GlobalAlloc(bytes.size());
    std::memcpy(zq::GlobalLock(blob.m_hData), bytes.data(), bytes.size());
    zq::GlobalUnlock(blob.m_hData);
    // The length is kept apart from the block, because a global block may be larger than the size
    // asked for.
    blob.m_dwDataLength = bytes.size();
}

// A set of bare names compares equal whatever order the directory lists its entries in.
std::set<std::string> FilesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

std::string bytesOf(const CLongBinary& blob)
{
    // The marker text keeps a blob without memory apart from one that holds zero bytes.
    if (!blob.m_hData)
        return "<no memory>";
    std::string out(static_cast<const char*>(zq::GlobalLock(blob.m_hData)), blob.m_dwDataLength);
    zq::GlobalUnlock(blob.m_hData);
    return out;
}

} // namespace

class BinaryTransferTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Clears the whole range the tests use, so rows left by an earlier test cannot make the
        // inserts fail or stand in for the missing row.
        db->ExecuteSQL("DELETE FROM T_KINDS WHERE ID BETWEEN 700 AND 799");
        db->ExecuteSQL("INSERT INTO T_KINDS (ID) VALUES (700)");
        db->ExecuteSQL("INSERT INTO T_KINDS (ID) VALUES (701)");
    }
    // Gives the stored byte count as text: "-1" for NULL, "0" for an empty value, "3" for the
    // bytes of "abc".
    std::string Column(std::int64_t id)
    {
        return db->SQL2String("SELECT COALESCE(OCTET_LENGTH(DATA), -1) FROM T_KINDS WHERE ID = " + QString::number(id),
                              true)
            .toStdString();
    }

    zq::test::TempDir scratch {std::filesystem::temp_directory_path(), "zqbinary"};
    // Declared after scratch because members are initialised in order of declaration and this one
    // reads the path of the other.
    const std::string dir = scratch.path().string();
};

TEST_F(BinaryTransferTest, PicturesTravelWholeAndNullAsNoMemory)
{
    CDBBinary binary(db.get(), "T_KINDS", "DATA", 1, QString::fromStdString(dir));
    std::string picture = "\x3C\xD8\xFF\xE0 jpeg bytes";
    // With these the value is a little over 40,000 bytes, more than a Firebird VARCHAR can hold
    // (32,765), and its first bytes lie partly outside ASCII.
    picture += std::string(40000, '\x7F');
    CLongBinary in;
    setBytes(in, picture);
    // The picture pair answers 1 when the row was there, 0 when it was not and -1 on an error; the
    // file pair answers 0 for success.
    EXPECT_EQ(binary.SaveBinaryData(700, in), 1);
    CLongBinary out;
    EXPECT_EQ(binary.LoadBinaryData(700, out), 1);
    EXPECT_EQ(bytesOf(out), picture);

    // A blob without memory writes NULL and reads back without memory.
    CLongBinary empty;
    EXPECT_EQ(binary.SaveBinaryData(700, empty), 1);
    EXPECT_EQ(Column(700), "-1");
    EXPECT_EQ(binary.LoadBinaryData(700, out), 1);
    // The blob still held the picture from the load above, so this also shows that reading NULL
    // drops the earlier memory.
    EXPECT_EQ(out.m_hData, nullptr);
    // No row: 0, the blob untouched.
    setBytes(out, "kept");
    EXPECT_EQ(binary.LoadBinaryData(799, out), 0);
    EXPECT_EQ(bytesOf(out), "kept");
    EXPECT_TRUE(answers.Messages().empty());
}

TEST_F(BinaryTransferTest, PictureErrorsAnswerMinusOneUnderTheirOwnNames)
{
    CDBBinary broken(db.get(), "NO_SUCH_TABLE", "DATA");
    CLongBinary blob;
    setBytes(blob, "x");
    EXPECT_EQ(broken.LoadBinaryData(700, blob), -1);
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_TRUE(answers.Messages()[0].text.startsWith("CDBBinary::LoadBinaryData: ")) << answers.Messages()[0].text.toStdString();
    EXPECT_EQ(broken.SaveBinaryData(700, blob), -1);
    bool logged = false;
    // The failed save is looked for in the log, as an Info entry under its own method name, where
    // the failed load was checked by its message.
    for (const auto& e : NewLogEntries())
        logged |= e.level == LogLevel::Info && e.source == QStringLiteral("CDBBinary::SaveBinaryData");
    EXPECT_TRUE(logged);
    EXPECT_TRUE(db->Parameters().empty()) << "the parameter list is cleared after a failure too";
}

TEST_F(BinaryTransferTest, FilesStreamCompressedOrPlainAndComeBackWhole)
{
    CDBBinary binary(db.get(), "T_KINDS", "DATA", 6, QString::fromStdString(dir));
    std::string content;
    // The lines repeat after every 977, about 1.8 MB in all, so compression has much to gain and
    // the limit of a fifth further down leaves ample room.
    for (int i = 0; i < 200000; ++i)
        content += "line " + std::to_string(i % 977) + "\n";
    const std::string source = dir + "/source.txt";
    writeAll(source, content);
    // The middle case stores plain bytes but asks for decompression on the way back: a value not
    // in the compressed form has to come through unchanged.
    const struct {
        bool compress;
        bool decompress;
        bool storedCompressed;
    } cases[] = {{true, true, true}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.compress) + std::to_string(c.decompress));
        ASSERT_EQ(binary.LoadBinary(701, QString::fromStdString(source), c.compress), 0);
        const std::string stored = dir + "/stored.bin";
        CLongBinary raw;
        ASSERT_EQ(binary.LoadBinaryData(701, raw), 1);
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix and does not scan the value.
        EXPECT_EQ(bytesOf(raw).rfind("ZQCZ", 0) == 0, c.storedCompressed);
        if (c.storedCompressed) {
            EXPECT_LT(raw.m_dwDataLength, content.size() / 5);
        }
        const std::string target = dir + "/back.txt";
        ASSERT_EQ(binary.SaveBinary(701, QString::fromStdString(target), c.decompress), 0);
        EXPECT_EQ(readAll(target), content);
    }
    // Compressed but not restored: the compressed form as stored.
    ASSERT_EQ(binary.LoadBinary(701, QString::fromStdString(source), true), 0);
    const std::string packed = dir + "/packed.bin";
    ASSERT_EQ(binary.SaveBinary(701, QString::fromStdString(packed), false), 0);
    EXPECT_NE(CZqCrunch().IsZipped(packed.c_str()), 0);
    EXPECT_TRUE(answers.Messages().empty());
}

TEST_F(BinaryTransferTest, MissingRowsEmptyFilesAndFailuresLoseNothing)
{
    CDBBinary binary(db.get(), "T_KINDS", "DATA", 6, QString::fromStdString(dir));
    // No row: "not found", and the target is left alone; storing into a
    // missing row writes nothing and says so too.
    const std::string target = dir + "/target.txt";
    writeAll(target, "previous");
    EXPECT_EQ(binary.SaveBinary(799, QString::fromStdString(target), true), -1);
    EXPECT_EQ(readAll(target), "previous");
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0].text, "CDBBinary::SaveBinary: row 799 of T_KINDS not found");
    EXPECT_EQ(binary.LoadBinary(799, QString::fromStdString(target), true), -1);
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_EQ(answers.Messages()[1].text, "CDBBinary::LoadBinary: row 799 of T_KINDS not found");
    answers.Clear();
    // An empty file stores an empty value; NULL writes an empty file.
    const std::string empty = dir + "/empty";
    writeAll(empty, "");
    ASSERT_EQ(binary.LoadBinary(700, QString::fromStdString(empty), false), 0) << answers.LastText().toStdString();
    // The count 0 shows an empty value was stored; NULL would give -1.
    EXPECT_EQ(Column(700), "0");
    db->ExecuteSQL("UPDATE T_KINDS SET DATA = NULL WHERE ID = 700");
    EXPECT_EQ(binary.SaveBinary(700, QString::fromStdString(target), true), 0);
    EXPECT_EQ(readAll(target), "");
    EXPECT_TRUE(answers.Messages().empty());

    // A file that cannot be read: -1 without a message, the column unchanged.
    writeAll(dir + "/small", "abc");
    // Puts a known three-byte value in the column, so the failed load that follows has something
    // it must leave alone.
    ASSERT_EQ(binary.LoadBinary(701, QString::fromStdString(dir + "/small"), false), 0);
    EXPECT_EQ(binary.LoadBinary(701, QString::fromStdString(dir + "/missing"), true), -1);
    EXPECT_EQ(Column(701), "3");
    EXPECT_TRUE(answers.Messages().empty());

    // A target that cannot be created.
    EXPECT_EQ(binary.SaveBinary(701, QString::fromStdString(dir + "/no/such/dir/x"), false), -1);
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0].text, QString::fromStdString("Cannot open file '" + dir + "/no/such/dir/x' for write"));

    // A damaged compressed value: -1 with the library's text; the target
    // keeps what it held.
    writeAll(target, "previous");
    const std::string source = dir + "/source";
    writeAll(source, std::string(50000, 'd'));
    ASSERT_EQ(binary.LoadBinary(701, QString::fromStdString(source), true), 0);
    CLongBinary stored;
    ASSERT_EQ(binary.LoadBinaryData(701, stored), 1);
    std::string bytes = bytesOf(stored);
    // A zlib stream ends in a four-byte Adler-32 checksum, and this flips one bit in its first
    // byte. The compressed data before it stays intact, so the damage shows only once the whole
    // value has been unpacked.
    bytes[bytes.size() - 4] ^= 0x20;
    setBytes(stored, bytes);
    ASSERT_EQ(binary.SaveBinaryData(701, stored), 1);
    EXPECT_EQ(binary.SaveBinary(701, QString::fromStdString(target), true), -1);
    // Messages are not cleared from here on, so the counts run on: the unopened target was the
    // first, this is the second, and the two failures on the missing table make four.
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_TRUE(answers.Messages()[1].text.startsWith("CDBBinary::SaveBinary: Unzip:")) << answers.Messages()[1].text.toStdString();
    EXPECT_EQ(readAll(target), "previous");

    // A database error: -1 and the message under the operation's name.
    CDBBinary broken(db.get(), "NO_SUCH_TABLE", "DATA", 6, QString::fromStdString(dir));
    EXPECT_EQ(broken.LoadBinary(701, QString::fromStdString(source), true), -1);
    EXPECT_EQ(broken.SaveBinary(701, QString::fromStdString(target), true), -1);
    ASSERT_EQ(answers.Messages().size(), 4u);
    EXPECT_TRUE(answers.Messages()[2].text.startsWith("CDBBinary::LoadBinary: "));
    EXPECT_TRUE(answers.Messages()[3].text.startsWith("CDBBinary::SaveBinary: "));
    EXPECT_EQ(readAll(target), "previous") << "a failed read leaves the target as it was";
    EXPECT_EQ(FilesIn(dir), (std::set<std::string> {"empty", "small", "source", "target.txt"}))
        << "no scratch file stays behind";
}

TEST_F(BinaryTransferTest, DamagedValuesAreRefusedAndTheTargetKept)
{
    CDBBinary binary(db.get(), "T_KINDS", "DATA", 6, QString::fromStdString(dir));
    const std::string source = dir + "/source";
    std::string content;
    // The changing numbers keep the compressed value long enough for the cuts and offsets below.
    // The largest product, 29999 * 7919 = 237562081, still fits an int.
    for (int i = 0; i < 30000; ++i)
        content += std::to_string(i * 7919 % 10007) + ",";
    writeAll(source, content);
    ASSERT_EQ(binary.LoadBinary(701, QString::fromStdString(source), true), 0);
    CLongBinary stored;
    ASSERT_EQ(binary.LoadBinaryData(701, stored), 1);
    const std::string good = bytesOf(stored);
    // Guards the fixed offsets of the cases: they touch bytes up to index 14 and cut 40 bytes off
    // the end.
    ASSERT_GT(good.size(), 100u);
    // Header: magic (5 bytes), size (8), CRC (4), then the zlib stream.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* text; // empty: comes back unchanged as plain bytes
    } cases[] = {
        {"size in the header", [](std::string& b) { b[6] ^= 0x01; }, "CDBBinary::SaveBinary: Unzip: damaged data"},
        {"CRC in the header", [](std::string& b) { b[14] ^= 0x40; }, "CDBBinary::SaveBinary: Unzip: damaged data"},
        {"data", [](std::string& b) { b[b.size() / 2] ^= 0x10; }, "CDBBinary::SaveBinary: Unzip: damaged data"},
        {"cut short", [](std::string& b) { b.resize(b.size() - 40); }, "CDBBinary::SaveBinary: Unzip: damaged data"},
        {"magic (not the compressed form)", [](std::string& b) { b[0] = 'X'; }, ""},
        {"shorter than a header", [](std::string& b) { b.resize(9); }, ""},
    };
    const std::string target = dir + "/target";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the undamaged value, so the damages do not add up.
        std::string bytes = good;
        c.damage(bytes);
        setBytes(stored, bytes);
        ASSERT_EQ(binary.SaveBinaryData(701, stored), 1);
        writeAll(target, "previous");
        answers.Clear();
        if (*c.text) {
            EXPECT_EQ(binary.SaveBinary(701, QString::fromStdString(target), true), -1);
            ASSERT_EQ(answers.Messages().size(), 1u);
            EXPECT_TRUE(answers.Messages()[0].text.startsWith(c.text)) << answers.Messages()[0].text.toStdString();
            EXPECT_EQ(readAll(target), "previous");
        } else {
            EXPECT_EQ(binary.SaveBinary(701, QString::fromStdString(target), true), 0);
            EXPECT_TRUE(answers.Messages().empty());
            // The comparison is with the damaged bytes, not with the source text: what is not
            // recognised as compressed is written out as it was stored.
            EXPECT_EQ(readAll(target), bytes);
        }
        // Checked after each case, so a file left behind is reported under the case that left it.
        EXPECT_EQ(FilesIn(dir), (std::set<std::string> {"source", "target"}));
    }
    // Quiet: the text is kept, nothing is shown.
    setBytes(stored, good.substr(0, good.size() - 10));
    ASSERT_EQ(binary.SaveBinaryData(701, stored), 1);
    answers.Clear();
    binary.SetQuiet(true);
    EXPECT_EQ(binary.SaveBinary(701, QString::fromStdString(target), true), -1);
    EXPECT_TRUE(answers.Messages().empty());
    EXPECT_TRUE(binary.GetErrorText().startsWith("CDBBinary::SaveBinary: Unzip: ")) << binary.GetErrorText().toStdString();
}

TEST_F(BinaryTransferTest, RecordedSizeAndCrcMustMatchTheBytesStored)
{
    CDBBinary binary(db.get(), "T_KINDS", "DATA", 6, QString::fromStdString(dir));
    const std::string source = dir + "/source";
    writeAll(source, "first content");
    ASSERT_EQ(binary.LoadBinary(701, QString::fromStdString(source), true), 0);
    // This is the length of the stored value, not its content, so the checks against it notice a
    // store by its size.
    const std::string before = Column(701);
    CZqCrunch crunch;
    const std::uint32_t crc = crunch.CRC32(source.c_str());
    // The file changed after its size and CRC were recorded: refused in
    // both forms, the column keeps its value.
    writeAll(source, "other content");
    for (bool compress : {true, false}) {
        SCOPED_TRACE(compress);
        answers.Clear();
        EXPECT_EQ(binary.LoadBinary(701, QString::fromStdString(source), compress, 13, crc), -1);
        ASSERT_EQ(answers.Messages().size(), 1u);
        EXPECT_TRUE(answers.Messages()[0].text.startsWith("CDBBinary::LoadBinary: ")) << answers.Messages()[0].text.toStdString();
        EXPECT_EQ(Column(701), before);
    }
    // Matching figures store as usual.
    const std::uint32_t now = crunch.CRC32(source.c_str());
    EXPECT_EQ(binary.LoadBinary(701, QString::fromStdString(source), false, 13, now), 0);
    EXPECT_EQ(Column(701), "13");
    EXPECT_EQ(binary.LoadBinary(701, QString::fromStdString(source), true, 13, now), 0);
    const std::string target = dir + "/back";
    ASSERT_EQ(binary.SaveBinary(701, QString::fromStdString(target), true), 0);
    EXPECT_EQ(readAll(target), "other content");
}

TEST_F(BinaryTransferTest, TwoHundredMegabyteFileRoundTripsWithFlatMemory)
{
    // Incompressible bytes: the compressed value is as large as the file.
    const std::string source = dir + "/big.bin";
    {
        std::ofstream out(source, std::ios::binary);
        std::vector<char> piece(1 << 20);
        // The start value must not be zero: the shift and XOR steps below would then produce
        // nothing but zeros, which compress to almost nothing. Being fixed, it gives the same file
        // on each run.
        std::uint64_t x = 88172645463325252ULL;
        for (int n = 0; n < 200; ++n) {
            // A piece is 1,048,576 bytes, a multiple of 8, so the last copy ends exactly at its
            // end. 200 pieces make 209,715,200 bytes.
            for (size_t i = 0; i < piece.size(); i += 8) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                std::memcpy(piece.data() + i, &x, 8);
            }
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
    }
    CDBBinary binary(db.get(), "T_KINDS", "DATA", 6, QString::fromStdString(dir));
    const std::string target = dir + "/big.back";
    // Made only after the block above has closed the file and freed its buffer, right before the
    // first transfer.
    zq::test::PeakMemory peak;
    ASSERT_EQ(binary.LoadBinary(701, QString::fromStdString(source), true), 0);
    const long long storeMb = peak.growthMb();
    ASSERT_EQ(binary.SaveBinary(701, QString::fromStdString(target), true), 0);
    // A peak does not fall again, so this second figure covers the store and the read back
    // together, and the limit below needs to look at this one only.
    const long long bothMb = peak.growthMb();
    std::printf("[ figures ] 200 MB file stored compressed: peak growth %lld MB; read back and restored: %lld MB\n",
                storeMb, bothMb);
    CZqCrunch crunch;
    // Size and CRC are compared instead of the contents, which spares the test from holding two
    // 200 MB strings.
    EXPECT_EQ(std::filesystem::file_size(target), std::filesystem::file_size(source));
    EXPECT_EQ(crunch.CRC32(target.c_str()), crunch.CRC32(source.c_str()));
    EXPECT_TRUE(answers.Messages().empty());
    ASSERT_TRUE(peak.measured()) << "no peak memory figures on this system";
    // 64 MB is less than a third of the file, so a transfer that held the whole value in memory
    // even once would go over it.
    EXPECT_LT(bothMb, 64);
    // Takes the large value out of the row once the figures have been checked.
    db->ExecuteSQL("UPDATE T_KINDS SET DATA = NULL WHERE ID = 701");
}
