// The stored options of the host and the modules with the value each has
// when its key is missing from the settings file or holds no valid value,
// and the one reading of the row limit that every list uses. The options
// registry applies the table whenever a stored option is read from its file
// or set, so every reader gets a valid value; a new profile has no gui.ini
// at all and runs on these values.
#pragma once

#include "protocol/DynProtocol.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace zq::dyn {

enum class OptionKind {
    Text,    // any text; the default is the empty text
    Number,  // a whole number from `minimum` to `maximum`
    Colour,  // a COLORREF (0x00BBGGRR) as a whole number, 0 to 0xFFFFFF
};

struct s_OptionDefault {
    const char16_t* name;
    const char16_t* section;  // of the layout file (the option guipath)
    OptionKind kind;
    std::int64_t value;  // the default of a number or colour
    std::int64_t minimum;
    std::int64_t maximum;
};

constexpr std::int64_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

inline constexpr std::int64_t ColourMaximum = 0xFFFFFF;

// Colours read well on a light theme: backgrounds are light, texts dark.
inline constexpr s_OptionDefault OptionDefaults[] = {
    // The largest number of rows a search lists: a million keeps every
    // list's row index and "gridmax + 3" far inside an int.
    {u"gridmax", u"DYNOPTIONS", OptionKind::Number, 1000, 1, 1000000},
    {u"deflang", u"DYNOPTIONS", OptionKind::Text, 0, 0, 0},
    {u"deflang1", u"DYNOPTIONS", OptionKind::Text, 0, 0, 0},
    {u"deflang2", u"DYNOPTIONS", OptionKind::Text, 0, 0, 0},
    {u"deflang3", u"DYNOPTIONS", OptionKind::Text, 0, 0, 0},
    {u"defcountry", u"DYNOPTIONS", OptionKind::Text, 0, 0, 0},
    {u"useraccount", u"DYNOPTIONS", OptionKind::Text, 0, 0, 0},
    {u"langdiffcolor_bkg", u"DYNOPTIONS", OptionKind::Colour, Rgb(255, 255, 192), 0, ColourMaximum},
    {u"noaccesscolor_bkg", u"DYNOPTIONS", OptionKind::Colour, Rgb(255, 192, 192), 0, ColourMaximum},
    {u"taskpriocolorlow", u"ZQTODO", OptionKind::Colour, Rgb(128, 128, 128), 0, ColourMaximum},
    {u"taskpriocolornormal", u"ZQTODO", OptionKind::Colour, Rgb(0, 0, 0), 0, ColourMaximum},
    {u"taskpriocolorhigh", u"ZQTODO", OptionKind::Colour, Rgb(192, 0, 0), 0, ColourMaximum},
    {u"diarycolorbkg", u"ZQCALENDAR", OptionKind::Colour, Rgb(255, 255, 255), 0, ColourMaximum},
    // Minutes per row of the day view: from one minute to the whole day.
    {u"daymindiff", u"ZQCALENDAR", OptionKind::Number, 60, 1, 24 * 60},
    // Declared for the diary's preference page; nothing reads them.
    {u"dayintfrom", u"ZQCALENDAR", OptionKind::Text, 0, 0, 0},
    {u"dayintuntil", u"ZQCALENDAR", OptionKind::Text, 0, 0, 0},
};

// The entry of `name` (case ignored, as the registry compares names); null
// for an option the table does not hold.
inline const s_OptionDefault* FindOptionDefault(QStringView name)
{
    for (const s_OptionDefault& d : OptionDefaults)
        if (name.compare(QStringView(d.name), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

inline QString DefaultText(const s_OptionDefault& d)
{
    return d.kind == OptionKind::Text ? QString() : QString::number(d.value);
}

// What a valid value of the option is, for messages.
inline QString OptionRule(const s_OptionDefault& d)
{
    switch (d.kind) {
    case OptionKind::Number:
        return QStringLiteral("a whole number from %1 to %2").arg(d.minimum).arg(d.maximum);
    case OptionKind::Colour:
        return QStringLiteral("a colour (a whole number from 0 to %1)").arg(ColourMaximum);
    default:
        return QStringLiteral("a text");
    }
}

// Whether `text` (as the registry holds it: decimal digits for numbers and
// colours, blanks around them allowed) is a valid value of the option.
inline bool IsValidOptionText(const s_OptionDefault& d, const QString& text)
{
    if (d.kind == OptionKind::Text)
        return true;
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    const std::int64_t value = digits.toLongLong();
    return value >= d.minimum && value <= d.maximum;
}

// The row limit of every list ("gridmax"): the option's value, its default
// without services or for a value out of range.
inline int GridMax(s_DynServices* services)
{
    const s_OptionDefault& d = *FindOptionDefault(u"gridmax");
    if (!services || !services->GetOptionInt)
        return static_cast<int>(d.value);
    const int value = services->GetOptionInt(u"gridmax");
    return value >= d.minimum && value <= d.maximum ? value : static_cast<int>(d.value);
}

} // namespace zq::dyn
