// Profiles: the text round trip, the cipher (wrong password, changed or
// truncated value, a value moved under another name), the file's mode and
// the connection string.
#include "host/app/Profile.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Leaves name and password unset, because SaveProfile takes both as arguments. The ';' inside
// dbPassword is also the character that separates fields in the profile text, so tests that save
// this record unchanged cover a value that needs escaping.
s_Profile Sample()
{
    s_Profile p;
    p.dbType = 3;
    p.driver = QStringLiteral("ZqFirebird");
    p.file = QStringLiteral("/data/desk.fdb");
    p.user = QStringLiteral("ANNA");
    p.dbPassword = QStringLiteral("db;pw");
    p.configDir = QStringLiteral("/home/anna/.zq");
    p.tempDir = QStringLiteral("/tmp/zq");
    p.autostart = 1;
    p.exchCrypted = 1;
    p.sshPort = QStringLiteral("22");
    return p;
}

// A fresh temporary folder per test, removed with the fixture. zqProfile.ini does not exist in it
// until a test saves something, so a test that needs a stored profile must save it first.
class ProfileFileTest : public ::testing::Test
{
protected:
    QString File() const { return m_dir.filePath(QStringLiteral("zqProfile.ini")); }
    QTemporaryDir m_dir;
    // Answers message boxes with IDOK while the fixture lives, so a refused load does not wait for
    // a user. It also records the texts, which the tests read through LastText() and Count().
    zq::MessageAnswerer m_answers {IDOK};
};

TEST_F(ProfileFileTest, ValuesSurviveSaveAndLoad)
{
    // Separators, a quote, line breaks, braces, outer blanks, an empty string and several scripts:
    // characters that would end a field or a line early, or get lost, if they were written as they
    // are.
    const QString values[] = {
        QStringLiteral("a;b,c:d\"e"), QStringLiteral("#Z#1##"), QStringLiteral("line\r\nbreak"),
        QStringLiteral("Zürich Ελλάδα 東京"), QString(), QStringLiteral("}{=;PWD=evil"), QStringLiteral(" blanks "),
    };
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        s_Profile p = Sample();
        p.dbPassword = v;
        p.other = v;
        p.exchKey = v;
        p.sshPassword = v;
        p.configDir = QStringLiteral("/c/") + v;
        // Each round saves under the same name "P", so it also replaces the value of the round
        // before. A leftover of the longer value would show up in the comparison below.
        ASSERT_TRUE(SaveProfile(File(), QStringLiteral("P"), QStringLiteral("pw"), p));
        s_Profile loaded;
        ASSERT_TRUE(LoadProfile(File(), QStringLiteral("P"), QStringLiteral("pw"), loaded));
        // A loaded record carries the name it was loaded by and no profile password. The expected
        // record is brought to that state before the two are compared as a whole.
        p.name = QStringLiteral("P");
        p.password.clear();
        EXPECT_EQ(loaded, p);
    }
    // Seven saves and loads that succeed must not show a single message box.
    EXPECT_EQ(m_answers.Count(), 0);
}

TEST_F(ProfileFileTest, PasswordsAreKeptInUnicode)
{
    // Two passwords that one narrow code page would map to the same bytes.
    ASSERT_TRUE(SaveProfile(File(), QStringLiteral("P"), QStringLiteral("пароль"), Sample()));
    s_Profile out;
    // Six question marks for six Cyrillic letters: what a lossy conversion to a narrow code page
    // would leave. If the key were made from such bytes, this load would succeed.
    EXPECT_FALSE(LoadProfile(File(), QStringLiteral("P"), QStringLiteral("??????"), out));
    EXPECT_TRUE(LoadProfile(File(), QStringLiteral("P"), QStringLiteral("пароль"), out));
}

