// CExtArchive: names for scratch files. The name is made and the file
// created in one step (exclusively; readable by its owner only unless the
// caller asks for more), so no two callers, and no file that happens to lie
// there, can share it.
#pragma once

#include <QString>

class CExtArchive
{
public:
    // Creates an empty file "<directory>/<n><extension>" that did not exist
    // before and returns its full name; n counts from 0 in this process and
    // moves on past names that are taken. Nothing found is ever deleted.
    // After 32 taken names, or when the directory cannot hold a new file,
    // the answer is empty: the reason ("CExtArchive::GenerateTempFile
    // failed" and what the system said) goes to `problem` when given, else
    // it is shown. The file is made with `mode` less the process's umask:
    // 0666 for one that becomes a file of the user's, as a file saved by
    // any program gets the user's usual permissions.
    static QString GenerateTempFile(const QString& directory, const QString& extension,
                                    QString* problem = nullptr, unsigned mode = 0600);
};
