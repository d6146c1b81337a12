// The document writer CDAOTabFile3::Add and FindByCRC through the loaded
// table object on a real database: round trips of several sizes, the
// options and the size limit refused before anything is written, a content
// store that fails leaving nothing, updates, and duplicates by CRC and size.
#include "modules/files/tests/FilesFixture.h"

#include "core/db/CDBBinary.h"
#include "core/db/CDBException.h"

#include "tests/support/OrdinaryUser.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using zq::filestest::FilesConnected;
using zq::filestest::MaxSize;

namespace {

// Repeats numbered lines until there are enough bytes, then cuts to exactly the size asked for.
// The numbers start again after 311 lines, so the text is the same on every run and compresses
// well, which the size check on the stored form relies on.
QByteArray TextLike(int size)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "line " + QByteArray::number(i % 311) + " of a plain text document\n";
    // The last line added usually runs past the size, so the cut may fall in the middle of a line.
    bytes.truncate(size);
    return bytes;
}

} // namespace

TEST_F(FilesConnected, DocumentsRoundTripWithSizeCrcAndRegistration)
{
    // big.txt has 1 << 20 = 1048576 bytes, so the limit has to be raised above that. With the 4096
    // bytes the refusal test works with, Add would turn it away.
    SetOption(QStringLiteral("BINARYDATA_MAXSIZE"), QStringLiteral("2000000"));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* crc;  // empty: not checked
    } cases[] = {
        {"empty.txt", QByteArray(), "0"},
        {"one.bin", QByteArray("x"), ""},
        {"check.txt", QByteArray("123456789"), "3421780262"},  // CRC32 0xCBF43926, above 2^31
        {"big.txt", TextLike(1 << 20), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QString::fromLatin1(c.name), c.bytes);
        s_File3 row;
        row.NAME = QString::fromLatin1(c.name);
        // Counted anew for each case, because every document stored adds one registration of its
        // own.
        const int registrations = Count("REGISTRATION");
        ASSERT_EQ(files->Add(Db(), row, 1021, 1, path, tempDir), 0);
        ASSERT_NE(row.ID, 0);
        ASSERT_NE(row.REG_ID, 0);
        EXPECT_EQ(row.SIZE, c.bytes.size());
        if (*c.crc) {
            EXPECT_EQ(row.CRC, QString::fromLatin1(c.crc));
        }
        EXPECT_EQ(Count("REGISTRATION"), registrations + 1);
        const std::string reg = std::to_string(row.REG_ID);
        // The registration holds the arguments of Add: 1 is the object type and 1021 the language.
        // TRIM keeps padding in the table name out of the comparison.
        EXPECT_EQ(Value("SELECT TRIM(\"TABLE\") || ' ' || OID || ' ' || OTYPE || ' ' || DEFAULT_LANGUAGE "
                        "FROM REGISTRATION WHERE ID = " + reg),
                  "JFILE3 101 1 1021");
        const std::string id = std::to_string(row.ID);
        // A NULL in any of these columns makes the whole concatenation NULL, so the one comparison
        // also proves that all six are filled. COMPRESSED and DBSIZE stay 0 even though DATA
        // itself holds the compressed form.
        EXPECT_EQ(Value("SELECT NAME || '|' || \"SIZE\" || '|' || CRC || '|' || COMPRESSED || '|' || DBSIZE || '|' || "
                        "REG_ID FROM JFILE3 WHERE ID = " + id),
                  std::string(c.name) + "|" + std::to_string(c.bytes.size()) + "|" + row.CRC.toStdString() + "|0|0|"
                      + reg);
        // Stored in the compressed form, read back whole.
        EXPECT_EQ(Value("SELECT CAST(SUBSTRING(DATA FROM 1 FOR 4) AS VARCHAR(4) CHARACTER SET OCTETS) FROM JFILE3 "
                        "WHERE ID = " + id),
                  "ZQCZ");
        // A few bytes gain nothing from compression, so only big.txt is measured: its DATA must
        // stay below 1048576 / 5 = 209715 bytes.
        if (c.bytes.size() > 1000) {
            EXPECT_LT(std::stoi(Value("SELECT OCTET_LENGTH(DATA) FROM JFILE3 WHERE ID = " + id)), c.bytes.size() / 5);
        }
        CDBBinary binary(&Db(), QStringLiteral("JFILE3"), QStringLiteral("DATA"));
        const QString back = Path(QStringLiteral("back"));
        ASSERT_EQ(binary.SaveBinary(row.ID, back, true), 0);
        EXPECT_EQ(Read(back), c.bytes);
        // The table object knows the new row at once.
        EXPECT_EQ(files->Get(Db(), row.ID).NAME, QString::fromLatin1(c.name));
    }
    // Checked once after the loop, so it covers all four documents.
    EXPECT_TRUE(host.Answers().Messages().empty());
}

