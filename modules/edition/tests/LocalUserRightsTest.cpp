// A local user who is not the administrator, on the server with the rights
// the edition's permission statements grant him, working through the host's
// record operations: he locks, unlocks and gives away his own record, locked
// or not; another user's record stays as it is; a language, the
// administrator's, is refused him by the program and by the database, and
// nothing changes; the record window's access colour follows the lock.
#include "ServerLogins.h"

#include "host/HostContext.h"
#include "host/recordops/CChownDlg.h"
#include "host/recordops/RecordBatch.h"
#include "host/recordops/RecordChown.h"
#include "host/recordops/RecordDeletion.h"
#include "host/recordops/RecordLock.h"
#include "host/recordops/tests/AnsweringProgress.h"
#include "host/views/DialogRunner.h"

#include "facade/CDynDatabase.h"
#include "facade/tests/TestHost.h"
#include "ui/CExtCombo.h"
#include "ui/frames/FrameData.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>

#include <memory>

namespace {

// Presses OK in a dialog of the host.
int PressOk(QDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&OK"))
            button->click();
    return dialog.result();
}

class LocalUserRights : public zq::editiontest::ServerSuite
{
protected:
    void SetUp() override
    {
        ZQ_REQUIRE_SERVER();
        // The administrator makes a new local login with the rights of a user.
        m_logins = std::make_unique<zq::editiontest::ServerLogins>(*s_scratch);
        const QString password = QStringLiteral("pw%1").arg(QRandomGenerator::global()->bounded(1000, 9999));
        const QString login = m_logins->MakeLogin(QStringLiteral("ZQR"), password);

        // His user row, his locked record and the administrator's record (the
        // database serves every test: each starts them afresh).
        const zq::fb::Target t = s_scratch->target();
        auto s = s_scratch->attach();
        m_adminUser = std::stoll(s.queryValue("SELECT ID FROM AUSER WHERE UPPER(NAME) = UPPER('" + t.user + "')"));
        m_adminName = QString::fromStdString(s.queryValue("SELECT TRIM(NAME) FROM AUSER WHERE ID = "
                                                          + std::to_string(m_adminUser)));
        s.execute("UPDATE OR INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + std::to_string(User)
                  + ", '" + login.toStdString() + "', 0, 1, 1) MATCHING (ID)");
        AddAccount(s, Mine, User, 0);
        AddAccount(s, Theirs, m_adminUser, 1);

        m_host = std::make_unique<zq::facadetest::TestHost>(zq::editiontest::ConnectString(*s_scratch, login, password),
                                                             3000, false);
        ASSERT_TRUE(m_host->Connect());
        zq::host::Context().database = &m_host->Facade();
        zq::host::recordops::SetProgressFactory(
            [this] { return std::make_unique<zq::recopstest::AnsweringProgress>(m_questions); });
    }

    void TearDown() override
    {
        zq::host::recordops::SetProgressFactory({});
        zq::host::views::SetDialogRunner({});
        zq::host::Context().database = nullptr;
        m_host.reset();
        m_logins.reset();
    }

    static void AddAccount(zq::fb::FbSession& s, std::int64_t rID, std::int64_t owner, int umask)
    {
        const std::string id = std::to_string(rID);
        s.execute("UPDATE OR INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, "
                  "CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (" + id + ", '" + std::to_string(1000000000 + rID)
                  + "', 'ACCOUNT', 1021, 1, 2, 104, " + std::to_string(owner) + ", " + std::to_string(owner) + ", 0, "
                  + std::to_string(umask) + ", 0) MATCHING (ID)");
        s.execute("UPDATE OR INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(rID + 1) + ", " + id
                  + ", 'A" + id + "') MATCHING (ID)");
    }

    std::int64_t Value(const std::string& column, std::int64_t rID)
    {
        return std::stoll(s_scratch->attach().queryValue("SELECT COALESCE(" + column + ", -1) FROM REGISTRATION WHERE ID = "
                                                         + std::to_string(rID)));
    }

    static ZqIDList List(std::int64_t rID)
    {
        ZqIDList list;
        list.Add(rID);
        return list;
    }

    // "Change owner" answered: the records given to `owner`, unlocked.
    static void AnswerChown(std::int64_t owner)
    {
        zq::host::views::SetDialogRunner([owner](QDialog& dialog) {
            auto* dlg = qobject_cast<CChownDlg*>(&dialog);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->changeOwner->click();
            EXPECT_TRUE(dlg->owners->SelectItem(owner));
            dlg->changeLock->click();
            dlg->unlock->click();
            return PressOk(dialog);
        });
    }

    // Lock (1) or unlock (0) through the record operations; the records done.
    std::size_t Lock(std::int64_t rID, int lock)
    {
        ZqIDList list = List(rID);
        zq::host::Services()->RID_Lock(&list, lock, 0);
        UpdateCacheNow(m_host->Facade());
        return list.size();
    }

