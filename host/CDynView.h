// CDynView: the registry of views (hashed by ID) and of the placements that
// make up record windows. Opening windows is done by the user-interface layer
// through the opener hooks; until it is set, opening logs and gives null.
#pragma once

#include "protocol/DynProtocol.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <vector>

class CDynView
{
public:
    using ViewOpener = std::function<QWidget*(const s_DynView& view)>;
    using RecordOpener = std::function<QWidget*(std::int64_t rID, int kind)>;

    bool AddView(const s_DynView* view);
    // Raises CResourceException for an unknown ID.
    s_DynView* FindView(int id);
    int Find(int id) const;
    // A placement of a view that is not registered is logged and kept aside
    // (0); it is named when a record of its type has no record view at all.
    int AddViewPlace(const s_DynViewPlace* place);
    void GetPlacedViews(std::int64_t oid, int otype, int mask, CArrayEx<int, int>* out);
    QWidget* OpenView(int id);
    QWidget* OpenRecord(std::int64_t rID, int kind);
    // Index of the view when its window still exists (a dead handle is cleared).
    int FindOpenView(int id);
    static QString GetViewSection(int id);
    int Info() const;
    void RemoveAll();

    int GetSize() const { return static_cast<int>(m_views.size()); }
    const s_DynView& GetAt(int index) const { return m_views.at(static_cast<std::size_t>(index)); }
    int GetPlaceCount() const { return static_cast<int>(m_places.size()); }

    void SetViewOpener(ViewOpener opener) { m_viewOpener = std::move(opener); }
    void SetRecordOpener(RecordOpener opener) { m_recordOpener = std::move(opener); }

private:
    std::vector<s_DynView> m_views;
    std::vector<QPointer<QWidget>> m_windows;  // parallel to m_views
    std::unordered_map<int, int> m_index;
    std::vector<s_DynViewPlace> m_places;
    std::vector<s_DynViewPlace> m_skippedPlaces;
    ViewOpener m_viewOpener;
    RecordOpener m_recordOpener;
};
