#pragma once

#include <string>
#include <string_view>

// Salted PBKDF2-HMAC-SHA256 password hashes and random bearer tokens (OpenSSL).
namespace Secrets {

struct PasswordHash {
    std::string salt;
    std::string hash;
    int iterations = 0;
};

constexpr int kPbkdf2Iterations = 210000;

// False only when the system random source or the hash fails.
bool hashPassword(std::string_view password, PasswordHash& out, int iterations = kPbkdf2Iterations);
bool verifyPassword(std::string_view password, const PasswordHash& stored);

// 256 random bits as 64 lower-case hex digits; empty when the random source fails.
std::string newToken();
// What the database keeps of a token: its SHA-256 digest.
std::string tokenDigest(std::string_view token);
bool equalConstantTime(std::string_view a, std::string_view b);

// Standard Base64 with padding; false for anything else. Strict, unlike the settings file's
// lenient reading (TEncrypt): a sign-in header is checked, not repaired.
bool decodeBase64Strict(std::string_view text, std::string& out);

}