TEST_F(FilesConnected, OptionsSizeAndFileStatusAreRefusedBeforeAnyWrite)
{
    // The two files lie on either side of the boundary: 4095 bytes pass and 4096 do not.
    const QString below = Write(QStringLiteral("below"), QByteArray(MaxSize - 1, 'b'));
    const QString at = Write(QStringLiteral("at"), QByteArray(MaxSize, 'a'));
    QDir(work.path()).mkdir(QStringLiteral("folder"));
    // Opening a FIFO for reading normally waits for a writer, so an Add that opened the path
    // before looking at its type would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("fifo"))).constData(), 0600), 0);
    const QString locked = Write(QStringLiteral("locked"), "secret");
    ::chmod(QFile::encodeName(locked).constData(), 0);

    // Expects Add to throw the given text with code -1 and to leave no trace: the IDs in the row
    // stay 0, both tables keep their counts and no transaction is left open. The counts are taken
    // on each call, so earlier successful Adds don't disturb it.
    const auto expectRefused = [&](const QString& path, int objectType, const QString& text) {
        SCOPED_TRACE(path.toStdString() + " " + text.toStdString());
        const int rows = Count("JFILE3");
        const int registrations = Count("REGISTRATION");
        s_File3 row;
        row.NAME = QStringLiteral("refused");
        try {
            files->Add(Db(), row, 1021, objectType, path, tempDir);
            // Records the failure without leaving the lambda, so the checks for leftovers below
            // still run.
            ADD_FAILURE() << "not refused";
        } catch (const CDBException& e) {
            EXPECT_EQ(e.m_strError, text);
            EXPECT_EQ(e.m_nRetCode, -1);
        }
        EXPECT_EQ(row.ID, 0);
        EXPECT_EQ(row.REG_ID, 0);
        EXPECT_EQ(Count("JFILE3"), rows);
        EXPECT_EQ(Count("REGISTRATION"), registrations);
        EXPECT_TRUE(Db().NoTransPending());
    };

    // One byte below the limit is stored; the limit itself is refused.
    s_File3 stored;
    stored.NAME = QStringLiteral("below");
    EXPECT_EQ(files->Add(Db(), stored, 1021, 1, below, tempDir), 0);
    EXPECT_EQ(stored.SIZE, MaxSize - 1);
    expectRefused(at, 1, QStringLiteral("File is too large. Maximum size is 4096 bytes"));

    const QString status = QStringLiteral("File status error. Check if the file can be read");
    expectRefused(Path(QStringLiteral("missing")), 1, status);
    expectRefused(Path(QStringLiteral("folder")), 1, status);
    expectRefused(Path(QStringLiteral("fifo")), 1, status);
    {
        // A superuser can read a file of mode 000, so this case means something only while the
        // process runs as another user. The switch is confined to this block.
        zq::test::OrdinaryUser user;
        ASSERT_TRUE(user.Error().empty()) << user.Error();
        // Proves the precondition first: if the file could be opened here, a refusal by Add would
        // say nothing about permissions.
        ASSERT_FALSE(QFile(locked).open(QIODevice::ReadOnly)) << "its user cannot read a file of mode 000";
        expectRefused(locked, 1, status);
    }

    const QString maxText = QStringLiteral("Missing or wrong option BINARYDATA_MAXSIZE");
    // Zero, a word, an empty value and a negative number all count as wrong. The file itself was
    // stored above under a valid limit, so the refusal can only come from the option.
    for (const QString& value : {QStringLiteral("0"), QStringLiteral("none"), QString(), QStringLiteral("-5")}) {
        SetOption(QStringLiteral("BINARYDATA_MAXSIZE"), value);
        expectRefused(below, 1, maxText);
        // A folder has no file: the size limit plays no part.
        s_File3 folder;
        EXPECT_EQ(files->Add(Db(), folder, 1021, 2), 0);
    }
    // Valid again before the next option is tried, so that the refusals below can't come from the
    // size limit.
    SetOption(QStringLiteral("BINARYDATA_MAXSIZE"), QString::number(MaxSize));

    const QString ratioText = QStringLiteral("Missing or wrong option DEFAULT_COMPRESS_RATIO");
    for (const QString& value : {QStringLiteral("0"), QStringLiteral("six"), QString(), QStringLiteral("-1")}) {
        SetOption(QStringLiteral("DEFAULT_COMPRESS_RATIO"), value);
        expectRefused(below, 1, ratioText);
        // Unlike the size limit, the ratio is checked for an object without a file as well.
        expectRefused(QString(), 2, ratioText);
    }
    SetOption(QStringLiteral("DEFAULT_COMPRESS_RATIO"), QStringLiteral("6"));
    EXPECT_TRUE(host.Answers().Messages().empty());
}

