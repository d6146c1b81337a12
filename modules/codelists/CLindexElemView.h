// CLindexElemView ("Index element", view 39015): the record form of one
// index list: its name, its number ("Index ID"), its coding and its
// elements. Name, number and coding are saved with the form in one
// transaction; element edits (Add, Delete, Value) are written at once.
#pragma once

#include "ui/frames/CRecordFormView.h"

#include "catalogue/CDAOTabLindex.h"

class CExtCombo;
class CExtList;
class QLineEdit;

class CLindexElemView : public CRecordFormView
{
    Q_OBJECT
public:
    enum : int { IdName = 10007, IdNumber = 10008, IdList = 10009, IdAdd = 10010, IdDelete = 10011, IdValue = 10012,
                 IdCoding = 10013 };

    Q_INVOKABLE explicit CLindexElemView(QWidget* parent = nullptr);

    void Reload() override;
    void Save() override;

    void AddElement();
    void DeleteElement();
    void EditElement();

protected:
    void OnInitialUpdate() override;

private:
    // The line of an element: its value, a tab, its text.
    static QString LineOf(const s_LindexElem& element);
    // Adds the element's line where the text order puts it.
    void InsertLine(const s_LindexElem& element);
    void FillList();
    // Shows the dialog over `element` until a write of it succeeds (true)
    // or the user cancels.
    bool EditInDialog(s_LindexElem& element);
    int IndexOfElement(std::int64_t id) const;
    // Whether the elements may change (the refusal shown).
    bool MayChangeList();

    s_Lindex m_lindex;
    CLindexElemArray m_elements;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_number = nullptr;
    CExtCombo* m_coding = nullptr;
    CExtList* m_list = nullptr;
    bool m_loading = false;
};
