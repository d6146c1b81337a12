// CZQUserJobManager: the user's stored jobs (a process with its configuration
// bytes) and their categories, kept in the layout file gui.ini with dense keys
// 0..COUNT-1 in the sections USERJOBS and USERJOBSCAT.
#pragma once

#include <QByteArray>
#include <QString>

#include "core/ExtArrays.h"

#include <optional>
#include <vector>

struct s_UserJob {
    int id = 0;
    QString name;
    int categoryID = 0;
    int processID = 0;
    int flags = 0;
    QByteArray data;
};

struct s_UserJobCategory {
    int id = 0;
    QString name;
};

inline constexpr int UserJobFirstID = 33800;
inline constexpr int UserJobLastID = 33999;
inline constexpr int UserJobMaxData = 10000;
inline bool IsUserJobID(int id) { return id >= UserJobFirstID && id <= UserJobLastID; }

class CZQUserJobManager
{
public:
    void Load(const QString& iniFile);
    void Add(const s_UserJob& job);
    void Update(const s_UserJob& job);
    void Delete(int id);
    s_UserJob Get(int id) const;
    int GetFreeID() const;
    bool Exists(int id) const { return FindJob(id) >= 0; }
    CExtIntArray GetByCategory(int categoryID, int processID) const;

    void CategoryAdd(const s_UserJobCategory& category);
    void CategoryUpdate(const s_UserJobCategory& category);
    void CategoryDelete(int id);
    s_UserJobCategory GetCategory(int id) const;
    int GetFreeCategoryID() const;
    CExtIntArray GetCategoryIDs() const;

    void Clear();
    int GetJobCount() const { return static_cast<int>(m_jobs.size()); }
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    QString GetFileName() const { return m_file; }

    // The stored texts, and reading them back (nullopt: not a job / category).
    static QString JobText(const s_UserJob& job);
    static std::optional<s_UserJob> ParseJob(const QString& text);
    static QString CategoryText(const s_UserJobCategory& category);
    static std::optional<s_UserJobCategory> ParseCategory(const QString& text);

private:
    int FindJob(int id) const;
    int FindCategory(int id) const;
    // Removes entry index of a list of count entries with dense keys: the last
    // entry's text moves into the gap.
    void RemoveDense(const QString& section, int index, int count, const QString& lastText);

    QString m_file;
    std::vector<s_UserJob> m_jobs;
    std::vector<s_UserJobCategory> m_categories;
};
