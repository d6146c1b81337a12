// The account worker's method table and its column functions.
#include "modules/export/workers/CExportWorkerAccount.h"

#include "modules/export/workers/WorkerColumns.h"

#include "core/JoinStrings.h"

#include <algorithm>

using namespace zq::xfer;

namespace {

using Row = s_Account;
// The number of the index list, not its LINDEX row ID; IndexListName finds the ID from it.
inline constexpr std::int32_t LegalFormList = 5;

// Street, number and apartment: "Main 5/2", "Main 2", "2".
QString StreetLine(const Row& r)
{
    QString line = r.RESIDENCE_STREET;
    if (!r.RESIDENCE_NUMBER.isEmpty()) {
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += r.RESIDENCE_NUMBER;
    }
    // The slash only joins an apartment to a number. Number "5" and apartment "2" without a street
    // give "5/2"; without a number the apartment follows the street after a space.
    if (!r.RESIDENCE_APP.isEmpty()) {
        if (!r.RESIDENCE_NUMBER.isEmpty())
            line += QLatin1Char('/');
        else if (!r.RESIDENCE_STREET.isEmpty())
            line += QLatin1Char(' ');
        line += r.RESIDENCE_APP;
    }
    return line;
}

// Collects up to five parts in a fixed order: street line, street detail, ZIP with city, state and
// country. Empty parts are dropped before joining, so a missing one leaves no doubled separator.
QString Address(const WorkerEnv& env, const Parameters& p, const Row& r)
{
    // The country is on unless the second parameter is 0; a parameter that is not given counts as
    // 1.
    const bool country = IntParameter(p, 1, 1) != 0;
    QString town = r.RESIDENCE_ZIP;
    if (!r.RESIDENCE_CITY.isEmpty()) {
        if (!town.isEmpty())
            town += QLatin1Char(' ');
        town += r.RESIDENCE_CITY;
    }
    std::vector<QString> lines;
    // The loop variable is a copy of each text, so moving from it leaves the row's own fields
    // intact for other columns.
    for (QString line : {StreetLine(r), r.RESIDENCE_STREET_DETAIL, town, r.RESIDENCE_STATE})
        if (!line.isEmpty())
            lines.push_back(std::move(line));
    // A country ID without a display text adds no line, just like ID 0.
    if (country && r.RESIDENCE_COUNTRY != 0) {
        QString name = env.memo->DisplayText(*env.facade, daoGEOGRAPHIC_CLASSIFICATION, r.RESIDENCE_COUNTRY, env.language);
        if (!name.isEmpty())
            lines.push_back(std::move(name));
    }
    return JoinStrings(lines, ListSeparator(p));
}

// The list count of EMAILS and WWW: 1 to 3, default 1.
int ListCount(const Parameters& p)
{
    // Out-of-range requests are pulled to the nearest limit: 0 gives 1 and 7 gives 3.
    return std::clamp(IntParameter(p, 1, 1), 1, 3);
}

QString Phones(const WorkerEnv&, const Parameters& p, const Row& r)
{
    return ValueList({&r.CONTACT_TEL, &r.CONTACT_MOBILE, &r.CONTACT_FAX, &r.CONTACT_PHONE3}, ListSeparator(p));
}

QString Emails(const WorkerEnv&, const Parameters& p, const Row& r)
{
    // ValueList takes pointers, so an address beyond the count is replaced by a pointer to an
    // empty text, which must live until the call returns. A count of 2 passes CONTACT_MAIL,
    // CONTACT_MAIL2 and the empty text.
    const int count = ListCount(p);
    const QString none;
    return ValueList({&r.CONTACT_MAIL, count >= 2 ? &r.CONTACT_MAIL2 : &none, count >= 3 ? &r.CONTACT_MAIL3 : &none},
                     ListSeparator(p));
}

QString Www(const WorkerEnv&, const Parameters& p, const Row& r)
{
    const int count = ListCount(p);
    const QString none;
    return ValueList({&r.CONTACT_URL, count >= 2 ? &r.CONTACT_URL2 : &none, count >= 3 ? &r.CONTACT_URL3 : &none},
                     ListSeparator(p));
}

QString BirthDate(const WorkerEnv&, const Parameters&, const Row& r)
{
    // The format is fixed here and the request's parameters are ignored. The null test gives an
    // empty column for an account without a birth date.
    return r.DATEOFBIRTH.IsNull() ? QString() : FormatTimestamp(r.DATEOFBIRTH, TS_DATETIME);
}

QString Citizenship(const WorkerEnv& env, const Parameters&, const Row& r)
{
    // Uses the same table as the country in Address, so both columns share memo entries within one
    // request.
    return env.memo->DisplayText(*env.facade, daoGEOGRAPHIC_CLASSIFICATION, r.CITIZENSHIP, env.language);
}

QString Sex(const WorkerEnv&, const Parameters&, const Row& r)
{
    // Only bit 0 of SET0 counts: 5 gives "female", 4 gives "male". The column is never empty.
    return (r.SET0 & 1) ? QStringLiteral("female") : QStringLiteral("male");
}

QString MaritalStatus(const WorkerEnv&, const Parameters&, const Row& r)
{
    // Values other than 1 and 2, 0 included, give an empty column. The words are fixed and do not
    // follow the session language.
    switch (r.MARITAL_STATUS) {
    case 1: return QStringLiteral("no");
    case 2: return QStringLiteral("yes");
    default: return {};
    }
}

QString LegalForm(const WorkerEnv& env, const Parameters&, const Row& r)
{
    // COMPANY_FORM is matched against the element's VALUE in the list, not against a row ID.
    return env.memo->IndexListName(*env.facade, LegalFormList, r.COMPANY_FORM);
}

QString Notice(const WorkerEnv& env, const Parameters&, const Row& r)
{
    return env.memo->DisplayText(*env.facade, daoSTRING2, r.OTHER, env.language);
}

} // namespace

