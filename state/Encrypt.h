#pragma once

#include <QString>
#include <functional>

// The value cipher of the settings file: one text in, one Base64 stored text out, and back.
// AES-256 under a key derived from the configured passphrase; the text travels in the
// configured 8-bit code page. No state is kept between calls.
class TEncrypt {
public:
    TEncrypt() = delete;

    static QString EncryptString(const QString& Valor);
    static QString DecryptString(const QString& Valor);

    static constexpr int NonceSize = 8;

    // Fills the nonce of one encipherment. Tests fix it through setNonceSource; an empty
    // function restores the system's random source.
    using NonceSource = std::function<void(unsigned char* nonce)>;
    static void setNonceSource(NonceSource source);
};
