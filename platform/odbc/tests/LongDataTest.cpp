// Values sent at execution (SQLParamData/SQLPutData) and long values read in
// chunks: pieces of any size into BLOBs and inline columns, the sequence
// errors of ODBC, and a 200 MB value in and out while the process's peak
// memory stays flat.
#include "platform/odbc/tests/OdbcTestKit.h"

#include "tests/support/PeakMemory.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace zq::odbctest;

namespace {

// Deterministic, incompressible bytes: piece `n` of a long value.
void fillPiece(std::vector<char>& piece, std::uint64_t n)
{
    // Seeding from n + 1 keeps piece 0 from starting with x == 0, a state these shifts and XORs
    // could never leave, which would make the piece all zeros. The multiplier is odd, so different
    // piece numbers give different seeds.
    std::uint64_t x = 0x9E3779B97F4A7C15ULL * (n + 1);
    for (size_t i = 0; i < piece.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(piece.data() + i, &x, std::min<size_t>(8, piece.size() - i));
    }
}

// FNV-1a over bytes given in pieces.
struct Checksum {
    // The state carries over from one add to the next, so the result depends on the bytes and
    // their order, not on where they are cut. The 200 MB test relies on this when it compares what
    // it sent with what it read.
    std::uint64_t h = 1469598103934665603ULL;
    void add(const char* p, size_t n)
    {
        // Going through unsigned char stops bytes from 0x80 up being sign-extended where char is
        // signed, which would flip the upper 56 bits of h.
        for (size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ULL;
    }
};

// The length is passed explicitly, so an empty string is a piece of 0 bytes. The const_cast is
// needed because SQLPutData takes a non-const pointer.
SQLRETURN putText(SQLHSTMT h, const std::string& s)
{
    return SQLPutData(h, const_cast<char*>(s.data()), static_cast<SQLLEN>(s.size()));
}

} // namespace

class LongDataTest : public OdbcKindTest {};

TEST_P(LongDataTest, ValuesSentAtExecutionArriveWhole)
{
    Stmt s(*conn);
    s.run("CREATE TABLE DAE (ID INTEGER, V VARCHAR(100), B BLOB, T BLOB SUB_TYPE TEXT)");
    ASSERT_EQ(s.prepare("INSERT INTO DAE (ID, V, B, T) VALUES (?, ?, ?, ?)"), SQL_SUCCESS);
    // Tokens: the application's own values handed back by SQLParamData.
    int tokens[4] = {1, 2, 3, 4};
    // SQL_LEN_DATA_AT_EXEC(n) is -n - 100, so 300000 becomes -300100 and 0 becomes -100, while
    // SQL_DATA_AT_EXEC is plain -2. These lengths are bound by address and read when the statement
    // executes, so the array must live until then.
    SQLLEN atExec[4] = {SQL_DATA_AT_EXEC, SQL_LEN_DATA_AT_EXEC(0), SQL_LEN_DATA_AT_EXEC(300000), SQL_DATA_AT_EXEC};
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &tokens[0], 0, &atExec[0]),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(s.get(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0, &tokens[1], 0, &atExec[1]),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(s.get(), 3, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, 0, 0, &tokens[2], 0,
                               &atExec[2]),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(s.get(), 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, 0, 0, &tokens[3], 0,
                               &atExec[3]),
              SQL_SUCCESS);
    std::vector<char> binary(300000);
    fillPiece(binary, 7);
    ASSERT_EQ(SQLExecute(s.get()), SQL_NEED_DATA);
    std::vector<int> asked;
    SQLPOINTER token = nullptr;
    SQLRETURN rc;
    // Each call completes the value before it and names the next parameter. The call after the
    // fourth value runs the INSERT, so the rc that ends the loop is the result of the execution
    // itself.
    while ((rc = SQLParamData(s.get(), &token)) == SQL_NEED_DATA) {
        const int which = *static_cast<int*>(token);
        asked.push_back(which);
        switch (which) {
        case 1: {
            SQLINTEGER id = 42;
            // For a fixed-size C type the length argument is ignored, so 0 still sends the whole
            // integer.
            ASSERT_EQ(SQLPutData(s.get(), &id, 0), SQL_SUCCESS);
            break;
        }
        case 2:
            ASSERT_EQ(putText(s.get(), "in "), SQL_SUCCESS);
            // An empty piece adds nothing and must not end the value: the text still continues
            // with "pieces".
            ASSERT_EQ(putText(s.get(), ""), SQL_SUCCESS);
            ASSERT_EQ(SQLPutData(s.get(), const_cast<char*>("pieces"), SQL_NTS), SQL_SUCCESS);
            break;
        // The steps grow 1, 4, 13, 40 and so on up to 88573, which brings the offset to 132854.
        // The next step, 265720, is cut by std::min to the remaining 167146 bytes, which makes 12
        // pieces.
        case 3:
            // Pieces of uneven sizes, some larger than a BLOB segment.
            for (size_t off = 0, step = 1; off < binary.size(); off += step, step = step * 3 + 1)
                ASSERT_EQ(SQLPutData(s.get(), binary.data() + off,
                                     static_cast<SQLLEN>(std::min(step, binary.size() - off))),
                          SQL_SUCCESS)
                    << s.diag().text;
            break;
        default:
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ(putText(s.get(), "line " + std::to_string(i) + "\n"), SQL_SUCCESS);
            break;
        }
    }
    ASSERT_EQ(rc, SQL_SUCCESS) << s.diag().text;
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4}));

    Stmt q(*conn);
    EXPECT_EQ(q.scalar("SELECT ID || '/' || V || '/' || OCTET_LENGTH(B) || '/' || OCTET_LENGTH(T) FROM DAE"),
              "42/in pieces/300000/" + std::to_string([] {
                  // Adds up the lines the loop sent: 10 of 7 bytes, 90 of 8 and 900 of 9, together
                  // 8890.
                  size_t n = 0;
                  for (int i = 0; i < 1000; ++i)
                      n += ("line " + std::to_string(i) + "\n").size();
                  return n;
              }()));
    ASSERT_EQ(q.exec("SELECT B FROM DAE"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(q.get()), SQL_SUCCESS);
    std::vector<char> back(binary.size() + 10);
    SQLLEN ind = 0;
    ASSERT_EQ(SQLGetData(q.get(), 1, SQL_C_BINARY, back.data(), static_cast<SQLLEN>(back.size()), &ind), SQL_SUCCESS);
    ASSERT_EQ(ind, static_cast<SQLLEN>(binary.size()));
    EXPECT_TRUE(std::equal(binary.begin(), binary.end(), back.begin()));
}

