// CAboutDlg: the About box; CVersionInfo: the program's version block (on
// this platform compiled into the program rather than read from the file).
#pragma once

#include <QDialog>
#include <QString>

class CVersionInfo
{
public:
    // TRUE when the file is this program (the only file with a version block here).
    bool Open(const QString& path);
    void Close() { m_open = false; }
    // FileDescription, ProductVersion, LegalCopyright, ...; empty when missing.
    QString GetValue(const QString& name, unsigned languageCodePage = 0) const;

private:
    bool m_open = false;
};

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
