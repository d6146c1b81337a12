// CMultiString: one text in several languages, each version with the MD5
// fingerprint of its text, the fingerprint of its source and a check value.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct s_MultiStringItem {
    std::int64_t language = 0;
    QString text;
    QString fingerprint;
    QString sourceFingerprint;
    int check = 0;
};

class CMultiString
{
public:
    explicit CMultiString(std::int64_t language = 0, int maxLength = 0);
    CMultiString(const CMultiString& other);
    // Throws CUserException (after a message) when the maximum lengths differ.
    CMultiString& operator=(const CMultiString& other);

    // Sets, replaces or (with no or an empty text) removes a language's version.
    // A text longer than the maximum is refused with a message and CUserException.
    void Set(std::int64_t language, const std::optional<QString>& text,
             const std::optional<QString>& sourceFingerprint = std::nullopt,
             std::optional<int> check = std::nullopt);

    int FindLanguage(std::int64_t language) const;
    const s_MultiStringItem* Lookup(std::int64_t language) const;
    bool HasLanguage(std::int64_t language) const { return FindLanguage(language) >= 0; }
    const s_MultiStringItem* GetItem(int index) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    void AddItem(const s_MultiStringItem& item) { m_items.push_back(item); }
    void RemoveAll() { m_items.clear(); }

    QString GetText() const;
    QString GetFingerprint() const;
    std::int64_t GetLanguage() const { return m_language; }
    void SetLanguage(std::int64_t language) { m_language = language; }
    int GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int n) { m_maxLength = n; }

private:
    std::vector<s_MultiStringItem> m_items;
    std::int64_t m_language = 0;
    int m_maxLength = 0;
};
