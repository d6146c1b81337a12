// IFrameData: what the frames and record dialogs read about records (the
// REGISTRATION row, titles, object types, links, search columns, rights) and
// the connection they search on. The host gives the library one source;
// SqlFrameData reads everything from a connection with bound parameters.
#pragma once

#include "ui/frames/RecordTexts.h"

#include "catalogue/CDAOTabRegistration.h"
#include "core/ExtArrays.h"
#include "facade/RecordChangeNow.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CDynDatabase;
class CExtDatabase;

namespace zq::frames {

// Kinds of search columns: the text in the row (plain, or in the stored text
// encoding), or the ID of a multi-language text in STRING or STRING2.
enum SearchKind : int {
    SearchKindDefault = 0,  // plain or stored: the column's description tells
    SearchKindPlain = 1,
    SearchKindStored = 2,
    SearchKindString = 3,
    SearchKindString2 = 4,
};

// One column of a table offered for a text search.
struct SearchColumn {
    std::int64_t id = 0;
    QString column;
    QString label;
    int kind = SearchKindDefault;
};

class IFrameData {
public:
    virtual ~IFrameData() = default;

    // The record's REGISTRATION row: There, Gone when it has none, Unread
    // (with why, logged) when it could not be read: the record may well be
    // there, and whoever shows it keeps what it shows.
    virtual RecordRead ReadRegistration(std::int64_t rID, s_Registration& out) = 0;
    // The same as one answer: false when the record has no REGISTRATION row
    // or it could not be read.
    bool GetRegistration(std::int64_t rID, s_Registration& out)
    {
        return ReadRegistration(rID, out).state == RecordNow::There;
    }
    // The rID of a RID text (1 to 19 digits); 0 when the text names no record.
    virtual std::int64_t RID2rID(const QString& rid) = 0;
    virtual QString ObjectTypeName(std::int64_t oid, int otype) = 0;
    virtual int ObjectTypeIcon(std::int64_t oid, int otype) = 0;
    // The display name of a table (its OBJECT row) and its name in SQL.
    virtual QString TableCaption(std::int64_t table) = 0;
    virtual QString TableName(std::int64_t table) = 0;
    // The record's one-line title and its display text in a language.
    virtual QString Title(std::int64_t rID, std::int64_t language, int maxLength) = 0;
    virtual QString DisplayText(std::int64_t rID, std::int64_t language, int option) = 0;
    virtual QString LanguageName(std::int64_t languageID, std::int64_t actualLanguage) = 0;
    // True when the current user may change the record's data (the
    // facade's rights rule, facade/RecordRights.h).
    virtual bool HasAccess(const s_Registration& row) = 0;
    // Records rID links to, with a relation index.
    virtual CExtIDArray LinksFrom(std::int64_t rID, std::int64_t relIndex) = 0;
    virtual std::vector<SearchColumn> SearchColumns(std::int64_t table) = 0;
    virtual CExtDatabase* Database() = 0;

    // Rights: names of owners, the routes between databases, groups.
    virtual bool DatabaseName(int owner, std::int64_t language, QString& name) = 0;
    virtual QString UserName(std::int64_t user, std::int64_t language) = 0;
    virtual QString GroupName(std::int64_t group, std::int64_t language) = 0;
    // < 0 (-999 unknown), 0 the same database, > 0 further down the route.
    virtual int RouteDistance(int fromDatabase, int toDatabase) = 0;
    virtual int ThisDatabase() = 0;
    virtual std::int64_t CurrentUser() = 0;
    virtual bool UserInGroup(std::int64_t user, std::int64_t group) = 0;

