// A user-manager context for tests: the main connection and the profile's
// login, password and options are plain members the test sets.
#pragma once

#include "catalogue/CZQDynDBUserManager.h"

#include <QString>

namespace zq::cattest {

class FixedUserContext : public IDbUserContext
{
public:
    CExtDatabase* MainConnection() override { return db; }
    QString ProfileUser() const override { return user; }
    QString ProfilePassword() const override { return password; }
    QString ProfileOptions() const override { return options; }
    QString ProfileDatabase() const override { return database; }
    CExtDatabase* db = nullptr;
    QString user, password, options, database;
};

} // namespace zq::cattest
