// The desktop's language for the first login: read from the locale
// variables as the C library reads them, matched to the database's languages.
#include "host/app/DesktopLanguage.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopLanguage, TheLocaleVariablesNameTheLanguagesWanted)
{
    struct Case {
        const char* name;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        QStringList wanted;
    };
    // `LANGUAGE` is a list split at colons and goes ahead of the locale itself: "fr:en" with a
    // German `LANG` gives three entries in that order. It counts only when a real locale is set,
    // so with "C.UTF-8" the result is empty.
    const Case cases[] = {
        {"LANG alone", "", "", "de_AT.UTF-8", "", {QStringLiteral("de_AT.UTF-8")}},
        {"LC_MESSAGES before LANG", "", "fr_FR.UTF-8", "de_DE.UTF-8", "", {QStringLiteral("fr_FR.UTF-8")}},
        {"LC_ALL before all", "en_GB.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "", {QStringLiteral("en_GB.UTF-8")}},
        {"LANGUAGE first", "", "", "de_DE.UTF-8", "fr:en", {QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("de_DE.UTF-8")}},
        {"C ignores LANGUAGE", "", "", "C.UTF-8", "fr", {}},
        {"POSIX", "POSIX", "", "", "", {}},
        {"nothing set", "", "", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four are written for every row, so neither the previous row nor the caller's
        // environment shows through. An empty value has to count as unset: the first row reaches
        // `LANG` past an empty `LC_ALL` and `LC_MESSAGES`.
        qputenv("LC_ALL", c.lcAll);
        qputenv("LC_MESSAGES", c.lcMessages);
        qputenv("LANG", c.lang);
        qputenv("LANGUAGE", c.language);
        EXPECT_EQ(zq::app::DesktopLanguages(), c.wanted);
    }
    // Later tests in the same process should not see the values of the last row.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        qunsetenv(name);
}

TEST(DesktopLanguage, TheFirstWantedLanguageTheDatabaseHasIsTaken)
{
    // Only Portuguese carries a region here, which lets the rows tell an exact region match from a
    // fall back to the plain language.
    const QList<QPair<std::int64_t, QString>> languages = {
        {1021, QStringLiteral("en")}, {1022, QStringLiteral("de")}, {1023, QStringLiteral("fr")}, {1024, QStringLiteral("pt_BR")}};
    struct Case {
        QStringList wanted;
        // 0 means that no language matched, so no entry of `languages` may use it as its id.
        std::int64_t taken;
    };
    const Case cases[] = {
        {{QStringLiteral("de_AT.UTF-8")}, 1022},                           // by the language alone
        {{QStringLiteral("pt_BR.UTF-8@x")}, 1024},                         // with its region
        {{QStringLiteral("pt-br")}, 1024},                                 // "-" and case do not matter
        {{QStringLiteral("pt_PT.UTF-8")}, 0},                              // another region, no plain "pt"
        {{QStringLiteral("ja"), QStringLiteral("fr_CA.UTF-8")}, 1023},     // the first the database has
        {{QStringLiteral("ja_JP.UTF-8")}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(zq::app::LanguageForDesktop(c.wanted, languages), c.taken);
    }
}

} // namespace
