// CAccountFormView: what the record forms of an account share (the kind
// forms of simple accounts, persons, companies and groups and the "More"
// page). A form shows the account's ACCOUNT row and, where it has them, the
// groups the account belongs to, its picture and its notice.
//
// Saving writes only the columns the form edits: inside the save's
// transaction the stored row is read anew and the form's controls are laid
// over it, so a save never writes back another page's older values. The
// picture is written in the same transaction, and only when it changed; a
// database error rolls the whole save back, is logged under the form's
// source name and shown, and the form keeps its changes.
#pragma once

#include "moduletables/CDAOTabAccount.h"
#include "ui/frames/CRecordFormView.h"

#include <QString>

#include <functional>
#include <span>

class CExtCombo;
class CLimitedTextEdit;
class CPictureButton;
class CRelListCtrl;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

class CAccountFormView : public CRecordFormView {
    Q_OBJECT
public:
    enum : int {
        IdGroupButton = 11013,
        IdGroups = 11044,
        IdStreet = 10010,
        IdNumber = 10015,
        IdApp = 10016,
        IdStreetDetail = 10019,
        IdCity = 10009,
        IdZip = 10020,
        IdState = 10720,
        IdCountry = 10018,
        IdNextAddress = 10014,
        IdPhone = 10462,
        IdMobile = 10461,
        IdFax = 10025,
        IdMail = 10463,
        IdWww = 10464,
    };
    // The width of ACCOUNT's text columns (BANK_ACCOUNTS excepted).
    static constexpr int TextLength = 255;
    // The notice is a STRING2 text.
    static constexpr int NoticeLength = 10025;

    // A text column of ACCOUNT and the edit that shows it.
    struct AccountTextColumn {
        int id;
        QString s_Account::*column;
    };

    void Reload() override;
    void Save() override;
    const s_Account& Account() const { return m_account; }

protected:
    CAccountFormView(QWidget* parent, const char16_t* source);

    void OnInitialUpdate() override;
    void resizeEvent(QResizeEvent* event) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Fills the form's lists before the first reload.
    virtual void FillLists() {}
    // Shows the row in the controls (the group list and the flags are the base's).
    virtual void ShowAccount(const s_Account& row) = 0;
    // Lays the form's controls over `row` (its own columns only); false stops
    // the save (the control has told the user why).
    virtual bool ReadControls(s_Account& row) = 0;
    // The control that has the focus after the first reload.
    virtual QWidget* FirstControl() const = 0;

    // Builders: a labelled one-line edit, a several-line edit, a keyed
    // drop-down list; each is placed in `grid` at (row, column) with its label
    // before it and gets its control ID.
    QLineEdit* AddLine(QGridLayout* grid, int row, int column, const QString& label, int id, int span = 1);
    CLimitedTextEdit* AddText(QGridLayout* grid, int row, int column, const QString& label, int id,
                              int limit = TextLength, int span = 1);
    CExtCombo* AddCombo(QGridLayout* grid, int row, int column, const QString& label, int id);
    // The "&Group..." button and the group list on one line.
    QLayout* BuildGroupLine();
    // The layout of the simple, person and company forms: the group line,
    // then the box `about` (whose grid is returned, for the form's own
    // controls) beside the "Residence" and "Contact" boxes.
    QGridLayout* BuildKindForm(const QString& about);
    // The "Residence" box: street to state, country and next address.
    QGroupBox* BuildResidence();
    // The country list (in the "Residence" box, or alone).
    CExtCombo* AddCountry(QGridLayout* grid, int row, int column, int span = 1);
    // The "Contact" box: phone, mobile, fax, e-mail and www.
    QGroupBox* BuildContact();
    // The picture button of a person or the logo of a company.
    CPictureButton* AddPicture(QGridLayout* grid, int row, int column, int rowSpan, int id);
    // The notice (the multi-language text OTHER), shown in the actual
    // language and saved as the record's default-language version.
    CLimitedTextEdit* AddNotice(QGridLayout* grid, int row, int column, int id);

    // The countries (level 1 of the geographic classification, below the
    // continents and oceans) in the actual language, sorted by text, below
    // an empty item of key 0, which is selected.
    void FillCountries(CExtCombo* combo);
    // Selects the entry a country list's row names; one the list does not
    // offer (a region, or an entry at the top of a database whose countries
    // stayed there) is added, so that the form shows it and a save keeps it.
    void SelectCountry(CExtCombo* combo, std::int64_t key);
    void FillIndexList(CExtCombo* combo, int list);
    // A reference chosen in a list: 0 (stored as NULL) when nothing or the
    // empty item is chosen.
    static std::int64_t ChosenReference(const CExtCombo* combo);
    // Selects the item of the key; a key the list does not hold leaves
    // nothing chosen (and a save stores -1 or NULL for it).
    static void SelectKey(CExtCombo* combo, std::int64_t key);
    void ShowTexts(const s_Account& row, std::span<const AccountTextColumn> columns);
    void ReadTexts(s_Account& row, std::span<const AccountTextColumn> columns) const;
    // The text of a STRING2 string in the actual language; empty for 0.
    static QString NoticeText(std::int64_t stringID);
    // The residence and contact columns (those of the built boxes).
    void ShowAddress(const s_Account& row);
    void ReadAddress(s_Account& row) const;
    void SetLine(int id, const QString& text);
    QString Line(int id) const;

    // Marks the form changed unless it is being filled.
    void MarkChanged();
    bool Loading() const { return m_loading; }
    // Connects the change signals of the form's edits and lists to MarkChanged.
    void TrackChanges();

    const QString& Source() const { return m_source; }

private:
    void LayoutGroups();
    void LoadPicture(const s_Account& row);
    // The transaction: picture, group list, row, notice, registration.
    void WriteAll(s_Account& row);

    QString m_source;
    s_Account m_account;
    bool m_loading = false;
    bool m_pictureChanged = false;
    CRelListCtrl* m_groups = nullptr;
    QPushButton* m_groupButton = nullptr;
    CPictureButton* m_picture = nullptr;
    CLimitedTextEdit* m_notice = nullptr;
    CExtCombo* m_country = nullptr;
};
