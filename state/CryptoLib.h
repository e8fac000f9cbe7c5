#pragma once

#include <openssl/evp.h>
#include <openssl/rand.h>

// The libcrypto entry points the settings cipher uses, from the library loaded when a value is
// first ciphered rather than at start-up.
struct CryptoApi {
    decltype(&EVP_CIPHER_CTX_new) cipherCtxNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) cipherCtxFree = nullptr;
    decltype(&EVP_CIPHER_CTX_set_padding) cipherCtxSetPadding = nullptr;
    decltype(&EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&EVP_CipherUpdate) cipherUpdate = nullptr;
    decltype(&EVP_aes_256_ecb) aes256Ecb = nullptr;
    decltype(&EVP_aes_256_cfb8) aes256Cfb8 = nullptr;
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_sha1) sha1 = nullptr;
    decltype(&RAND_bytes) randBytes = nullptr;
};

inline constexpr char CryptoLibraryName[] = "libcrypto.so.3";

// The entry points; null when libcrypto cannot be loaded.
const CryptoApi* cryptoApi();
