#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

namespace velmora {

// SHA-256 and base64 through libcrypto, which uses the processor's SHA instructions: key
// fingerprints and config block fingerprints are taken over whole files at every load.
using Sha256Digest = std::array<unsigned char, 32>;

[[nodiscard]] Sha256Digest sha256(QByteArrayView bytes);

// Standard padded base64 of the bytes.
[[nodiscard]] QByteArray base64Encoded(QByteArrayView bytes);

// "SHA256:" and the digest's base64 without its trailing "=", as ssh-keygen -l shows it.
[[nodiscard]] QString sshFingerprint(const Sha256Digest &digest);

// 64 lower-case hexadecimal digits.
[[nodiscard]] QString hexText(const Sha256Digest &digest);

} // namespace velmora
