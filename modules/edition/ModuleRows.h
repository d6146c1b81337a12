// The row records of the feature modules' tables, as their cached table
// objects read them. The owning modules write these rows; the edition module
// creates the table objects that read and cache them.
#pragma once

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_Task {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString TEXT;
    std::int32_t TYPE = 0, SET0 = 0;
    CTimestamp DATE;
    QString SUBJECT;
    std::int32_t PRIORITY = 0;
    CTimestamp REC_END;
    std::int32_t DURATION = 0, REMIND = 0, REC_TYPE = 0, REC_EVERY = 0, REC_WEEK_DAYS = 0, REC_MONTH_DAY = 0;
    std::int64_t RESPONSIBLE = 0, SUPERVISOR = 0;
    CTimestamp REC_START;
};

struct s_TaskRecurrence {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    CTimestamp DATE;
    std::int64_t TASK = 0, TASK_OVERRIDE = 0;
};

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

struct s_File3 {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    std::int32_t COMPRESSED = 0, SIZE = 0, DBSIZE = 0;
    QString DESCRIPTION, CRC;
};

struct s_Account {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME, PRENAME, LASTNAME, BIRTHNAME;
    std::int64_t NATIONALITY = 0;
    CTimestamp DATEOFBIRTH;
    std::int32_t PICTURE = 0;  // 1 when the record has a picture; the bytes are not read
    std::int32_t MARITAL_STATUS = 0;
    CTimestamp EXP_DATE;
    std::int64_t EXP_OTHER = 0, EXP_IND_OTHER = 0, EXP_LANG_OTHER = 0, OTHER = 0;
    std::int32_t DRIVING_LICENCE = 0, SET0 = 0;
    std::int64_t CITIZENSHIP = 0;
    QString TITLE_BEFORE, TITLE_AFTER;
    std::int64_t RESIDENCE_COUNTRY = 0;
    QString RESIDENCE_STREET, RESIDENCE_NUMBER, RESIDENCE_APP, RESIDENCE_STREET_DETAIL, RESIDENCE_CITY,
        RESIDENCE_ZIP, RESIDENCE_STATE, RESIDENCE_OTHER;
    QString CONTACT_TEL, CONTACT_MOBILE, CONTACT_MAIL, CONTACT_URL, CONTACT_FAX, CONTACT_OTHER;
    QString NAME_DETAIL, COMPANY_ID, COMPANY_VATNO;
    std::int32_t COMPANY_FORM = 0;
    QString CONTACT_PHONE3, CONTACT_URL2, CONTACT_URL3, CONTACT_MAIL2, CONTACT_MAIL3, BANK_ACCOUNTS;

    // The text an account shows in lists: its name, then ", " and the detail.
    QString DisplayText() const { return NAME_DETAIL.isEmpty() ? NAME : NAME + QStringLiteral(", ") + NAME_DETAIL; }
};

struct s_Opportunity {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    CTimestamp DATE;
    QString TEXT, SUBJECT;
    std::int32_t SET0 = 0;
    std::int64_t RESPONSIBLE = 0, CLIENT = 0;
    std::int32_t STATUS = 0;
    CTimestamp REMIND_DATE;
};

struct s_ProductCls {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME, CODE, DESCRIPTION;
};

struct s_OpportunityProduct {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t OPPORTUNITY = 0, PRODUCT = 0;
};

// A record of a classification tree: its place is encoded in CODE.
struct s_Hierarchic {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t NAME = 0;         // STRING row of the name
    QString CODE;
    std::int64_t DESCRIPTION = 0;  // STRING2 row of the description
    std::int64_t PROPERTY[7] = {};
};

struct s_GeographicClassification : s_Hierarchic {
    QString INTERNATIONAL_TEL_PREFIX;
};
