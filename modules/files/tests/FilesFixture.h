// The files module on the module test host: zqDocs and zqAdmin on a scratch
// database whose BINARYDATA_MAXSIZE is 4096, with a trigger that refuses the
// content of documents named "forced-failure.txt" (a content store that
// fails after the row was written). The routines run with the host's
// services and facade and the loaded table object of JFILE3.
#pragma once

#include "modules/files/FilesContext.h"

#include "moduletables/CDAOTabFile3.h"

#include "tests/support/LogLine.h"
#include "tests/support/ModuleTestHost.h"

#include "host/HostContext.h"

#include "core/CAppLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zq::filestest {

// Starts a host on a seeded scratch database and supplies what the file routines take: services,
// facade, table object, log and temp folder. Construction only collects the options; SetUp starts
// the host, and `files` is usable from then on. Value and Count read through a session of their
// own and so report committed data, not what the host's connection has pending.
inline constexpr int MaxSize = 4096;
inline const QString ForcedFailureName = QStringLiteral("forced-failure.txt");

inline void Seed(zq::fb::FbSession& s)
{
    // The number is written out here and must stay equal to MaxSize.
    s.execute("UPDATE AOPTION SET \"VALUE\" = '4096' WHERE NAME = 'BINARYDATA_MAXSIZE'");
    // The exception has to exist before the trigger that raises it can be created.
    s.execute("CREATE EXCEPTION E_FORCED_CONTENT 'forced content failure'");
    // Only updates that carry content are refused, so the insert of the row succeeds and the later
    // content update fails. The name must match ForcedFailureName.
    s.execute("CREATE TRIGGER JFILE3_FORCED_CONTENT FOR JFILE3 BEFORE UPDATE AS BEGIN "
              "IF (NEW.NAME = 'forced-failure.txt' AND NEW.DATA IS NOT NULL) THEN EXCEPTION E_FORCED_CONTENT; END");
}

class FilesConnected : public ::testing::Test
{
protected:
    FilesConnected() : host(Options()) {}
    explicit FilesConnected(QStringList modules, std::function<void(zq::fb::FbSession&)> more = {})
        : host(Options(std::move(modules), std::move(more)))
    {
    }
    // Static because the constructors call it while initialising `host`, before the fixture is
    // complete.
    static zq::test::ModuleHostOptions Options(QStringList modules = {QStringLiteral("zqDocs")},
                                               std::function<void(zq::fb::FbSession&)> more = {})
    {
        zq::test::ModuleHostOptions o;
        o.modules = std::move(modules);
        // The lambda outlives this call and therefore takes `more` over. It runs after Seed and is
        // tested first, since calling an empty std::function throws.
        o.seed = [more = std::move(more)](zq::fb::FbSession& s) {
            Seed(s);
            if (more)
                more(s);
        };
        return o;
    }
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        files = host.Table<CDAOTabFile3>(101);
        ASSERT_NE(files, nullptr);
        log.SetOutput(nullptr, nullptr, 1000);
        ASSERT_TRUE(work.isValid());
        tempDir = zq::host::Context().tempDir;
    }

    zq::files::FilesContext Context()
    {
        // Built anew on each call, with pointers into the fixture, so the result must not outlive
        // the test.
        return {host.Services(), &host.Facade(), files, &log, tempDir, QString()};
    }
    CExtDatabase& Db() { return host.Database(); }

    QString Path(const QString& name) const { return work.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is closed when `f` goes out of scope on return, so the caller finds all bytes
        // on disk.
        return Path(name);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        // The marker keeps a missing file apart from an empty one and makes a comparison with the
        // expected content fail.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // A committed value, read on a session of its own.
    std::string Value(const std::string& sql) const { return host.Scratch().attach().queryValue(sql); }
    int Count(const std::string& table, const std::string& where = "1 = 1") const
    {
        return std::stoi(Value("SELECT COUNT(*) FROM " + table + " WHERE " + where));
    }
    void SetOption(const QString& name, const QString& value)
    {
        ASSERT_TRUE(host.Facade().m_tabAOption.SetValue(Db(), name, value));
    }
    bool Logged(const QString& part) const
    {
        // Searches the fixture's own log, the one handed out by Context, not the log of the host.
        for (const s_LogEntry& e : log.GetEntries())
            if (zq::test::LogLine(e).contains(part))
                return true;
        return false;
    }

    zq::test::ModuleTestHost host;
    // Borrowed from the host and null until SetUp has run; the fixture does not delete it.
    CDAOTabFile3* files = nullptr;
    CAppLog log;
    QTemporaryDir work;
    QString tempDir;
};

} // namespace zq::filestest
