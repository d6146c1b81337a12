// The record form base in a real record window of the host, on a scratch
// database: a test-only form of an account's name, opened with the host's
// OpenRecord, answers each command of the record window through the host's
// own record operations and dialogs; saves that fail or are not allowed keep
// the window and the edits; a permissions change closed with No writes
// nothing; a delete cancelled in the host's dialog keeps the window, a
// confirmed one removes the record and closes it.
#include "tests/support/ModuleTestHost.h"

#include "catalogue/WriteRow.h"
#include "core/AppMessageBox.h"
#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int ProbeViewID = 39990;
constexpr std::int64_t AccountTable = 104;

// Writes the NAME of an ACCOUNT row.
class AccountNameWriter : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("ACCOUNT"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_Text(fx, "[NAME]", m_NAME, 255);
    }
    CIDString m_ID;
    QString m_NAME;
};

} // namespace

// A record form of an account's name, saved as the module forms save: one
// transaction with the row and, when the permissions changed, the
// REGISTRATION row; a database error rolls back and keeps the flags.
class ProbeForm : public CRecordFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ProbeForm(QWidget* parent = nullptr) : CRecordFormView(parent)
    {
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("name"));
        connect(name, &QLineEdit::textEdited, this, [this] { SetModified(1, true, false); });
    }
    void Reload() override
    {
        CRecordFormView::Reload();
        CDynDatabase& f = *zq::frames::Services()->GetDatabase();
        name->setText(f.m_database.SQL2String(QStringLiteral("SELECT NAME FROM ACCOUNT WHERE REG_ID = ?"), false,
                                              {zq::db::QueryParam::Int64(GetRegID())}));
        SetModified(0, true, false);
        ++reloads;
    }
    void Save() override
    {
        ++saves;
        CDynDatabase& f = *zq::frames::Services()->GetDatabase();
        CExtDatabase& db = f.m_database;
        std::int64_t id = f.rID2ID(GetRegID(), false);
        try {
            db.BeginTrans();
            zq::catalogue::WriteRow<AccountNameWriter>(*f.m_tableList.GetBase(AccountTable), db,
                                                       QStringLiteral("ProbeForm::Save: "), id,
                                                       [&](AccountNameWriter& rs) {
                rs.m_ID.SetInt64(id);
                rs.m_NAME = name->text();
            });
            if (IsRegistrationModified())
                f.m_tabRegistration.Add(db, &HeldRegistration());
            db.CommitTrans();
        } catch (const CDBException& e) {
            db.Rollback();
            e.ReportError();
            return;
        }
        UpdateCacheNow(f);
        zq::frames::Services()->NotifyRecordChanged(GetRegID(), nullptr);
        SetModified(0, true, true);
    }

    QLineEdit* name = nullptr;
    int saves = 0;
    int reloads = 0;
};

using namespace zq::frames;

namespace {

// Answers the modal dialogs the host opens (run modally or by exec) as they
// appear: records the class of each and lets `handle` act on it (reject by
// default). Progress windows are left alone.
class ModalAnswerer
{
public:
    explicit ModalAnswerer(std::function<void(QDialog&)> handle = {}) : m_handle(std::move(handle))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // The progress window of a long record operation is the
            // operation's own: it goes away by itself.
            if (QString::fromLatin1(dialog->metaObject()->className()).endsWith(QStringLiteral("PendingDialog")))
                return;
            seen.append(QString::fromLatin1(dialog->metaObject()->className()));
            if (m_handle)
                m_handle(*dialog);
            else
                dialog->reject();
        });
        m_timer.start(10);
    }
    QStringList seen;

private:
    std::function<void(QDialog&)> m_handle;
    QTimer m_timer;
};

// Clicks the dialog's accepting button, as the user does (its own OK
// handler runs); fails the test when there is none.
void PressOk(QDialog& dialog)
{
    if (zq::test::pressAccept(&dialog))
        return;
    ADD_FAILURE() << "no OK button in " << dialog.metaObject()->className();
    dialog.reject();
}

class RecordFormHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::test::ModuleHostOptions options;
        options.modules = {QStringLiteral("zqCodebook")};
        host = std::make_unique<zq::test::ModuleTestHost>(options);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        s_DynView view = zq::dyn::ViewOfClass(ProbeViewID, u"Probe form", &ProbeForm::staticMetaObject, DYNVIEW_RECORD);
        host->Services()->AddView(&view);
        const s_DynViewPlace place {AccountTable, 1, ProbeViewID};
        host->Services()->AddViewPlace(&place);

        CDynDatabase& f = host->Facade();
        ASSERT_GT(f.m_currentUserID, 0);
        rID = f.m_tabRegistration.GenerateRegID(f.m_database, AccountTable, 1, 1021);
        ASSERT_GT(rID, 0);
        host->Execute("INSERT INTO ACCOUNT (REG_ID, NAME) VALUES (" + std::to_string(rID) + ", 'Probe')");
        UpdateCacheNow(f);
        ASSERT_EQ(f.m_tabRegistration.Get(f.m_database, rID).OWNERU, f.m_currentUserID);
    }
    void TearDown() override
    {
        if (form)
            form->SetModified(0, true, true);
        host.reset();
    }

    void Open()
    {
        window = host->OpenRecord(rID);
        ASSERT_NE(window, nullptr);
        form = window->findChild<ProbeForm*>();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->name->text(), QStringLiteral("Probe"));
        host->Answers().Clear();
    }
    void Type(const QString& text)
    {
        form->name->setText(text);
        emit form->name->textEdited(text);
    }
    // A column of the record's ACCOUNT row (NAME) or REGISTRATION row; "gone" without the row.
    std::string Stored(const std::string& column)
    {
        const std::string where = column == "NAME" ? "ACCOUNT WHERE REG_ID = " : "REGISTRATION WHERE ID = ";
        const auto values = host->Scratch().attach().queryColumn("SELECT CAST(" + column + " AS VARCHAR(300)) FROM " + where
                                                                 + std::to_string(rID));
        return values.empty() ? std::string("gone") : values.front();
    }
    bool WindowGone() const
    {
        return zq::test::WaitFor([this] { return window.isNull() || !window->isVisible(); }, 3000);
    }
    // Nothing that was queued closes it.
    bool WindowStays() const
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return !window.isNull() && window->isVisible();
    }
    bool Enabled(zq::win::UINT id)
    {
        zq::win::CmdState state;
        form->onCommandState(id, state);
        return state.enabled;
    }

    std::unique_ptr<zq::test::ModuleTestHost> host;
    std::int64_t rID = 0;
    QPointer<QWidget> window;
    QPointer<ProbeForm> form;
};

} // namespace

TEST_F(RecordFormHost, RecordOperationsReachTheHostsDialogs)
{
    struct Case {
        const char* what;
        zq::win::UINT id;
        const char* dialog;  // the host's dialog that answers it
    };
    const Case cases[] = {
        {"translations", CmdTranslations, "CSelectRow2Dlg"},
        {"record details", CmdDetails, "CRecordInfoDlg"},
        {"default language", CmdSetLanguage, "CSelectRow2Dlg"},
        {"permissions", CmdChangeOwner, "CNewPermissionsDlg"},
        {"delete", CmdDelete, "CConfirmDeleteDlg"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Enabled(c.id));
        ModalAnswerer answerer;  // every dialog cancelled
        EXPECT_TRUE(form->onCommand(c.id));
        EXPECT_EQ(answerer.seen, QStringList {QString::fromLatin1(c.dialog)});
        EXPECT_FALSE(form->IsModified()) << "a cancelled dialog changes nothing";
        EXPECT_TRUE(WindowStays());
    }
    EXPECT_EQ(Stored("\"TYPE\""), "0") << "the cancelled delete removed nothing";

    // Shares open the host's window beside the record's.
    EXPECT_TRUE(form->onCommand(CmdShares));
    QWidget* shares = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QString::fromLatin1(w->metaObject()->className()) == QStringLiteral("CSharesDlg"))
            shares = w;
    ASSERT_NE(shares, nullptr);
    shares->close();
}

