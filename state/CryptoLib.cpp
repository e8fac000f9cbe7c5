/*
 * Fills a table of libcrypto functions by symbol name at the first call of cryptoApi() and hands
 * out that same table afterwards. Each name must belong to the function whose type the field has
 * in CryptoApi.
 */
#include "CryptoLib.h"

#include "SharedLibrary.h"

const CryptoApi* cryptoApi()
{
    // The static is initialised once, even with several threads calling; a null result is kept
    // too, so later calls do not retry.
    static const CryptoApi* const api = loadEntryPoints<CryptoApi>(
        CryptoLibraryName, [](const SharedLibrary& library, CryptoApi& entries, const char*& missing) {
            library.resolve("EVP_CIPHER_CTX_new", entries.cipherCtxNew, missing);
            library.resolve("EVP_CIPHER_CTX_free", entries.cipherCtxFree, missing);
            library.resolve("EVP_CIPHER_CTX_set_padding", entries.cipherCtxSetPadding, missing);
            library.resolve("EVP_EncryptInit_ex", entries.encryptInit, missing);
            library.resolve("EVP_DecryptInit_ex", entries.decryptInit, missing);
            library.resolve("EVP_CipherUpdate", entries.cipherUpdate, missing);
            library.resolve("EVP_aes_256_ecb", entries.aes256Ecb, missing);
            library.resolve("EVP_aes_256_cfb8", entries.aes256Cfb8, missing);
            library.resolve("EVP_Digest", entries.digest, missing);
            library.resolve("EVP_sha1", entries.sha1, missing);
            library.resolve("RAND_bytes", entries.randBytes, missing);
        });
    return api;
}
