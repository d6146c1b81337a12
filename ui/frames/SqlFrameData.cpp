// SqlFrameData: the record facts of the frames read through one connection
// and, when given, the database facade's caches and table objects. Every
// value from outside (RIDs, IDs) is bound; table names read from the
// database are used only when they are plain names.
#include "ui/frames/FrameData.h"

#include "facade/RecordRights.h"

#include "core/CAppLog.h"
#include "core/CODBCFieldInfo.h"
#include "core/StoredText.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "ui/grid/GridSelection.h"
#include "core/ExtArrays.h"

#include <QRegularExpression>

#include <optional>

namespace zq::frames {

namespace {
// Answers the frames' questions about records, names, rights and links. Most look-ups have two
// paths: with a facade they ask its table objects and caches, without one they run a small bound
// query on the connection. A missing connection, an unknown ID or a failed read mostly ends in an
// empty text, 0 or false, so callers can draw something in any case. ReadRegistration differs, as
// its result also carries the state of the read. Search columns and the answers about stored text
// columns are kept in the object between calls.
IFrameData* g_data = nullptr;

using zq::db::QueryParam;
} // namespace

// Database numbers arrive as text, and a whole number is taken exactly. Other forms go through
// double and lose their fraction: "12.00" gives 12 and "1E3" gives 1000, while an empty text gives
// 0. Trying the integer first matters for large IDs, since a double is exact only up to 2^53.
std::int64_t DeliveredInt64(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong n = trimmed.toLongLong(&ok);
    return ok ? n : static_cast<std::int64_t>(trimmed.toDouble());
}

// Keeps just the pointer: the previous object is not deleted here, and the new one must outlive
// its use through FrameData(), which answers null until something is set.
void SetFrameData(IFrameData* data) { g_data = data; }
IFrameData* FrameData() { return g_data; }

// Guards names that go into a statement as text, because a table name cannot be bound as a
// parameter. It asks for a letter and then at most 62 letters, digits, underscores or dollar
// signs: "ORDER_2" passes, while "2ORDER", "MY TABLE" and an empty name do not.
bool IsPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

bool IsStoredTextColumn(CExtDatabase* db, const QString& tableName, const QString& column)
{
    if (!db || !IsPlainName(tableName) || column.isEmpty())
        return false;
    // The column may hold any characters, so it is quoted and its own quotes are doubled: A"B
    // becomes A""B and stays one identifier.
    QString quoted = column;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    try {
        // Described, never run: a server that evaluates the statement reads
        // every row of the table, even with a condition no row meets.
        CRecordsetU rs(db);
        // The two-argument arg() fills both places in one pass. Two chained calls would also
        // replace a "%2" that happened to stand in the column name.
        rs.Describe(QStringLiteral("SELECT t.\"%1\" FROM %2 t").arg(quoted, tableName));
        if (rs.GetODBCFieldCount() < 1)
            return false;
        CODBCFieldInfo info;
        rs.GetODBCFieldInfo(0, info);
        return IsDBTextColumn(info);
    } catch (const CException& e) {
        // A column that cannot be described counts as not stored text; the caller sees false and
        // the reason goes to the log.
        zq::RootLog().LogSource(QStringLiteral("IsStoredTextColumn"), LogLevel::Error, u"%s", e.GetMessage());
        return false;
    }
}

SqlFrameData::SqlFrameData(CExtDatabase* db, CDynDatabase* facade)
    : m_db(db)
    , m_facade(facade)
    , m_texts(facade ? std::make_unique<CRecordTextsMemo>(*facade) : nullptr)
{
}

SqlFrameData::~SqlFrameData() = default;

// The default asks the database at each call; SqlFrameData overrides it with a remembered answer.
bool IFrameData::StoredTextColumn(const QString& tableName, const QString& column)
{
    return IsStoredTextColumn(Database(), tableName, column);
}

bool SqlFrameData::StoredTextColumn(const QString& tableName, const QString& column)
{
    // The names are compared as given, so the same column in another letter case is a separate
    // entry and is described again.
    const std::pair key {tableName, column};
    const auto known = m_storedColumns.find(key);
    if (known != m_storedColumns.end())
        return known->second;
    const bool stored = IsStoredTextColumn(m_db, tableName, column);
    m_storedColumns.emplace(key, stored);
    return stored;
}

// The memo exists only with a facade. Without one the texts are built anew at each call.
s_RecordTexts SqlFrameData::RecordTexts(const s_ListedRegistration& row, std::int64_t language)
{
    return m_texts ? m_texts->Get(*this, row, language) : BuildRecordTexts(*this, row, language);
}

QString SqlFrameData::DisplayValue(std::int64_t table, std::int64_t id, std::int64_t language)
{
    // Exists comes before GetBase so that only a known table is asked for its object. IDs of 0 and
    // below name no record.
    if (!m_facade || id <= 0 || !m_facade->m_tableList.Exists(table))
        return {};
    try {
        return m_facade->m_tableList.GetBase(table)->GetDisplayValue(*m_db, id, language, 0).GetText().trimmed();
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("SqlFrameData::DisplayValue"), LogLevel::Error, u"%s", e.GetMessage());
        return {};
    }
}

