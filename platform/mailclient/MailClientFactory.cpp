// Making the mail client, and the factory a test installs.
#include "platform/mailclient/MailClientFactory.h"

#include "platform/mailclient/MaildirClient.h"

#include <mutex>

namespace zq::mailclient {
namespace {

std::mutex g_mutex;
MailClientFactory g_factory;

} // namespace

std::unique_ptr<MailClient> CreateMailClient(const MailSettings& settings)
{
    // The factory is copied under the lock and called after it is released: a factory that itself
    // calls CreateMailClient would otherwise lock the non-recursive mutex twice.
    MailClientFactory factory;
    {
        const std::lock_guard lock(g_mutex);
        factory = g_factory;
    }
    if (factory)
        return factory(settings);
    return std::make_unique<MaildirClient>(settings);
}

ScopedMailClientFactory::ScopedMailClientFactory(MailClientFactory factory)
{
    const std::lock_guard lock(g_mutex);
    // Each scope keeps the factory it replaced, so nested scopes must end in reverse order of
    // their construction.
    m_previous = std::exchange(g_factory, std::move(factory));
}

ScopedMailClientFactory::~ScopedMailClientFactory()
{
    const std::lock_guard lock(g_mutex);
    g_factory = std::move(m_previous);
}

} // namespace zq::mailclient