TEST_P(LongDataTest, SequenceErrorsAreDiagnosedAndNothingIsWritten)
{
    Stmt s(*conn);
    s.run("CREATE TABLE DAESEQ (ID INTEGER, B BLOB, V VARCHAR(10))");
    const auto prepare = [&](SQLSMALLINT cType, SQLSMALLINT sqlType, const char* column) {
        EXPECT_EQ(s.prepare(std::string("INSERT INTO DAESEQ (") + column + ") VALUES (?)"), SQL_SUCCESS);
        // Static because SQLBindParameter stores addresses that are used at execution, after this
        // lambda has returned. Ordinary locals would leave the statement with dangling pointers.
        static int token = 1;
        static SQLLEN atExec = SQL_DATA_AT_EXEC;
        EXPECT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, cType, sqlType, 10, 0, &token, 0, &atExec),
                  SQL_SUCCESS);
    };
    SQLPOINTER token = nullptr;
    char bytes[] = "0123456789";

    // SQLPutData before anything was asked for.
    prepare(SQL_C_BINARY, SQL_LONGVARBINARY, "B");
    EXPECT_EQ(SQLPutData(s.get(), bytes, 3), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "HY010");

    // A fixed-size value in two pieces.
    prepare(SQL_C_SLONG, SQL_INTEGER, "ID");
    ASSERT_EQ(SQLExecute(s.get()), SQL_NEED_DATA);
    ASSERT_EQ(SQLParamData(s.get(), &token), SQL_NEED_DATA);
    SQLINTEGER id = 5;
    ASSERT_EQ(SQLPutData(s.get(), &id, 0), SQL_SUCCESS);
    // An integer is complete after one call, so a second piece is refused even though it repeats
    // the same bytes.
    EXPECT_EQ(SQLPutData(s.get(), &id, 0), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "HY019");
    // A refused piece leaves the statement waiting: the application cancels.
    ASSERT_EQ(SQLCancel(s.get()), SQL_SUCCESS);

    // Bad lengths and pointers in a piece.
    for (const auto& [data, length, state] : {std::tuple<char*, SQLLEN, const char*>{bytes, -7, "HY090"},
                                              {bytes, SQL_NO_TOTAL, "HY090"}, {nullptr, 4, "HY009"}}) {
        // The length -7 is negative without being one of ODBC's special values, SQL_NO_TOTAL has
        // no meaning for input, and a null pointer cannot supply 4 bytes. Each case prepares and
        // cancels for itself, so none starts with a statement still waiting for data.
        SCOPED_TRACE(state);
        prepare(SQL_C_BINARY, SQL_LONGVARBINARY, "B");
        ASSERT_EQ(SQLExecute(s.get()), SQL_NEED_DATA);
        ASSERT_EQ(SQLParamData(s.get(), &token), SQL_NEED_DATA);
        EXPECT_EQ(SQLPutData(s.get(), data, length), SQL_ERROR);
        EXPECT_EQ(s.diag().state, state);
        ASSERT_EQ(SQLCancel(s.get()), SQL_SUCCESS);
    }

    // NULL after data, and data after NULL.
    prepare(SQL_C_CHAR, SQL_VARCHAR, "V");
    ASSERT_EQ(SQLExecute(s.get()), SQL_NEED_DATA);
    ASSERT_EQ(SQLParamData(s.get(), &token), SQL_NEED_DATA);
    ASSERT_EQ(SQLPutData(s.get(), bytes, 2), SQL_SUCCESS);
    EXPECT_EQ(SQLPutData(s.get(), nullptr, SQL_NULL_DATA), SQL_ERROR);
    // The driver manager answers this one itself (HY011); the driver would say HY020.
    EXPECT_TRUE(s.diag().state == "HY011" || s.diag().state == "HY020") << s.diag().state;
    ASSERT_EQ(SQLCancel(s.get()), SQL_SUCCESS);

    // Too long for the inline column: refused as the piece arrives.
    prepare(SQL_C_CHAR, SQL_VARCHAR, "V");
    ASSERT_EQ(SQLExecute(s.get()), SQL_NEED_DATA);
    ASSERT_EQ(SQLParamData(s.get(), &token), SQL_NEED_DATA);
    std::string huge(40000, 'x');
    EXPECT_EQ(putText(s.get(), huge), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "22001");
    ASSERT_EQ(SQLCancel(s.get()), SQL_SUCCESS);

    // SQLCancel abandons the values: the statement runs again from the start.
    prepare(SQL_C_BINARY, SQL_LONGVARBINARY, "B");
    ASSERT_EQ(SQLExecute(s.get()), SQL_NEED_DATA);
    ASSERT_EQ(SQLParamData(s.get(), &token), SQL_NEED_DATA);
    ASSERT_EQ(SQLPutData(s.get(), bytes, 10), SQL_SUCCESS);
    ASSERT_EQ(SQLCancel(s.get()), SQL_SUCCESS);
    // The cancel left no parameter waiting, so this call is out of sequence. The prepared
    // statement and its binding survive, which is why the next execution needs no new prepare.
    EXPECT_EQ(SQLParamData(s.get(), &token), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "HY010");

    // After the last piece the statement has run: a further piece is out of sequence.
    ASSERT_EQ(SQLExecute(s.get()), SQL_NEED_DATA);
    ASSERT_EQ(SQLParamData(s.get(), &token), SQL_NEED_DATA);
    ASSERT_EQ(SQLPutData(s.get(), bytes, 4), SQL_SUCCESS);
    ASSERT_EQ(SQLParamData(s.get(), &token), SQL_SUCCESS) << s.diag().text;
    EXPECT_EQ(SQLPutData(s.get(), bytes, 4), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "HY010");

    Stmt q(*conn);
    // Only the last execution may have left a row, and its value has 4 bytes. Had the cancelled
    // 10-byte value been stored as well, this would read "2/10".
    EXPECT_EQ(q.scalar("SELECT COUNT(*) || '/' || MAX(OCTET_LENGTH(B)) FROM DAESEQ"), "1/4");
}

