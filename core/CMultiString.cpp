// CMultiString.
#include "core/CMultiString.h"

#include "core/AppMessageBox.h"
#include "core/CException.h"
#include "core/FormatString.h"
#include "core/TextUtil.h"

// Keeps one text per language in a vector that is searched from the front. Set checks the length
// and computes the MD5 fingerprint, while GetText and GetFingerprint read the version of the
// current language. With the default limit of 0, Set refuses a non-empty text until a limit is set
// or taken over by assignment.
CMultiString::CMultiString(std::int64_t language, int maxLength) : m_language(language), m_maxLength(maxLength) {}

CMultiString::CMultiString(const CMultiString& other) : m_maxLength(other.m_maxLength)
{
    *this = other;
}

CMultiString& CMultiString::operator=(const CMultiString& other)
{
    if (this == &other)
        return *this;
    // A limit of 0 counts as not set and adopts the other's; a target limited to 50 still refuses
    // a source with 0. The check runs before the items are copied, so a refused target keeps its
    // content.
    if (m_maxLength == 0)
        m_maxLength = other.m_maxLength;
    if (m_maxLength != other.m_maxLength) {
        const QString message = QStringLiteral("CMultiString instances lengths differ.");
        AppMessageBox(message, MB_OK);
        throw CUserException(message);
    }
    m_items = other.m_items;
    m_language = other.m_language;
    return *this;
}

void CMultiString::Set(std::int64_t language, const std::optional<QString>& text,
                       const std::optional<QString>& sourceFingerprint, std::optional<int> check)
{
    if (text && text->size() > m_maxLength) {
        const QString message = FormatString(u"CMultiString::Set: Text is too long (%i > %i)",
                                             static_cast<int>(text->size()), m_maxLength);
        AppMessageBox(message, MB_OK);
        throw CUserException(message);
    }
    const int index = FindLanguage(language);
    const bool hasText = text && !text->isEmpty();
    if (index >= 0) {
        if (!hasText) {
            // Later items move down one place, so indexes and item pointers obtained earlier no
            // longer hold.
            m_items.erase(m_items.begin() + index);
            return;
        }
        s_MultiStringItem& item = m_items[static_cast<std::size_t>(index)];
        item.text = *text;
        item.fingerprint = FingerprintMD5(*text);
        // On a replacement, an omitted source fingerprint or check keeps its old value; a new item
        // starts with an empty one and 0.
        if (sourceFingerprint)
            item.sourceFingerprint = *sourceFingerprint;
        if (check)
            item.check = *check;
        return;
    }
    if (!hasText)
        return;
    s_MultiStringItem item;
    item.language = language;
    item.text = *text;
    item.fingerprint = FingerprintMD5(*text);
    item.sourceFingerprint = sourceFingerprint.value_or(QString());
    item.check = check.value_or(0);
    m_items.push_back(std::move(item));
}

int CMultiString::FindLanguage(std::int64_t language) const
{
    // AddItem does not look for duplicates; the first entry of a language is the one found.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].language == language)
            return static_cast<int>(i);
    return -1;
}

const s_MultiStringItem* CMultiString::Lookup(std::int64_t language) const
{
    const int index = FindLanguage(language);
    return index >= 0 ? &m_items[static_cast<std::size_t>(index)] : nullptr;
}

const s_MultiStringItem* CMultiString::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? &m_items[static_cast<std::size_t>(index)] : nullptr;
}

QString CMultiString::GetText() const
{
    const auto* item = Lookup(m_language);
    return item ? item->text : QString();
}

QString CMultiString::GetFingerprint() const
{
    const auto* item = Lookup(m_language);
    return item ? item->fingerprint : QString();
}