// Replaces the columns of a table already entered, so each table has one entry. SearchColumns
// looks here first, which lets these columns override those of the table object; an empty list
// counts as well and leaves the table with no search columns.
void SqlFrameData::SetSearchColumns(std::int64_t table, std::vector<SearchColumn> columns)
{
    for (auto& entry : m_searchColumns) {
        if (entry.first == table) {
            entry.second = std::move(columns);
            return;
        }
    }
    m_searchColumns.emplace_back(table, std::move(columns));
}

RecordRead SqlFrameData::ReadRegistration(std::int64_t rID, s_Registration& out)
{
    // Cleared before any check, so a row left from an earlier call never passes for the result of
    // a failed read.
    out = s_Registration();
    if (!m_db || rID <= 0)
        return {};
    if (m_facade) {
        RecordRead read = ReadRegistrationOf(*m_facade, rID, out, true);
        // A row with ID 0 is no record, whatever state came with it; the query path below makes
        // the same test on its last step.
        if (read.state == RecordNow::There && out.ID == 0)
            read.state = RecordNow::Gone;
        return read;
    }
    try {
        CRecordsetU rs(m_db);
        rs.SetQueryParams({QueryParam::Int64(rID)});
        rs.Open(CRecordset::forwardOnly,
                QStringLiteral("SELECT ID, REG_ID, OID, OTYPE, OWNER, OWNERU, OWNERG, UMASK, \"TYPE\", "
                               "DEFAULT_LANGUAGE, \"TABLE\", LINK_REG_ID FROM REGISTRATION WHERE ID = ?"),
                CRecordset::readOnly);
        if (rs.IsEOF())
            return {};
        QString v[12];
        // The index follows the order of the SELECT list. A column added there also needs a larger
        // array, a higher loop bound and its own assignment below.
        for (short i = 0; i < 12; ++i)
            rs.GetFieldValue(i, v[i]);
        out.ID = DeliveredInt64(v[0]);
        out.REG_ID = v[1].trimmed();
        out.OID = DeliveredInt64(v[2]);
        out.OTYPE = static_cast<std::int32_t>(DeliveredInt64(v[3]));
        out.OWNER = static_cast<std::int32_t>(DeliveredInt64(v[4]));
        out.OWNERU = DeliveredInt64(v[5]);
        out.OWNERG = DeliveredInt64(v[6]);
        out.UMASK = static_cast<std::int32_t>(DeliveredInt64(v[7]));
        out.TYPE = static_cast<std::int32_t>(DeliveredInt64(v[8]));
        out.DEFAULT_LANGUAGE = DeliveredInt64(v[9]);
        out.TABLE = v[10].trimmed();
        out.LINK_REG_ID = v[11].trimmed();
        return out.ID != 0 ? RecordRead {RecordNow::There, {}} : RecordRead {};
    } catch (const CDBException& e) {
        // Database errors are handed on with the rID, so that the caller can tell a read that
        // failed from a record that does not exist.
        return UnreadRecord(rID, e);
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("SqlFrameData::ReadRegistration"), LogLevel::Error, u"%s", e.GetMessage());
        return {};
    }
}

