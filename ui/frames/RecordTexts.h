// The texts a list shows for a record's registration that come from other
// records: its rights ("Security"), its state ("Write permission"), its
// default language and its owner's name. Lists of many records of few owners
// ask for the same texts again and again, and each asks the database, so the
// frame data of a connection keeps them (CRecordTextsMemo) until the cache
// refresh reports a change of what they are read from.
#pragma once

#include "facade/CDAOCache.h"

#include "catalogue/CDAOTabRegistration.h"
#include "ui/frames/ListedRegistration.h"

#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

class CDynDatabase;

namespace zq::frames {

class IFrameData;

struct s_RecordTexts {
    QString rights;    // FormatRecordRights
    QString state;     // GetRecordStateChar
    QString language;  // RegDefaultLanguageText
    QString owner;     // the owner user's name
};

// "%c %s : %s : %s": 'w' or '-', the owner user, group and database.
QString RecordRightsText(IFrameData& data, const s_ListedRegistration& row, std::int64_t language);
// U+21E7 / U+21E9 for records of other databases, "#" for records of this one
// that the user neither owns nor shares a group with, "!" when locked, else empty.
QString RecordStateText(IFrameData& data, const s_ListedRegistration& row);
// The texts built from `data`, in `language` (the actual language).
s_RecordTexts BuildRecordTexts(IFrameData& data, const s_ListedRegistration& row, std::int64_t language);
// The texts of a row in the actual language through the frame data (its
// memo, when it keeps one); empty without frame data. A listed row has all
// they are built from.
s_RecordTexts RecordTextsOf(const s_ListedRegistration& row);
s_RecordTexts RecordTextsOf(const s_Registration& row);

// The texts of one connection, keyed by everything they are built from: the
// registration's owner database, user and group, its write bit and default
// language, the language asked for, the current user and this database. A
// change the cache refresh reports in the users, groups, memberships,
// databases, languages or multi-language texts drops them all. While the
// refresh does not report to it (before its start, after a reset) the memo
// keeps nothing and every text is built afresh.
class CRecordTextsMemo : public CDAOCache
{
public:
    // Listens to the facade's cache refresh until destroyed; the facade must
    // outlive the memo.
    explicit CRecordTextsMemo(CDynDatabase& facade);
    ~CRecordTextsMemo() override;

    s_RecordTexts Get(IFrameData& data, const s_ListedRegistration& row, std::int64_t language);

    bool Register() override;
    void Unregister() override;
    void OnChange(std::int64_t tableID, std::int64_t rowID, int kind, const void* row) override;

    // Entries kept now (for checks).
    std::size_t Size() const;

private:
    using Key = std::tuple<int, std::int64_t, std::int64_t, bool, std::int64_t, std::int64_t, std::int64_t, int>;
    void Clear();

    CDynDatabase& m_facade;
    std::set<std::int64_t> m_sources;  // the tables the texts are read from
    mutable std::mutex m_lock;
    std::map<Key, s_RecordTexts> m_texts;
    std::uint64_t m_generation = 0;  // counts clearings, under m_lock
};

} // namespace zq::frames
