// Reading the ISO 3166-1 list of iso-codes.
#include "platform/fbcreate/IsoCountries.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

namespace zq::fb {
namespace {

// The list's key for the countries of ISO 3166-1.
constexpr const char* ListKey = "3166-1";
// A name longer than this is no country name: the text columns of the
// classification's name hold 1,025 characters.
constexpr qsizetype MaxNameLength = 1025;

// The size is tested first, so the empty string of a missing field is refused before its
// characters are read; "at" and "AUT" fail too.
bool isCode(const QString& code)
{
    return code.size() == 2 && code[0] >= u'A' && code[0] <= u'Z' && code[1] >= u'A' && code[1] <= u'Z';
}

// Length and control characters are judged on the untrimmed text, so a name ending in a line feed
// is refused although trimming would remove it.
bool isName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > MaxNameLength)
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

IsoCountryList readIsoCountries(const std::filesystem::path& file)
{
    IsoCountryList list;
    const std::string where = "the country list " + file.string();
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        list.warnings.push_back(where + " cannot be read (" + in.errorString().toStdString()
                                + "); install iso-codes for the countries");
        return list;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
    if (document.isNull()) {
        list.warnings.push_back(where + " is damaged: " + error.errorString().toStdString() + " at byte "
                                + std::to_string(error.offset));
        return list;
    }
    // A document whose top level is an array gives an empty object here, so it ends in the same
    // warning as a missing key.
    const QJsonValue entries = document.object().value(QLatin1String(ListKey));
    if (!entries.isArray()) {
        list.warnings.push_back(where + " holds no list \"" + ListKey + "\"");
        return list;
    }

    std::set<QString> seen;
    int leftOut = 0;
    for (const QJsonValue& entry : entries.toArray()) {
        // An entry that is no object becomes an empty one; its code is then empty and it is
        // counted as left out.
        const QJsonObject country = entry.toObject();
        const QString code = country.value(QLatin1String("alpha_2")).toString();
        const QString common = country.value(QLatin1String("common_name")).toString();
        const QString name = isName(common) ? common : country.value(QLatin1String("name")).toString();
        // The insertion comes last, so an entry refused for its name does not use up its code: a
        // later "AT" with a good name is still taken.
        if (!isCode(code) || !isName(name) || !seen.insert(code).second) {
            ++leftOut;
            continue;
        }
        list.countries.push_back({code.toStdString(), name.trimmed().toStdU16String()});
    }
    if (leftOut > 0)
        list.warnings.push_back(where + ": " + std::to_string(leftOut)
                                + " entries without a two-letter code or a name, or with a code listed before, are left out");
    // Where entries were left out, the warning above already explains an empty result; this one is
    // for an empty array.
    if (list.countries.empty() && leftOut == 0)
        list.warnings.push_back(where + " lists no countries");
    return list;
}

} // namespace zq::fb
