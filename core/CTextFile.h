// CTextFile: reads a narrow (ANSI code page) text file line by line. A file
// that begins with the UTF-8 byte-order mark is read as UTF-8, the mark
// skipped. Only regular files up to a size limit are opened.
#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>

class CTextFile
{
public:
    CTextFile() = default;
    ~CTextFile();
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    // Scripts of some megabytes are already far beyond what anyone writes.
    static constexpr std::int64_t DefaultMaxFileSize = 4 * 1024 * 1024;

    // 0, or -1 when the file cannot be opened or is refused (a FIFO, a device,
    // a file larger than maxBytes); `refusal` then says why ("is not a regular
    // file"), and stays empty for a file that cannot be opened.
    int Open(const QString& path, std::int64_t maxBytes = DefaultMaxFileSize, QString* refusal = nullptr);
    // 1 when a line was read, 0 at the end of the file.
    int ReadLine(QString& line, bool trimLineEnd = true);
    void Close();
    std::int64_t GetPosition() const;
    // origin: SEEK_SET, SEEK_CUR or SEEK_END.
    std::int64_t Seek(std::int64_t offset, int origin);

private:
    struct Closer { void operator()(std::FILE* f) const { std::fclose(f); } };
    std::unique_ptr<std::FILE, Closer> m_file;
    bool m_utf8 = false;
};