    // The refusal of a change of the owner or the lock of the administrator's record.
    QString AdministratorsRecordRefusal() const
    {
        return QStringLiteral("ERROR: Access denied. You may not change the owner or the lock of this record. It is "
                              "owned by the user %1; you are neither its owner nor a member of its group.")
            .arg(m_adminName);
    }

    static constexpr std::int64_t User = 98001;
    static constexpr std::int64_t Mine = 98010;
    static constexpr std::int64_t Theirs = 98020;
    std::unique_ptr<zq::editiontest::ServerLogins> m_logins;
    std::int64_t m_adminUser = 0;
    QString m_adminName;
    std::unique_ptr<zq::facadetest::TestHost> m_host;
    QStringList m_questions;
    zq::MessageAnswerer m_messages {IDOK};
};

TEST_F(LocalUserRights, AnOwnerLocksUnlocksAndGivesAwayHisOwnRecord)
{
    CDynDatabase& f = m_host->Facade();
    ASSERT_EQ(f.m_currentUserID, User);
    ASSERT_FALSE(f.IsDBAdmin());

    EXPECT_EQ(Lock(Mine, 0), 1u) << m_messages.LastText().toStdString();
    EXPECT_EQ(Value("UMASK", Mine), 1);
    EXPECT_EQ(Lock(Mine, 1), 1u) << m_messages.LastText().toStdString();
    EXPECT_EQ(Value("UMASK", Mine), 0);

    // Locked, he still gives it to the administrator, unlocked.
    AnswerChown(m_adminUser);
    ZqIDList list = List(Mine);
    zq::host::Services()->RID_Chown(&list, 1);
    EXPECT_EQ(list.size(), 1u) << m_questions.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(Value("OWNERU", Mine), m_adminUser);
    EXPECT_EQ(Value("UMASK", Mine), 1);
    EXPECT_EQ(m_messages.Count(), 0) << "no administrator's warning for a user";

    // Now it is the administrator's, like his other record: no longer his to
    // lock, alone or among others, nor to give away; he is told whose it is.
    for (const std::int64_t rID : {Mine, Theirs}) {
        SCOPED_TRACE(rID);
        const std::int64_t umask = Value("UMASK", rID);
        EXPECT_EQ(Lock(rID, 1), 0u);
        EXPECT_EQ(m_messages.LastText(), AdministratorsRecordRefusal());
        EXPECT_EQ(Value("UMASK", rID), umask);
    }
    const std::int64_t umask[] = {Value("UMASK", Mine), Value("UMASK", Theirs)};
    m_questions.clear();
    ZqIDList both = List(Mine);
    both.Add(Theirs);
    zq::host::Services()->RID_Lock(&both, 1, 0);
    EXPECT_TRUE(both.empty());
    EXPECT_EQ(m_questions, (QStringList {AdministratorsRecordRefusal() + QStringLiteral("\r\n\r\nContinue with next record ?"),
                                         AdministratorsRecordRefusal()}));
    EXPECT_EQ(Value("UMASK", Mine), umask[0]);
    EXPECT_EQ(Value("UMASK", Theirs), umask[1]);

    AnswerChown(User);
    m_questions.clear();
    ZqIDList theirs = List(Theirs);
    zq::host::Services()->RID_Chown(&theirs, 1);
    EXPECT_TRUE(theirs.empty());
    EXPECT_EQ(m_questions, QStringList {AdministratorsRecordRefusal()});
    EXPECT_EQ(Value("OWNERU", Theirs), m_adminUser);
}

TEST_F(LocalUserRights, TheDatabaseRefusesHimALanguageAndNothingChanges)
{
    constexpr std::int64_t language = 1121;  // a seeded language
    auto s = s_scratch->attach();
    const std::string before = s.queryValue("SELECT (SELECT COUNT(*) FROM LANGUAGE_DOMAIN) || ':' || "
                                            "(SELECT DATA_CHANGE FROM REGISTRATION WHERE ID = 1121) FROM RDB$DATABASE");
    zq::host::views::SetDialogRunner(PressOk);
    ZqIDList list = List(language);
    zq::host::Services()->RID_Delete(&list, 0);
    EXPECT_TRUE(list.empty());
    // The program's rule refuses it before the database is asked.
    QStringList told = m_questions;
    for (const auto& m : m_messages.Messages())
        told.append(m.text);
    EXPECT_TRUE(told.join(QStringLiteral("\n")).contains(QStringLiteral("ERROR: Access denied")))
        << told.join(QStringLiteral("\n")).toStdString();
    // Plain SQL of his login: the grants refuse the language's row, the
    // record rule its registration and its texts.
    CExtDatabase& his = m_host->Facade().m_database;
    for (const char* sql : {"DELETE FROM LANGUAGE_DOMAIN WHERE REG_ID = 1121", "DELETE FROM REGISTRATION WHERE ID = 1121",
                            "UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = 1121",
                            "INSERT INTO STRING (ID, REG_ID, NAME) SELECT AVAL, 1121, 'Englisch' FROM NEXTVAL('GLOBAL')"}) {
        SCOPED_TRACE(sql);
        QString refusal;
        try {
            zq::MessageAnswerer quiet;  // the layer reports what it logs
            his.ExecuteSQL(QString::fromLatin1(sql));
        } catch (const CDBException& e) {
            refusal = e.m_strError;
        }
        EXPECT_TRUE(refusal.contains(QStringLiteral("no permission"), Qt::CaseInsensitive)
                    || refusal.contains(QStringLiteral("You may not change this record.")))
            << refusal.toStdString();
    }
    EXPECT_EQ(s.queryValue("SELECT (SELECT COUNT(*) FROM LANGUAGE_DOMAIN) || ':' || "
                           "(SELECT DATA_CHANGE FROM REGISTRATION WHERE ID = 1121) FROM RDB$DATABASE"),
              before);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM STRING WHERE REG_ID = 1121 AND NAME = 'Englisch'"), "0");
}

// The edition's grants: a local user writes the tables of records with
// owners (the rights rule guards their records) and only reads the others,
// which the database refuses him; a refused statement changes nothing.
TEST_F(LocalUserRights, TheGrantsLetHimWriteOwnedTablesAndRefuseTheRest)
{
    // His record that is not locked, a group account: the database's own rule
    // lets him change it and link it to its members.
    constexpr std::int64_t Open = 98030;
    {
        auto s = s_scratch->attach();
        AddAccount(s, Open, User, 1);
        s.execute("UPDATE REGISTRATION SET OTYPE = 4 WHERE ID = " + std::to_string(Open));
    }
    const struct {
        const char* what;
        std::string statement;
        std::string check;  // a value the statement changes when it runs
        bool allowed;
    } cases[] = {
        {"an account", "UPDATE ACCOUNT SET NAME = 'changed' WHERE ID = " + std::to_string(Open + 1),
         "SELECT NAME FROM ACCOUNT WHERE ID = " + std::to_string(Open + 1), true},
        // At a number from the sequence, as the program links.
        {"a link", "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) SELECT AVAL, "
                       + std::to_string(Open) + ", " + std::to_string(Theirs) + ", 10405 FROM NEXTVAL('GLOBAL')",
         "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(Open) + " AND LINK_REG_ID = "
             + std::to_string(Theirs) + " AND REL_INDEX = 10405",
         true},
        {"a language", "UPDATE LANGUAGE_DOMAIN SET NAME = 'changed' WHERE ID = 1021",
         "SELECT NAME FROM LANGUAGE_DOMAIN WHERE ID = 1021", false},
        {"an option", "UPDATE AOPTION SET \"VALUE\" = 'changed' WHERE NAME = 'EMAIL_COLUMNS'",
         "SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'EMAIL_COLUMNS'", false},
        {"a group", "INSERT INTO AGROUP (ID, NAME) VALUES (98102, 'mine')", "SELECT COUNT(*) FROM AGROUP WHERE ID = 98102",
         false},
        {"a user", "UPDATE AUSER SET NOTE = 'changed' WHERE ID = " + std::to_string(User),
         "SELECT COALESCE(NOTE, '') FROM AUSER WHERE ID = " + std::to_string(User), false},
        {"a currency", "INSERT INTO CURRENCY (ID, NAME) VALUES (98103, 'XXC')",
         "SELECT COUNT(*) FROM CURRENCY WHERE ID = 98103", false},
    };
    CExtDatabase& his = m_host->Facade().m_database;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = s_scratch->attach().queryValue(c.check);
        QString refusal;
        try {
            his.ExecuteSQL(QString::fromStdString(c.statement));
        } catch (const CDBException& e) {
            refusal = e.m_strError;
        }
        const std::string after = s_scratch->attach().queryValue(c.check);
        if (c.allowed) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_NE(after, before);
        } else {
            EXPECT_TRUE(refusal.contains(QStringLiteral("no permission"), Qt::CaseInsensitive)) << refusal.toStdString();
            EXPECT_EQ(after, before);
        }
    }
}

TEST_F(LocalUserRights, TheRecordWindowsAccessColourFollowsTheLock)
{
    CDynDatabase& f = m_host->Facade();
    // What the program gives the record windows (zqDesk's ConnectViews).
    zq::frames::SqlFrameData data(&f.m_database);
    data.SetThisDatabase(f.m_DBID);
    data.SetCurrentUser(f.m_currentUserID);
    const auto registration = [&](std::int64_t rID) {
        s_Registration row;
        EXPECT_TRUE(data.GetRegistration(rID, row));
        return row;
    };
    EXPECT_FALSE(data.HasAccess(registration(Mine))) << "locked";
    ASSERT_EQ(Lock(Mine, 0), 1u);
    EXPECT_TRUE(data.HasAccess(registration(Mine))) << "unlocked";
    EXPECT_FALSE(data.HasAccess(registration(Theirs))) << "another user's";
    EXPECT_TRUE(f.MayChange(zq::facade::RecordChange::Access, registration(Mine)));
    EXPECT_FALSE(f.MayChange(zq::facade::RecordChange::Access, registration(Theirs)));
}

} // namespace
