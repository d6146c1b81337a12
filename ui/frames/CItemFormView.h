// CItemFormView: the base of the list views that show many records. The
// derived view reports which records are selected; the item view hands them to
// the host's record operations (through the services table) and announces the
// changes. It also offers "Find text" and "Find RID" over what the derived
// view can search.
#pragma once

#include "dialogs/CRIDEnter.h"
#include "dialogs/CTextEnter.h"
#include "ui/frames/CFrameView.h"
#include "catalogue/CDAOTabRegistration.h"
#include "ui/grid/GridTypes.h"

#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>
#include <vector>

class CItemFormView : public CFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CItemFormView(QWidget* parent = nullptr);

    // The selected items (second field: the record's rID) and the index of
    // the current record among them (-1 when it is not among them).
    virtual void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current);
    // Non-zero when a match was found and shown.
    virtual int Find(int mode, const QString& text);
    int GetSelectedCount();
    // Appends the rIDs of the selected records (through GetSelection); 1 when
    // there are any.
    int GetSelectedRIDs(std::vector<std::int64_t>& rIDs);

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::frames::CloseAnswer QueryClose() override { return zq::frames::CloseAnswer::Allow; }

    // The text of the last search.
    QString FindText() const { return findText.Get(); }

protected:
    void FindTextCommand();

    CTextEnter findText;  // keeps the text last entered
    CRIDEnter findRid;    // keeps the RID last entered

private:
    void FindRidCommand();
};

// "%c %s : %s : %s": 'w' or '-', the owner user, group and database.
QString FormatRecordRights(const s_Registration& row);
// U+21E7 / U+21E9 for records of other databases, "#" for records of this one
// that the user neither owns nor shares a group with, "!" when locked, else empty.
QString GetRecordStateChar(const s_Registration& row);
// The name of the record's default language (in the actual language); empty
// when it is the actual language.
QString RegDefaultLanguageText(const s_Registration& row);
