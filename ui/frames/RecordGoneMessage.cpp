// The message of a record that is gone, said once in a window.
#include "ui/frames/RecordGoneMessage.h"

#include "core/AppMessageBox.h"

#include <QVariant>
#include <QWidget>

#include <unordered_map>

namespace zq::frames {

namespace {

constexpr char OpenedMark[] = "zqGoneMark";

// When each record was last said gone (user-interface thread only), counted
// in messages: a window compares with its own mark, so a record number met
// again on another connection (another database, a test's new one) is said
// again in its new window.
struct Said {
    std::uint64_t count = 0;
    std::unordered_map<std::int64_t, std::uint64_t> at;
};

Said& State()
{
    static Said said;
    return said;
}

} // namespace

void MarkWindowOpened(QWidget* window)
{
    if (window)
        window->setProperty(OpenedMark, QVariant::fromValue<qulonglong>(State().count));
}

void SayRecordGone(std::int64_t rID)
{
    Said& said = State();
    ++said.count;
    if (rID > 0)
        said.at[rID] = said.count;
    AppMessageBox(QStringLiteral("This record no longer exists !"), MB_OK);
}

void SayRecordGoneOnceIn(QWidget* window, std::int64_t rID)
{
    if (window && !window->property(OpenedMark).isValid())
        MarkWindowOpened(window);
    const std::uint64_t since = window ? window->property(OpenedMark).toULongLong() : State().count;
    const Said& said = State();
    if (const auto it = said.at.find(rID); it != said.at.end() && it->second > since)
        return;
    SayRecordGone(rID);
}

RecordGoneError::RecordGoneError(std::int64_t record) : rID(record)
{
    m_strError = QStringLiteral("Record no longer exists");
}

int RecordGoneError::ReportError(unsigned, unsigned) const
{
    SayRecordGone(rID);
    return IDOK;
}

} // namespace zq::frames
