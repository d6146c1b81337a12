// Making the mail client: CreateMailClient gives a MaildirClient over the
// settings, unless a factory is installed (a test's fake layer, which the
// mail module then gets without knowing it). The layer is a shared library,
// so the module and the test see the same factory.
#pragma once

#include "platform/mailclient/MailClient.h"

#include <functional>
#include <memory>

namespace zq::mailclient {

using MailClientFactory = std::function<std::unique_ptr<MailClient>(const MailSettings&)>;

std::unique_ptr<MailClient> CreateMailClient(const MailSettings& settings);

// Installs a factory for its lifetime and puts the previous one back after.
class ScopedMailClientFactory
{
public:
    explicit ScopedMailClientFactory(MailClientFactory factory);
    ~ScopedMailClientFactory();
    ScopedMailClientFactory(const ScopedMailClientFactory&) = delete;
    ScopedMailClientFactory& operator=(const ScopedMailClientFactory&) = delete;

private:
    MailClientFactory m_previous;
};

} // namespace zq::mailclient
