// Profiles: text, encryption, the profile file and connection strings.
#include "host/app/Profile.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/RegularFile.h"
#include "core/TextUtil.h"
#include "platform/crunch/CZqCrunch.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Turns login settings into one line of KEY=value; tokens, encrypts that line under the profile
// password and keeps it in an INI file under a prefixed key. Saving runs BuildText,
// EncryptProfileText and the INI write; loading runs the INI read, DecryptProfileText and
// ParseText, so the two directions must change together. The file operations open the INI file
// afresh from its path and hold no state between calls. Writers also call SecureFile to keep the
// file owner-only. The connection string is built separately from a filled s_Profile.
const QString LoginPrefix = QStringLiteral("LOGIN_");
const QString LastUsedKey = QStringLiteral("PROFILE_LASTUSED");
// The first token of the plain text names the profile it was written for.
const QString NameToken = QStringLiteral("PROFILE=");

// Profiles of several megabytes are already absurd: a file past this limit is
// not read (so 300 MB of junk appended to it cost nothing).
CIniFile ProfileIni(const QString& profileFile)
{
    return CIniFile(profileFile, zq::profile::MaxFileBytes);
}

// Any non-zero flag is stored as 1, so a flag of 2 comes back as 1.
QString OneZero(int flag) { return flag ? QStringLiteral("1") : QStringLiteral("0"); }

// Writes one token. The value is escaped because ParseText cuts the text at ',' and ';' and
// unescapes what it finds between them.
QString Pair(const char* key, const QString& value)
{
    return QString::fromLatin1(key) + u'=' + EscapeString(value) + u';';
}

} // namespace

namespace zq::profile {

// Leaves out the name and the profile password: the name is the INI key and the password is the
// cipher key. A field added here also needs a row in ParseText, or it is lost on loading.
QString BuildText(const s_Profile& p)
{
    QString t;
    t += QStringLiteral("DBTYPE=%1;").arg(p.dbType);
    t += Pair("DBSID", p.sid) + Pair("DBUSR", p.user) + Pair("DBFILE", p.file) + Pair("DBPWD", p.dbPassword)
       + Pair("DBDRIVER", p.driver) + Pair("DBOTHER", p.other);
    t += QStringLiteral("DBAUTOSTART=") + OneZero(p.autostart) + u';';
    t += Pair("APPTEMP", p.tempDir);
    t += Pair("APPINI", p.configDir);
    t += Pair("EXCHLKEY", p.exchKey) + Pair("EXCHLROOT", p.exchRoot) + Pair("EXCHLLOG", p.exchLog);
    t += QStringLiteral("EXCHCRYPTED=") + OneZero(p.exchCrypted) + u';';
    t += Pair("EXCHRPROFILE", p.sshProfile) + Pair("EXCHRUSER", p.sshUser) + Pair("EXCHRPWD", p.sshPassword)
       + Pair("EXCHRROOT", p.remoteRoot) + Pair("EXCHRSERVER", p.sshServer) + Pair("EXCHRPORT", p.sshPort);
    return t;
}

// Matches tokens against a table of keys, so their order in the text is free. Tokens with an
// unknown key are skipped, and when a key occurs twice the later value wins.
void ParseText(const QString& text, s_Profile& out)
{
    // One key and its target in the profile; exactly one of the two pointers is set, which tells
    // whether the value is text or a number.
    struct Field {
        const char16_t* key;
        QString* text;
        int* number;
    };
    const std::vector<Field> fields {
        {u"DBTYPE=", nullptr, &out.dbType},          {u"DBSID=", &out.sid, nullptr},
        {u"DBUSR=", &out.user, nullptr},             {u"DBPWD=", &out.dbPassword, nullptr},
        {u"DBFILE=", &out.file, nullptr},            {u"DBDRIVER=", &out.driver, nullptr},
        {u"DBOTHER=", &out.other, nullptr},          {u"DBAUTOSTART=", nullptr, &out.autostart},
        {u"APPTEMP=", &out.tempDir, nullptr},        {u"APPINI=", &out.configDir, nullptr},
        {u"EXCHLKEY=", &out.exchKey, nullptr},       {u"EXCHLROOT=", &out.exchRoot, nullptr},
        {u"EXCHLLOG=", &out.exchLog, nullptr},       {u"EXCHCRYPTED=", nullptr, &out.exchCrypted},
        {u"EXCHRPROFILE=", &out.sshProfile, nullptr}, {u"EXCHRUSER=", &out.sshUser, nullptr},
        {u"EXCHRPWD=", &out.sshPassword, nullptr},   {u"EXCHRROOT=", &out.remoteRoot, nullptr},
        {u"EXCHRSERVER=", &out.sshServer, nullptr},  {u"EXCHRPORT=", &out.sshPort, nullptr},
    };
    // The length limit bounds the work on oversized text. Skipping empty parts drops the piece
    // after the closing ';'.
    const QStringList tokens = text.left(MaxCipherText).split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        for (const Field& f : fields) {
            const QString key = QString::fromUtf16(f.key);
            // The '=' belongs to the key, so a longer key with the same beginning cannot match.
            // "DBTYPE=3" matches the seven characters "DBTYPE=" and leaves "3".
            if (!token.startsWith(key))
                continue;
            const QString value = token.mid(key.size());
            if (f.number) {
                bool ok = false;
                // A value that is not an integer sets the field to 0 instead of keeping what was
                // there.
                const int n = value.toInt(&ok);
                *f.number = ok ? n : 0;
            } else {
                *f.text = UnescapeString(value);
            }
            break;
        }
    }
}

