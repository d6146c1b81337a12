// The texts of a registration and their memo per connection.
#include "ui/frames/RecordTexts.h"

#include "ui/frames/FrameData.h"
#include "ui/frames/FrameServices.h"

#include "facade/CDynDatabase.h"

namespace zq::frames {

// The name lookups go through `data`. A database it cannot name is shown by its number, so OWNER 7
// gives "7(unknown)".
QString RecordRightsText(IFrameData& data, const s_ListedRegistration& row, std::int64_t language)
{
    QString database;
    if (!data.DatabaseName(row.OWNER, language, database))
        database = QStringLiteral("%1(unknown)").arg(row.OWNER);
    const QString group = data.GroupName(row.OWNERG, language);
    const QString user = data.UserName(row.OWNERU, language);
    // One arg call fills all four places in a single pass, so a "%1" inside a user or group name
    // stays as it is.
    return QStringLiteral("%1 %2 : %3 : %4").arg(QChar((row.UMASK & 1) ? u'w' : u'-'), user, group, database);
}

// The first test that applies decides: a record of another database gets an arrow whatever its
// lock, and a locked record of a stranger shows "#", not "!".
QString RecordStateText(IFrameData& data, const s_ListedRegistration& row)
{
    const int distance = data.RouteDistance(data.ThisDatabase(), row.OWNER);
    if (distance < 0)
        return QString(QChar(0x21E7));
    if (distance > 0)
        return QString(QChar(0x21E9));
    const std::int64_t user = data.CurrentUser();
    if (user != row.OWNERU && !data.UserInGroup(user, row.OWNERG))
        return QStringLiteral("#");
    return (row.UMASK & 1) ? QString() : QStringLiteral("!");
}

s_RecordTexts BuildRecordTexts(IFrameData& data, const s_ListedRegistration& row, std::int64_t language)
{
    s_RecordTexts texts;
    texts.rights = RecordRightsText(data, row, language);
    texts.state = RecordStateText(data, row);
    // Left empty when the record's default language is the one asked for.
    if (row.DEFAULT_LANGUAGE != language)
        texts.language = data.LanguageName(row.DEFAULT_LANGUAGE, language);
    texts.owner = data.UserName(row.OWNERU, language);
    return texts;
}

s_RecordTexts RecordTextsOf(const s_ListedRegistration& row)
{
    IFrameData* data = FrameData();
    return data ? data->RecordTexts(row, ActualLanguage()) : s_RecordTexts {};
}

s_RecordTexts RecordTextsOf(const s_Registration& row) { return RecordTextsOf(s_ListedRegistration::Of(row)); }

CRecordTextsMemo::CRecordTextsMemo(CDynDatabase& facade) : m_facade(facade)
{
    for (const CDataAccessObjectBase* table :
         {static_cast<const CDataAccessObjectBase*>(&facade.m_tabAUser), static_cast<const CDataAccessObjectBase*>(&facade.m_tabAGroup),
          static_cast<const CDataAccessObjectBase*>(&facade.m_tabAUserGroup), static_cast<const CDataAccessObjectBase*>(&facade.m_tabABase),
          static_cast<const CDataAccessObjectBase*>(&facade.m_tabLanguageDomain), static_cast<const CDataAccessObjectBase*>(&facade.m_tabString),
          static_cast<const CDataAccessObjectBase*>(&facade.m_tabStringLocal), static_cast<const CDataAccessObjectBase*>(&facade.m_tabString2),
          static_cast<const CDataAccessObjectBase*>(&facade.m_tabStringLocal2)})
        m_sources.insert(table->GetTableID());
    // The list of listeners changes only between passes.
    const std::lock_guard pass(facade.m_updater.Mutex());
    // The updater's mutex is held until the constructor ends, so joining the listeners and the
    // Register call below form one step for a refresh pass.
    facade.m_updater.AddCache(this);
    // A refresh that has started already offers no registration again.
    if (facade.m_updater.IsInitialised())
        Register();
}

CRecordTextsMemo::~CRecordTextsMemo()
{
    // The same mutex as in the constructor: the list is not altered while a pass holds it.
    const std::lock_guard pass(m_facade.m_updater.Mutex());
    std::erase(m_facade.m_updater.listeners, static_cast<CDAOCache*>(this));
}

s_RecordTexts CRecordTextsMemo::Get(IFrameData& data, const s_ListedRegistration& row, std::int64_t language)
{
    if (!registered.load())
        return BuildRecordTexts(data, row, language);
    // Only the lowest bit of UMASK enters the key, as the texts use no other: rows with UMASK 1
    // and 3 share an entry.
    const Key key {row.OWNER,    row.OWNERU, row.OWNERG,           (row.UMASK & 1) != 0, row.DEFAULT_LANGUAGE,
                   language,     data.CurrentUser(), data.ThisDatabase()};
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(m_lock);
        const auto it = m_texts.find(key);
        if (it != m_texts.end())
            return it->second;
        // Noted under the lock that covers the miss, since the build below runs unlocked. If it is
        // 4 here and a Clear makes it 5 meanwhile, the texts are returned but not kept.
        generation = m_generation;
    }
    s_RecordTexts texts = BuildRecordTexts(data, row, language);
    const std::lock_guard lock(m_lock);
    // Texts built while a change came in may be old already: not kept.
    if (generation == m_generation && registered.load())
        m_texts.emplace(key, texts);
    return texts;
}

bool CRecordTextsMemo::Register()
{
    Clear();
    registered = true;
    return true;
}

void CRecordTextsMemo::Unregister()
{
    // The flag falls before the clearing: a Get that takes the lock afterwards sees it and stores
    // nothing. The other way round, an entry could slip in between and stay.
    registered = false;
    Clear();
}

void CRecordTextsMemo::OnChange(std::int64_t tableID, std::int64_t, int, const void*)
{
    // m_sources is filled in the constructor and not changed later, so it is read without m_lock.
    if (m_sources.count(tableID))
        Clear();
}

std::size_t CRecordTextsMemo::Size() const
{
    const std::lock_guard lock(m_lock);
    return m_texts.size();
}

void CRecordTextsMemo::Clear()
{
    const std::lock_guard lock(m_lock);
    m_texts.clear();
    // Raised even when the map was empty, because a Get may be building texts at that moment.
    ++m_generation;
}

} // namespace zq::frames