TEST_F(ProfileFileTest, BadValuesAreRefusedAndLeaveTheRecord)
{
    ASSERT_TRUE(SaveProfile(File(), QStringLiteral("P"), QStringLiteral("right"), Sample()));
    QString stored;
    ASSERT_TRUE(CIniFile(File()).GetString(QStringLiteral("LOGIN_P"), stored));
    QString flipped = stored;
    // Swaps one character in the middle of the stored text. The 'A'/'B' choice guarantees a real
    // change: an 'A' becomes 'B', and whatever else stood there becomes 'A'.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == u'A' ? u'B' : u'A';
    struct Case {
        const char* what;
        QString value;
        QString password;
    };
    // The first two cases keep the stored value and vary the password; the other four keep the
    // right password and damage the value. The last one is readable profile text, which must not
    // be accepted in place of cipher text.
    const Case cases[] = {
        {"wrong password", stored, QStringLiteral("wrong")},
        {"empty password", stored, QString()},
        {"changed byte", flipped, QStringLiteral("right")},
        {"truncated", stored.left(stored.size() - 7), QStringLiteral("right")},
        {"cut to the prefix", stored.left(5), QStringLiteral("right")},
        {"not cipher text", QStringLiteral("DBTYPE=3;DBUSR=x;"), QStringLiteral("right")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the case's value straight into the ini file, past SaveProfile. Each case sets the
        // key again, so none depends on what the case before it left there.
        ASSERT_TRUE(CIniFile(File()).WriteString(QStringLiteral("LOGIN_P"), c.value));
        s_Profile out;
        // A marker in the output record: a refused load must not fill in part of the fields before
        // it fails.
        out.user = QStringLiteral("untouched");
        m_answers.Clear();
        EXPECT_FALSE(LoadProfile(File(), QStringLiteral("P"), c.password, out));
        EXPECT_EQ(out.user, QStringLiteral("untouched"));
        // All six cases give the same message, so the text does not tell a wrong password from a
        // damaged value.
        EXPECT_EQ(m_answers.LastText(), QStringLiteral("Wrong profile password"));
    }
}

TEST_F(ProfileFileTest, ValueMovedUnderAnotherNameIsRefused)
{
    ASSERT_TRUE(SaveProfile(File(), QStringLiteral("Anna"), QStringLiteral("pw"), Sample()));
    QString stored;
    ASSERT_TRUE(CIniFile(File()).GetString(QStringLiteral("LOGIN_Anna"), stored));
    // Copies the cipher text unchanged to another profile's key. The password still fits, so only
    // a value bound to its profile name can be refused here.
    ASSERT_TRUE(CIniFile(File()).WriteString(QStringLiteral("LOGIN_Bert"), stored));
    s_Profile out;
    EXPECT_FALSE(LoadProfile(File(), QStringLiteral("Bert"), QStringLiteral("pw"), out));
    // The original entry still loads with the same password, which shows that the refusal came
    // from the name and not from a damaged value.
    EXPECT_TRUE(LoadProfile(File(), QStringLiteral("Anna"), QStringLiteral("pw"), out));
}

TEST_F(ProfileFileTest, MissingProfileAndFileAreReported)
{
    // Nothing was saved in this test, so the file is missing as well as the profile. The message
    // must name both the profile and the full path.
    s_Profile out;
    EXPECT_FALSE(LoadProfile(File(), QStringLiteral("Nobody"), QStringLiteral("pw"), out));
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Profile \"Nobody\", load failed from %1").arg(File()));
}