    // The rights, state, default-language and owner texts of a registration
    // in `language`; built each time unless the source keeps them.
    virtual s_RecordTexts RecordTexts(const s_ListedRegistration& row, std::int64_t language)
    {
        return BuildRecordTexts(*this, row, language);
    }
    // Whether a column holds its text in the stored encoding
    // (IsStoredTextColumn on Database()); a column keeps its type while
    // connected, so a source may keep the answer.
    virtual bool StoredTextColumn(const QString& tableName, const QString& column);
};

void SetFrameData(IFrameData* data);
IFrameData* FrameData();

// Reads everything through one open connection. With the database facade
// (the program always gives it) records are read through its caches, titles
// and display texts come from the table objects (rID2Title, rID2Text), search
// columns from each table object, names of owners, groups, databases and
// languages are their display texts in the asked language, and the route
// distance follows ABASE.ROUTING_DB. Without a facade (frames on their own)
// titles are the NAME of the record's data row when it has one, else its RID,
// and only the own database is known. Search columns given with
// SetSearchColumns replace those of the table object. With the facade the
// texts of registrations are kept (CRecordTextsMemo) until its cache refresh
// reports a change of what they are read from.
class SqlFrameData : public IFrameData {
public:
    explicit SqlFrameData(CExtDatabase* db, CDynDatabase* facade = nullptr);
    ~SqlFrameData() override;

    void SetSearchColumns(std::int64_t table, std::vector<SearchColumn> columns);
    void SetCurrentUser(std::int64_t user) { m_user = user; }
    void SetThisDatabase(int database) { m_database = database; }

    RecordRead ReadRegistration(std::int64_t rID, s_Registration& out) override;
    std::int64_t RID2rID(const QString& rid) override;
    QString ObjectTypeName(std::int64_t oid, int otype) override;
    int ObjectTypeIcon(std::int64_t oid, int otype) override;
    QString TableCaption(std::int64_t table) override;
    QString TableName(std::int64_t table) override;
    QString Title(std::int64_t rID, std::int64_t language, int maxLength) override;
    QString DisplayText(std::int64_t rID, std::int64_t language, int option) override;
    QString LanguageName(std::int64_t languageID, std::int64_t actualLanguage) override;
    bool HasAccess(const s_Registration& row) override;
    CExtIDArray LinksFrom(std::int64_t rID, std::int64_t relIndex) override;
    std::vector<SearchColumn> SearchColumns(std::int64_t table) override;
    CExtDatabase* Database() override { return m_db; }
    bool DatabaseName(int owner, std::int64_t language, QString& name) override;
    QString UserName(std::int64_t user, std::int64_t language) override;
    QString GroupName(std::int64_t group, std::int64_t language) override;
    int RouteDistance(int fromDatabase, int toDatabase) override;
    int ThisDatabase() override { return m_database; }
    std::int64_t CurrentUser() override { return m_user; }
    bool UserInGroup(std::int64_t user, std::int64_t group) override;
    s_RecordTexts RecordTexts(const s_ListedRegistration& row, std::int64_t language) override;
    bool StoredTextColumn(const QString& tableName, const QString& column) override;

    CDynDatabase* Facade() const { return m_facade; }
    // The memo of registration texts, null without the facade.
    CRecordTextsMemo* TextsMemo() const { return m_texts.get(); }

private:
    QString Name(const QString& sql, std::int64_t id);
    // The display text of a row of a table object of the facade ("" without one).
    QString DisplayValue(std::int64_t table, std::int64_t id, std::int64_t language);
    // The object type from the facade's cache (an empty one when unknown);
    // only with a facade.
    s_ObjectType CachedObjectType(std::int64_t oid, int otype) const;

    CExtDatabase* m_db;
    CDynDatabase* m_facade;
    std::vector<std::pair<std::int64_t, std::vector<SearchColumn>>> m_searchColumns;
    std::int64_t m_user = 0;
    int m_database = 0;
    std::unique_ptr<CRecordTextsMemo> m_texts;
    std::map<std::pair<QString, QString>, bool> m_storedColumns;
};

// True for a plain SQL name (letters, digits, '_', '$'; a letter first).
bool IsPlainName(const QString& name);

// Whether a column holds its text in the stored text encoding, by its
// description (the probe reads no row); false when the statement fails.
bool IsStoredTextColumn(CExtDatabase* db, const QString& tableName, const QString& column);

// A number column in its delivered text form: an integer, or a decimal text
// cut to its whole part; 0 when it is no number.
std::int64_t DeliveredInt64(const QString& text);

} // namespace zq::frames
