// OutputFile: a file the layer writes an attachment or a message into. It
// is created (or emptied) with mode 0600; a failed or unfinished write
// removes it and raises a MailError naming what was written and why.
#pragma once

#include <QString>

namespace zq::mailclient {

class OutputFile
{
public:
    // what names the content in errors ("Attachment 'a.pdf' of message ...").
    OutputFile(const QString& path, const QString& what);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int descriptor() const { return m_fd; }
    // False (with errno set) when the bytes could not all be written.
    bool write(const char* data, qsizetype size);
    // Closes the file; raises when closing fails.
    void commit();
    // Removes the file and raises with the system's error text.
    [[noreturn]] void fail(int error);

private:
    QString m_path;
    QString m_what;
    int m_fd = -1;
};

} // namespace zq::mailclient