// Text that is not a RID is answered with 0 before any look-up. Negative results become 0 too, so
// callers need to test only for a value above 0.
std::int64_t SqlFrameData::RID2rID(const QString& rid)
{
    const QString text = rid.trimmed();
    if (!m_db || !IsRIDText(text))
        return 0;
    if (m_facade) {
        try {
            return std::max<std::int64_t>(0, m_facade->RID2rID(text, true));
        } catch (const CException&) {
            return 0;
        }
    }
    const std::int64_t id = m_db->SQL(QStringLiteral("SELECT ID FROM REGISTRATION WHERE REG_ID = ?"), false,
                                      {QueryParam::Text(text)});
    return id > 0 ? id : 0;
}

// For statements with exactly one parameter, the ID, and one text as the result.
QString SqlFrameData::Name(const QString& sql, std::int64_t id)
{
    return m_db ? m_db->SQL2String(sql, false, {QueryParam::Int64(id)}).trimmed() : QString();
}

// Uses the facade unchecked, so callers must test it first. Find's own answer is ignored: when it
// fills in nothing, the default values of the type are returned.
s_ObjectType SqlFrameData::CachedObjectType(std::int64_t oid, int otype) const
{
    s_ObjectType type;
    m_facade->m_tabObjectType.Find(m_facade->m_database, oid, otype, &type);
    return type;
}

QString SqlFrameData::ObjectTypeName(std::int64_t oid, int otype)
{
    if (m_facade)
        return CachedObjectType(oid, otype).NAME.trimmed();
    if (!m_db)
        return {};
    return m_db->SQL2String(QStringLiteral("SELECT NAME FROM OBJECT_TYPE WHERE OID = ? AND OTYPE = ?"), false,
                            {QueryParam::Int64(oid), QueryParam::Int64(otype)}).trimmed();
}

int SqlFrameData::ObjectTypeIcon(std::int64_t oid, int otype)
{
    // A negative icon number is raised to 0, so -1 gives 0, as in the query path.
    if (m_facade)
        return std::max(CachedObjectType(oid, otype).ICON, 0);
    if (!m_db)
        return 0;
    const std::int64_t icon = m_db->SQL(QStringLiteral("SELECT ICON FROM OBJECT_TYPE WHERE OID = ? AND OTYPE = ?"),
                                        false, {QueryParam::Int64(oid), QueryParam::Int64(otype)});
    return icon > 0 ? static_cast<int>(icon) : 0;
}

QString SqlFrameData::TableCaption(std::int64_t table)
{
    return Name(QStringLiteral("SELECT NAME FROM OBJECT WHERE ID = ?"), table);
}

// Tries the facade's table list, then a REGISTRATION row, then the caption in OBJECT. The first
// source that has a name decides: if that name is not plain the answer is empty and later sources
// are not asked. "Orders" gives "ORDERS", "My Orders" gives nothing.
QString SqlFrameData::TableName(std::int64_t table)
{
    if (m_facade && m_facade->m_tableList.Exists(table)) {
        const QString name = m_facade->m_tableList.GetTableName(table);
        return IsPlainName(name) ? name.toUpper() : QString();
    }
    // The SQL name of a record table is the one its REGISTRATION rows carry.
    const QString name = Name(QStringLiteral("SELECT FIRST 1 \"TABLE\" FROM REGISTRATION WHERE OID = ? "
                                             "AND \"TABLE\" IS NOT NULL"), table);
    if (!name.isEmpty())
        return IsPlainName(name) ? name.toUpper() : QString();
    const QString caption = TableCaption(table);
    return IsPlainName(caption) ? caption.toUpper() : QString();
}