TEST_F(ProfileFileTest, FileIsOwnerOnlyAndHoldsNoClearText)
{
    s_Profile p = Sample();
    p.dbPassword = QStringLiteral("VerySecretDbPassword");
    ASSERT_TRUE(SaveProfile(File(), QStringLiteral("P"), QStringLiteral("pw"), p));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &st), 0);
    // The mask 0777 drops the file type bits that st_mode also holds and leaves the permissions:
    // read and write for the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("VerySecret"));
    // "ANNA" is the user name from Sample(). It is checked beside the password because the whole
    // record is to be encrypted, not just its password fields.
    EXPECT_FALSE(bytes.contains("ANNA"));
    // Written through a temporary file: nothing else is left in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
    // A later write keeps the mode even when the file was opened up meanwhile.
    ::chmod(QFile::encodeName(File()).constData(), 0644);
    // Saves a second profile into the file that was just opened up to 0644. The write has to set
    // the mode again instead of taking over the one it finds.
    ASSERT_TRUE(SaveProfile(File(), QStringLiteral("Q"), QStringLiteral("pw"), p));
    ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A profile file that is a FIFO, a device or swollen with junk is refused at
// once: nothing is read, written or made owner-only, and the reason is given.
TEST_F(ProfileFileTest, OnlyARegularFileOfBoundedSizeIsAProfileFile)
{
    ASSERT_TRUE(SaveProfile(File(), QStringLiteral("Anna"), QStringLiteral("pw"), Sample()));
    const QString swollen = m_dir.filePath(QStringLiteral("swollen.ini"));
    // The copy begins with a valid entry for "Anna", so the load further down would have something
    // to find if the size were not checked first.
    ASSERT_TRUE(QFile::copy(File(), swollen));
    {
        // The inner block closes the file before its size is looked at, so buffered bytes are on
        // disk. The size is then the profile's own plus MaxFileBytes, which is over the limit by
        // the profile's size.
        QFile f(swollen);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(zq::profile::MaxFileBytes, 'j'));
    }
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.ini"));
    // Opening a FIFO for reading normally blocks until a writer comes, so without a check of the
    // file type the test would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // An empty problem means that CheckFile accepts the file. A missing file is accepted too,
    // since the first save has to be able to create it.
    const struct {
        QString file;
        QString problem;
    } cases[] = {
        {File(), QString()},
        {m_dir.filePath(QStringLiteral("missing.ini")), QString()},
        {swollen, QStringLiteral("is larger than %1 bytes").arg(zq::profile::MaxFileBytes)},
        {fifo, QStringLiteral("is not a regular file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(zq::profile::CheckFile(c.file),
                  c.problem.isEmpty() ? QString() : QStringLiteral("Profile file '%1' %2").arg(c.file, c.problem));
        if (c.problem.isEmpty())
            continue;
        s_Profile out;
        EXPECT_TRUE(zq::profile::ListNames(c.file).isEmpty());
        EXPECT_FALSE(LoadProfile(c.file, QStringLiteral("Anna"), QStringLiteral("pw"), out));
        EXPECT_FALSE(SaveProfile(c.file, QStringLiteral("Bert"), QStringLiteral("pw"), Sample()));
    }
    EXPECT_FALSE(zq::profile::SecureFile(fifo)) << "answered at once, without waiting for a reader";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the FIFO keeps its mode";
    // The exact size shows that the refused save of "Bert" neither added an entry nor replaced the
    // file.
    EXPECT_EQ(QFileInfo(swollen).size(), QFileInfo(File()).size() + zq::profile::MaxFileBytes) << "nothing rewritten";
}