TEST_P(LongDataTest, TwoHundredMegabytesInAndOutWithFlatMemory)
{
    Stmt s(*conn);
    s.run("CREATE TABLE DAEBIG (ID INTEGER, B BLOB)");
    constexpr size_t kPiece = 1 << 20;
    constexpr size_t kPieces = 200;
    std::vector<char> piece(kPiece);
    // The one 1 MB buffer is allocated and zeroed before this object is made, and both directions
    // reuse it, so the test itself never holds more than one piece of the value.
    zq::test::PeakMemory peak;

    ASSERT_EQ(s.prepare("INSERT INTO DAEBIG (ID, B) VALUES (1, ?)"), SQL_SUCCESS);
    SQLLEN atExec = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(kPiece * kPieces));
    int token = 0;
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, 0, 0, &token, 0, &atExec),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(s.get()), SQL_NEED_DATA);
    SQLPOINTER asked = nullptr;
    ASSERT_EQ(SQLParamData(s.get(), &asked), SQL_NEED_DATA);
    Checksum sent;
    for (size_t n = 0; n < kPieces; ++n) {
        fillPiece(piece, n);
        sent.add(piece.data(), piece.size());
        ASSERT_EQ(SQLPutData(s.get(), piece.data(), static_cast<SQLLEN>(piece.size())), SQL_SUCCESS) << s.diag().text;
    }
    ASSERT_EQ(SQLParamData(s.get(), &asked), SQL_SUCCESS) << s.diag().text;
    const long long inMb = peak.growthMb();

    Stmt q(*conn);
    ASSERT_EQ(q.exec("SELECT B FROM DAEBIG WHERE ID = 1"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(q.get()), SQL_SUCCESS);
    Checksum got;
    size_t total = 0;
    SQLLEN ind = 0;
    SQLRETURN rc;
    while ((rc = SQLGetData(q.get(), 1, SQL_C_BINARY, piece.data(), static_cast<SQLLEN>(piece.size()), &ind))
           != SQL_NO_DATA) {
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << q.diag().text;
        // ind tells how much was left before this call, so it exceeds the buffer on every chunk
        // but the last. A driver answering SQL_NO_TOTAL (-4) would also work: as size_t it is
        // huge, and the minimum is again the buffer size.
        const size_t n = std::min<size_t>(piece.size(), static_cast<size_t>(ind));
        got.add(piece.data(), n);
        total += n;
        // Plain SQL_SUCCESS means the rest of the value fitted. The total is an exact multiple of
        // the buffer, so the last chunk is a full one.
        if (rc == SQL_SUCCESS)
            break;
    }
    SQLFreeStmt(q.get(), SQL_CLOSE);
    const long long outMb = peak.growthMb();
    std::printf("[ figures ] %s: 200 MB by data at execution, peak growth %lld MB; read back in chunks, %lld MB\n",
                GetParam() == zq::test::ScratchDatabase::Kind::Server ? "server" : "embedded", inMb, outMb);
    EXPECT_EQ(total, kPiece * kPieces);
    EXPECT_EQ(got.h, sent.h);
    // Checked after the size and checksum, so a system without memory figures still reports
    // whether the data survived. Holding the whole value in memory would take 200 MB, far beyond
    // the limit of 32.
    ASSERT_TRUE(peak.measured()) << "no peak memory figures on this system";
    EXPECT_LT(inMb, 32);
    EXPECT_LT(outMb, 32);
    s.run("DELETE FROM DAEBIG");
}

ZQ_ODBC_KINDS(LongDataTest);