// Falls back to the RID text when the record has no title or reading it fails; only an unreadable
// registration gives an empty answer. On the facade path maxLength goes to rID2Title and the RID
// is returned uncut, while the query path cuts either text.
QString SqlFrameData::Title(std::int64_t rID, std::int64_t language, int maxLength)
{
    s_Registration row;
    if (!GetRegistration(rID, row))
        return {};
    QString title;
    if (m_facade) {
        // Only kinds with a table object have a text; the others show their RID.
        if (m_facade->m_tableList.Exists(row.OID)) {
            try {
                title = m_facade->rID2Title(rID, language, 0, maxLength > 0 ? maxLength : -1).trimmed();
            } catch (const CException& e) {
                zq::RootLog().LogSource(QStringLiteral("SqlFrameData::Title"), LogLevel::Error, u"%s", e.GetMessage());
                title.clear();
            }
        }
        return title.isEmpty() ? row.REG_ID : title;
    }
    if (IsPlainName(row.TABLE)) {
        try {
            // The name is upper-cased because a quoted identifier is case-sensitive. REG_ID is
            // matched with the numeric rID here, unlike REGISTRATION, where REG_ID holds the RID
            // text.
            title = m_db->SQL2String(QStringLiteral("SELECT NAME FROM \"%1\" WHERE REG_ID = ?").arg(row.TABLE.toUpper()),
                                     false, {QueryParam::Int64(rID)}).trimmed();
        } catch (const CException&) {
            title.clear();
        }
    }
    if (title.isEmpty())
        title = row.REG_ID;
    return maxLength > 0 ? title.left(maxLength) : title;
}

QString SqlFrameData::DisplayText(std::int64_t rID, std::int64_t language, int option)
{
    if (!m_facade)
        return Title(rID, language, 0);
    s_Registration row;
    if (!GetRegistration(rID, row))
        return {};
    QString text;
    if (m_facade->m_tableList.Exists(row.OID)) {
        try {
            text = m_facade->rID2Text(rID, language, option).GetText();
        } catch (const CException& e) {
            zq::RootLog().LogSource(QStringLiteral("SqlFrameData::DisplayText"), LogLevel::Error, u"%s", e.GetMessage());
            text.clear();
        }
    }
    // Trimming serves only the test for a blank text; a text that is shown keeps its own spaces.
    return text.trimmed().isEmpty() ? row.REG_ID : text;
}

// languageID is the language to name, actualLanguage the one to name it in. The plain query has a
// single NAME and ignores the second.
QString SqlFrameData::LanguageName(std::int64_t languageID, std::int64_t actualLanguage)
{
    if (m_facade)
        return DisplayValue(m_facade->m_tabLanguageDomain.GetTableID(), languageID, actualLanguage);
    return Name(QStringLiteral("SELECT NAME FROM LANGUAGE_DOMAIN WHERE ID = ?"), languageID);
}

bool SqlFrameData::HasAccess(const s_Registration& row)
{
    // The facade's rights rule; only the facts come from here (the table's
    // kind from the facade's cache: a window's status, drawn at every notice,
    // shows no failed read).
    std::optional<int> tableType;
    // COALESCE separates two cases: a row whose TYPE is NULL gives "0" and so type 0, while no row
    // gives an empty text and leaves tableType unset for IsOwnedTable.
    if (m_db && !m_facade) {
        const QString type = m_db->SQL2String(QStringLiteral("SELECT COALESCE(\"TYPE\", 0) FROM ATABLE WHERE ID = ?"),
                                              false, {QueryParam::Int64(row.OID)}).trimmed();
        if (!type.isEmpty())
            tableType = type.toInt();
    }
    const bool owned = m_facade ? m_facade->IsOwnedTable(row.OID) : zq::facade::IsOwnedTable(tableType);
    zq::facade::RightsSubject who;
    who.thisDatabase = m_database;
    who.user = m_user;
    // Records without owners are the administrator's; without the facade
    // the frames know no administrator.
    who.administrator = !owned && m_facade && m_facade->IsDBAdmin();
    // Passed as a function so that the membership query runs only if the rule asks about a group.
    who.inGroup = [this](std::int64_t group) { return UserInGroup(m_user, group); };
    return zq::facade::MayChangeRecord(zq::facade::RecordChange::Data, row, owned, who);
}

