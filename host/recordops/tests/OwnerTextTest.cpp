// The owner text: unknown databases, no group, the writable mark.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/RecordOwner.h"

#include "facade/CDynDatabase.h"

using namespace zq::recopstest;

namespace {

// Checks the owner text that GetOwnerText writes for a registration row filled in memory: user,
// group and database, with or without the leading write mark. The expected names come from the
// facade's own display values, so no name is fixed here.
class OwnerTextTest : public RecordOpsTest {};

TEST_F(OwnerTextTest, NamesUserGroupAndDatabase)
{
    CDynDatabase& f = Facade();
    const QString user = f.m_tabAUser.GetDisplayValue(f.m_database, f.m_currentUserID, 1021, 0).GetText();
    ASSERT_FALSE(user.isEmpty());
    s_Registration reg;
    reg.OWNERU = f.m_currentUserID;
    reg.OWNER = 9999;
    reg.UMASK = 1;
    QString out;
    zq::host::Services()->GetOwnerText(&out, &reg, 1);
    EXPECT_EQ(out, QStringLiteral("w %1 : - : 9999(unknown)").arg(user));
    // 6 has bit 0 clear, so the mark changes from w to - although higher bits are set.
    reg.UMASK = 6;
    zq::host::Services()->GetOwnerText(&out, &reg, 1);
    EXPECT_EQ(out, QStringLiteral("- %1 : - : 9999(unknown)").arg(user));
    zq::host::Services()->GetOwnerText(&out, &reg, 0);
    EXPECT_EQ(out, QStringLiteral("%1 : - : 9999(unknown)").arg(user));

    reg.OWNER = f.m_DBID;
    const std::int64_t base = f.m_tabABase.FindDB(f.m_database, f.m_DBID);
    // Without a row for this database the known-name case is not checked.
    if (base > 0) {
        zq::host::Services()->GetOwnerText(&out, &reg, 0);
        EXPECT_EQ(out, QStringLiteral("%1 : - : %2")
                           .arg(user, f.m_tabABase.GetDisplayValue(f.m_database, base, 1021, 0).GetText()));
        EXPECT_FALSE(out.endsWith(QStringLiteral("(unknown)")));
    }
}

} // namespace
