// Construction of the thirty system table objects.
#include "catalogue/CSystemTables.h"

namespace zq::catalogue {

// Builds the system table objects and lists them through their common base. The table list and the
// local string lookup are handed only to the objects that take them; the rest are
// default-constructed. Nothing is registered here.
CSystemTables::CSystemTables(CDAODynamicTableList* tableList, IStringLocalLookup* stringLocal)
    : m_tabRegistration(tableList)
    , m_tabAUser(tableList)
    , m_tabAGroup(tableList)
    , m_tabLanguageDomain(tableList)
    , m_tabString(tableList, stringLocal)
    , m_tabString2(tableList, stringLocal)
    , m_tabTranslation(tableList)
    , m_tabTransfer(tableList)
    , m_tabSpecials(tableList)
    , m_tabCommon(tableList)
    , m_tabLindex(tableList)
{
}

// The pointers refer to members of this struct, so they stay valid only while it lives and must
// not be deleted. The list is written by hand: a new table member has to be added here as well, or
// callers walking the list will miss it.
std::vector<CDataAccessObjectBase*> CSystemTables::All()
{
    return {&m_tabObject,          &m_tabObjectType,       &m_tabRegistration,     &m_tabObjectRelation,
            &m_tabObjectRelationAllow, &m_tabObjectRelation2, &m_tabAUser,        &m_tabAUserGroup,
            &m_tabAUserObject,     &m_tabAGroup,           &m_tabABase,            &m_tabATable,
            &m_tabAOption,         &m_tabLanguageDomain,   &m_tabString,           &m_tabStringLocal,
            &m_tabString2,         &m_tabStringLocal2,     &m_tabTranslationContext, &m_tabTranslation,
            &m_tabRIDTranslation,  &m_tabTranslationLocal, &m_tabExportPair,       &m_tabExportColumn,
            &m_tabTransfer,        &m_tabTransferImport,   &m_tabSpecials,         &m_tabCommon,
            &m_tabLindex,          &m_tabLindexElem};
}

} // namespace zq::catalogue
