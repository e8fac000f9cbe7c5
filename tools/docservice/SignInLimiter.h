#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// Failed sign-ins per user and per client address within a sliding window. An attempt counts
// as failed from the moment it starts, so parallel guesses cannot slip past the limit while
// their passwords are being checked; a successful one is taken back.
class SignInLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit SignInLimiter(size_t maxFailures = 10, std::chrono::seconds window = std::chrono::seconds(60));

    // 0 when the attempt may go ahead; otherwise the seconds until the next one may.
    int64_t begin(std::string_view user, std::string_view address, Clock::time_point now);
    void succeeded(std::string_view user, std::string_view address, Clock::time_point started);

private:
    using Attempts = std::deque<Clock::time_point>;
    using Table = std::unordered_map<std::string, Attempts>;

    int64_t waitFor(Table& table, const std::string& key, Clock::time_point now);
    void forgetStale(Table& table, Clock::time_point now);

    const size_t m_maxFailures;
    const Clock::duration m_window;
    std::mutex m_mutex;
    Table m_byUser;
    Table m_byAddress;
};
