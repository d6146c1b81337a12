// CNoteMailView: the mail text view (view 37520 "Mail text", opened by view
// ID only): the date and the text of the window's note, shown and saved.
#pragma once

#include "moduletables/CDAOTabNote.h"

#include "catalogue/CDAOTabRegistration.h"
#include "ui/frames/CFrameView.h"

class CDateEdit;
class QPlainTextEdit;

class CNoteMailView : public CFrameView
{
    Q_OBJECT
public:
    enum : int { IdDate = 10411, IdText = 10178, IdCaption = 10727 };

    Q_INVOKABLE explicit CNoteMailView(QWidget* parent = nullptr);

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;

    // Command 33051: reads the note again; a note that is gone says so and
    // leaves the controls as they are.
    void OnRefresh();
    // Command 33060: writes the date and the text when the date is valid and
    // the user may change the note.
    void OnSave();

protected:
    void OnInitialUpdate() override;

private:
    s_Note m_note;
    s_Registration m_registration;
    CDateEdit* m_date = nullptr;
    QPlainTextEdit* m_text = nullptr;
};
