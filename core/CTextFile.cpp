// CTextFile.
#include "core/CTextFile.h"

#include "core/AnsiCodePage.h"

#include <QFile>

#include <cstring>

CTextFile::~CTextFile() = default;

int CTextFile::Open(const QString& path)
{
    Close();
    m_file.reset(std::fopen(QFile::encodeName(path).constData(), "rb"));
    return m_file ? 0 : -1;
}

int CTextFile::ReadLine(QString& line, bool trimLineEnd)
{
    line.clear();
    if (!m_file)
        return 0;
    char chunk[4096];
    bool readAny = false;
    while (std::fgets(chunk, sizeof chunk, m_file.get())) {
        readAny = true;
        const std::size_t n = std::strlen(chunk);
        line += AnsiToWide(QByteArrayView(chunk, static_cast<qsizetype>(n)));
        if (n > 0 && chunk[n - 1] == '\n')
            break;
    }
    if (!readAny)
        return 0;
    if (trimLineEnd) {
        while (!line.isEmpty() && (line.back() == QLatin1Char('\r') || line.back() == QLatin1Char('\n')))
            line.chop(1);
    }
    return 1;
}

void CTextFile::Close()
{
    m_file.reset();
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
