// Options: case-insensitive names, write-back to the settings file, listing,
// the option slots of the services table and the defaults of stored options.
#include "host/tests/HostTestSupport.h"

#include "core/CIniFile.h"
#include "protocol/OptionDefaults.h"

#include <QFile>

using namespace zq::host;
using namespace zq::test;

namespace {

// Exercises the option registry against real settings files in the test's temporary directory. An
// option registered with InitOption() takes its starting value from a file and writes each later
// Set() back to it, while one that is only set lives in memory. The later tests add the table of
// defaults, which replaces a missing or invalid value both when an option is registered and when
// it is set.
class OptionsTest : public HostTest
{
protected:
    QString Gui() const { return m_temp.filePath(QStringLiteral("gui.ini")); }
    QString Stored(const QString& key) const
    {
        QString text;
        // The file is opened anew at each call, so this sees what has really been written. A key
        // that is not there comes back as 'ERROR'.
        CIniFile(Gui()).GetString(key, text, QStringLiteral("DYNOPTIONS"));
        return text;
    }
};

TEST_F(OptionsTest, NamesAreCaseInsensitive)
{
    const QString gui = Gui();
    Reg().options.InitOption(QStringLiteral("deflang"), &gui, nullptr);
    // Find() gives the position in the registry, so 0 is the first option and not a failure.
    EXPECT_EQ(Reg().options.Find(QStringLiteral("DEFLANG")), 0);
    EXPECT_NO_THROW(Reg().options.Get(QStringLiteral("DefLang")));
    Reg().options.Set(QStringLiteral("DEFLANG"), QVariant(7));
    EXPECT_EQ(Reg().options.GetSize(), 1);
    EXPECT_EQ(Stored(QStringLiteral("deflang")), QStringLiteral("7"));
}

TEST_F(OptionsTest, StoredOptionsWriteTheirValueText)
{
    const QString gui = Gui();
    Reg().options.InitOption(QStringLiteral("colour"), &gui, nullptr);
    struct Case {
        QVariant value;
        QString text;
    };
    // Numbers with a fraction are cut towards zero and not rounded: 2.75 is written as 2 and -2.75
    // as -2. An empty variant is written as an empty text.
    const Case cases[] = {
        {QVariant(5), QStringLiteral("5")},
        {QVariant(2.75), QStringLiteral("2")},
        {QVariant(-2.75), QStringLiteral("-2")},
        {QVariant::fromValue<short>(-3), QStringLiteral("-3")},
        {QVariant(QStringLiteral("a;b")), QStringLiteral("a;b")},
        {QVariant(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Reg().options.Set(QStringLiteral("Colour"), c.value);
        EXPECT_EQ(Stored(QStringLiteral("colour")), c.text);
    }
    // A new connection reads the last stored value again.
    Reg().options.Set(QStringLiteral("colour"), QVariant(12345));
    // Forgets the options but leaves the file alone, so the next InitOption() finds 12345 there.
    Reg().options.RemoveAll();
    Reg().options.InitOption(QStringLiteral("colour"), &gui, nullptr);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("colour")).toString(), QStringLiteral("12345"));
}

TEST_F(OptionsTest, MissingOrErrorKeysStartEmptyAndSharedVariablesStayInMemory)
{
    // The text 'ERROR' is also what the file layer gives for a missing key, so the two cannot be
    // told apart and both must start empty.
    CIniFile(Gui()).WriteString(QStringLiteral("broken"), QStringLiteral("ERROR"), QStringLiteral("DYNOPTIONS"));
    const QString gui = Gui();
    Reg().options.InitOption(QStringLiteral("broken"), &gui, nullptr);
    Reg().options.InitOption(QStringLiteral("missing"), &gui, nullptr);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("broken")).toString(), QString());
    EXPECT_EQ(Reg().options.Get(QStringLiteral("missing")).toString(), QString());

    const QVariant v(QStringLiteral("x"));
    // No InitOption() came before, so this makes a shared variable with no file behind it.
    Services()->SetOption(u"temp", &v);
    EXPECT_EQ(Stored(QStringLiteral("temp")), QStringLiteral("ERROR")) << "a shared variable is never written";

    // A second registration keeps the first file.
    const QString other = m_temp.filePath(QStringLiteral("other.ini"));
    Reg().options.InitOption(QStringLiteral("MISSING"), &other, nullptr);
    EXPECT_TRUE(Logged(QStringLiteral("Option 'MISSING' already exists")));
    // Position 1 is 'missing', the second one registered; the refused call must not have pointed
    // it at the other file.
    EXPECT_EQ(Reg().options.GetAt(1).iniFile, gui);

    ClearLog();
    Reg().options.Set(QStringLiteral("missing"), QVariant(3));
    Reg().options.Info();
    // Info() counts from 1 and marks options that have a file with D and shared variables with S.
    const std::vector<QString> expected = {QStringLiteral("001:\tD broken = "), QStringLiteral("002:\tD missing = 3"),
                                           QStringLiteral("003:\tS temp = x")};
    EXPECT_EQ(LoggedTexts(), expected);
}

