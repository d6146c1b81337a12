// CTextFile: reads a narrow (ANSI code page) text file line by line.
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

    // 0, or -1 when the file cannot be opened.
    int Open(const QString& path);
    // 1 when a line was read, 0 at the end of the file.
    int ReadLine(QString& line, bool trimLineEnd = true);
    void Close();
    std::int64_t GetPosition() const;
    // origin: SEEK_SET, SEEK_CUR or SEEK_END.
    std::int64_t Seek(std::int64_t offset, int origin);

private:
    struct Closer { void operator()(std::FILE* f) const { std::fclose(f); } };
    std::unique_ptr<std::FILE, Closer> m_file;
};
