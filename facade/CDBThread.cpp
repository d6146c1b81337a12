// The database watchdog thread.
#include "facade/CDBThread.h"

#include "facade/CDynDatabase.h"

#include "core/CAppLog.h"
#include "core/CurrentException.h"
#include "core/db/ConnectionEnded.h"
#include "core/db/CExtDatabase.h"

#include <QElapsedTimer>
#include <QTimer>

CDBThread::CDBThread(CDynDatabase* facade, QString connectString, int tickMs)
    : m_facade(facade), m_connect(std::move(connectString)), m_tickMs(tickMs)
{
}

CDBThread::~CDBThread()
{
    Stop();
}

bool CDBThread::StartWatching(int waitMs)
{
    m_ready = 0;
    m_stopping = false;
    start();
    QElapsedTimer clock;
    clock.start();
    while (m_ready.load() == 0 && clock.elapsed() < waitMs && !isFinished())
        QThread::msleep(5);
    return m_ready.load() != 0 || isRunning();
}

void CDBThread::Stop(int waitMs)
{
    m_suspended = true;
    m_stopping = true;
    if (!isRunning())
        return;
    quit();
    // First the running statement is cancelled; a thread still waiting after
    // that waits on a server that no longer answers, and its link is ended.
    for (int attempt = 0; !wait(static_cast<unsigned long>(waitMs)); ++attempt) {
        std::lock_guard lock(m_dbMutex);
        if (attempt == 0) {
            zq::RootLog().LogSource(QStringLiteral("CDBThread::Stop"), LogLevel::Error, u"the database thread did not stop in %i ms; cancelling its statement",
                              waitMs);
            if (m_db)
                m_db->CancelExecuting();
        } else {
            zq::RootLog().LogSource(QStringLiteral("CDBThread::Stop"), LogLevel::Error, u"the database server does not answer; ending the connection");
            if (m_db)
                m_db->AbortLink();
        }
        quit();
    }
}

void CDBThread::run()
{
    CExtDatabase db(m_facade->m_database.GetDbType());
    try {
        db.OpenEx(m_connect, CDatabase::noOdbcDialog);
        if (db.GetDbType() == CExtDatabase::SqlAnywhere) {
            db.ExecuteSQL(QStringLiteral("SET TEMPORARY OPTION ISOLATION_LEVEL = 1"));
            db.ExecuteSQL(QStringLiteral("SET TEMPORARY OPTION BLOCKING = 'OFF'"));
        }
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDBThread::run"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        m_ready = -1;
        return;
    }
    // A row locked by another connection is a normal outcome of a tick.
    db.PushQuietError(-210);
    {
        std::lock_guard lock(m_dbMutex);
        m_db = &db;
    }
    m_ready = 1;

    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(m_tickMs);
    QObject::connect(&timer, &QTimer::timeout, [this, &db, &timer] {
        Tick(db);
        if (!m_stopping.load())
            timer.start();
    });
    timer.start();
    exec();
    timer.stop();

    // Stop() may end the link while the close waits on the server.
    db.Close();
    std::lock_guard lock(m_dbMutex);
    m_db = nullptr;
}

bool CDBThread::Look(CExtDatabase& db)
{
    if (db.GetDbType() != CExtDatabase::Firebird)
        return false;
    try {
        if (!m_looking)
            StartLooking(db);
        if (m_facade->m_updater.NothingNew(db, IdlePassMs))
            return true;
    } catch (const CDBException&) {
        EndLooking(db);
        throw;
    }
    EndLooking(db);
    return false;
}

void CDBThread::EndLooking(CExtDatabase& db)
{
    if (!m_looking)
        return;
    m_looking = false;
    // Its transaction read only: ending it keeps or loses nothing.
    db.CommitTrans();
    db.SetReadOnly(false);
}

void CDBThread::StartLooking(CExtDatabase& db)
{
    db.SetReadOnly(true);
    db.BeginTrans();
    m_looking = true;
}

void CDBThread::Tick(CExtDatabase& db)
{
    ++m_ticks;
    // The block watch of the SQL Anywhere dialect has nothing to watch on
    // Firebird, whose writers wait with a lock time-out instead.
    if (m_suspended.load() || m_stopping.load() || m_ended.load() || !m_facade->m_updater.IsInitialised())
        return;
    db.logStatements = m_logStatements.load();
    try {
        if (Look(db)) {
            ++m_refreshes;
            return;
        }
        if (m_facade->m_updater.Refresh(db, RefreshWaitMs)) {
            ++m_refreshes;
            m_facade->m_updater.MaintainJournal(db);
        } else {
            ++m_skipped;
        }
    } catch (const CDBException& e) {
        ++m_errors;
        if (db.GetNativeError(&e) == -210) {
            if (db.logStatements)
                zq::RootLog().LogSource(QStringLiteral("CDBThread::Tick"), LogLevel::Error, u"%s", e.m_strError);
            return;
        }
        zq::RootLog().LogSource(QStringLiteral("CDBThread::Tick"), LogLevel::Error, u"%s", e.m_strError);
        // A connection the server ended stays ended: said once, not tried again.
        const bool ended = zq::db::IsConnectionEnded(e);
        if (ended)
            m_ended = true;
        if (!m_stopping.load())
            e.ReportError();
    } catch (const std::exception&) {
        ++m_errors;
        zq::RootLog().LogSource(QStringLiteral("CDBThread::Tick"), LogLevel::Error, u"%s", zq::DescribeCurrentException());
    }
}