TEST_F(ProfileFileTest, NamesThatBreakTheFileAreRefused)
{
    // In an ini file '=' ends the key, brackets start a section, a line break starts a new line
    // and a leading blank is easily trimmed. None of these names could be found again under the
    // key it was saved with.
    for (const QString& name : {QStringLiteral("a=b"), QStringLiteral("[GLOBAL]"), QStringLiteral("x\ny"), QStringLiteral(" lead")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(SaveProfile(File(), name, QStringLiteral("pw"), Sample()));
        EXPECT_FALSE(zq::profile::Exists(File(), name));
    }
    EXPECT_TRUE(SaveProfile(File(), QString(), QStringLiteral("pw"), Sample()));  // the key is LOGIN_ alone
    EXPECT_TRUE(zq::profile::ListNames(File()).contains(QString()));
}

TEST(ProfileTextTest, ParsingKeepsMissingFieldsAndReadsFlags)
{
    s_Profile p;
    p.user = QStringLiteral("kept");
    // "x" is no number and gives 0, the unknown key is passed over, and the last DBSID sets the
    // field. The text has no user key, so the user set beforehand stays.
    zq::profile::ParseText(QStringLiteral("DBTYPE=x;DBAUTOSTART=1;UNKNOWN=5,DBSID=a;DBSID=b;"), p);
    EXPECT_EQ(p.dbType, 0);
    EXPECT_EQ(p.autostart, 1);
    EXPECT_EQ(p.sid, QStringLiteral("b"));
    EXPECT_EQ(p.user, QStringLiteral("kept"));
}

TEST(ConnectStringTest, ValuesCannotAddParameters)
{
    zq::MessageAnswerer answers(IDOK);
    struct Case {
        int type;
        QString sid;
        QString password;
        QString expected;
    };
    // With an empty sid the text names driver and file, as DBNAME for type 3 and DBF for type 1; a
    // sid replaces both by DSN. A ';' or '}' puts the password in braces and doubles an inner '}':
    // x}y becomes {x}}y}.
    const Case cases[] = {
        {3, {}, QStringLiteral("plain"), QStringLiteral("DRIVER=ZqFirebird;DBNAME=/d b.fdb;UID=ANNA;PWD=plain;ROLE=R")},
        {3, {}, QStringLiteral("a;ROLE=X"), QStringLiteral("DRIVER=ZqFirebird;DBNAME=/d b.fdb;UID=ANNA;PWD={a;ROLE=X};ROLE=R")},
        {3, {}, QStringLiteral("x}y"), QStringLiteral("DRIVER=ZqFirebird;DBNAME=/d b.fdb;UID=ANNA;PWD={x}}y};ROLE=R")},
        {3, QStringLiteral("dsn"), QStringLiteral("p"), QStringLiteral("DSN=dsn;UID=ANNA;PWD=p;ROLE=R")},
        {1, {}, QStringLiteral("p"), QStringLiteral("DRIVER=ZqFirebird;DBF=/d b.fdb;UID=ANNA;PWD=p;ROLE=R")},
        {1, QStringLiteral("dsn"), QStringLiteral("p"), QStringLiteral("DSN=dsn;UID=ANNA;PWD=p;ROLE=R")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        s_Profile p;
        p.dbType = c.type;
        p.sid = c.sid;
        p.driver = QStringLiteral("ZqFirebird");
        p.file = QStringLiteral("/d b.fdb");
        p.user = QStringLiteral("ANNA");
        p.dbPassword = c.password;
        p.other = QStringLiteral("ROLE=R");
        EXPECT_EQ(p.BuildConnectString(), c.expected);
        // The search is case-sensitive, which matters for the password "p": no other part of these
        // connection strings has a small p, so a hit could only be the password itself.
        EXPECT_FALSE(p.BuildConnectStringForDisplay().contains(c.password));
    }
    s_Profile other;
    other.dbType = 2;
    EXPECT_TRUE(other.BuildConnectString().isEmpty());
    EXPECT_EQ(answers.LastText(), QStringLiteral("TODO"));
}

} // namespace

namespace {

TEST(ProfileLimitTest, TextTooLongForTheFileIsRefusedAndNothingWritten)
{
    zq::MessageAnswerer answers(IDOK);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.ini"));
    s_Profile p;
    // 20000 characters in one field make the profile text longer than the file may hold. The save
    // reports this as a failed encryption and must leave no entry behind.
    p.exchKey = QString(20000, u'k');
    EXPECT_FALSE(SaveProfile(file, QStringLiteral("P"), QStringLiteral("pw"), p));
    EXPECT_EQ(answers.LastText(), QStringLiteral("Encryption failed"));
    EXPECT_FALSE(zq::profile::Exists(file, QStringLiteral("P")));
}

} // namespace
