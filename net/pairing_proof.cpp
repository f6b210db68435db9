/*
 * Computes the keyed hash that proves knowledge of the pairing code, and compares two such proofs.
 */
#include "net/pairing_proof.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>

namespace net {

namespace {

QByteArray bytes_of(std::string_view text) { return {text.data(), static_cast<qsizetype>(text.size())}; }

} // namespace

std::string pairing_proof(std::string_view code, Role prover, std::string_view host_nonce,
                          std::string_view joiner_nonce)
{
    // The host's nonce comes first whoever proves, so both sides hash the same bytes.
    const QByteArray data = "zwackpliff-pair-1\n" + QByteArray(prover == Role::host ? "host" : "joiner") + '\n'
        + bytes_of(host_nonce) + '\n' + bytes_of(joiner_nonce);
    return QMessageAuthenticationCode::hash(data, bytes_of(code), QCryptographicHash::Sha256).toHex().toStdString();
}

bool same_proof(std::string_view a, std::string_view b)
{
    // Lengths are no secret: a proof always has 64 digits.
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of every pair without leaving early: '3' against '5' leaves 6,
    // and no later pair can clear it.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace net
