// CTabTranslationView ("Translations", view 39005): the translator's work
// list. It finds the TRANSLATION rows whose original text holds a search
// text (without regard to the case of Latin letters), limited to chosen
// original languages and translation states; "Name" opens the translation
// dialog, whose save refreshes the row through the change notice. Find of a
// translation's RID adds its row.
#pragma once

#include "modules/codelists/CCodeListView.h"

#include "catalogue/CDAOTabString.h"
#include "core/ExtArrays.h"

class QLineEdit;

class CTabTranslationView : public CCodeListView
{
    Q_OBJECT
public:
    enum Col {
        ColCheck = 0, ColSecurity, ColLink, ColWritePermission, ColName, ColType, ColFingerprint,
        ColLocalization, ColTranslateTo, ColContext, ColLanguage, ColLastChanged, ColOriginal
    };
    static constexpr int IdSearch = 10706;
    static constexpr int IdStateText = 10741;
    static constexpr int IdLanguageText = 10740;
    static constexpr int IdLanguageButton = 10738;
    static constexpr int IdStateButton = 10416;

    Q_INVOKABLE explicit CTabTranslationView(QWidget* parent = nullptr);

    // The translations whose original holds `text` (as typed), of the
    // filters' languages and states, replace the list; at most gridmax.
    void Search(const QString& text);
    // The filters through the row-selection dialog; neither searches.
    void ChooseLanguages();
    void ChooseStates();

    // The grid's own find first; a translation's RID adds its row.
    int Find(int mode, const QString& text) override;

protected:
    void OnInitialUpdate() override;
    std::vector<zq::grid::s_GridColumn> Columns(int check, int link) const override;
    std::int64_t ReadRecord(std::int64_t id) override;
    void SetRecordCells(int row, const s_Registration& reg) override;
    zq::win::LRESULT EditCell(zq::grid::s_GridCellChange& change, std::int64_t id) override;
    void New() override {}
    bool HasNew() const override { return false; }
    bool HasHide() const override { return false; }
    // A right click shows the grid's own menu only.
    zq::frames::FunctionMenuAt FunctionMenuPlace() const override { return zq::frames::FunctionMenuAt::Nowhere; }
    void OnRefresh() override { RefillListed(); }

private:
    void ShowLanguageFilter();
    void ShowStateFilter();

    QLineEdit* m_search = nullptr;
    QLineEdit* m_languageText = nullptr;
    QLineEdit* m_stateText = nullptr;
    CExtIDArray m_languages;        // original languages searched (none: any)
    std::vector<int> m_states;      // translation states searched (none: any)
    s_Translation m_row;
};
