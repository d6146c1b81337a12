// CDAOTabNote: the cached table object of NOTE (table 103): notes, mails,
// meetings, calls, posts; shown by their subject. Its Add is the one writer of
// notes (the note views and the mail import store through it); the edition
// module creates this object and registers it in the facade's table list,
// where every module finds it by table ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_Note {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    CTimestamp DATE;
    QString TEXT, CRC, PR_ENTRYID;
    std::int32_t SET0 = 0;
    CTimestamp REMIND_DATE;
    QString REMIND_TEXT, SUBJECT;
    std::int64_t FROM = 0, REMIND_RESPONSIBLE = 0;
};

class CDAOTabNote : public CModuleTable<s_Note>
{
public:
    using CModuleTable<s_Note>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("NOTE"); }
    std::int64_t GetTableID() const override { return daoNOTE; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_Note& row, CRecordsetU& rs, int& column) override;

    // Writes the note: a note with an ID is updated in place (the kind and
    // the language are not used); a new one (ID 0) gets a new ID and, when
    // its REG_ID is 0, a new registration of that kind (object type) and
    // default language first; both are written back into the note. Dates of
    // year 0 and FROM or REMIND_RESPONSIBLE of 0 are stored as NULL, an empty
    // TEXT or SUBJECT as an empty text. Returns 0, or -1 after a database
    // error in its own transaction (rolled back, logged, shown). Inside the
    // caller's transaction the error is logged and thrown on. After a failure
    // the note keeps the ID and REG_ID it came with.
    int Add(CExtDatabase& db, s_Note* note, std::int64_t language, int objectType);
};