TEST_F(RecordFormHost, SaveReloadAndCloseFollowTheFlags)
{
    Open();
    EXPECT_FALSE(Enabled(CmdSave)) << "nothing to save";
    EXPECT_FALSE(Enabled(CmdSaveClose));

    // Reload with changes: Cancel keeps them, OK drops them.
    Type(QStringLiteral("Changed"));
    EXPECT_TRUE(Enabled(CmdSave));
    host->Answers().SetAnswer(IDCANCEL);
    EXPECT_FALSE(form->onCommand(CmdRefresh));
    ASSERT_EQ(host->Answers().Count(), 1);
    EXPECT_EQ(host->Answers().Messages()[0].text, QStringLiteral("Changes will be lost. Do you want to continue ?"));
    EXPECT_EQ(host->Answers().Messages()[0].caption, QStringLiteral("Record reloading"));
    EXPECT_EQ(form->name->text(), QStringLiteral("Changed"));
    host->Answers().SetAnswer(IDOK);
    EXPECT_TRUE(form->onCommand(CmdRefresh));
    EXPECT_EQ(form->name->text(), QStringLiteral("Probe"));
    EXPECT_FALSE(form->IsModified());

    // A save the database refuses keeps the window and the edits.
    const QString tooLong(300, QLatin1Char('x'));
    Type(tooLong);
    host->Answers().Clear();
    EXPECT_FALSE(form->onCommand(CmdSaveClose));
    EXPECT_FALSE(form->onCommand(CmdSave));
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(form->name->text(), tooLong);
    EXPECT_EQ(Stored("NAME"), "Probe");
    EXPECT_TRUE(WindowStays());
    EXPECT_EQ(host->Answers().Count(), 2) << "each failure is shown";

    // Saved: written, reloaded, clean.
    Type(QStringLiteral("Saved"));
    const int reloads = form->reloads;
    EXPECT_TRUE(form->onCommand(CmdSave));
    EXPECT_EQ(Stored("NAME"), "Saved");
    EXPECT_FALSE(form->IsModified());
    EXPECT_GT(form->reloads, reloads);

    // The close query as the record window sends it: clean answers TRUE
    // without a question.
    host->Answers().Clear();
    EXPECT_EQ(form->windowProc(zq::win::WM_COMMAND_ID, CmdCloseQuery, 0), 1);
    EXPECT_EQ(host->Answers().Count(), 0);
    Type(QStringLiteral("Closing"));
    host->Answers().SetAnswer(IDCANCEL);
    EXPECT_EQ(form->windowProc(zq::win::WM_COMMAND_ID, CmdCloseQuery, 0), 0);
    EXPECT_EQ(host->Answers().Messages().back().caption, QStringLiteral("Data changed"));

    // Save and close.
    host->Answers().SetAnswer(IDOK);
    EXPECT_TRUE(form->onCommand(CmdSaveClose));
    EXPECT_TRUE(WindowGone());
    EXPECT_EQ(Stored("NAME"), "Closing");
}

TEST_F(RecordFormHost, PermissionsChangedAndClosedWithNoWriteNothing)
{
    Open();
    const std::string umask = Stored("UMASK");
    ASSERT_EQ(umask, "1");
    ModalAnswerer answerer([](QDialog& dialog) {
        auto* lock = qobject_cast<QCheckBox*>(zq::win::dlgItem(&dialog, 1745));  // "Lock after save"
        if (lock)
            lock->setChecked(!lock->isChecked());
        PressOk(dialog);
    });
    EXPECT_TRUE(form->onCommand(CmdChangeOwner));
    EXPECT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(form->IsRegistrationModified());
    EXPECT_EQ(form->Registration().UMASK & 1, 0);
    EXPECT_TRUE(Enabled(CmdSave));

    host->Answers().SetAnswer(IDNO);
    window->close();
    EXPECT_TRUE(WindowGone());
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("Do you want to save changes ?"));
    EXPECT_EQ(Stored("UMASK"), umask) << "the dropped change was not written";
}

