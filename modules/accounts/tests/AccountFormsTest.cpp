// The account forms and pages in their record windows on the module test
// host: zqContacts and zqAdmin on a scratch database, which holds index lists
// 4 and 5 as every new database does, accounts made by the account writer,
// two countries by the geography writer (and, in the last suite, the
// countries of a new database), records opened through the host, controls
// found by their IDs and message boxes answered.
#include "AccountsTestSupport.h"

#include "modules/accounts/AccountFormSupport.h"

#include "platform/fbcreate/CountrySeed.h"
#include "platform/fbcreate/DatabaseUpgrade.h"
#include "platform/fbcreate/FbDatabaseCreator.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabGeographicClassification.h"

#include "catalogue/CDAOTabLindex.h"
#include "core/AppMessageBox.h"
#include "core/CMultiString.h"
#include "core/StoredText.h"
#include "facade/CDynDatabase.h"
#include "host/HostContext.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CDateEdit.h"
#include "ui/CExtCombo.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "host/views/CRecordNotifier.h"
#include "host/views/DialogRunner.h"
#include "tests/support/CountriesAtTheTop.h"
#include "tests/support/GridCells.h"
#include "tests/support/TempDir.h"
#include "tests/support/RecordWindows.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDateTime>
#include <QCheckBox>
#include <QDialog>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace zq::accountstest;

// Control IDs of the forms.
constexpr int FullName = 10427, Compose = 11019, TitleBefore = 10013, TitleAfter = 10017, Prename = 10005,
              Lastname = 10723, BirthDate = 10008, Citizenship = 10721, Male = 10428, Female = 10168,
              Marital = 10722, Picture = 10160, Country = 10018, Street = 10010, Groups = 11044;
constexpr int CompanyName = 10007, LegalForm = 10379, VatPayer = 10722, Logo = 10551;
constexpr int GroupNotice = 11001, GroupAddress = 10014;
constexpr int MoreOther = 10472, MoreBank = 10381;
constexpr int MorePage = 41506;
constexpr unsigned PasteCommand = 57637;

class AccountForms : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_host = new zq::test::ModuleTestHost(AccountsOptions());
        ASSERT_TRUE(s_host->Start()) << s_host->Error().toStdString();
        SeedLists();
    }
    static void TearDownTestSuite()
    {
        delete s_host;
        s_host = nullptr;
    }
    void TearDown() override
    {
        // Windows left with changes are closed without them.
        Host().Answers().SetAnswer(IDNO);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->findChild<CRecordFormView*>())
                w->close();
        zq::test::HandlePending();
        Host().Answers().SetAnswer(IDOK);
        Host().Answers().Clear();
        zq::host::Context().actualLanguage = [] { return Language; };
    }

    static zq::test::ModuleTestHost& Host() { return *s_host; }
    static CDynDatabase& Facade() { return s_host->Facade(); }
    static CExtDatabase& Db() { return s_host->Database(); }
    static CDAOTabAccount& Accounts() { return *s_host->Table<CDAOTabAccount>(104); }

    // Two countries (level 1 of the coding); index lists 4 (marital status)
    // and 5 (legal form) are those of a new database.
    static void SeedLists()
    {
        auto* geography = s_host->Table<CDAOTabGeographicClassification>(81);
        ASSERT_NE(geography, nullptr);
        for (const auto& [code, name, id] : {std::tuple {"0144", "Albion", &s_albion}, std::tuple {"0133", "Gallia", &s_gallia}}) {
            s_GeographicClassification row;
            row.CODE = QString::fromLatin1(code);
            CMultiString text;
            text.SetMaxLength(1025);
            text.SetLanguage(Language);
            text.Set(Language, QString::fromLatin1(name));
            ASSERT_EQ(geography->Add(Db(), row, Language, &text, nullptr), 0);
            *id = row.ID;
        }
        UpdateCacheNow(Facade());
    }

    // An account as the account manager makes it (persons with "=" set).
    static s_Account Make(int kind, const QString& name, const std::function<void(s_Account&)>& fill = {})
    {
        s_Account row;
        row.NAME = name;
        row.SET0 = kind == 2 ? 16 : 0;
        if (fill)
            fill(row);
        EXPECT_EQ(Accounts().Add(Db(), &row, Language, kind), 0);
        UpdateCacheNow(Facade());
        return row;
    }
    // The kind's form, or the page `page` of the record window.
    static CRecordFormView* Open(std::int64_t rID, const QString& name, int page = 0)
    {
        QWidget* window = Host().OpenRecord(rID);
        if (!window)
            return nullptr;
        if (page)
            for (CFolderFrame* folder : window->findChildren<CFolderFrame*>())
                if (folder->viewIDs.contains(page))
                    folder->ShowPage(page, true);
        CRecordFormView* form = nullptr;
        zq::test::WaitFor([&] {
            form = window->findChild<CRecordFormView*>(name);
            return form && form->isVisible();
        });
        return form;
    }
    template <class W = QWidget>
    static W* Item(QWidget* form, int id)
    {
        return qobject_cast<W*>(zq::win::dlgItem(form, id));
    }
    static bool Save(CRecordFormView* form) { return form->onCommand(zq::frames::CmdSave); }
    static std::string Column(const s_Account& row, const std::string& column)
    {
        return Value(Host(), column, "ACCOUNT WHERE ID = " + std::to_string(row.ID));
    }
    static void Type(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    // A picture pasted into the button from the clipboard, as the user does.
    static void PastePicture(QWidget* button, QColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        QPainter(&image).fillRect(8, 8, 20, 20, Qt::white);
        QApplication::clipboard()->setImage(image);
        bool pasted = false;
        ASSERT_TRUE(QMetaObject::invokeMethod(button, "OnCommand", Q_RETURN_ARG(bool, pasted),
                                              Q_ARG(unsigned, PasteCommand)));
        ASSERT_TRUE(pasted);
    }

    // Some pixel of the widget as drawn passes the test.
    static bool ShowsColour(QWidget* widget, const std::function<bool(QRgb)>& test)
    {
        const QImage shot = widget->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (test(shot.pixel(x, y)))
                    return true;
        return false;
    }

    // A company with members linked to it (relation note "Buyer"), opened in
    // its record window with its Accounts page listing them; `before` runs
    // on the company before the window opens. The list is null when the page
    // did not show its rows in time.
    struct CompanyPage {
        s_Account company;
        std::vector<s_Account> members;
        CRecordFormView* form = nullptr;
        QPointer<QWidget> window;
        CExtGrid* list = nullptr;
    };
    static CompanyPage OpenCompanyPage(const QString& name, std::initializer_list<const char*> members,
                                       const std::function<void(const s_Account& company)>& before = {});

    static zq::test::ModuleTestHost* s_host;
    static std::int64_t s_albion, s_gallia;
};

// What the answered picker chooses, and how often it was asked.
std::int64_t s_picked = 0;
int s_pickerCalls = 0;

zq::test::ModuleTestHost* AccountForms::s_host = nullptr;
std::int64_t AccountForms::s_albion = 0;
std::int64_t AccountForms::s_gallia = 0;