QString QuoteValue(const QString& value)
{
    // Blanks at the ends count as special because they would otherwise be lost to the reader of
    // the string. An empty value is plain and stays without braces.
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && !value.contains(u'=')
                    && value.trimmed() == value;
    if (plain)
        return value;
    QString quoted = value;
    // Doubled before the outer braces are added, so that the closing one stays single: "a}b;"
    // becomes "{a}}b;}".
    quoted.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + quoted + u'}';
}

QString CheckName(const QString& name)
{
    // These characters have a meaning in the INI syntax: '=' ends a key, brackets mark a section
    // and a line break ends the entry.
    for (QChar c : name) {
        if (c == u'=' || c == u'[' || c == u']' || c == u'\r' || c == u'\n')
            return QStringLiteral("A profile name must not contain '=', '[', ']' or line breaks");
    }
    if (name.trimmed() != name)
        return QStringLiteral("A profile name must not begin or end with blanks");
    return {};
}

QString CheckPassword(const QString& password)
{
    return password.isEmpty() ? QStringLiteral("The profile password must not be empty") : QString();
}

QStringList ListNames(const QString& profileFile)
{
    CExtStringArray keys;
    ProfileIni(profileFile).GetKeys(LoginPrefix, keys);
    QStringList names;
    for (int i = 0; i < keys.GetSize(); ++i)
        names << keys.GetAt(i);
    return names;
}

// Looks only for the key; nothing is decrypted, so no password is needed.
bool Exists(const QString& profileFile, const QString& name)
{
    QString value;
    return ProfileIni(profileFile).GetString(LoginPrefix + name, value);
}

bool Remove(const QString& profileFile, const QString& name)
{
    // A null value deletes the key, where an empty string would be a value.
    const bool done = ProfileIni(profileFile).WriteString(LoginPrefix + name, nullptr);
    // The mode is set again because the write may have put a new file in place of the old one.
    SecureFile(profileFile);
    return done;
}

QString LastUsed(const QString& profileFile)
{
    QString value;
    return ProfileIni(profileFile).GetString(LastUsedKey, value) ? value : QString();
}

bool SetLastUsed(const QString& profileFile, const QString& name)
{
    // Creates a missing file as owner-only before the INI writer touches it; the second call
    // covers the file as it stands after the write.
    SecureFile(profileFile);
    const bool done = ProfileIni(profileFile).WriteString(LastUsedKey, name);
    SecureFile(profileFile);
    return done;
}

bool SecureFile(const QString& profileFile)
{
    // The open has no O_TRUNC, so existing contents stay. The mode given to it counts only for a
    // file created here; an existing one gets its mode from fchmod. A FIFO without a reader makes
    // the open fail at once, which returns false.
    const QByteArray path = QFile::encodeName(profileFile);
    // Without blocking on a FIFO; only a regular file has its mode changed
    // (a device named as the profile file keeps its own).
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    // Type and mode are handled through the descriptor, so the file checked is the file changed,
    // even if the path is renamed meanwhile.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

QString CheckFile(const QString& profileFile)
{
    const QString problem = zq::CheckRegularFile(profileFile, MaxFileBytes);
    return problem.isEmpty() ? problem : QStringLiteral("Profile file '%1' %2").arg(profileFile, problem);
}

} // namespace zq::profile

// A data source name takes precedence: when sid is set, driver and file are not used. Otherwise
// type 3 with driver "FB", file "/x.fdb", user "u" and password "p" gives
// "DRIVER=FB;DBNAME=/x.fdb;UID=u;PWD=p;".
QString s_Profile::BuildConnectString() const
{
    using zq::profile::QuoteValue;
    // The three values go into one arg() call, which replaces in a single pass; with chained calls
    // a password containing "%3" would itself be taken for a placeholder.
    const QString tail = QStringLiteral("UID=%1;PWD=%2;%3").arg(QuoteValue(user), QuoteValue(dbPassword), other);
    if (dbType != 1 && dbType != 3) {
        AppMessageBox(QStringLiteral("TODO"));
        return {};
    }
    if (!sid.isEmpty())
        return QStringLiteral("DSN=%1;").arg(QuoteValue(sid)) + tail;
    // The two database types name the file parameter differently: DBNAME for type 3, DBF for type
    // 1.
    const char* fileKey = dbType == 3 ? "DBNAME" : "DBF";
    return QStringLiteral("DRIVER=%1;%2=%3;").arg(QuoteValue(driver), QString::fromLatin1(fileKey), QuoteValue(file)) + tail;
}

