/*
 * Limits sign-in attempts with one table keyed by user name and one keyed by client address, both
 * guarded by the same mutex. begin charges a permitted attempt to both tables by storing its start
 * time, and succeeded takes that same time out again, so what stays behind counts as failures. The
 * caller must therefore hand succeeded the exact time point it gave begin. Old times are dropped
 * when their key is next looked up, whole entries only once a table is full.
 */
#include "SignInLimiter.h"

#include <algorithm>
#include <cctype>

namespace {

// Bounds the tables against floods of made-up names.
constexpr size_t kMaxKeys = 20000;

// Names that differ only in case share one counter. The cut bounds the memory a key can take;
// longer names with the same first 320 bytes share a counter too.
std::string userKey(std::string_view user)
{
    std::string key(user.substr(0, 320));
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

}

SignInLimiter::SignInLimiter(size_t maxFailures, std::chrono::seconds window)
    : m_maxFailures(maxFailures)
    , m_window(window)
{
}

// The caller must hold m_mutex, since this also removes expired times.
int64_t SignInLimiter::waitFor(Table& table, const std::string& key, Clock::time_point now)
{
    const auto found = table.find(key);
    if (found == table.end())
        return 0;
    Attempts& attempts = found->second;
    while (!attempts.empty() && attempts.front() + m_window <= now)
        attempts.pop_front();
    if (attempts.size() < m_maxFailures)
        return 0;
    // Rounded up so that waiting the stated time is enough: with a 60 s window and the oldest
    // attempt 12.3 s ago, 47.7 s become 48.
    const auto left = std::chrono::ceil<std::chrono::seconds>(attempts.front() + m_window - now);
    return std::max<int64_t>(1, left.count());
}

void SignInLimiter::forgetStale(Table& table, Clock::time_point now)
{
    if (table.size() < kMaxKeys)
        return;
    std::erase_if(
        table, [&](const auto& item) { return item.second.empty() || item.second.back() + m_window <= now; });
    // Still full of live entries: drop arbitrary ones rather than grow without end.
    while (table.size() >= kMaxKeys)
        table.erase(table.begin());
}

int64_t SignInLimiter::begin(std::string_view user, std::string_view address, Clock::time_point now)
{
    const std::string userName = userKey(user);
    const std::string addressKey(address);
    std::lock_guard lock(m_mutex);
    const int64_t wait = std::max(waitFor(m_byUser, userName, now), waitFor(m_byAddress, addressKey, now));
    // A refused attempt is not recorded, so retrying early does not lengthen the wait.
    if (wait > 0)
        return wait;
    forgetStale(m_byUser, now);
    forgetStale(m_byAddress, now);
    m_byUser[userName].push_back(now);
    m_byAddress[addressKey].push_back(now);
    return 0;
}

void SignInLimiter::succeeded(std::string_view user, std::string_view address, Clock::time_point started)
{
    auto takeBack = [started](Table& table, const std::string& key) {
        const auto found = table.find(key);
        if (found == table.end())
            return;
        Attempts& attempts = found->second;
        // Removes a single entry; attempts with an equal start time are interchangeable.
        const auto at = std::find(attempts.begin(), attempts.end(), started);
        if (at != attempts.end())
            attempts.erase(at);
    };
    std::lock_guard lock(m_mutex);
    takeBack(m_byUser, userKey(user));
    takeBack(m_byAddress, std::string(address));
}
