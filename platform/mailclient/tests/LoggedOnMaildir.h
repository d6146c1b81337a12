// A test fixture: an empty Maildir at the mail root of a temporary folder
// and a Maildir client logged on to it.
#pragma once

#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <gtest/gtest.h>

namespace zq::mailclient::test {

class LoggedOnMaildir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::test::ensureApplication();
        m_maildir.makeFolder(QString());
        m_client.logon();
    }

    TestMaildir m_maildir;
    MaildirClient m_client {m_maildir.settings()};
};

} // namespace zq::mailclient::test