CExtIDArray SqlFrameData::LinksFrom(std::int64_t rID, std::int64_t relIndex)
{
    CExtIDArray out;
    if (m_db)
        m_db->SQL(out, QStringLiteral("SELECT LINK_REG_ID FROM OBJECT_RELATION2 WHERE REG_ID = ? AND REL_INDEX = ?"),
                  false, {QueryParam::Int64(rID), QueryParam::Int64(relIndex)});
    return out;
}

std::vector<SearchColumn> SqlFrameData::SearchColumns(std::int64_t table)
{
    for (const auto& entry : m_searchColumns) {
        if (entry.first == table)
            return entry.second;
    }
    std::vector<SearchColumn> out;
    if (!m_facade || !m_facade->m_tableList.Exists(table))
        return out;
    const s_SearchColumn* columns = m_facade->m_tableList.GetBase(table)->GetSearchColumns();
    // The array ends at the first entry with id 0; a table object without an array yields an empty
    // list.
    for (const s_SearchColumn* c = columns; c && c->id != 0; ++c)
        out.push_back({c->id, QString::fromUtf16(c->column), QString::fromUtf16(c->label), static_cast<int>(c->kind)});
    return out;
}

// With the facade, true means the database was found, even if its name is empty; without it, true
// means a name was read. With no connection, name is left untouched.
bool SqlFrameData::DatabaseName(int owner, std::int64_t language, QString& name)
{
    if (!m_db)
        return false;
    if (m_facade) {
        const std::int64_t id = m_facade->m_tabABase.FindDB(*m_db, owner);
        name = id > 0 ? DisplayValue(m_facade->m_tabABase.GetTableID(), id, language) : QString();
        return id > 0;
    }
    name = m_db->SQL2String(QStringLiteral("SELECT NAME FROM ABASE WHERE DB_ID = ?"), false,
                            {QueryParam::Int64(owner)}).trimmed();
    return !name.isEmpty();
}

QString SqlFrameData::UserName(std::int64_t user, std::int64_t language)
{
    if (m_facade)
        return DisplayValue(m_facade->m_tabAUser.GetTableID(), user, language);
    return Name(QStringLiteral("SELECT NAME FROM AUSER WHERE ID = ?"), user);
}

QString SqlFrameData::GroupName(std::int64_t group, std::int64_t language)
{
    if (m_facade)
        return DisplayValue(m_facade->m_tabAGroup.GetTableID(), group, language);
    return Name(QStringLiteral("SELECT NAME FROM AGROUP WHERE ID = ?"), group);
}

int SqlFrameData::RouteDistance(int fromDatabase, int toDatabase)
{
    // Tested first, so the own database is at distance 0 even without a connection.
    if (fromDatabase == toDatabase)
        return 0;
    // Without the facade's ABASE table only the own database is known.
    if (!m_facade || !m_db)
        return CDAOTabABase::NoRoute;
    try {
        return m_facade->m_tabABase.GetRouteDistance(*m_db, fromDatabase, toDatabase);
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("SqlFrameData::RouteDistance"), LogLevel::Error, u"%s", e.GetMessage());
        return CDAOTabABase::NoRoute;
    }
}

bool SqlFrameData::UserInGroup(std::int64_t user, std::int64_t group)
{
    if (!m_db)
        return false;
    // Asked for a window's status at every notice: a failed read is logged,
    // not shown each time.
    try {
        // Counting makes a missing membership an ordinary 0, and a pair stored twice still means
        // true.
        return m_db->SQL(QStringLiteral("SELECT COUNT(*) FROM AUSER_GROUP WHERE AUSER = ? AND AGROUP = ?"), true,
                         {QueryParam::Int64(user), QueryParam::Int64(group)}) > 0;
    } catch (const CDBException&) {
        return false;  // logged by the query
    }
}

} // namespace zq::frames