TEST_F(FilesConnected, AFailedContentStoreLeavesNothing)
{
    // The file and the row both carry the fixture's name for a forced failure, so the error arises
    // while the content is being stored, after the checks of options and file status.
    const QString path = Write(zq::filestest::ForcedFailureName, "content the database refuses");
    const int rows = Count("JFILE3");
    const int registrations = Count("REGISTRATION");

    // Add's own transaction: rolled back, logged, -1.
    s_File3 row;
    row.NAME = zq::filestest::ForcedFailureName;
    // With no transaction open, Add runs its own and reports the failure by its result. The row
    // handed in must come back with ID, REG_ID and SIZE at 0, so that a caller can't take it for a
    // stored one.
    EXPECT_EQ(files->Add(Db(), row, 1021, 1, path, tempDir, &log), -1);
    EXPECT_EQ(row.ID, 0);
    EXPECT_EQ(row.REG_ID, 0);
    EXPECT_EQ(row.SIZE, 0);
    // The log names the file, and the check after it looks for the database's own reason.
    EXPECT_TRUE(Logged(QStringLiteral("CDAOTabFile3::Add: The content of '") + path + QStringLiteral("' was not stored: ")));
    EXPECT_TRUE(Logged(QStringLiteral("forced content failure")));
    EXPECT_EQ(Count("JFILE3"), rows);
    EXPECT_EQ(Count("REGISTRATION"), registrations);
    EXPECT_TRUE(Db().NoTransPending());
    EXPECT_TRUE(host.Answers().Messages().empty()) << "the transfer's text is in the error, not a box of its own";

    // The caller's transaction: thrown on for the caller to roll back.
    Db().BeginTrans();
    try {
        files->Add(Db(), row, 1021, 1, path, tempDir, &log);
        ADD_FAILURE() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_TRUE(e.m_strError.startsWith(QStringLiteral("The content of '"))) << e.m_strError.toStdString();
        EXPECT_FALSE(Db().NoTransPending()) << "the caller's transaction is the caller's";
    }
    // The counts below are taken after this rollback, so they show that the caller can undo
    // everything, not that Add did so itself.
    Db().Rollback();
    EXPECT_EQ(row.ID, 0);
    EXPECT_EQ(Count("JFILE3"), rows);
    EXPECT_EQ(Count("REGISTRATION"), registrations);
}