TEST_F(RecordFormHost, LockAndTheRightToSave)
{
    Open();
    zq::win::CmdState state;
    form->onCommandState(CmdLock, state);
    EXPECT_FALSE(state.checked) << "the owner may change an unlocked record";

    // Lock: UMASK bit 0 cleared; the check mark shows the save is no longer allowed.
    EXPECT_TRUE(form->onCommand(CmdLock));
    EXPECT_EQ(Stored("UMASK"), "0");
    form->onCommandState(CmdLock, state);
    EXPECT_TRUE(state.checked);

    Type(QStringLiteral("Not allowed"));
    host->Answers().Clear();
    EXPECT_FALSE(form->onCommand(CmdSave));
    EXPECT_TRUE(host->Answers().LastText().startsWith(QStringLiteral("The record is locked. The changes are not saved.")))
        << host->Answers().LastText().toStdString();
    EXPECT_TRUE(host->Answers().LastText().endsWith(
        QStringLiteral("Refresh the record (Ctrl+R) or close its window without saving to discard your changes.")))
        << host->Answers().LastText().toStdString();
    EXPECT_EQ(form->saves, 0) << "refused before the form writes";
    EXPECT_EQ(Stored("NAME"), "Probe");
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(form->name->text(), QStringLiteral("Not allowed"));
    EXPECT_TRUE(WindowStays());

    // Its lock and owner may still change (the owner's right): unlock.
    form->SetModified(0, true, false);
    EXPECT_TRUE(form->onCommand(CmdLock));
    EXPECT_EQ(Stored("UMASK"), "1");
    form->onCommandState(CmdLock, state);
    EXPECT_FALSE(state.checked);
}

TEST_F(RecordFormHost, ADeleteClosesTheWindowOnlyWhenTheRecordWentAway)
{
    Open();
    {
        ModalAnswerer answerer;  // "Confirm deletion" cancelled
        EXPECT_TRUE(form->onCommand(CmdDelete));
        EXPECT_EQ(answerer.seen, QStringList {QStringLiteral("CConfirmDeleteDlg")});
    }
    EXPECT_TRUE(WindowStays());
    EXPECT_EQ(Stored("\"TYPE\""), "0");
    // With changes the host is not asked at all.
    Type(QStringLiteral("Unsaved"));
    host->Answers().Clear();
    {
        ModalAnswerer answerer(PressOk);
        EXPECT_TRUE(form->onCommand(CmdDelete));
        EXPECT_TRUE(answerer.seen.isEmpty());
    }
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("Save record first"));
    EXPECT_TRUE(WindowStays());
    EXPECT_EQ(form->name->text(), QStringLiteral("Unsaved"));
    EXPECT_EQ(Stored("NAME"), "Probe");

    // Confirmed on a clean form: the record's row goes, and so does the window.
    form->SetModified(0, true, false);
    {
        ModalAnswerer answerer(PressOk);
        EXPECT_TRUE(form->onCommand(CmdDelete));
        EXPECT_EQ(answerer.seen, QStringList {QStringLiteral("CConfirmDeleteDlg")});
    }
    EXPECT_EQ(Stored("NAME"), "gone");
    EXPECT_TRUE(WindowGone());
}

// A reload of a record marked deleted elsewhere says so once and ends the
// window; the command is handled (no second message from the guard).
TEST_F(RecordFormHost, ReloadOfADeletedRecordEndsTheWindowWithOneMessage)
{
    Open();
    host->Execute("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + std::to_string(rID));
    host->Facade().m_tabRegistration.DBLoad(host->Facade().m_database, rID);
    host->Answers().Clear();
    EXPECT_TRUE(form->onCommand(CmdRefresh));
    ASSERT_EQ(host->Answers().Count(), 1);
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("This record no longer exists !"));
    EXPECT_TRUE(WindowGone());
    EXPECT_EQ(host->Answers().Count(), 1);
}

#include "RecordFormHostTest.moc"
