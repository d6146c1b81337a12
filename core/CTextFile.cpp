// CTextFile.
#include "core/CTextFile.h"

#include "core/AnsiCodePage.h"
#include "core/RegularFile.h"

#include <cstring>
#include <unistd.h>

// Reads a file line by line through a C stream owned by m_file. Open settles the encoding from the
// first three bytes, and ReadLine decodes each line by that choice until Close or the next Open
// resets it. Positions are byte offsets in the file, not character counts.
CTextFile::~CTextFile() = default;

int CTextFile::Open(const QString& path, std::int64_t maxBytes, QString* refusal)
{
    Close();
    int fd = -1;
    QString problem;
    const zq::FileOpen opened = zq::OpenRegularFile(path, maxBytes, fd, problem);
    if (refusal)
        *refusal = opened == zq::FileOpen::Refused ? problem : QString();
    if (opened != zq::FileOpen::Opened)
        return -1;
    // Once fdopen succeeds the stream owns the descriptor; on failure it must be closed here.
    m_file.reset(::fdopen(fd, "rb"));
    if (!m_file) {
        ::close(fd);
        return -1;
    }
    char mark[3] = {};
    // A file shorter than three bytes has no mark; rewinding gives back the bytes read and clears
    // the end-of-file state.
    m_utf8 = std::fread(mark, 1, 3, m_file.get()) == 3 && std::memcmp(mark, "\xEF\xBB\xBF", 3) == 0;
    if (!m_utf8)
        std::rewind(m_file.get());
    return 0;
}

int CTextFile::ReadLine(QString& line, bool trimLineEnd)
{
    line.clear();
    if (!m_file)
        return 0;
    char chunk[4096];
    QByteArray bytes;
    bool readAny = false;
    // fgets delivers at most 4095 bytes at a time, so a longer line is gathered over several
    // passes.
    while (std::fgets(chunk, sizeof chunk, m_file.get())) {
        readAny = true;
        const std::size_t n = std::strlen(chunk);
        bytes.append(chunk, static_cast<qsizetype>(n));
        if (n > 0 && chunk[n - 1] == '\n')
            break;
    }
    if (!readAny)
        return 0;
    // Decoded as a whole line: a UTF-8 character may straddle two chunks.
    line = m_utf8 ? QString::fromUtf8(bytes) : AnsiToWide(bytes);
    if (trimLineEnd) {
        while (!line.isEmpty() && (line.back() == QLatin1Char('\r') || line.back() == QLatin1Char('\n')))
            line.chop(1);
    }
    // An empty line also returns 1, so only the result tells it from the end of the file.
    return 1;
}

void CTextFile::Close()
{
    m_file.reset();
    m_utf8 = false;
}

std::int64_t CTextFile::GetPosition() const
{
    return m_file ? static_cast<std::int64_t>(std::ftell(m_file.get())) : -1;
}

std::int64_t CTextFile::Seek(std::int64_t offset, int origin)
{
    if (!m_file || std::fseek(m_file.get(), static_cast<long>(offset), origin) != 0)
        return -1;
    return GetPosition();
}