TEST_F(AccountForms, ANewPersonOpensMaleUndatedAndComposesItsName)
{
    const s_Account person = Make(2, QString());
    CRecordFormView* form = Open(person.REG_ID, QStringLiteral("personAccountForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(Item<QRadioButton>(form, Male)->isChecked());
    EXPECT_FALSE(Item<QRadioButton>(form, Female)->isChecked());
    EXPECT_TRUE(Item<QLineEdit>(form, BirthDate)->text().isEmpty());
    EXPECT_TRUE(Item<QCheckBox>(form, Compose)->isChecked());
    EXPECT_EQ(Item<CExtCombo>(form, Country)->GetSelKey(), 0);  // the empty item
    // The marital statuses of a new database, in VALUE order, the empty first one chosen.
    auto* marital = Item<CExtCombo>(form, Marital);
    QStringList statuses;
    for (int i = 0; i < marital->count(); ++i)
        statuses << marital->itemText(i);
    EXPECT_EQ(statuses, (QStringList {"", "Single", "Married", "Registered partnership", "Separated", "Divorced",
                                      "Widowed"}));
    EXPECT_EQ(marital->GetSelKey(), 0);
    EXPECT_FALSE(form->IsModified());

    auto* fullName = Item<QLineEdit>(form, FullName);
    Type(Item(form, Prename), QStringLiteral("Ann"));
    EXPECT_EQ(fullName->text(), QStringLiteral("Ann"));
    EXPECT_TRUE(form->IsModified());
    Type(Item(form, Lastname), QStringLiteral("Lee"));
    EXPECT_EQ(fullName->text(), QStringLiteral("Ann Lee"));
    // The composed name cannot be typed into.
    Type(fullName, QStringLiteral("X"));
    EXPECT_EQ(fullName->text(), QStringLiteral("Ann Lee"));

    // A click on the box itself (the check box may be wider than its box and text).
    QTest::mouseClick(Item(form, Compose), Qt::LeftButton, {}, QPoint(8, Item(form, Compose)->height() / 2));
    EXPECT_FALSE(Item<QCheckBox>(form, Compose)->isChecked());
    EXPECT_EQ(fullName->text(), QStringLiteral("Ann Lee"));
    fullName->setCursorPosition(fullName->text().size());
    Type(fullName, QStringLiteral(" Jr"));
    EXPECT_EQ(fullName->text(), QStringLiteral("Ann Lee Jr"));

    ASSERT_TRUE(Save(form));
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(Column(person, "NAME"), "=Ann Lee Jr");
    EXPECT_EQ(Column(person, "PRENAME"), "=Ann");
    EXPECT_EQ(Column(person, "SET0"), "=0");  // male, not composed
    EXPECT_EQ(Column(person, "DATEOFBIRTH"), "<null>");
    EXPECT_EQ(Column(person, "RESIDENCE_COUNTRY"), "<null>");
    EXPECT_EQ(Column(person, "MARITAL_STATUS"), "=0") << "none given, not -1";
}

TEST_F(AccountForms, TheFullNameIsComposedFromItsParts)
{
    const s_Account person = Make(2, QStringLiteral("Someone"));
    CRecordFormView* form = Open(person.REG_ID, QStringLiteral("personAccountForm"));
    ASSERT_NE(form, nullptr);
    const struct {
        const char* before;
        const char* after;
        const char* first;
        const char* last;
        const char* name;
    } cases[] = {
        {"Dr.", "PhD", "Ann", "Lee", "Dr. Ann Lee, PhD"},
        {"", "", "Ann", "Lee", "Ann Lee"},
        {"", "A", "", "", ", A"},
        {"", "", "", "", ""},
        {"  Prof.", "MBA  ", " Ann ", "Lee  ", "Prof.  Ann  Lee, MBA"},
        {"", "", "", "Lee", "Lee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Item<QLineEdit>(form, TitleBefore)->setText(QString::fromLatin1(c.before));
        Item<QLineEdit>(form, TitleAfter)->setText(QString::fromLatin1(c.after));
        Item<QLineEdit>(form, Prename)->setText(QString::fromLatin1(c.first));
        Item<QLineEdit>(form, Lastname)->setText(QString::fromLatin1(c.last));
        EXPECT_EQ(Item<QLineEdit>(form, FullName)->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(zq::accounts::ComposeFullName(QString::fromLatin1(c.before), QString::fromLatin1(c.after),
                                                QString::fromLatin1(c.first), QString::fromLatin1(c.last)),
                  QString::fromLatin1(c.name));
    }
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(Column(person, "NAME"), "=Lee");
}

TEST_F(AccountForms, CountryAndCitizenshipStoreTheirKeyOrNull)
{
    const s_Account person = Make(2, QStringLiteral("Bo"), [](s_Account& r) { r.RESIDENCE_COUNTRY = s_albion; });
    CRecordFormView* form = Open(person.REG_ID, QStringLiteral("personAccountForm"));
    ASSERT_NE(form, nullptr);
    auto* country = Item<CExtCombo>(form, Country);
    auto* citizenship = Item<CExtCombo>(form, Citizenship);
    ASSERT_EQ(country->count(), 3);
    EXPECT_EQ(country->itemText(0), QString());  // the empty item first, the countries by name
    EXPECT_EQ(country->itemText(1), QStringLiteral("Albion"));
    EXPECT_EQ(country->GetSelKey(), s_albion);
    EXPECT_EQ(citizenship->GetSelKey(), 0);

    country->SelectItem(0);
    citizenship->SelectItem(s_gallia);
    EXPECT_TRUE(form->IsModified());
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(Column(person, "RESIDENCE_COUNTRY"), "<null>");
    EXPECT_EQ(Column(person, "CITIZENSHIP"), "=" + std::to_string(s_gallia));
    // The reload after the save selects what is stored.
    EXPECT_EQ(country->GetSelKey(), 0);
    EXPECT_EQ(citizenship->GetSelKey(), s_gallia);

    country->SelectItem(s_gallia);
    citizenship->SelectItem(0);
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(Column(person, "RESIDENCE_COUNTRY"), "=" + std::to_string(s_gallia));
    EXPECT_EQ(Column(person, "CITIZENSHIP"), "<null>");
}

TEST_F(AccountForms, PersonDetailsAreStoredAndBadInputIsRefused)
{
    const s_Account person = Make(2, QStringLiteral("Cy"), [](s_Account& r) { r.MARITAL_STATUS = 9; });
    CRecordFormView* form = Open(person.REG_ID, QStringLiteral("personAccountForm"));
    ASSERT_NE(form, nullptr);
    // A marital status that is not in the list shows nothing chosen.
    EXPECT_EQ(Item<CExtCombo>(form, Marital)->currentIndex(), -1);
    Item<QRadioButton>(form, Female)->click();
    Item<QLineEdit>(form, BirthDate)->setText(QStringLiteral("17.05.1980"));
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(Column(person, "MARITAL_STATUS"), "=-1");
    EXPECT_EQ(Column(person, "SET0"), "=17");  // female, composed
    EXPECT_EQ(Column(person, "CAST(DATEOFBIRTH AS DATE)"), "=1980-05-17");

    // A date that does not parse stops the save, naming the field: nothing
    // written, the form keeps its edits.
    Item<CExtCombo>(form, Marital)->SelectItem(1);
    Item<QLineEdit>(form, BirthDate)->setText(QStringLiteral("31.02.19x"));
    Host().Answers().Clear();
    EXPECT_FALSE(Save(form));
    EXPECT_EQ(Host().Answers().LastText(),
              QStringLiteral("Date of birth: Not a valid date/time format. Type it as DD.MM.YYYY."));
    EXPECT_EQ(Host().Answers().Count(), 1) << "said once";
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(Column(person, "MARITAL_STATUS"), "=-1");

    // A character the plain column cannot hold is refused naming the column;
    // nothing is written and the edits stay.
    Item<QLineEdit>(form, BirthDate)->clear();
    auto* street = Item<QLineEdit>(form, Street);
    street->setText(QStringLiteral("\u6771\u4eac Road"));
    Host().Answers().Clear();
    EXPECT_FALSE(Save(form));
    EXPECT_TRUE(Host().Answers().LastText().contains(QStringLiteral("RESIDENCE_STREET")))
        << Host().Answers().LastText().toStdString();
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(Column(person, "MARITAL_STATUS"), "=-1");
    EXPECT_EQ(Column(person, "RESIDENCE_STREET"), "=");

    // Texts stop at their columns.
    street->setText(QString(300, QLatin1Char('s')));
    EXPECT_EQ(street->text().size(), 255);
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(Column(person, "CHAR_LENGTH(RESIDENCE_STREET)"), "=255");
    EXPECT_EQ(Column(person, "MARITAL_STATUS"), "=1");
}

TEST_F(AccountForms, ACompanyKeepsOtherBitsAndStoresItsLogo)
{
    const s_Account company = Make(3, QStringLiteral("Acme"), [](s_Account& r) {
        r.SET0 = 2 | 8 | 64;
        r.COMPANY_FORM = 2;
    });
    CRecordFormView* form = Open(company.REG_ID, QStringLiteral("companyAccountForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(Item<QCheckBox>(form, VatPayer)->isChecked());
    EXPECT_EQ(Item<CExtCombo>(form, LegalForm)->GetSelKey(), 2);
    EXPECT_EQ(Column(company, "IFNULL(PICTURE,0,1)"), "=0");

    Item<QCheckBox>(form, VatPayer)->click();
    Item<CExtCombo>(form, LegalForm)->setCurrentIndex(-1);
    PastePicture(Item(form, Logo), Qt::darkBlue);
    EXPECT_TRUE(form->IsModified());
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(Column(company, "SET0"), "=72");
    EXPECT_EQ(Column(company, "COMPANY_FORM"), "=-1");
    EXPECT_EQ(Column(company, "IFNULL(PICTURE,0,1)"), "=1");

    // Reopened: the logo comes back from the column; a save without a new
    // logo leaves the column alone.
    form->window()->close();
    zq::test::HandlePending();
    form = Open(company.REG_ID, QStringLiteral("companyAccountForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(ShowsColour(Item(form, Logo), [](QRgb p) { return qBlue(p) > 90 && qRed(p) < 50 && qGreen(p) < 50; }));
    Item<QLineEdit>(form, CompanyName)->setText(QStringLiteral("Acme Two"));
    Host().Execute("UPDATE ACCOUNT SET PICTURE = NULL WHERE ID = " + std::to_string(company.ID));
    // The row changed behind the open form: asked, the user saves over it.
    Host().Answers().SetAnswer(IDNO);
    ASSERT_TRUE(Save(form));
    Host().Answers().SetAnswer(IDOK);
    EXPECT_NE(Host().Answers().LastText().indexOf(QStringLiteral("This record was changed by")), -1);
    EXPECT_EQ(Column(company, "NAME"), "=Acme Two");
    EXPECT_EQ(Column(company, "IFNULL(PICTURE,0,1)"), "=0");  // not written again
    form->window()->resize(1000, 600);
    ASSERT_TRUE(zq::test::WaitForLayout(form->window()));
    zq::test::Screenshot(form->window(), QStringLiteral("accounts-forms-company"));
}

TEST_F(AccountForms, AGroupStoresItsNoticeInItsLanguageAndJoinsGroups)
{
    const s_Account parent = Make(4, QStringLiteral("Customers"));
    const s_Account group = Make(4, QStringLiteral("Key customers"));
    CRecordFormView* form = Open(group.REG_ID, QStringLiteral("groupAccountForm"));
    ASSERT_NE(form, nullptr);
    // The user works in another language than the group's own.
    zq::host::Context().actualLanguage = [] { return std::int64_t {1031}; };
    Type(Item(form, GroupNotice), QStringLiteral("Visit twice a year"));
    Item<QPlainTextEdit>(form, GroupAddress)->setPlainText(QStringLiteral("PO Box 7"));
    ASSERT_TRUE(Save(form));
    const std::string other = Column(group, "OTHER");
    ASSERT_NE(other, "<null>");
    const std::string notice = "STRING2 WHERE ID = " + other.substr(1);
    EXPECT_EQ(Value(Host(), "\"LANGUAGE\"", notice), "=1021");
    EXPECT_EQ(Column(group, "RESIDENCE_OTHER"), "=PO Box 7");
    EXPECT_EQ(Item<QPlainTextEdit>(form, GroupNotice)->toPlainText(), QStringLiteral("Visit twice a year"));

    // The group joins another group through "&Group...": the host's picker
    // (answered here) offers groups and the choice is written at once.
    auto* groups = Item<CRelListCtrl>(form, Groups);
    ASSERT_NE(groups, nullptr);
    s_picked = parent.REG_ID;
    s_pickerCalls = 0;
    s_DynServices* services = Host().Services();
    const auto hostPicker = services->SelectRecords;
    services->SelectRecords = [](ZqIDList* rIDs, CArrayEx<s_TypeFilter>*, int, const char16_t*, int) {
        if (s_pickerCalls++ > 0)
            return 0;  // asked again: cancelled
        rIDs->RemoveAll();
        rIDs->Add(s_picked);
        return 1;
    };
    QTest::mouseClick(Item(form, 11013), Qt::LeftButton);
    services->SelectRecords = hostPicker;
    EXPECT_EQ(s_pickerCalls, 1);
    EXPECT_EQ(groups->count(), 1);
    EXPECT_EQ(Count(Host(), "OBJECT_RELATION2 WHERE REL_INDEX = 10405 AND REG_ID = " + std::to_string(parent.REG_ID)
                                + " AND LINK_REG_ID = " + std::to_string(group.REG_ID)),
              1);

    // The notice takes the room left below (the form alone: the user hides
    // the pages of linked records).
    if (auto* frame = qobject_cast<CRecordSplitFrame*>(form->window()); frame && frame->LowerFolder())
        frame->RouteCommand(zq::frames::CmdChildWindow);
    form->window()->resize(900, 700);
    ASSERT_TRUE(zq::test::WaitForLayout(form->window()));
    QWidget* edit = Item(form, GroupNotice);
    const int bottomGap = form->height() - edit->mapTo(form, QPoint(0, edit->height())).y();
    EXPECT_LT(bottomGap, 30);
    EXPECT_GT(edit->height(), form->height() / 3);
    zq::test::Screenshot(form->window(), QStringLiteral("accounts-forms-group"));
}

TEST_F(AccountForms, TheKindFormAndTheMorePageKeepEachOthersValues)
{
    for (const bool kindFirst : {true, false}) {
        SCOPED_TRACE(kindFirst ? "kind form first" : "More page first");
        const s_Account person = Make(2, QStringLiteral("Dee"), [](s_Account& r) { r.SET0 = 0; });
        CRecordFormView* kind = Open(person.REG_ID, QStringLiteral("personAccountForm"));
        ASSERT_NE(kind, nullptr);
        CRecordFormView* more = Open(person.REG_ID, QStringLiteral("moreAccountPage"), MorePage);
        ASSERT_NE(more, nullptr);
        Item<QLineEdit>(kind, FullName)->setText(QStringLiteral("Dee Dee"));
        Item<QPlainTextEdit>(more, MoreOther)->setPlainText(QStringLiteral("ring after six"));
        ASSERT_TRUE(kind->IsModified());
        ASSERT_TRUE(more->IsModified());
        ASSERT_TRUE(Save(kindFirst ? kind : more));
        ASSERT_TRUE(Save(kindFirst ? more : kind));
        EXPECT_EQ(Column(person, "NAME"), "=Dee Dee");
        EXPECT_EQ(Column(person, "CONTACT_OTHER"), "=ring after six");
        kind->window()->close();
        zq::test::HandlePending();
    }
}

TEST_F(AccountForms, TheMorePageStoresItsColumnsAndStretchesItsNotice)
{
    const s_Account person = Make(2, QStringLiteral("Eve"), [](s_Account& r) { r.COMPANY_FORM = 77; });
    CRecordFormView* more = Open(person.REG_ID, QStringLiteral("moreAccountPage"), MorePage);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(Item<CExtCombo>(more, LegalForm)->currentIndex(), -1);  // 77 is no legal form
    auto* bank = Item<QPlainTextEdit>(more, MoreBank);
    bank->setPlainText(QString(2100, QLatin1Char('1')));
    EXPECT_EQ(bank->toPlainText().size(), 1025);  // what the encoded column holds
    Type(Item(more, GroupNotice), QStringLiteral("met at the fair"));
    ASSERT_TRUE(Save(more)) << Host().Answers().LastText().toStdString();
    s_Account stored;
    ASSERT_TRUE(Accounts().DirectAccess(Db(), person.ID, stored));
    EXPECT_EQ(stored.BANK_ACCOUNTS, QString(1025, QLatin1Char('1')));
    EXPECT_EQ(Column(person, "COMPANY_FORM"), "=-1");
    EXPECT_NE(Column(person, "OTHER"), "<null>");
    EXPECT_EQ(Column(person, "NAME"), "=Eve");

    more->window()->resize(1000, 760);
    ASSERT_TRUE(zq::test::WaitForLayout(more->window()));
    QWidget* notice = Item(more, GroupNotice);
    const QPoint corner = notice->mapTo(more, QPoint(notice->width(), notice->height()));
    EXPECT_LT(more->width() - corner.x(), 30);
    EXPECT_LT(more->height() - corner.y(), 30);
    zq::test::Screenshot(more->window(), QStringLiteral("accounts-forms-more"));
}

TEST_F(AccountForms, AFailedSaveWritesNothingAndTheWindowStaysChanged)
{
    Host().Execute("CREATE EXCEPTION ZQT_NO_ACCOUNT 'account refused'");
    Host().Execute("CREATE TRIGGER ZQT_NO_ACCOUNT FOR ACCOUNT BEFORE UPDATE AS BEGIN "
                   "IF (NEW.NAME = 'Refused') THEN EXCEPTION ZQT_NO_ACCOUNT; END");
    const s_Account person = Make(2, QStringLiteral("Fay"), [](s_Account& r) { r.SET0 = 0; });
    CRecordFormView* form = Open(person.REG_ID, QStringLiteral("personAccountForm"));
    ASSERT_NE(form, nullptr);
    QPointer<QWidget> window = form->window();
    PastePicture(Item(form, Picture), Qt::darkRed);
    Item<QLineEdit>(form, FullName)->setText(QStringLiteral("Refused"));
    Host().ClearLog();
    Host().Answers().Clear();
    EXPECT_FALSE(Save(form));
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(Column(person, "NAME"), "=Fay");
    EXPECT_EQ(Column(person, "IFNULL(PICTURE,0,1)"), "=0");  // the picture went with the rolled-back save
    EXPECT_TRUE(Host().Logged(QStringLiteral("account refused")));
    EXPECT_GE(Host().Answers().Count(), 1);  // the failure is told

    // Closing asks; cancelling keeps the window and its edits.
    Host().Answers().Clear();
    Host().Answers().SetAnswer(IDCANCEL);
    window->close();
    zq::test::HandlePending();
    EXPECT_EQ(Host().Answers().Count(), 1);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    Host().Execute("DROP TRIGGER ZQT_NO_ACCOUNT");
    Host().Execute("DROP EXCEPTION ZQT_NO_ACCOUNT");

    // With the cause gone the same edits save, picture included.
    Item<QLineEdit>(form, FullName)->setText(QStringLiteral("Fay Fox"));
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(Column(person, "NAME"), "=Fay Fox");
    EXPECT_EQ(Column(person, "IFNULL(PICTURE,0,1)"), "=1");
}

TEST_F(AccountForms, ASaveTheRightsRuleRefusesWritesNothing)
{
    const s_Account person = Make(2, QStringLiteral("Ida"), [](s_Account& r) { r.SET0 = 0; });
    CRecordFormView* form = Open(person.REG_ID, QStringLiteral("personAccountForm"));
    ASSERT_NE(form, nullptr);
    Item<QLineEdit>(form, FullName)->setText(QStringLiteral("Ida Ink"));
    // Locked meanwhile: nobody may change its data.
    Host().Execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + std::to_string(person.REG_ID));
    UpdateCacheNow(Facade());
    Host().Answers().Clear();
    EXPECT_FALSE(Save(form));
    EXPECT_EQ(Host().Answers().Count(), 1);
    // The refusal first, then whose record it is and how to leave the changes.
    EXPECT_TRUE(Host().Answers().LastText().startsWith(QStringLiteral("The record is locked. The changes are not saved. "
                                                                      "It is owned by the user ")))
        << Host().Answers().LastText().toStdString();
    EXPECT_TRUE(Host().Answers().LastText().contains(QStringLiteral("\"Change lock status\"")))
        << Host().Answers().LastText().toStdString();
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(Column(person, "NAME"), "=Ida");

    // Changes that may not be saved do not hold Delete back ("Save record
    // first" could not be done); its refusal says why, and nothing goes.
    {
        zq::test::RecordDialogAnswers dialogs;
        Host().Answers().Clear();
        form->onCommand(zq::frames::CmdDelete);
        zq::test::HandlePending();
    }
    QStringList shown;
    for (const auto& m : Host().Answers().Messages())
        shown << m.text;
    EXPECT_FALSE(shown.join(u'|').contains(QStringLiteral("Save record first"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.join(u'|').contains(QStringLiteral("ERROR: Access denied. The record is locked. It is owned by the user ")))
        << shown.join(u'|').toStdString();
    EXPECT_EQ(Column(person, "NAME"), "=Ida");
    Host().Execute("UPDATE REGISTRATION SET UMASK = 1 WHERE ID = " + std::to_string(person.REG_ID));
    UpdateCacheNow(Facade());
}

// ---------------------------------------------------------------- a note typed on the Accounts page

constexpr int NoteColumn = 8;  // "Relation note" of the account lists
constexpr std::int64_t Members = 10405;

// The list of the record window's "Accounts" page (the lower area opened
// where it is folded) once it shows its rows; null when it does not in time.
CExtGrid* AccountsList(QWidget* window, bool listsRows = true)
{
    auto* frame = qobject_cast<CRecordSplitFrame*>(window);
    if (!frame)
        return nullptr;
    if (!frame->LowerFolder())
        frame->RouteCommand(zq::frames::CmdChildWindow);
    CExtGrid* grid = nullptr;
    zq::test::WaitFor([&] {
        CFolderFrame* lower = frame->LowerFolder();
        grid = lower && lower->Page() ? lower->Page()->findChild<CExtGrid*>() : nullptr;
        return grid && grid->isVisible() && (grid->Data().RowCount() > 0 || !listsRows);
    });
    return grid;
}

QString Editing(const CExtGrid& grid)
{
    auto* line = qobject_cast<QLineEdit*>(grid.Editor());
    return line ? line->text() : QStringLiteral("(none)");
}

// The member's relation note clicked and `text` typed over it as the user
// does; the editor is left open.
bool TypeNote(CExtGrid& grid, const s_Account& member, const QString& text)
{
    if (!zq::test::ClickCell(grid, grid.Data().FindRow(member.ID), NoteColumn))
        return false;
    zq::test::PressKey(Qt::Key_A, Qt::ControlModifier);
    zq::test::TypeKeys(text);
    return Editing(grid) == text;
}

// The company's name typed over in its form, as the user does.
void Rename(CRecordFormView& form, const QString& name)
{
    zq::win::dlgItem(&form, CompanyName)->setFocus(Qt::OtherFocusReason);
    zq::test::PressKey(Qt::Key_A, Qt::ControlModifier);
    zq::test::TypeKeys(name);
}

// The member linked to the company with the note "Buyer".
void LinkAsBuyer(CDynDatabase& facade, CExtDatabase& db, const s_Account& company, const s_Account& member)
{
    s_ObjectRelation2 link;
    link.REG_ID = company.REG_ID;
    link.LINK_REG_ID = member.REG_ID;
    link.REL_INDEX = Members;
    link.TEXT = QStringLiteral("Buyer");
    EXPECT_EQ(facade.m_tabObjectRelation2.Add(db, &link), 0);
}

// The stored note of the member's link, read back through the table object.
QString NoteOf(CDynDatabase& facade, CExtDatabase& db, const s_Account& company, const s_Account& member)
{
    s_ObjectRelation2 link;
    facade.m_tabObjectRelation2.Find(db, company.REG_ID, member.REG_ID, Members, &link);
    return link.TEXT;
}

// The cache refreshed and its change notices delivered, so that no notice
// lists the page again while a note is typed.
void SettleNotices(CDynDatabase& facade)
{
    UpdateCacheNow(facade);
    zq::test::HandlePending();
    EXPECT_TRUE(zq::test::WaitFor([] { return zq::host::views::Notifier().PendingCount() == 0; }));
}

QString NoteShown(const CExtGrid& grid, const s_Account& member)
{
    const int row = grid.Data().FindRow(member.ID);
    return row < 0 ? QStringLiteral("(not listed)") : grid.GetCellText(row + 1, grid.Column(NoteColumn).position + 1);
}

AccountForms::CompanyPage AccountForms::OpenCompanyPage(const QString& name, std::initializer_list<const char*> members,
                                                        const std::function<void(const s_Account& company)>& before)
{
    CompanyPage page;
    page.company = Make(3, name);
    for (const char* member : members) {
        page.members.push_back(Make(2, QString::fromUtf8(member)));
        LinkAsBuyer(Facade(), Db(), page.company, page.members.back());
    }
    if (before)
        before(page.company);
    SettleNotices(Facade());
    page.form = Open(page.company.REG_ID, QStringLiteral("companyAccountForm"));
    if (page.form) {
        page.window = page.form->window();
        page.list = AccountsList(page.window, members.size() > 0);
    }
    return page;
}

// The company's record window with its Accounts page: each command of the
// window, and its closing, takes a note being typed first as Enter does, so
// that the typed note is stored and nothing is asked.
TEST_F(AccountForms, ANoteBeingTypedOnTheAccountsPageIsTakenByTheWindowsCommandsAndItsClosing)
{
    const struct {
        const char* name;
        // Done from the note's editor; a command of the form may first type into the form.
        std::function<void(CRecordFormView& form)> act;
    } cases[] = {
        {"View > Refresh (Ctrl+R)", [](CRecordFormView&) { zq::test::PressKey(Qt::Key_R, Qt::ControlModifier); }},
        {"Record > Save (Ctrl+S) after the company's name was changed",
         [](CRecordFormView& form) {
             Rename(form, QStringLiteral("Keys Ltd"));
             zq::test::PressKey(Qt::Key_S, Qt::ControlModifier);
         }},
        {"Save and close (F2) after the company's name was changed",
         [](CRecordFormView& form) {
             Rename(form, QStringLiteral("Keys Limited"));
             zq::test::PressKey(Qt::Key_F2);
         }},
        {"Record > Delete (Ctrl+D), not confirmed", [](CRecordFormView&) { zq::test::PressKey(Qt::Key_D, Qt::ControlModifier); }},
        {"closing the window", [](CRecordFormView& form) { form.window()->close(); }},
    };
    const s_Account company = Make(3, QStringLiteral("Keys"));
    std::vector<s_Account> members;
    for (const auto& c : cases) {
        members.push_back(Make(2, QString::fromUtf8(c.name)));
        LinkAsBuyer(Facade(), Db(), company, members.back());
    }
    SettleNotices(Facade());
    // Delete asks first: the user keeps the member.
    zq::host::views::SetDialogRunner([](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const s_Account& member = members[i];
        CRecordFormView* form = Open(company.REG_ID, QStringLiteral("companyAccountForm"));
        ASSERT_NE(form, nullptr);
        QPointer<QWidget> window = form->window();
        CExtGrid* list = AccountsList(window);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(TypeNote(*list, member, QStringLiteral("Seller"))) << Editing(*list).toStdString();
        Host().Answers().Clear();
        cases[i].act(*form);
        zq::test::HandlePending();
        EXPECT_EQ(NoteOf(Facade(), Db(), company, member), QStringLiteral("Seller"));
        if (window && window->isVisible()) {
            EXPECT_EQ(list->Editor(), nullptr) << "still typing";
            EXPECT_EQ(NoteShown(*list, member), QStringLiteral("Seller"));
        }
        // The note's write is the user's own: his save is not asked about it.
        for (const zq::RecordedMessage& m : Host().Answers().Messages()) {
            EXPECT_FALSE(m.text.startsWith(QStringLiteral("Changes will be lost"))) << m.text.toStdString();
            EXPECT_NE(m.caption, QStringLiteral("Record changed")) << m.text.toStdString();
        }
        if (window)
            window->close();
        zq::test::HandlePending();
    }
    zq::host::views::SetDialogRunner(nullptr);
    EXPECT_EQ(Column(company, "NAME"), "=Keys Limited");
}

// A note the page refuses (the company is locked) is dropped only on the
// user's word, asked when a command comes, the window closes or another
// cell is clicked: Cancel keeps the editor with the typed note and runs
// nothing, OK drops the note and goes on.
TEST_F(AccountForms, ARefusedNoteIsDroppedOnlyWhenTheUserSaysSo)
{
    const CompanyPage page = OpenCompanyPage(QStringLiteral("Locked Co"), {"Lee", "Max"}, [](const s_Account& company) {
        Host().Execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + std::to_string(company.REG_ID));
    });
    const s_Account& company = page.company;
    QPointer<QWidget> window = page.window;
    CExtGrid* list = page.list;
    ASSERT_NE(list, nullptr);
    const s_Account& lee = page.members[0];
    const s_Account& max = page.members[1];
    ASSERT_TRUE(TypeNote(*list, lee, QStringLiteral("Seller")));
    const QString lost = QStringLiteral("Changes will be lost. Do you want to continue ?");

    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"View > Refresh (Ctrl+R)", [] { zq::test::PressKey(Qt::Key_R, Qt::ControlModifier); }},
        {"closing the window", [&] { window->close(); }},
        {"a click on Max's note", [&] {
             const QRect cell = list->CellRect(list->Data().FindRow(max.ID) + 1, list->Column(NoteColumn).position + 1);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center() - list->viewport()->pos());
         }},
    };
    Host().Answers().SetAnswer(IDCANCEL);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Host().Answers().Clear();
        step.act();
        zq::test::HandlePending();
        // The page says why once (also where the click scrolls the list
        // first), then the question comes once.
        const std::vector<zq::RecordedMessage> shown = Host().Answers().Messages();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown.front().text, QStringLiteral("The record is locked. The relation note is not saved."));
        EXPECT_EQ(shown.back().text, lost);
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(Editing(*list), QStringLiteral("Seller"));
        EXPECT_EQ(list->EditRow(), list->Data().FindRow(lee.ID) + 1) << "in Lee's note still";
        EXPECT_TRUE(zq::test::WaitFor([&] { return QApplication::focusWidget() == list->Editor(); }));
    }

    // OK: the note goes and the window closes.
    Host().Answers().SetAnswer(IDOK);
    Host().Answers().Clear();
    window->close();
    zq::test::HandlePending();
    EXPECT_EQ(Host().Answers().LastText(), lost);
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(NoteOf(Facade(), Db(), company, lee), QStringLiteral("Buyer"));
    Host().Execute("UPDATE REGISTRATION SET UMASK = 1 WHERE ID = " + std::to_string(company.REG_ID));
    UpdateCacheNow(Facade());
}

// The company's form with a changed name is saved after another change of
// the company: a relation note the user wrote on its Accounts page (his own
// connection's write of the company's links) is his own, and the save asks
// nothing, also after his program saved another record; a colleague's committed change is asked about ("Record changed",
// naming who changed it), also when his note came after it, and Cancel
// saves nothing over it.
TEST_F(AccountForms, TheSaveAsksAboutAColleaguesChangeButNotAboutTheNotesOfItsOwnPage)
{
    // A colleague, Kim, a user of the database with a login of her own, in
    // the group the company is given to while the form is open; she renames it.
    constexpr std::int64_t Kim = 96901, Team = 96902;
    Host().Execute("UPDATE OR INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + std::to_string(Kim)
                   + ", 'ZQKIM', 0, (SELECT CAST(\"VALUE\" AS INTEGER) FROM AOPTION WHERE NAME = 'DBID'), 1) MATCHING (ID)");
    Host().Execute("UPDATE OR INSERT INTO AGROUP (ID, NAME) VALUES (" + std::to_string(Team) + ", 'ZQTEAM') MATCHING (ID)");
    Host().Execute("UPDATE OR INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (96903, " + std::to_string(Team) + ", "
                   + std::to_string(Kim) + ") MATCHING (ID)");
    // What the program's permission statements give a user on accounts.
    Host().Execute("GRANT SELECT, INSERT, UPDATE, DELETE ON ACCOUNT TO ZQKIM");
    // Who made the colleague's change and when, as stored.
    std::string colleagueChange;
    const auto colleagueRenames = [&colleagueChange](const s_Account& company) {
        Host().Execute("UPDATE REGISTRATION SET OWNERG = " + std::to_string(Team) + " WHERE ID = "
                       + std::to_string(company.REG_ID));
        zq::fb::Target kim = Host().Scratch().target();
        kim.user = "ZQKIM";
        zq::fb::FbSession::attach(kim).execute("UPDATE ACCOUNT SET NAME = 'Theirs Ltd' WHERE ID = "
                                               + std::to_string(company.ID));
        colleagueChange = Host().Scratch().attach().queryValue(
            "SELECT TRIM(DATA_CHANGE_LOGIN) || '|' || CAST(DATA_CHANGE AS VARCHAR(30)) FROM REGISTRATION WHERE ID = "
            + std::to_string(company.REG_ID));
        ASSERT_EQ(colleagueChange.substr(0, colleagueChange.find('|')), "ZQKIM");
    };
    // "This record was changed by LOGIN at DD.MM.YYYY HH:MM:SS after you opened it."
    const auto changedBy = [](const std::string& change) {
        const QString text = QString::fromStdString(change);
        const qsizetype bar = text.indexOf(u'|');
        const QDateTime at = QDateTime::fromString(text.mid(bar + 1).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return QStringLiteral("This record was changed by %1 at %2 after you opened it.")
            .arg(text.left(bar), at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    };
    const struct {
        const char* name;
        // Done after the name was typed, on the company's Accounts page.
        std::function<void(const s_Account& company, CExtGrid& list, const s_Account& member)> change;
        bool asked;
        std::string stored;  // the company's name after the save
    } cases[] = {
        {"a relation note typed on its Accounts page",
         [](const s_Account&, CExtGrid& list, const s_Account& member) {
             ASSERT_TRUE(TypeNote(list, member, QStringLiteral("Seller")));
             zq::test::PressKey(Qt::Key_Return);
             ASSERT_EQ(list.Editor(), nullptr);
         },
         false, "=Mine Ltd"},
        // Her member's window saved after the note: the program's writes of
        // another record keep the company's own.
        {"a relation note typed on its Accounts page, then the member's record saved",
         [](const s_Account&, CExtGrid& list, const s_Account& member) {
             ASSERT_TRUE(TypeNote(list, member, QStringLiteral("Seller")));
             zq::test::PressKey(Qt::Key_Return);
             ASSERT_EQ(list.Editor(), nullptr);
             ASSERT_TRUE(Db().ExecuteSQL(
                 QStringLiteral("UPDATE ACCOUNT SET PRENAME = PRENAME WHERE ID = %1").arg(member.ID)));
         },
         false, "=Mine Ltd"},
        {"a colleague's change of its name",
         [&](const s_Account& company, CExtGrid&, const s_Account&) { colleagueRenames(company); },
         true, "=Theirs Ltd"},
        // The note is written on top of her change: the program's own writes
        // then began on a version the form never showed, and the question
        // names her change, not the note.
        {"a colleague's change of its name, then a relation note typed on its Accounts page",
         [&](const s_Account& company, CExtGrid& list, const s_Account& member) {
             colleagueRenames(company);
             ASSERT_TRUE(TypeNote(list, member, QStringLiteral("Seller")));
             zq::test::PressKey(Qt::Key_Return);
             ASSERT_EQ(list.Editor(), nullptr);
         },
         true, "=Theirs Ltd"},
    };
    Host().Answers().SetAnswerFor(QStringLiteral("Record changed"), IDCANCEL);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyPage page = OpenCompanyPage(QStringLiteral("Owners Co"), {"Kim"});
        const s_Account& company = page.company;
        CRecordFormView* form = page.form;
        QPointer<QWidget> window = page.window;
        CExtGrid* list = page.list;
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(zq::test::MakeActive(window));
        Rename(*form, QStringLiteral("Mine Ltd"));
        c.change(company, *list, page.members.front());
        // Back in the form, the user saves.
        zq::win::dlgItem(form, CompanyName)->setFocus(Qt::MouseFocusReason);
        Host().Answers().Clear();
        zq::test::PressKey(Qt::Key_S, Qt::ControlModifier);
        zq::test::HandlePending();
        const std::vector<zq::RecordedMessage> shown = Host().Answers().Messages();
        const auto question = std::find_if(shown.begin(), shown.end(), [](const zq::RecordedMessage& m) {
            return m.caption == QStringLiteral("Record changed");
        });
        QStringList texts;
        for (const zq::RecordedMessage& m : shown)
            texts << m.caption + QStringLiteral(": ") + m.text;
        EXPECT_EQ(question != shown.end(), c.asked) << texts.join(QStringLiteral(" | ")).toStdString();
        if (question != shown.end()) {
            // The colleague's change is named, when it was made, not the
            // program's own note on top of it.
            EXPECT_TRUE(question->text.startsWith(changedBy(colleagueChange))) << question->text.toStdString();
            EXPECT_FALSE(question->text.startsWith(QStringLiteral("This record was changed by %1 ").arg(Db().GetUser())))
                << "the program's own login";
        }
        EXPECT_EQ(Column(company, "NAME"), c.stored);
        EXPECT_EQ(form->IsModified(), c.asked) << "the typed name is kept while the save waits";
        Host().Answers().SetAnswer(IDNO);
        if (window)
            window->close();
        zq::test::HandlePending();
        Host().Answers().SetAnswer(IDOK);
    }
    Host().Answers().SetAnswerFor(QStringLiteral("Record changed"), 0);
}

// A change notice that lists the company's Accounts page again while the
// user types a member's relation note (the program's own notice of the
// company; a colleague's change the journal brings), here after a
// colleague took another member out of the company: the cell stays open
// with what was typed, over the row of the member it was typed for, and the
// rest typed goes on into it; Enter stores the whole note for that member.
TEST_F(AccountForms, ANoteBeingTypedStaysOpenWhenANoticeListsThePageAgain)
{
    const struct {
        const char* name;
        std::function<void(const s_Account& company)> notice;
    } cases[] = {
        {"the program's notice of the company", [](const s_Account& company) { Host().NotifyRecordChanged(company.REG_ID); }},
        {"the colleague's change, as the journal brings it", [](const s_Account&) { SettleNotices(Facade()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyPage page = OpenCompanyPage(QStringLiteral("Notice Co"), {"Ann", "Lee", "Max"});
        const s_Account& company = page.company;
        const s_Account& lee = page.members[1];
        const s_Account& max = page.members[2];
        QPointer<QWidget> window = page.window;
        CExtGrid* list = page.list;
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(TypeNote(*list, lee, QStringLiteral("Sel")));
        Host().Execute("DELETE FROM OBJECT_RELATION2 WHERE REL_INDEX = 10405 AND REG_ID = " + std::to_string(company.REG_ID)
                       + " AND LINK_REG_ID = " + std::to_string(max.REG_ID));
        c.notice(company);
        ASSERT_TRUE(zq::test::WaitFor([&] { return NoteShown(*list, max) == QStringLiteral("(not listed)"); }))
            << "the page was not listed again";
        zq::test::HandlePending();
        ASSERT_NE(list->Editor(), nullptr) << "the cell being typed closed";
        EXPECT_EQ(Editing(*list), QStringLiteral("Sel"));
        EXPECT_EQ(list->EditRow(), list->Data().FindRow(lee.ID) + 1) << "in Lee's note still";
        EXPECT_TRUE(zq::test::WaitFor([&] { return QApplication::focusWidget() == list->Editor(); }));
        zq::test::TypeKeys(QStringLiteral("ler"));
        zq::test::PressKey(Qt::Key_Return);
        EXPECT_EQ(list->Editor(), nullptr);
        EXPECT_EQ(NoteOf(Facade(), Db(), company, lee), QStringLiteral("Seller"));
        EXPECT_EQ(NoteOf(Facade(), Db(), company, page.members[0]), QStringLiteral("Buyer"));
        EXPECT_EQ(NoteShown(*list, lee), QStringLiteral("Seller"));
        if (window)
            window->close();
        zq::test::HandlePending();
    }
}

// A command chosen in the right-click menu of the Accounts page ("Add
// existing") while a note is typed takes the note first, as the window's
// own commands do, then runs.
TEST_F(AccountForms, ARightClickMenusCommandTakesTheNoteBeingTypedFirst)
{
    const s_Account newcomer = Make(2, QStringLiteral("Neu"));
    const CompanyPage page = OpenCompanyPage(QStringLiteral("Menu Co"), {"Lee", "Max"});
    ASSERT_NE(page.list, nullptr);
    CExtGrid& list = *page.list;
    ASSERT_TRUE(TypeNote(list, page.members[0], QStringLiteral("Seller")));
    {
        zq::test::RecordDialogAnswers picker(newcomer.REG_ID);
        Host().Answers().Clear();
        const int max = list.Data().FindRow(page.members[1].ID);
        ASSERT_TRUE(zq::test::ChooseFromCellMenu(list, max, NoteColumn, {QStringLiteral("&Add existing")}));
        zq::test::HandlePending();
    }
    EXPECT_EQ(NoteOf(Facade(), Db(), page.company, page.members[0]), QStringLiteral("Seller"));
    EXPECT_EQ(list.Editor(), nullptr);
    EXPECT_TRUE(zq::test::WaitFor([&] { return NoteShown(list, newcomer) != QStringLiteral("(not listed)"); }))
        << "the command did not run";
    EXPECT_EQ(Host().Answers().Count(), 0) << Host().Answers().LastText().toStdString();
    if (page.window)
        page.window->close();
    zq::test::HandlePending();
}

// A new company's Accounts page lists nobody: a right click in its empty
// list offers the page's menu all the same, and New > Person account there
// makes a person of the company, in a window of its own.
TEST_F(AccountForms, ARightClickOnAnEmptyAccountsPageOffersThePagesMenu)
{
    const CompanyPage page = OpenCompanyPage(QStringLiteral("Empty Co"), {});
    ASSERT_NE(page.list, nullptr);
    ASSERT_EQ(page.list->Data().RowCount(), 0);
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    ASSERT_TRUE(
        zq::test::ChooseFromListRoomMenu(*page.list, {QStringLiteral("&New"), QStringLiteral("&Person account")}))
        << "no menu, or no New > Person account in it";
    QWidget* person = nullptr;
    ASSERT_TRUE(zq::test::WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible()
                && w->findChild<CRecordFormView*>(QStringLiteral("personAccountForm")))
                person = w;
        return person != nullptr;
    })) << "no person's window opened";
    EXPECT_EQ(Count(Host(), "OBJECT_RELATION2 WHERE REL_INDEX = 10405 AND REG_ID = "
                                + std::to_string(page.company.REG_ID)),
              1)
        << "the new person is the company's";
    EXPECT_TRUE(zq::test::WaitFor([&] { return page.list->Data().RowCount() == 1; })) << "the page lists him";
    person->close();
    if (page.window)
        page.window->close();
    zq::test::HandlePending();
}

TEST_F(AccountForms, ThePersonFormAndTheSimpleFormShowTheirAccount)
{
    const s_Account group = Make(4, QStringLiteral("Friends"));
    const s_Account person = Make(2, QStringLiteral("Gil Grey"), [](s_Account& r) {
        r.PRENAME = QStringLiteral("Gil");
        r.LASTNAME = QStringLiteral("Grey");
        r.RESIDENCE_STREET = QStringLiteral("High Street");
        r.RESIDENCE_CITY = QStringLiteral("Oxford");
        r.CONTACT_MAIL = QStringLiteral("gil@example.org");
    });
    Host().Execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98001, "
                   + std::to_string(group.REG_ID) + ", " + std::to_string(person.REG_ID) + ", 10405)");
    CRecordFormView* form = Open(person.REG_ID, QStringLiteral("personAccountForm"));
    ASSERT_NE(form, nullptr);
    PastePicture(Item(form, Picture), Qt::darkGreen);
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(Item<CRelListCtrl>(form, Groups)->count(), 1);
    EXPECT_EQ(Item<QLineEdit>(form, FullName)->text(), QStringLiteral("Gil Grey"));
    form->window()->resize(1000, 640);
    ASSERT_TRUE(zq::test::WaitForLayout(form->window()));
    zq::test::Screenshot(form->window(), QStringLiteral("accounts-forms-person"));

    const s_Account simple = Make(1, QStringLiteral("Help desk"));
    ASSERT_GT(Facade().SaveDefaultLanguageText(QStringLiteral("ACCOUNT"), simple.ID, QStringLiteral("OTHER"), 10025,
                                               QStringLiteral("Mornings only")),
              0);
    UpdateCacheNow(Facade());
    CRecordFormView* simpleForm = Open(simple.REG_ID, QStringLiteral("simpleAccountForm"));
    ASSERT_NE(simpleForm, nullptr);
    // The notice is shown, not edited, on the simple form.
    EXPECT_EQ(Item<QLabel>(simpleForm, 11000)->text(), QStringLiteral("Mornings only"));
    Item<QLineEdit>(simpleForm, FullName)->setText(QStringLiteral("Service desk"));
    ASSERT_TRUE(Save(simpleForm));
    EXPECT_EQ(Column(simple, "NAME"), "=Service desk");
}

TEST_F(AccountForms, TheEmployeePageShowsItsControlsAndNeverChanges)
{
    const s_Account person = Make(2, QStringLiteral("Hal"));
    QWidget* window = Host().OpenRecord(person.REG_ID);
    ASSERT_NE(window, nullptr);
    // No placement shows the page: it is made from its registered class.
    s_DynMessage request {};
    request.type = DYNMSG_VIEW;
    request.key.id = 41509;
    Host().Broadcast(request);
    const int view = zq::host::Reg().views.Find(41509);
    ASSERT_GE(view, 0);
    const QMetaObject* cls = zq::host::Reg().views.GetAt(view).viewClass;
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<QObject> page(cls->newInstance(Q_ARG(QWidget*, nullptr)));
    auto* form = qobject_cast<CRecordFormView*>(page.get());
    ASSERT_NE(form, nullptr);
    auto* user = Item<QPushButton>(form, 11003);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->text(), QStringLiteral("&User"));
    EXPECT_EQ(Item<QLabel>(form, 11004)->text(), QStringLiteral("Static"));
    user->click();
    EXPECT_FALSE(form->IsModified());
    form->Save();
    EXPECT_FALSE(form->IsModified());
}

// The lists as a new database holds them: the countries of iso-codes under
// their regions, read by the creation step's own readers and writer, and
// index lists 4 and 5.
TEST(NewDatabaseForms, ThePersonAndCompanyFormsOfferTheListsOfANewDatabase)
{
    std::vector<zq::fb::IsoCountry> countries = zq::fb::readIsoCountries(zq::fb::IsoCountriesFile).countries;
    ASSERT_GT(countries.size(), 240u) << "iso-codes is not installed (scripts/setup.sh installs it)";
    const std::vector<zq::fb::GeographicEntry> entries =
        zq::fb::placeCountries(countries, zq::fb::readCountryPlaces(zq::fb::ZoneTableFile));
    zq::test::ModuleTestHost host(AccountsOptions(zq::test::ModuleHostOptions::Database::Embedded,
                                                  [&](zq::fb::FbSession& s) { zq::fb::seedClassifications(s, entries, 1); }));
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    CDAOTabAccount& accounts = *host.Table<CDAOTabAccount>(104);
    const std::string austria = host.Scratch().attach().queryValue("SELECT ID FROM GEOGRAPHIC_CLASSIFICATION WHERE CODE = 'EUAT'");

    struct Case {
        int kind;
        const char* form;
        int list;            // the index list's combo
        int listCount;
        const char* column;  // where it stores
        int choice;          // the element chosen
    };
    for (const Case& c : {Case {2, "personAccountForm", Marital, 7, "MARITAL_STATUS", 2},
                          Case {3, "companyAccountForm", LegalForm, 10, "COMPANY_FORM", 4}}) {
        SCOPED_TRACE(c.form);
        s_Account row;
        row.NAME = QStringLiteral("New");
        row.SET0 = c.kind == 2 ? 16 : 0;
        ASSERT_EQ(accounts.Add(host.Database(), &row, Language, c.kind), 0);
        UpdateCacheNow(host.Facade());
        QWidget* window = host.OpenRecord(row.REG_ID);
        ASSERT_NE(window, nullptr);
        CRecordFormView* form = nullptr;
        ASSERT_TRUE(zq::test::WaitFor([&] {
            form = window->findChild<CRecordFormView*>(QString::fromLatin1(c.form));
            return form && form->isVisible();
        }));
        auto* list = qobject_cast<CExtCombo*>(zq::win::dlgItem(form, c.list));
        auto* country = qobject_cast<CExtCombo*>(zq::win::dlgItem(form, Country));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(country, nullptr);
        EXPECT_EQ(list->count(), c.listCount);
        EXPECT_EQ(list->GetSelKey(), 0) << "the empty first element";
        EXPECT_EQ(list->currentText(), QString());
        EXPECT_EQ(country->count(), static_cast<int>(countries.size()) + 1) << "every country after the empty item";
        EXPECT_EQ(country->GetSelKey(), 0);
        const int at = country->findText(QStringLiteral("Austria"));
        ASSERT_GT(at, 0);
        EXPECT_GT(country->findText(QStringLiteral("Åland Islands")), 0);
        EXPECT_GT(country->findText(QStringLiteral("Côte d'Ivoire")), 0);
        EXPECT_LT(at, country->findText(QStringLiteral("Zimbabwe"))) << "sorted by name";
        EXPECT_LT(country->findText(QStringLiteral("Europe")), 0) << "a country, not its region";
        if (c.kind == 2) {
            auto* citizenship = qobject_cast<CExtCombo*>(zq::win::dlgItem(form, Citizenship));
            ASSERT_NE(citizenship, nullptr);
            EXPECT_EQ(citizenship->count(), country->count());
        }

        country->setCurrentIndex(at);
        list->SelectItem(c.choice);
        ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
        const std::string where = "ACCOUNT WHERE ID = " + std::to_string(row.ID);
        EXPECT_EQ(Value(host, c.column, where), "=" + std::to_string(c.choice));
        EXPECT_EQ(Value(host, "RESIDENCE_COUNTRY", where), "=" + austria);
        if (c.kind == 2) {
            window->resize(1000, 640);
            ASSERT_TRUE(zq::test::WaitForLayout(window));
            zq::test::Screenshot(window, QStringLiteral("accounts-forms-person-new-database"));
        }
        window->close();
        zq::test::HandlePending();
    }
}

// An account as the program stored it (the administrator's, writable),
// naming its country and citizenship by their numbers; its registration's
// number.
std::string AddAccount(zq::fb::FbSession& s, int kind, const std::string& name, const std::string& country,
                       const std::string& citizenship)
{
    const std::string r = s.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    const std::string user = s.queryValue("SELECT ID FROM AUSER WHERE NAME = 'SYSDBA'");
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK,"
              " \"TYPE\") VALUES (" + r + ", CAST(1000000000 + " + r + " AS VARCHAR(40)), 'ACCOUNT', 1021, 1, "
              + std::to_string(kind) + ", 104, " + user + ", " + user + ", 1, 0)");
    s.execute("INSERT INTO ACCOUNT (REG_ID, NAME, RESIDENCE_COUNTRY, CITIZENSHIP) VALUES (" + r + ", '" + name + "', "
              + country + ", " + (citizenship.empty() ? std::string("NULL") : citizenship) + ")");
    return r;
}

// A database made before the countries had their regions, its accounts
// naming countries, an entry under a country and a user's own entry at the
// top: after the upgrade every account names what it named, its form shows
// it as before, and a save keeps it.
TEST(UpgradedDatabaseForms, EveryAccountKeepsItsCountry)
{
    zq::test::TempDir dir(std::filesystem::temp_directory_path(), "zqupgraded");
    const zq::fb::Target target {(dir.path() / "old.fdb").string(), "SYSDBA", ""};
    const std::size_t countries = zq::test::MakeDatabaseWithCountriesAtTheTop(target.database);
    struct Holder {
        int kind;
        const char* form;
        int nameField;            // a text the user changes before saving
        const char* country;      // codes before the upgrade
        const char* citizenship;  // a person's, or nullptr
        std::string regID {}, countryID {}, citizenshipID {};
        QString countryName {}, citizenshipName {};
    };
    std::vector<Holder> holders = {
        {2, "personAccountForm", FullName, "AT", "DE"},
        {3, "companyAccountForm", CompanyName, "US", nullptr},
        {1, "simpleAccountForm", FullName, "ATWI", nullptr},  // an entry under a country
        {4, "groupAccountForm", FullName, "XK", nullptr},     // a user's own at the top
    };
    {
        auto s = zq::fb::FbSession::attach(target);
        zq::test::AddUsersEntry(s, "ATWI", u"Vienna");
        zq::test::AddUsersEntry(s, "XK", u"Kosovo");
        const auto name = [&s](const std::string& id) {
            const std::string bytes = s.queryValue("SELECT n.NAME FROM GEOGRAPHIC_CLASSIFICATION g JOIN STRING n ON n.ID = g.NAME"
                                                   " WHERE g.ID = " + id);
            return DecodeDBBytes(bytes.data(), static_cast<qsizetype>(bytes.size()));
        };
        for (Holder& h : holders) {
            h.countryID = zq::test::GeographicID(s, h.country);
            h.countryName = name(h.countryID);
            if (h.citizenship) {
                h.citizenshipID = zq::test::GeographicID(s, h.citizenship);
                h.citizenshipName = name(h.citizenshipID);
            }
            h.regID = AddAccount(s, h.kind, h.form, h.countryID, h.citizenshipID);
        }
    }

    const zq::fb::UpgradeReport report = zq::fb::upgradeDatabase(target, zq::test::schemaDir());
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
    {
        auto s = zq::fb::FbSession::attach(target);
        EXPECT_EQ(zq::test::GeographicID(s, "EUAT"), holders[0].countryID) << "Austria under Europe";
        EXPECT_EQ(zq::test::GeographicID(s, "EUATWI"), holders[2].countryID) << "Vienna still under Austria";
        EXPECT_EQ(zq::test::GeographicID(s, "XK"), holders[3].countryID) << "the user's own where it was";
    }

    zq::test::ModuleHostOptions options = AccountsOptions();
    options.connectTo = QString::fromStdString(zq::test::odbcConnectString(target.database, target.user, ""));
    zq::test::ModuleTestHost host(options);
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    zq::host::Context().actualLanguage = [] { return Language; };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.form);
        QWidget* window = host.OpenRecord(std::stoll(h.regID));
        ASSERT_NE(window, nullptr);
        CRecordFormView* form = nullptr;
        ASSERT_TRUE(zq::test::WaitFor([&] {
            form = window->findChild<CRecordFormView*>(QString::fromLatin1(h.form));
            return form && form->isVisible();
        }));
        auto* country = qobject_cast<CExtCombo*>(zq::win::dlgItem(form, Country));
        ASSERT_NE(country, nullptr);
        EXPECT_EQ(country->GetSelKey(), std::stoll(h.countryID));
        EXPECT_EQ(country->currentText(), h.countryName);
        EXPECT_LT(country->findText(QStringLiteral("Europe")), 0) << "a country, not its region";
        EXPECT_GE(country->count(), static_cast<int>(countries) + 1) << "every country after the empty item";
        if (h.citizenship) {
            auto* citizenship = qobject_cast<CExtCombo*>(zq::win::dlgItem(form, Citizenship));
            ASSERT_NE(citizenship, nullptr);
            EXPECT_EQ(citizenship->GetSelKey(), std::stoll(h.citizenshipID));
            EXPECT_EQ(citizenship->currentText(), h.citizenshipName);
        }
        auto* line = qobject_cast<QLineEdit*>(zq::win::dlgItem(form, h.nameField));
        ASSERT_NE(line, nullptr);
        line->setText(line->text() + QStringLiteral(" saved"));
        ASSERT_TRUE(form->onCommand(zq::frames::CmdSave)) << host.Answers().LastText().toStdString();
        const auto stored = [&](const std::string& column) {
            return zq::fb::FbSession::attach(target).queryValue("SELECT COALESCE('=' || " + column
                                                                 + ", '<null>') FROM ACCOUNT WHERE REG_ID = " + h.regID);
        };
        EXPECT_EQ(stored("NAME"), std::string("=") + h.form + " saved");
        EXPECT_EQ(stored("RESIDENCE_COUNTRY"), "=" + h.countryID);
        EXPECT_EQ(stored("CITIZENSHIP"), h.citizenship ? "=" + h.citizenshipID : std::string("<null>"));
        window->close();
        zq::test::HandlePending();
    }
}

} // namespace
