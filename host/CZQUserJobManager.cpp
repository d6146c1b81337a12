// CZQUserJobManager: loading, the dense writes, lookups and free IDs.
#include "host/CZQUserJobManager.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"
#include "core/CIniFile.h"
#include "core/CSortedTextList.h"
#include "core/TextUtil.h"

using namespace zq::host;

namespace {

// Keeps jobs and categories in two vectors and writes each change straight to an ini file, one
// section per list with a COUNT key and numbered entries. Load remembers the file name that the
// later writes use, so it has to run before them. The writes use an entry's index in its vector as
// its key, which is why additions go to the end and deletions move the last entry into the gap in
// both places. Records are texts of fields ended by semicolons, built and read back by the Text
// and Parse pairs.
const QString JobsSection = QStringLiteral("USERJOBS");
const QString CategoriesSection = QStringLiteral("USERJOBSCAT");
const QString CountKey = QStringLiteral("COUNT");

// Pieces of a ';'-ended record: empty pieces count, a final ';' ends the last.
QStringList Pieces(const QString& text)
{
    // Splitting "1;A;" gives "1", "A" and an empty piece, and the last is dropped to leave two. A
    // job without data ends in ";;" and so still has its empty sixth field.
    QStringList pieces = text.split(u';');
    if (!pieces.isEmpty() && pieces.last().isEmpty() && text.endsWith(u';'))
        pieces.removeLast();
    return pieces;
}

// Decodes pairs of digits until a character that is no digit or UserJobMaxData bytes; the bytes
// read up to there are kept.
QByteArray HexToBytes(const QString& hex)
{
    QByteArray bytes;
    // Only capitals count as letters, matching what JobText writes: "0A1f" gives the single byte
    // 0A.
    auto digit = [](QChar c) -> int {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    };
    // Testing i + 1 keeps both digits inside the text, so a lone last digit is ignored: "ABC"
    // gives one byte, AB.
    for (qsizetype i = 0; i + 1 < hex.size() && bytes.size() < UserJobMaxData; i += 2) {
        const int hi = digit(hex[i]);
        const int lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    return bytes;
}

int ReadInt(const QString& text)
{
    // Text that is no number, or does not fit an int, reads as 0; the parsers rely on this to
    // refuse a record with a bad ID.
    return text.trimmed().toInt();
}

} // namespace

// The order of the fields is the format: ParseJob reads them by position, so both must change
// together. Data bytes 0A and FF are stored as "0AFF;".
QString CZQUserJobManager::JobText(const s_UserJob& job)
{
    return FormatString(u"%i;%s;%i;%i;%i;%s;", job.id, EscapeString(job.name), job.categoryID, job.processID, job.flags,
                        QString::fromLatin1(job.data.toHex().toUpper()));
}

std::optional<s_UserJob> CZQUserJobManager::ParseJob(const QString& text)
{
    const QStringList p = Pieces(text);
    // A record with more or fewer fields is refused as a whole instead of being filled with
    // defaults.
    if (p.size() != 6)
        return std::nullopt;
    s_UserJob job;
    job.id = ReadInt(p[0]);
    job.name = UnescapeString(p[1]);
    job.categoryID = ReadInt(p[2]);
    job.processID = ReadInt(p[3]);
    job.flags = ReadInt(p[4]);
    job.data = HexToBytes(p[5]);
    // 0 is also what ReadInt gives for an unreadable ID, so it can't name a job.
    if (job.id == 0)
        return std::nullopt;
    return job;
}

QString CZQUserJobManager::CategoryText(const s_UserJobCategory& category)
{
    return FormatString(u"%i;%s;", category.id, EscapeString(category.name));
}

std::optional<s_UserJobCategory> CZQUserJobManager::ParseCategory(const QString& text)
{
    const QStringList p = Pieces(text);
    if (p.size() != 2)
        return std::nullopt;
    s_UserJobCategory category {ReadInt(p[0]), UnescapeString(p[1])};
    if (category.id == 0)
        return std::nullopt;
    return category;
}

// Entries are appended to what is already held, so loading again needs Clear first.
void CZQUserJobManager::Load(const QString& iniFile)
{
    m_file = iniFile;
    const CIniFile ini(m_file);
    QString text;
    const int categories = ini.GetInt(CountKey, CategoriesSection);
    for (int i = 0; i < categories; ++i) {
        if (ini.GetString(QString::number(i), text, CategoriesSection)) {
            if (auto c = ParseCategory(text))
                m_categories.push_back(*c);
        }
    }
    const int jobs = ini.GetInt(CountKey, JobsSection);
    for (int i = 0; i < jobs; ++i) {
        if (ini.GetString(QString::number(i), text, JobsSection)) {
            if (auto j = ParseJob(text))
                m_jobs.push_back(*j);
        }
    }
}

// The index found here also serves as the key of the job's entry in the file.
int CZQUserJobManager::FindJob(int id) const
{
    for (std::size_t i = 0; i < m_jobs.size(); ++i) {
        if (m_jobs[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

int CZQUserJobManager::FindCategory(int id) const
{
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

void CZQUserJobManager::Add(const s_UserJob& job)
{
    // Called only for its exception: an unknown category stops the job before anything is written.
    // Category 0 means none and is not looked up.
    if (job.categoryID != 0)
        GetCategory(job.categoryID);
    if (FindJob(job.id) >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CZQUserJobManager::Add"), LogLevel::Warning, u"User job ID '%i' already in use", job.id);
        return;
    }
    CIniFile ini(m_file);
    // The old count is the key of the new entry: with three jobs, COUNT becomes 4 and the text
    // goes under key 3.
    const int count = GetJobCount();
    ini.WriteInt(CountKey, count + 1, JobsSection);
    ini.WriteString(QString::number(count), JobText(job), JobsSection);
    m_jobs.push_back(job);
}

void CZQUserJobManager::Update(const s_UserJob& job)
{
    // Raises for an unknown ID, so the index found next cannot be -1.
    Get(job.id);
    const int i = FindJob(job.id);
    CIniFile(m_file).WriteString(QString::number(i), JobText(job), JobsSection);
    m_jobs[static_cast<std::size_t>(i)] = job;
}

// With four entries and index 1, COUNT becomes 3, key 3 is deleted and its text is written under
// key 1. With index 3 only the deletion is needed.
void CZQUserJobManager::RemoveDense(const QString& section, int index, int count, const QString& lastText)
{
    CIniFile ini(m_file);
    ini.WriteInt(CountKey, count - 1, section);
    ini.DeleteKey(QString::number(count - 1), section);
    if (index != count - 1)
        ini.WriteString(QString::number(index), lastText, section);
}

void CZQUserJobManager::Delete(int id)
{
    Get(id);
    const int i = FindJob(id);
    const int count = GetJobCount();
    // Must run before the vector changes, because back() supplies the text that moves into the
    // gap.
    RemoveDense(JobsSection, i, count, JobText(m_jobs.back()));
    // Repeats in memory the move made in the file: A, B, C, D without B becomes A, D, C, so the
    // order is not kept.
    if (i != count - 1)
        m_jobs[static_cast<std::size_t>(i)] = m_jobs.back();
    m_jobs.pop_back();
}

// Gives a copy; changing it has no effect until it is passed to Update.
s_UserJob CZQUserJobManager::Get(int id) const
{
    const int i = FindJob(id);
    if (i < 0) {
        zq::RootLog().LogSource(QStringLiteral("CZQUserJobManager::Get"), LogLevel::Error, u"User job '%i' does not exist", id);
        ThrowResource(FormatString(u"User job '%i' does not exist", id));
    }
    return m_jobs[static_cast<std::size_t>(i)];
}

int CZQUserJobManager::GetFreeID() const
{
    // Takes the lowest free ID of the 200 from 33800 to 33999, so the ID of a deleted job is used
    // again.
    for (int id = UserJobFirstID; id <= UserJobLastID; ++id) {
        if (FindJob(id) < 0)
            return id;
    }
    zq::RootLog().LogSource(QStringLiteral("CZQUserJobManager::GetFreeID"), LogLevel::Error, u"Too many user jobs");
    ThrowResource(QStringLiteral("Too many user jobs"));
}

CExtIntArray CZQUserJobManager::GetByCategory(int categoryID, int processID) const
{
    CSortedTextList sorted;
    for (const auto& job : m_jobs) {
        // Process 0 accepts jobs of any process, and category 0 selects the jobs that have no
        // category.
        if (job.categoryID == categoryID && (processID == 0 || job.processID == processID))
            sorted.Add(job.id, job.name);
    }
    CExtIntArray ids;
    for (int i = 0; i < sorted.GetSize(); ++i)
        ids.Add(static_cast<int>(sorted[i].key));
    return ids;
}

void CZQUserJobManager::CategoryAdd(const s_UserJobCategory& category)
{
    if (FindCategory(category.id) >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CZQUserJobManager::CategoryAdd"), LogLevel::Warning, u"Category with ID '%i' already in use",
                                category.id);
        return;
    }
    CIniFile ini(m_file);
    const int count = GetCategoryCount();
    ini.WriteInt(CountKey, count + 1, CategoriesSection);
    ini.WriteString(QString::number(count), CategoryText(category), CategoriesSection);
    m_categories.push_back(category);
}

void CZQUserJobManager::CategoryUpdate(const s_UserJobCategory& category)
{
    GetCategory(category.id);
    const int i = FindCategory(category.id);
    CIniFile(m_file).WriteString(QString::number(i), CategoryText(category), CategoriesSection);
    // The entry was found by this ID, so the name is all that can differ.
    m_categories[static_cast<std::size_t>(i)].name = category.name;
}

void CZQUserJobManager::CategoryDelete(int id)
{
    GetCategory(id);
    // A category still used by a job is refused, since the job would be left with an ID that
    // GetCategory cannot find. The check comes before any write.
    for (const auto& job : m_jobs) {
        if (job.categoryID == id) {
            zq::RootLog().LogSource(QStringLiteral("CZQUserJobManager::CategoryDelete"), LogLevel::Error, u"Category is not empty");
            throw CUserException(QStringLiteral("Category is not empty"));
        }
    }
    const int i = FindCategory(id);
    const int count = GetCategoryCount();
    RemoveDense(CategoriesSection, i, count, CategoryText(m_categories.back()));
    if (i != count - 1)
        m_categories[static_cast<std::size_t>(i)] = m_categories.back();
    m_categories.pop_back();
}

s_UserJobCategory CZQUserJobManager::GetCategory(int id) const
{
    const int i = FindCategory(id);
    if (i < 0) {
        zq::RootLog().LogSource(QStringLiteral("CZQUserJobManager::Get"), LogLevel::Error, u"Category '%i' does not exist", id);
        ThrowResource(FormatString(u"Category '%i' does not exist", id));
    }
    return m_categories[static_cast<std::size_t>(i)];
}

int CZQUserJobManager::GetFreeCategoryID() const
{
    // Category IDs run from 1 to 33799, below the job IDs, so the two ranges do not overlap.
    for (int id = 1; id < UserJobFirstID; ++id) {
        if (FindCategory(id) < 0)
            return id;
    }
    zq::RootLog().LogSource(QStringLiteral("CZQUserJobManager::GetFreeCategoryID"), LogLevel::Error, u"Too many categories");
    ThrowResource(QStringLiteral("Too many categories"));
}

CExtIntArray CZQUserJobManager::GetCategoryIDs() const
{
    CSortedTextList sorted;
    for (const auto& c : m_categories)
        sorted.Add(c.id, c.name);
    CExtIntArray ids;
    for (int i = 0; i < sorted.GetSize(); ++i)
        ids.Add(static_cast<int>(sorted[i].key));
    return ids;
}

// Empties only the memory; the file and its remembered name stay.
void CZQUserJobManager::Clear()
{
    m_jobs.clear();
    m_categories.clear();
}
