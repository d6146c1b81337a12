// Options: case-insensitive names, write-back to the settings file, listing
// and the option slots of the services table.
#include "host/tests/HostTestSupport.h"

#include "core/CIniFile.h"

using namespace zq::host;
using namespace zq::test;

namespace {

class OptionsTest : public HostTest
{
protected:
    QString Gui() const { return m_temp.filePath(QStringLiteral("gui.ini")); }
    QString Stored(const QString& key) const
    {
        QString text;
        CIniFile(Gui()).GetString(key, text, QStringLiteral("DYNOPTIONS"));
        return text;
    }
};

TEST_F(OptionsTest, NamesAreCaseInsensitive)
{
    const QString gui = Gui();
    Reg().options.InitOption(QStringLiteral("deflang"), &gui, nullptr);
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
    Reg().options.RemoveAll();
    Reg().options.InitOption(QStringLiteral("colour"), &gui, nullptr);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("colour")).toString(), QStringLiteral("12345"));
}

TEST_F(OptionsTest, MissingOrErrorKeysStartEmptyAndSharedVariablesStayInMemory)
{
    CIniFile(Gui()).WriteString(QStringLiteral("broken"), QStringLiteral("ERROR"), QStringLiteral("DYNOPTIONS"));
    const QString gui = Gui();
    Reg().options.InitOption(QStringLiteral("broken"), &gui, nullptr);
    Reg().options.InitOption(QStringLiteral("missing"), &gui, nullptr);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("broken")).toString(), QString());
    EXPECT_EQ(Reg().options.Get(QStringLiteral("missing")).toString(), QString());

    const QVariant v(QStringLiteral("x"));
    Services()->SetOption(u"temp", &v);
    EXPECT_EQ(Stored(QStringLiteral("temp")), QStringLiteral("ERROR")) << "a shared variable is never written";

    // A second registration keeps the first file.
    const QString other = m_temp.filePath(QStringLiteral("other.ini"));
    Reg().options.InitOption(QStringLiteral("MISSING"), &other, nullptr);
    EXPECT_TRUE(Logged(QStringLiteral("Option 'MISSING' already exists")));
    EXPECT_EQ(Reg().options.GetAt(1).iniFile, gui);

    ClearLog();
    Reg().options.Set(QStringLiteral("missing"), QVariant(3));
    Reg().options.Info();
    const std::vector<QString> expected = {QStringLiteral("001:\tD broken = "), QStringLiteral("002:\tD missing = 3"),
                                           QStringLiteral("003:\tS temp = x")};
    EXPECT_EQ(LoggedTexts(), expected);
}

TEST_F(OptionsTest, UnknownOptionsFailAndDefaultsComeFromTheSettingsFile)
{
    EXPECT_THROW(Reg().options.Get(QStringLiteral("nosuch")), CException);
    EXPECT_TRUE(Logged(QStringLiteral("Option 'nosuch' does not exist")));
    QString out;
    EXPECT_THROW(Services()->GetOptionString(&out, u"nosuch"), CException);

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
    Services()->GetOptionVariant(&held, u"v");
    const QVariant next(QStringLiteral("changed"));
    Services()->SetOption(u"v", &next);
    EXPECT_EQ(held.toString(), QStringLiteral("x1"));
}

} // namespace
