// s_RecordChange: the description of a changed record that WM_RECORD_CHANGED
// (2006) carries in wParam, built on the sender's stack for the delivery.
#pragma once

#include "catalogue/CDAOTabRegistration.h"
#include "core/ExtArrays.h"

#include <QString>

struct s_RecordChange {
    CArrayEx<QString, const QString&> texts;
    std::int32_t reserved0 = 0;
    CArrayEx<std::int64_t, std::int64_t> ids;
    std::int32_t reserved1 = 0;
    std::int32_t local = 1;       // 1: announced by this program, 0: found in the journal
    std::int32_t reserved2 = 0;
    s_Registration registration;  // its ID is the changed record's rID
    s_ObjectType objectType;      // objectType.OID is the record's table
};
