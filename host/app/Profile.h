// s_Profile: the named connection and exchange settings of a login, kept in
// the profile file (section GLOBAL, one key LOGIN_<name> per profile holding
// the escaped profile text encrypted under the profile password), and the
// ODBC connection string built from it.
#pragma once

#include <QString>
#include <QStringList>

struct s_Profile {
    QString name;
    QString password;
    QString tempDir;    // APPTEMP
    QString configDir;  // APPINI
    int dbType = 1;     // DBTYPE: 1 SQL Anywhere, 3 Firebird
    QString driver;     // DBDRIVER
    QString sid;        // DBSID
    QString file;       // DBFILE
    QString user;       // DBUSR
    QString dbPassword; // DBPWD
    QString other;      // DBOTHER
    int autostart = 0;  // DBAUTOSTART
    QString exchRoot;   // EXCHLROOT
    QString exchKey;    // EXCHLKEY
    QString exchLog;    // EXCHLLOG
    int exchCrypted = 0; // EXCHCRYPTED
    QString sshProfile; // EXCHRPROFILE
    QString sshUser;    // EXCHRUSER
    QString sshPassword; // EXCHRPWD
    QString remoteRoot; // EXCHRROOT
    QString sshServer;  // EXCHRSERVER
    QString sshPort;    // EXCHRPORT

    // The ODBC connection string (values quoted so that ';' or '}' in them
    // cannot add parameters; DBOTHER is appended as it stands). Never log it.
    QString BuildConnectString() const;
    // The same with the passwords replaced by "***", for messages.
    QString BuildConnectStringForDisplay() const;

    bool operator==(const s_Profile&) const = default;
};

namespace zq::profile {

inline constexpr int MaxCipherText = 16200;
// The profile file is read only when it is a regular file of at most this size.
inline constexpr qint64 MaxFileBytes = 1024 * 1024;

// The profile text (before encryption) and its parsing; Parse leaves fields
// that the text does not name as they are.
QString BuildText(const s_Profile& profile);
void ParseText(const QString& text, s_Profile& out);

// ODBC value quoting: a value with ';', '{', '}', '=' or blanks at its ends
// goes in braces with '}' doubled.
QString QuoteValue(const QString& value);

// A name must fit an INI key: no '=', '[', ']', line breaks, no blanks at
// its ends. The text of the problem, or empty when the name is fine.
QString CheckName(const QString& name);
// The profile password is the key of the stored secrets: it must not be
// empty. The text of the problem, or empty when the password is fine.
QString CheckPassword(const QString& password);

// The names of the profiles in the file (keys beginning with LOGIN_).
QStringList ListNames(const QString& profileFile);
bool Exists(const QString& profileFile, const QString& name);
// Removes the key; TRUE when the key is gone.
bool Remove(const QString& profileFile, const QString& name);

QString LastUsed(const QString& profileFile);
bool SetLastUsed(const QString& profileFile, const QString& name);

// Makes the file owner-only (creating it empty when missing); FALSE for
// anything that is not a regular file.
bool SecureFile(const QString& profileFile);
// Why an existing profile file is not read ("Profile file '…' is not a regular
// file"); empty when it is fine or missing.
QString CheckFile(const QString& profileFile);

} // namespace zq::profile

// Authenticated encryption of the profile text under the profile password;
// the profile's name is bound into the cipher text, so a value copied under
// another name does not decrypt. TRUE and the text replaced, or FALSE and the
// text unchanged.
bool EncryptProfileText(QString& text, const QString& key, const QString& name = QString());
bool DecryptProfileText(QString& text, const QString& key, const QString& name = QString());

// Loading and saving report their failures through AppMessageBox.
bool LoadProfile(const QString& profileFile, const QString& name, const QString& password, s_Profile& out);
bool SaveProfile(const QString& profileFile, const QString& name, const QString& password, const s_Profile& profile);