TEST_F(OptionsTest, UnknownOptionsFailAndDefaultsComeFromTheSettingsFile)
{
    EXPECT_THROW(Reg().options.Get(QStringLiteral("nosuch")), CException);
    EXPECT_TRUE(Logged(QStringLiteral("Option 'nosuch' does not exist")));
    QString out;
    // The slot lets the exception through to its caller and does not answer with an empty text.
    EXPECT_THROW(Services()->GetOptionString(&out, u"nosuch"), CException);

    // Without a file the registry's default file is used, which HostTest::SetUp() has put in the
    // temporary directory; without a section it is DYNOPTIONS.
    Services()->InitOption(u"dflt", nullptr, nullptr);
    EXPECT_EQ(Reg().options.GetAt(0).iniFile, Reg().options.DefaultFile());
    EXPECT_EQ(Reg().options.GetAt(0).section, QStringLiteral("DYNOPTIONS"));
    Services()->InitOption(u"own", nullptr, u"ZQTODO");
    EXPECT_EQ(Reg().options.GetAt(1).section, QStringLiteral("ZQTODO"));
}

TEST_F(OptionsTest, SlotsConvertTheValueText)
{
    struct Case {
        QVariant value;
        int asInt;
        std::int64_t asInt64;
        QString text;
    };
    // Leading blanks and a sign are accepted and reading stops at the first other character, so '
    // -12abc' gives -12 and 'x1' gives 0. The int slot keeps the low 32 bits of a larger number:
    // 5000000000 - 4294967296 = 705032704.
    const Case cases[] = {
        {QVariant(QStringLiteral("  -12abc")), -12, -12, QStringLiteral("  -12abc")},
        {QVariant(QStringLiteral("5000000000")), static_cast<int>(5000000000LL), 5000000000LL, QStringLiteral("5000000000")},
        {QVariant(3.9), 3, 3, QStringLiteral("3")},
        {QVariant(), 0, 0, QString()},
        {QVariant(QStringLiteral("x1")), 0, 0, QStringLiteral("x1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Services()->SetOption(u"v", &c.value);
        EXPECT_EQ(Services()->GetOptionInt(u"V"), c.asInt);
        EXPECT_EQ(Services()->GetOptionInt64(u"v"), c.asInt64);
        EXPECT_EQ(Services()->GetOptionHandle(u"v"), static_cast<std::intptr_t>(c.asInt64));
        QString out;
        EXPECT_EQ(*Services()->GetOptionString(&out, u"v"), c.text);
    }
    // A copy stays valid after the option changes.
    QVariant held;
    // The last case left 'x1' in the option, which the copy must still hold after the next change.
    Services()->GetOptionVariant(&held, u"v");
    const QVariant next(QStringLiteral("changed"));
    Services()->SetOption(u"v", &next);
    EXPECT_EQ(held.toString(), QStringLiteral("x1"));
}

} // namespace

namespace {

// Runs a single option through registration, each time from a fresh file with a known content, so
// that the checks against the table of defaults do not influence each other.
class OptionDefaultsTest : public OptionsTest
{
protected:
    // The option registered from a layout file holding `stored` (nothing
    // when null), as a connection registers it.
    QVariant Registered(const char16_t* name, const char16_t* section, const char* stored)
    {
        // A name that is still registered would keep its first value, and an old file could hold a
        // value written back earlier, so both go first. The stored text has to be in place before
        // InitOption(), which reads it. A null text leaves no file at all, whereas an empty one
        // writes the key without a value.
        Reg().options.RemoveAll();
        QFile::remove(Gui());
        if (stored)
            CIniFile(Gui()).WriteString(QString::fromUtf16(name), QString::fromLatin1(stored), QString::fromUtf16(section));
        const QString gui = Gui();
        const QString sec = QString::fromUtf16(section);
        Reg().options.InitOption(QString::fromUtf16(name), &gui, &sec);
        return Reg().options.Get(QString::fromUtf16(name));
    }
};

// A new profile has no layout file: every option of the table starts with
// its default, and reading it writes nothing.
TEST_F(OptionDefaultsTest, ANewProfileReadsEveryDefault)
{
    for (const zq::dyn::s_OptionDefault& d : zq::dyn::OptionDefaults) {
        SCOPED_TRACE(QString::fromUtf16(d.name).toStdString());
        ClearLog();
        EXPECT_EQ(CDynOptions::ValueText(Registered(d.name, d.section, nullptr)), zq::dyn::DefaultText(d));
        // Text options have no number to compare with.
        if (d.kind != zq::dyn::OptionKind::Text) {
            EXPECT_EQ(Services()->GetOptionInt(d.name), d.value);
        }
        EXPECT_TRUE(LoggedTexts().empty()) << "a missing value is no fault";
        EXPECT_FALSE(QFile::exists(Gui()));
    }
}

// Values that are not valid give the default and a warning; valid ones stay.
TEST_F(OptionDefaultsTest, InvalidStoredValuesGiveTheDefaultWithALogLine)
{
    struct Case {
        const char16_t* name;
        const char* stored;
        QString inForce;
        bool logged;
    };
    // The whole text must be a valid number, so '12abc' is refused, though blanks around ' 250 '
    // are accepted. The limits are tried from both sides: 1000000 is the highest gridmax allowed
    // and 1000001 gives 1000. Zero is refused for gridmax but is a valid colour, and 16777216 is
    // one above the highest colour. An empty value gives the default without a log line.
    const Case cases[] = {
        {u"gridmax", "abc", QStringLiteral("1000"), true},
        {u"gridmax", "-5", QStringLiteral("1000"), true},
        {u"gridmax", "1000000000000", QStringLiteral("1000"), true},
        {u"gridmax", "0", QStringLiteral("1000"), true},
        {u"gridmax", "12abc", QStringLiteral("1000"), true},
        {u"gridmax", "", QStringLiteral("1000"), false},
        {u"gridmax", "ERROR", QStringLiteral("1000"), false},  // the file layer's "no value"
        {u"gridmax", " 250 ", QStringLiteral("250"), false},
        {u"gridmax", "1000000", QStringLiteral("1000000"), false},
        {u"gridmax", "1000001", QStringLiteral("1000"), true},
        {u"diarycolorbkg", "blue", QStringLiteral("16777215"), true},
        {u"diarycolorbkg", "-1", QStringLiteral("16777215"), true},
        {u"diarycolorbkg", "16777216", QStringLiteral("16777215"), true},
        {u"diarycolorbkg", "0", QStringLiteral("0"), false},
        {u"langdiffcolor_bkg", "#ffff00", QString::number(zq::dyn::Rgb(255, 255, 192)), true},
        {u"taskpriocolorhigh", "65280", QStringLiteral("65280"), false},
        {u"daymindiff", "0", QStringLiteral("60"), true},
        {u"daymindiff", "1441", QStringLiteral("60"), true},
        {u"deflang", "abc", QStringLiteral("abc"), false},  // a text: the reader judges it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 = '%2'").arg(QString::fromUtf16(c.name), QString::fromLatin1(c.stored)).toStdString());
        const zq::dyn::s_OptionDefault* d = zq::dyn::FindOptionDefault(c.name);
        ASSERT_NE(d, nullptr);
        ClearLog();
        EXPECT_EQ(CDynOptions::ValueText(Registered(c.name, d->section, c.stored)), c.inForce);
        // Only the beginning is compared, because the rest of the line differs with the option's
        // range and default.
        const QString line = QStringLiteral("Option '%1': '%2' is not").arg(QString::fromUtf16(c.name), QString::fromLatin1(c.stored));
        bool found = false;
        for (const QString& text : LoggedTexts())
            found = found || text.startsWith(line);
        EXPECT_EQ(found, c.logged);
    }
    // The text read through the services is the number in force.
    Registered(u"gridmax", u"DYNOPTIONS", "abc");
    // The file still offers 'abc'; a plain conversion of that text would give 0, so 1000 shows
    // that the default has replaced it.
    EXPECT_EQ(Services()->GetOptionInt(u"gridmax"), 1000);
    EXPECT_EQ(zq::dyn::GridMax(Services()), 1000);
}

// Setting a value that is not valid keeps the default in force and writes
// it back; a valid value is written as it is.
TEST_F(OptionDefaultsTest, SettingAnInvalidValueStoresTheDefault)
{
    Registered(u"gridmax", u"DYNOPTIONS", "250");
    const QVariant zero(0);
    ClearLog();
    Services()->SetOption(u"gridmax", &zero);
    EXPECT_EQ(Services()->GetOptionInt(u"gridmax"), 1000);
    // The default is written in place of the refused 0, so the earlier 250 is gone from the file
    // as well.
    EXPECT_EQ(Stored(QStringLiteral("gridmax")), QStringLiteral("1000"));
    EXPECT_TRUE(Logged(QStringLiteral("Option 'gridmax': '0' is not a whole number from 1 to 1000000; the default 1000 is used")));
    const QVariant rows(77);
    Services()->SetOption(u"gridmax", &rows);
    EXPECT_EQ(Services()->GetOptionInt(u"gridmax"), 77);
    EXPECT_EQ(Stored(QStringLiteral("gridmax")), QStringLiteral("77"));
    // The row limit without services, and the table's names without regard to case.
    EXPECT_EQ(zq::dyn::GridMax(nullptr), 1000);
    // Compares addresses: both spellings must lead to the same entry of the table, and an unknown
    // name gives null.
    EXPECT_EQ(zq::dyn::FindOptionDefault(u"GRIDMAX"), zq::dyn::FindOptionDefault(u"gridmax"));
    EXPECT_EQ(zq::dyn::FindOptionDefault(u"nosuch"), nullptr);
}

} // namespace
