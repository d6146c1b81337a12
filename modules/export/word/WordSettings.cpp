// Reading and writing the settings buffer of a word-processor export job.
#include "modules/export/word/WordSettings.h"

#include <cstring>

namespace zq::word {

namespace {

// The two members use different units: a field covers chars * 2 bytes from its offset.
struct FieldPlace {
    int offset;  // bytes
    int chars;
};

constexpr FieldPlace TemplateField {0, PathChars};
constexpr FieldPlace DataFileField {PathChars * 2, PathChars};

// The translator name follows the last path field. With an envelope it starts at byte 260 * 4 =
// 1040 and its 20 characters end at 1080, otherwise it runs from 520 to 560, so it closes the
// layout exactly.
FieldPlace TranslatorField(bool envelope)
{
    return {envelope ? PathChars * 4 : PathChars * 2, TranslatorChars};
}

// Characters are copied byte-wise: the buffer carries no alignment promise.
QString ReadField(const unsigned char* data, FieldPlace field)
{
    QString text;
    for (int i = 0; i < field.chars; ++i) {
        char16_t c = 0;
        std::memcpy(&c, data + field.offset + i * 2, sizeof c);
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

void WriteField(unsigned char* data, FieldPlace field, const QString& text)
{
    // Holding back one character leaves room for the terminator: a 25-character translator name is
    // cut to 19. The loop still covers the whole field, so zeros overwrite what a longer earlier
    // text left behind.
    const int n = static_cast<int>(std::min<qsizetype>(text.size(), field.chars - 1));
    for (int i = 0; i < field.chars; ++i) {
        const char16_t c = i < n ? text.at(i).unicode() : 0;
        std::memcpy(data + field.offset + i * 2, &c, sizeof c);
    }
}

} // namespace

int SettingsSize(bool envelope)
{
    return envelope ? EnvelopeSettingsSize : PlainSettingsSize;
}

bool ReadSettings(const unsigned char* data, int size, bool envelope, WordSettings& settings)
{
    // This is the only bounds check; ReadField trusts its offsets.
    if (!data || size < SettingsSize(envelope))
        return false;
    // Without an envelope, dataFilePath stays empty here and so clears the caller's old value.
    WordSettings read;
    read.templatePath = ReadField(data, TemplateField);
    if (envelope)
        read.dataFilePath = ReadField(data, DataFileField);
    read.translator = ReadField(data, TranslatorField(envelope));
    settings = read;
    return true;
}

bool WriteSettings(unsigned char* data, int size, bool envelope, const WordSettings& settings)
{
    if (!data || size < SettingsSize(envelope))
        return false;
    WriteField(data, TemplateField, settings.templatePath);
    if (envelope)
        WriteField(data, DataFileField, settings.dataFilePath);
    WriteField(data, TranslatorField(envelope), settings.translator);
    return true;
}

} // namespace zq::word
