// LocalTimeOf against Qt's own conversion to local time, in zones set with
// TZ: every quarter hour of a year and every second around each change of
// offset (summer time, a half-hour summer time and a change of standard
// offset away from a UTC hour), and instants far from today.
#include "platform/mailclient/LocalTime.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/tests/MailTestSupport.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

namespace zq::mailclient::test {
namespace {

// Sets TZ for one test and puts the old value back.
class ZoneSetting
{
public:
    explicit ZoneSetting(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneSetting()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ZoneSetting(const ZoneSetting&) = delete;
    ZoneSetting& operator=(const ZoneSetting&) = delete;

private:
    std::optional<std::string> m_old;
};

// A UTC instant in seconds.
qint64 Utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

// Counts the instants where LocalTimeOf differs from toLocalTime().
int Mismatches(qint64 from, qint64 to, qint64 step)
{
    int wrong = 0;
    for (qint64 secs = from; secs <= to; secs += step) {
        const QDateTime expected = QDateTime::fromSecsSinceEpoch(secs).toLocalTime();
        const QDateTime got = LocalTimeOf(secs);
        const bool same = got.isValid() == expected.isValid() && got == expected && got.date() == expected.date()
            && got.time() == expected.time() && got.offsetFromUtc() == expected.offsetFromUtc()
            && got.toSecsSinceEpoch() == secs
            && QLocale::c().toString(got, QLocale::ShortFormat) == QLocale::c().toString(expected, QLocale::ShortFormat);
        if (!same && ++wrong <= 3)
            ADD_FAILURE() << "at " << secs << ": " << qPrintable(got.toString(Qt::ISODate)) << " instead of "
                          << qPrintable(expected.toString(Qt::ISODate));
    }
    return wrong;
}

struct ZoneCase
{
    const char* zone;
    int year;                 // swept every quarter hour (and 7 s past)
    qint64 changes[2];        // UTC instants where the offset changes
};

TEST(LocalTimeTest, EqualsQtsConversionAcrossOffsetChanges)
{
    const ZoneCase cases[] = {
        // Summer time at 01:00 UTC both ways.
        {"Europe/Prague", 2024, {Utc(2024, 3, 31, 1), Utc(2024, 10, 27, 1)}},
        // Summer time at 02:00 local, 07:00 and 06:00 UTC.
        {"America/New_York", 2024, {Utc(2024, 3, 10, 7), Utc(2024, 11, 3, 6)}},
        // Half an hour of summer time, changing at 15:30 and 15:00 UTC.
        {"Australia/Lord_Howe", 2024, {Utc(2024, 4, 6, 15), Utc(2024, 10, 5, 15, 30)}},
        // +05:30 to +05:45 at 18:30 UTC, in the middle of a UTC hour.
        {"Asia/Kathmandu", 1985, {Utc(1985, 12, 31, 18, 30), Utc(1985, 12, 31, 18, 30)}},
        // A POSIX rule instead of a zone file.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2025, {Utc(2025, 3, 30, 1), Utc(2025, 10, 26, 1)}},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.zone);
        const ZoneSetting zone(c.zone);
        EXPECT_EQ(Mismatches(Utc(c.year, 1, 1), Utc(c.year + 1, 1, 1), 15 * 60), 0);
        EXPECT_EQ(Mismatches(Utc(c.year, 1, 1) + 7, Utc(c.year + 1, 1, 1), 15 * 60 + 7), 0);
        for (const qint64 change : c.changes) {
            EXPECT_EQ(Mismatches(change - 2 * 3600, change + 2 * 3600, 1), 0);
            // The hours on both sides asked out of order.
            EXPECT_EQ(Mismatches(change - 1, change - 1, 1) + Mismatches(change + 3599, change + 3599, 1)
                          + Mismatches(change - 3601, change - 3601, 1),
                      0);
        }
    }
}

TEST(LocalTimeTest, FollowsAChangeOfTz)
{
    const qint64 noon = Utc(2024, 7, 1, 12);
    for (const char* name : {"Europe/Prague", "America/New_York", "Europe/Prague", "UTC"}) {
        SCOPED_TRACE(name);
        const ZoneSetting zone(name);
        EXPECT_EQ(Mismatches(noon, noon + 60, 30), 0);
    }
}

TEST(LocalTimeTest, FarInstantsAndNegativeOnes)
{
    for (const char* name : {"Europe/Prague", "America/New_York"}) {
        SCOPED_TRACE(name);
        const ZoneSetting zone(name);
        for (const qint64 secs : {qint64(0), qint64(-1), qint64(-3600), qint64(-3601), Utc(1901, 12, 14), Utc(1950, 6, 1, 3, 17),
                                  Utc(2038, 1, 19, 3, 14), Utc(2100, 7, 1, 12), Utc(9999, 12, 31, 22)})
            EXPECT_EQ(Mismatches(secs, secs + 2, 1), 0) << secs;
    }
}

// Read messages: the sent and received times are the local times of their
// instants, in summer and winter, also where the file's time stands in for
// a missing Received header.
TEST(LocalTimeTest, ReadMessagesCarryTheLocalTimesOfTheirDates)
{
    struct Case
    {
        const char* date;
        const char* received;  // empty: none, the file's time is taken
        qint64 sent;
        qint64 receivedAt;
    };
    const qint64 delivered = 1700000000;
    const Case cases[] = {
        {"Mon, 15 Jul 2024 09:30:00 +0200", "Mon, 15 Jul 2024 07:31:00 +0000", Utc(2024, 7, 15, 7, 30), Utc(2024, 7, 15, 7, 31)},
        {"Tue, 3 Dec 2024 23:45:00 -0500", "", Utc(2024, 12, 4, 4, 45), delivered},
        {"Sun, 31 Mar 2024 02:59:59 +0100", "Sun, 31 Mar 2024 01:00:00 +0000", Utc(2024, 3, 31, 1, 59) + 59,
         Utc(2024, 3, 31, 1)},
    };
    for (const char* name : {"Europe/Prague", "America/New_York"}) {
        SCOPED_TRACE(name);
        const ZoneSetting zone(name);
        TestMaildir maildir;
        maildir.makeFolder(QString());
        MaildirClient client(maildir.settings());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.date);
            QByteArray content;
            if (*c.received)
                content += QByteArray("Received: from a by b; ") + c.received + "\n";
            content += QByteArray("From: a@example.com\nSubject: Times\nDate: ") + c.date
                + "\nMessage-ID: <t@example.com>\n\nText.\n";
            const MailItemRef ref = maildir.add(QString(), content);
            if (!*c.received) {
                QFile file(ref.path);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(delivered), QFileDevice::FileModificationTime));
            }
            if (!client.isLoggedOn())
                client.logon();
            const std::unique_ptr<MailItem> item = client.open(ref);
            for (const auto& [got, secs] : {std::pair {item->message().sentOn, c.sent},
                                            std::pair {item->message().receivedTime, c.receivedAt}}) {
                const QDateTime local = QDateTime::fromSecsSinceEpoch(secs).toLocalTime();
                EXPECT_EQ(got.toSecsSinceEpoch(), secs);
                EXPECT_EQ(got.date(), local.date());
                EXPECT_EQ(got.time(), local.time());
                EXPECT_EQ(got.offsetFromUtc(), local.offsetFromUtc());
                EXPECT_NE(got.offsetFromUtc(), 0);
            }
        }
    }
}

} // namespace
} // namespace zq::mailclient::test
