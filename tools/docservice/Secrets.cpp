/*
 * Wraps OpenSSL for stored passwords, random tokens and Base64 input. hashPassword draws a salt
 * and derives a hash, and verifyPassword repeats the derivation with the stored salt and iteration
 * count, then compares through equalConstantTime. Failures of the random source or the derivation
 * are reported through the return value, so callers must check it.
 */
#include "Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace Secrets {

namespace {

    bool pbkdf2(std::string_view password, const std::string& salt, int iterations, std::string& out)
    {
        // The size sets how much key is derived; 32 bytes is exactly one SHA-256 output.
        out.assign(32, '\0');
        return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                   reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                   iterations, EVP_sha256(), static_cast<int>(out.size()),
                   reinterpret_cast<unsigned char*>(out.data()))
            == 1;
    }

}

bool hashPassword(std::string_view password, PasswordHash& out, int iterations)
{
    out.salt.assign(16, '\0');
    // The count is stored with the hash, so hashes made with another count can still be verified.
    out.iterations = iterations;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.salt.data()), static_cast<int>(out.salt.size())) != 1)
        return false;
    return pbkdf2(password, out.salt, iterations, out.hash);
}

bool verifyPassword(std::string_view password, const PasswordHash& stored)
{
    std::string computed;
    // A record without salt or with no positive count fails before any derivation.
    if (stored.iterations <= 0 || stored.salt.empty()
        || !pbkdf2(password, stored.salt, stored.iterations, computed))
        return false;
    return equalConstantTime(computed, stored.hash);
}

std::string newToken()
{
    unsigned char bytes[32];
    // An empty string signals failure here and must not be used as a token.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string token;
    token.reserve(sizeof bytes * 2);
    // High half first: 0x3f gives "3f", so 32 bytes make 64 characters.
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 0x0f];
    }
    // A plain memset before return could be optimized away; this call is not.
    OPENSSL_cleanse(bytes, sizeof bytes);
    return token;
}

std::string tokenDigest(std::string_view token)
{
    // The digest is 32 raw bytes, not hex text, and may contain zero bytes.
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(),
        reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

bool equalConstantTime(std::string_view a, std::string_view b)
{
    // CRYPTO_memcmp needs equal lengths and takes the same time wherever the first difference
    // lies.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool decodeBase64Strict(std::string_view text, std::string& out)
{
    if (text.size() % 4 != 0)
        return false;
    // Four characters decode to at most three bytes, so this is the largest possible result.
    out.assign(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    // For "TQ==" the decoder reports 3 bytes and the padding is 2, which leaves 1 byte, "M". Empty
    // text gives 0 bytes and succeeds.
    out.resize(static_cast<size_t>(n) - padding);
    return true;
}

}
