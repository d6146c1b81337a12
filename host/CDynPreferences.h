// CDynPreferences: the preference pages the host and the modules hand over;
// the registry owns and deletes them (before their module is unloaded).
#pragma once

#include <QWidget>

#include <memory>
#include <unordered_map>
#include <vector>

class CDynPreferences
{
public:
    CDynPreferences() = default;
    ~CDynPreferences();
    CDynPreferences(const CDynPreferences&) = delete;
    CDynPreferences& operator=(const CDynPreferences&) = delete;

    // Takes the page when the ID is new (TRUE); otherwise the caller keeps it.
    bool Add(int pageID, QWidget* page);
    int Find(int pageID) const;
    // Shows the pages in one modal sheet "Preferences"; the dialog's result.
    int ShowSheet(QWidget* parent = nullptr);
    void Info() const;
    void RemoveAll();

    int GetSize() const { return static_cast<int>(m_pages.size()); }
    int GetID(int index) const { return m_pages.at(static_cast<std::size_t>(index)).id; }
    QWidget* GetPage(int index) const { return m_pages.at(static_cast<std::size_t>(index)).page.get(); }

private:
    struct Entry {
        int id;
        std::unique_ptr<QWidget> page;
    };
    std::vector<Entry> m_pages;
    std::unordered_map<int, int> m_index;
};
