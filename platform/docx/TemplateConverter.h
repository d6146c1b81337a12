// TemplateConverter: turns a .doc or .odt template into .docx with LibreOffice
// (soffice --headless --convert-to), when it is installed. soffice runs with
// an argument list (never a shell line), a profile of its own and its output
// in a private temporary folder (mode 0700) that is removed afterwards.
#pragma once

#include <QByteArray>
#include <QString>

namespace zq::docx {

class TemplateConverter
{
public:
    explicit TemplateConverter(QString program = QStringLiteral("soffice"));

    // Whether the file is a template to convert first (.doc or .odt).
    static bool needsConversion(const QString& path);

    // Whether the converting program is installed (found in PATH).
    bool available() const;

    // The bytes of the file converted to the format ("docx", "pdf"). Throws
    // DocxError when the program is missing, fails or writes nothing.
    QByteArray convert(const QString& path, const QString& format) const;

private:
    QString m_program;
};

} // namespace zq::docx
