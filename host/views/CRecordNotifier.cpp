// CRecordNotifier: immediate and queued record-change notices.
#include "host/views/CRecordNotifier.h"

#include "ui/frames/RecordChange.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangedEvent.h"
#include "facade/RecordVersion.h"
#include "platform/qtlayer/AtRest.h"
#include "platform/qtlayer/CommandStateNotice.h"
#include "platform/qtlayer/WindowMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace {

// Input seen this recently counts as input still waiting: the user goes first.
constexpr std::int64_t InputQuietMs = 50;

std::int64_t NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

CRecordNotifier::CRecordNotifier(QObject* parent) : QObject(parent)
{
    m_pending.reserve(10001);
    m_lastUpdate.reserve(10001);
}

CRecordNotifier::~CRecordNotifier() = default;

void CRecordNotifier::Attach(zq::facade::RecordChangeNotifier* source)
{
    connect(source, &zq::facade::RecordChangeNotifier::recordChanged, this,
            [this](qint64 rID) { Queue(rID); });
}

void CRecordNotifier::AddWindow(QWidget* wnd)
{
    if (!wnd)
        return;
    if (std::find(m_windows.begin(), m_windows.end(), wnd) != m_windows.end())
        return;
    m_windows.emplace_back(wnd);
    // Watching input starts with the first window that could be disturbed.
    if (m_windows.size() == 1 && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool CRecordNotifier::Connected() const
{
    return m_database && m_database->m_database.IsOpen();
}

CRecordNotifier::Described CRecordNotifier::Describe(std::int64_t rID, s_RecordChange& change, bool local)
{
    change.local = local ? 1 : 0;
    // A record that cannot be read is described with empty rows.
    Described described = Described::There;
    try {
        const int found = m_database->rID2RElem(rID, change.registration, true);
        if (found < 0) {
            change.registration = s_Registration {};
            change.registration.ID = rID;
            return Described::Unread;
        }
        if (found == 0 || change.registration.ID == 0) {
            change.registration.ID = rID;
            described = Described::Gone;
        }
        if (local) {
            m_database->rID2ObjectType(change.objectType, rID, true);
        } else if (change.registration.OID != 0) {
            m_database->m_tabObjectType.Find(m_database->m_database, change.registration.OID,
                                             change.registration.OTYPE, &change.objectType);
        }
    } catch (const CException&) {
        change.registration = s_Registration {};
        change.registration.ID = rID;
        change.objectType = s_ObjectType {};
        return Described::There;
    }
    return described;
}

void CRecordNotifier::Deliver(s_RecordChange& change, QWidget* sender)
{
    // Each window has handled the notice before the next one hears of it; a
    // window that registers during the walk is told from the next notice on.
    const std::size_t count = m_windows.size();
    for (std::size_t i = 0; i < count && i < m_windows.size();) {
        QWidget* w = m_windows[i];
        if (!w) {
            m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        if (w == sender)
            continue;
        zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(w), zq::win::WM_RECORD_CHANGED,
                         reinterpret_cast<zq::win::WPARAM>(&change), 0);
    }
    // A record's state decides what its commands may do.
    zq::win::noteCommandStates();
}

void CRecordNotifier::Notify(std::int64_t rID, QWidget* sender)
{
    if (!Connected())
        return;
    // The database stamps the registration with every write of the record's
    // rows: the cache's copy may be older than this change. The windows get
    // the record as it is now ("Last changed" too), and the journal's copy of
    // the same write is known again by its UPDATE_TIME.
    m_database->m_tabRegistration.DBLoad(m_database->m_database, rID);
    s_RecordChange change;
    Describe(rID, change, true);
    m_lastUpdate[rID] = change.registration.UPDATE_TIME;
    Deliver(change, sender);
}

bool CRecordNotifier::InputWaiting() const
{
    return m_inputPending ? m_inputPending() : NowMs() - m_lastInputMs < InputQuietMs;
}

void CRecordNotifier::Queue(std::int64_t rID)
{
    if (m_pending.insert(rID).second)
        m_order.push_back(rID);
    ScheduleIdle();
}

int CRecordNotifier::NotifyQueued()
{
    if (!m_enabled || !Connected())
        return 0;
    if (InputWaiting() || !zq::win::AtRest())
        return 1;
    if (m_order.empty())
        return 0;
    const std::int64_t rID = m_order.front();
    m_order.pop_front();
    m_pending.erase(rID);

    s_RecordChange change;
    const Described described = Describe(rID, change, false);
    // Not read (logged): the windows keep what they show; each would only
    // wait for the same transaction and fail again.
    if (described == Described::Unread)
        return static_cast<int>(m_pending.size());
    const bool gone = described == Described::Gone;
    const auto last = m_lastUpdate.find(rID);
    // This program announced the change already, or wrote it without a
    // notice (a text, a link or an item of the record): the journal only
    // echoes it. A record gone since was deleted after that: no echo.
    if (!gone
        && ((last != m_lastUpdate.end() && change.registration.UPDATE_TIME <= last->second)
            || WrittenHere(change.registration)))
        return static_cast<int>(m_pending.size());
    // The cache refresh may hand over a row it read once more (an older
    // transaction committing late makes it read a table again from before
    // the row's stamp): the version announced is kept, so it is not told twice.
    m_lastUpdate[rID] = change.registration.UPDATE_TIME;
    Deliver(change, nullptr);
    return static_cast<int>(m_pending.size());
}

bool CRecordNotifier::WrittenHere(const s_Registration& registration) const
{
    try {
        return zq::facade::IsOwnWrite(m_database->m_database, registration.ID, registration.DATA_VERSION);
    } catch (const CException& e) {
        // Announced then, as another user's change would be.
        zq::RootLog().LogSource(QStringLiteral("CRecordNotifier"), LogLevel::Error, u"%s", e.GetMessage());
        return false;
    }
}

void CRecordNotifier::ScheduleIdle()
{
    if (m_scheduled || !QCoreApplication::instance())
        return;
    m_scheduled = true;
    // A zero timer fires once the events already waiting (input first) are handled.
    QTimer::singleShot(0, this, &CRecordNotifier::IdleStep);
}

void CRecordNotifier::IdleStep()
{
    m_scheduled = false;
    if (m_order.empty() || !m_enabled || !Connected())
        return;
    if (InputWaiting()) {
        m_scheduled = true;
        QTimer::singleShot(static_cast<int>(InputQuietMs), this, &CRecordNotifier::IdleStep);
        return;
    }
    // A command's message, menu or dialog is open: a notice now could
    // reload or close the window whose command waits under it. The notices
    // go out once it has returned.
    if (!zq::win::AtRest()) {
        m_scheduled = true;
        zq::win::WhenAtRest(this, [this] { IdleStep(); });
        return;
    }
    if (NotifyQueued() > 0)
        ScheduleIdle();
}

int CRecordNotifier::Enable(const int* value)
{
    const int old = m_enabled;
    if (value) {
        m_enabled = *value;
        if (m_enabled)
            ScheduleIdle();
    }
    return old;
}

void CRecordNotifier::Init()
{
    if (!Connected()) {
        AppMessageBox(QStringLiteral("Not connected to database"));
        return;
    }
    m_order.clear();
    m_pending.clear();
    m_lastUpdate.clear();
    // The cached REGISTRATION rows tell the size without a full scan of the table.
    const std::size_t buckets = std::max<std::size_t>(10001, static_cast<std::size_t>(m_database->m_tabRegistration.GetCachedCount()));
    m_pending.reserve(buckets);
    m_lastUpdate.reserve(buckets);
}

bool CRecordNotifier::eventFilter(QObject* watched, QEvent* event)
{
    if (IsInput(event->type()) && watched && watched->isWidgetType())
        m_lastInputMs = NowMs();
    return QObject::eventFilter(watched, event);
}

namespace zq::host::views {
CRecordNotifier& Notifier()
{
    static CRecordNotifier notifier;
    return notifier;
}
} // namespace zq::host::views