// FindColumn walks this table without a count and stops at the empty name, so that entry must stay
// last; new columns go before it.
const CExportWorkerAccount::Method CExportWorkerAccount::Methods[] = {
    {u"FULL_NAME", TextColumn<&Row::NAME>},
    {u"ADDRESS", Address},
    {u"NEXT_ADDRESS", TextColumn<&Row::RESIDENCE_OTHER>},
    {u"PHONE", TextColumn<&Row::CONTACT_TEL>},
    {u"MOBILE", TextColumn<&Row::CONTACT_MOBILE>},
    {u"PHONE_ALTERNATIVE", TextColumn<&Row::CONTACT_PHONE3>},
    {u"FAX", TextColumn<&Row::CONTACT_FAX>},
    {u"PHONES", Phones},
    {u"EMAILS", Emails},
    {u"WWW", Www},
    {u"CONTACT_OTHER", TextColumn<&Row::CONTACT_OTHER>},
    {u"TITLE_BEFORE", TextColumn<&Row::TITLE_BEFORE>},
    {u"TITLE_AFTER", TextColumn<&Row::TITLE_AFTER>},
    {u"FIRST_NAME", TextColumn<&Row::PRENAME>},
    {u"LAST_NAME", TextColumn<&Row::LASTNAME>},
    {u"BIRTH_NAME", TextColumn<&Row::BIRTHNAME>},
    {u"BIRTH_DATE", BirthDate},
    {u"CITIZENSHIP", Citizenship},
    {u"SEX", Sex},
    {u"MARITAL_STATUS", MaritalStatus},
    {u"COMPANY_ADDNAME", TextColumn<&Row::NAME_DETAIL>},
    {u"COMPANY_ID", TextColumn<&Row::COMPANY_ID>},
    {u"TAX_ID", TextColumn<&Row::COMPANY_VATNO>},
    {u"LEGAL_FORM", LegalForm},
    {u"NOTICE", Notice},
    {u"", nullptr},
};

// The base class keeps only pointers to the name and the table, so both need static storage, as
// the literal and the static array have.
CExportWorkerAccount::CExportWorkerAccount(const WorkerServices& services)
    : CExportWorker(services, u"ACCOUNT", daoACCOUNT, Methods, QStringLiteral("CExportWorkerAccount"))
{}
