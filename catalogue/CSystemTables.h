// The thirty system table objects in the order the facade builds them
// (destroyed in reverse order). None is in a table list until registered.
#pragma once

#include "catalogue/CDAOTabAUser.h"
#include "catalogue/CDAOTabExportPair.h"
#include "catalogue/CDAOTabLindex.h"
#include "catalogue/CDAOTabObjectRelation2.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/CDAOTabString.h"

#include <vector>

// Holds the system table objects by value in one struct, so that they are created and destroyed
// together. All() exposes them as base pointers for code that treats tables alike.
class CDAODynamicTableList;
class IStringLocalLookup;

namespace zq::catalogue {

// The table objects derive from CDataAccessObjectBase, whose copying is deleted, so this struct
// can be neither copied nor moved and the addresses from All() stay fixed for its lifetime.
struct CSystemTables {
    // Members are built in declaration order whatever the initializer list says, so moving a
    // declaration changes the construction order.
    CSystemTables(CDAODynamicTableList* tableList, IStringLocalLookup* stringLocal);

    CDAOTabObject m_tabObject;
    CDAOTabObjectType m_tabObjectType;
    CDAOTabRegistration m_tabRegistration;
    CDAOTabObjectRelation m_tabObjectRelation;
    CDAOTabObjectRelationAllow m_tabObjectRelationAllow;
    CDAOTabObjectRelation2 m_tabObjectRelation2;
    CDAOTabAUser m_tabAUser;
    CDAOTabAUserGroup m_tabAUserGroup;
    CDAOTabAUserObject m_tabAUserObject;
    CDAOTabAGroup m_tabAGroup;
    CDAOTabABase m_tabABase;
    CDAOTabATable m_tabATable;
    CDAOTabAOption m_tabAOption;
    CDAOTabLanguageDomain m_tabLanguageDomain;
    // This table and m_tabString2 are the two that also receive the local string lookup.
    CDAOTabString m_tabString;
    CDAOTabStringLocal m_tabStringLocal;
    CDAOTabString2 m_tabString2;
    CDAOTabStringLocal2 m_tabStringLocal2;
    CDAOTabTranslationContext m_tabTranslationContext;
    CDAOTabTranslation m_tabTranslation;
    CDAOTabRIDTranslation m_tabRIDTranslation;
    CDAOTabTranslationLocal m_tabTranslationLocal;
    CDAOTabExportPair m_tabExportPair;
    CDAOTabExportColumn m_tabExportColumn;
    CDAOTabTransfer m_tabTransfer;
    CDAOTabTransferImport m_tabTransferImport;
    CTabSpecials m_tabSpecials;
    CDAOTabCommon m_tabCommon;
    CDAOTabLindex m_tabLindex;
    CDAOTabLindexElem m_tabLindexElem;

    // All thirty, in catalogue order.
    std::vector<CDataAccessObjectBase*> All();
};

} // namespace zq::catalogue
