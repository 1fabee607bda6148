#include "Sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <new>

namespace velmora {

namespace {

// Fetched once: the one-shot SHA256() looks the algorithm up, under a lock, at every call.
const EVP_MD *sha256Algorithm()
{
    static const std::unique_ptr<EVP_MD, decltype(&::EVP_MD_free)> algorithm(
        [] {
            // Pool threads can still be running when libcrypto's exit-time clean-up would run; it
            // would then drop their thread state unfreed. Without it each thread frees its own.
            ::OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
            return ::EVP_MD_fetch(nullptr, "SHA256", nullptr);
        }(),
        &::EVP_MD_free);
    return algorithm.get();
}

} // namespace

Sha256Digest sha256(QByteArrayView bytes)
{
    // One context per thread, initialised anew for each digest: a file of keys is hashed line
    // after line, and making and freeing a context costs about as much as hashing a key.
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&::EVP_MD_CTX_free)> context(::EVP_MD_CTX_new(),
                                                                                       &::EVP_MD_CTX_free);
    Sha256Digest digest {};
    const bool done = context && sha256Algorithm() && ::EVP_DigestInit_ex2(context.get(), sha256Algorithm(), nullptr)
        && ::EVP_DigestUpdate(context.get(), bytes.data(), size_t(bytes.size()))
        && ::EVP_DigestFinal_ex(context.get(), digest.data(), nullptr);
    if (!done)
        throw std::bad_alloc(); // libcrypto fails here only when it cannot allocate
    return digest;
}

QByteArray base64Encoded(QByteArrayView bytes)
{
    QByteArray encoded(4 * ((bytes.size() + 2) / 3), Qt::Uninitialized);
    const int written = ::EVP_EncodeBlock(reinterpret_cast<unsigned char *>(encoded.data()),
                                          reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
    encoded.truncate(written);
    return encoded;
}

QString sshFingerprint(const Sha256Digest &digest)
{
    // 32 bytes give 44 characters of which the last is the one "=".
    unsigned char encoded[45];
    ::EVP_EncodeBlock(encoded, digest.data(), int(digest.size()));
    return QLatin1String("SHA256:") + QLatin1String(reinterpret_cast<const char *>(encoded), 43);
}

QString hexText(const Sha256Digest &digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    QString text(2 * qsizetype(digest.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const unsigned char byte : digest) {
        *out++ = QLatin1Char(digits[byte >> 4]);
        *out++ = QLatin1Char(digits[byte & 0xF]);
    }
    return text;
}

} // namespace velmora