TEST_F(FilesConnected, UpdatesReplaceContentOnlyWithAFile)
{
    const QString first = Write(QStringLiteral("first.txt"), "first version");
    const QString second = Write(QStringLiteral("second.txt"), "the second, longer version");
    s_File3 row;
    row.NAME = QStringLiteral("doc.txt");
    ASSERT_EQ(files->Add(Db(), row, 1021, 1, first, tempDir), 0);
    // Copied because the next Add writes its results into the same row.
    const s_File3 added = row;
    const int registrations = Count("REGISTRATION");

    row.NAME = QStringLiteral("renamed.txt");
    row.DESCRIPTION = QStringLiteral("with a description");
    // The row still carries the ID from the first Add, which makes this call an update: ID and
    // REG_ID stay and no registration is added.
    ASSERT_EQ(files->Add(Db(), row, 1021, 0, second, tempDir), 0);
    EXPECT_EQ(row.ID, added.ID);
    EXPECT_EQ(row.REG_ID, added.REG_ID);
    // The second text is 26 bytes long, the first 13.
    EXPECT_EQ(row.SIZE, 26);
    EXPECT_NE(row.CRC, added.CRC);
    EXPECT_EQ(Count("REGISTRATION"), registrations);
    CDBBinary binary(&Db(), QStringLiteral("JFILE3"), QStringLiteral("DATA"));
    ASSERT_EQ(binary.SaveBinary(row.ID, Path(QStringLiteral("back")), true), 0);
    EXPECT_EQ(Read(Path(QStringLiteral("back"))), "the second, longer version");

    // Without a file only the row's columns change; DATA stays.
    row.NAME = QStringLiteral("final.txt");
    // SIZE must stay 26 along with the content it describes; only the name changes.
    ASSERT_EQ(files->Add(Db(), row, 1021, 0), 0);
    EXPECT_EQ(Value("SELECT NAME || '|' || \"SIZE\" || '|' || DESCRIPTION FROM JFILE3 WHERE ID = " + std::to_string(row.ID)),
              "final.txt|26|with a description");
    ASSERT_EQ(binary.SaveBinary(row.ID, Path(QStringLiteral("back")), true), 0);
    EXPECT_EQ(Read(Path(QStringLiteral("back"))), "the second, longer version");

    // A row that is gone is not written again.
    host.Execute("DELETE FROM JFILE3 WHERE ID = " + std::to_string(row.ID));
    EXPECT_EQ(files->Add(Db(), row, 1021, 0, QString(), QString(), &log), -1);
    EXPECT_TRUE(Logged(QStringLiteral("does not exist")));
    // The failed update must not turn into an insert under the old ID.
    EXPECT_EQ(Count("JFILE3", "ID = " + std::to_string(row.ID)), 0);
}

TEST_F(FilesConnected, DuplicatesAreFoundByCrcAndSize)
{
    const QString a = Write(QStringLiteral("a.txt"), "same content");
    const QString b = Write(QStringLiteral("b.txt"), "same content");
    const QString other = Write(QStringLiteral("other.txt"), "different");
    const QString empty = Write(QStringLiteral("empty.txt"), "");
    // Nothing is stored yet, and 0 is the answer for no match.
    EXPECT_EQ(files->FindByCRC(Db(), a), 0);
    s_File3 first, second, folder;
    ASSERT_EQ(files->Add(Db(), first, 1021, 1, a, tempDir), 0);
    ASSERT_EQ(files->Add(Db(), second, 1021, 1, b, tempDir), 0);
    ASSERT_EQ(files->Add(Db(), folder, 1021, 2), 0);
    EXPECT_EQ(first.CRC, second.CRC);
    // Two rows have the same content, and the lower ID is the one returned.
    EXPECT_EQ(files->FindByCRC(Db(), b), std::min(first.ID, second.ID));
    EXPECT_EQ(files->FindByCRC(Db(), other), 0);
    // An empty file has size 0 and CRC 0, values that a row without content could be mistaken for.
    EXPECT_EQ(files->FindByCRC(Db(), empty), 0) << "a folder has no content to match";
    // A file that can't be read gives 0 here, where Add would throw.
    EXPECT_EQ(files->FindByCRC(Db(), Path(QStringLiteral("missing"))), 0);
    // The same CRC with another size is other content.
    host.Execute("UPDATE JFILE3 SET \"SIZE\" = 13 WHERE ID IN (" + std::to_string(first.ID) + ", "
                 + std::to_string(second.ID) + ")");
    // The UPDATE went past the loaded table object, which would still answer with the old size.
    // The blocking refresh makes it read the rows again before the search.
    host.Facade().m_updater.RefreshBlocking(Db());
    EXPECT_EQ(files->FindByCRC(Db(), a), 0);
}
