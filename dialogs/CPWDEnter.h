// Password entry: CPWDEnter (one password) and CPWD2Enter (a password typed
// twice). Passwords are typed hidden and never offered again by the dialog.
#pragma once

#include <QString>

class CPWDEnter {
public:
    // 1 on OK (the object's text becomes the entered password), 0 on Cancel.
    int Enter(int allowEmpty = 0);
    QString Get() const { return text; }

private:
    QString text;
};

class CPWD2Enter {
public:
    // A non-empty prompt becomes the dialog's title.
    explicit CPWD2Enter(const QString& prompt = QString(), int allowEmpty = 0)
        : prompt(prompt), allowEmpty(allowEmpty) {}

    // 1 on OK (the object's password = the entered one), 0 on Cancel.
    int Enter();
    QString Get() const { return password; }

private:
    QString password;
    QString prompt;
    int allowEmpty = 0;
};