QString s_Profile::BuildConnectStringForDisplay() const
{
    // Works on a copy, so the real password stays in the profile.
    s_Profile copy = *this;
    // An empty password stays empty, so the displayed string still shows that none was given.
    if (!copy.dbPassword.isEmpty())
        copy.dbPassword = QStringLiteral("***");
    return copy.BuildConnectString();
}

namespace {

// The cipher works on narrow text: UTF-8 keeps every character of a
// password or value (no code-page collisions).
bool Crypt(QString& text, const QString& key, bool encrypt)
{
    const QByteArray in = text.toUtf8();
    const QByteArray k = key.toUtf8();
    // One byte more than the limit passed to the cipher, and zero-filled, so the result read back
    // as a C string has an end.
    std::vector<char> out(zq::profile::MaxCipherText + 1, '\0');
    CZqCrunch crunch(nullptr);
    const int rc = encrypt ? crunch.EncryptString(in.constData(), k.constData(), out.data(), zq::profile::MaxCipherText, 0)
                           : crunch.DecryptString(in.constData(), k.constData(), out.data(), zq::profile::MaxCipherText, 0);
    // Text is assigned only after success; the callers rely on it being unchanged on failure.
    if (rc != 0)
        return false;
    text = QString::fromUtf8(out.data());
    return true;
}

} // namespace

bool EncryptProfileText(QString& text, const QString& key, const QString& name)
{
    // Puts the name in front of the fields before encrypting: for "home" the plain text is
    // "PROFILE=home;DBTYPE=1;...". The name is escaped since decryption takes the token up to the
    // first ';'.
    QString plain = NameToken + EscapeString(name) + u';' + text;
    if (!Crypt(plain, key, true))
        return false;
    text = plain;
    return true;
}

bool DecryptProfileText(QString& text, const QString& key, const QString& name)
{
    // Decrypts into a copy, because the name check can still refuse the result and the caller's
    // text must then be intact.
    QString plain = text;
    if (!Crypt(plain, key, false))
        return false;
    // A value moved under another key name is refused like a wrong password.
    if (plain.startsWith(NameToken)) {
        // In "PROFILE=home;DBTYPE=1;" the token has 8 characters and the first ';' is at 12, so
        // the 4 characters between them are the name. A token without an end is refused too.
        const qsizetype end = plain.indexOf(u';');
        if (end < 0 || UnescapeString(plain.mid(NameToken.size(), end - NameToken.size())) != name)
            return false;
        // Drops the name token, leaving the text as BuildText made it.
        plain = plain.mid(end + 1);
    }
    text = plain;
    return true;
}

// Fills the profile only after reading and decrypting have succeeded, so a failed load leaves it
// as it was. Pass a fresh s_Profile: fields missing from the stored text keep their earlier
// values. The password given here is not copied into it.
bool LoadProfile(const QString& profileFile, const QString& name, const QString& password, s_Profile& out)
{
    QString value;
    if (!ProfileIni(profileFile).GetString(LoginPrefix + name, value)) {
        AppMessageBox(QStringLiteral("Profile \"%1\", load failed from %2").arg(name, profileFile));
        return false;
    }
    if (!DecryptProfileText(value, password, name)) {
        // Also shown when the entry was stored under another name, as the two cases are not told
        // apart.
        AppMessageBox(QStringLiteral("Wrong profile password"));
        return false;
    }
    zq::profile::ParseText(value, out);
    out.name = name;
    return true;
}

// Stores under the name and password given as arguments; the fields of the same names in the
// profile are not read. The name is checked and the text encrypted before the file is touched, so
// these failures leave the file unchanged.
bool SaveProfile(const QString& profileFile, const QString& name, const QString& password, const s_Profile& profile)
{
    if (const QString problem = zq::profile::CheckName(name); !problem.isEmpty()) {
        AppMessageBox(problem);
        return false;
    }
    QString text = zq::profile::BuildText(profile);
    if (!EncryptProfileText(text, password, name)) {
        AppMessageBox(QStringLiteral("Encryption failed"));
        return false;
    }
    // Owner-only before the first byte is written and after the rename.
    if (!zq::profile::SecureFile(profileFile) || !ProfileIni(profileFile).WriteString(LoginPrefix + name, text)) {
        AppMessageBox(QStringLiteral("Setting profile data failed"));
        return false;
    }
    zq::profile::SecureFile(profileFile);
    return true;
}
