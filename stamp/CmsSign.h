// The CMS SignedData of a PAdES signature, built here rather than by
// CMS_final, which always adds a signing-time attribute that PAdES forbids:
// the signed attributes (content-type, message-digest, ESS
// signing-certificate-v2) are encoded and signed in this code.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "stamp/SignKeys.h"

using TSha256 = std::array<std::uint8_t, 32>;

// Given the signature value, returns the DER of an RFC 3161 token over it.
using TTimestamper = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& signatureValue)>;

// A detached SignedData over the document digest, with the signer's
// certificate and chain; with a timestamper, the token goes in as the
// unsigned attribute signature-time-stamp.
std::vector<std::uint8_t> MakeCadesSignature(const TSigningKey& key, const TSha256& digest,
                                             const TTimestamper& timestamper);

// The most bytes MakeCadesSignature can give for this key and chain, and a
// token of tokenBytes.
std::size_t CadesSizeBound(const TSigningKey& key, std::size_t tokenBytes);

// SHA-256 of the given pieces, one after the other.
TSha256 Sha256(const std::vector<std::pair<const std::uint8_t*, std::size_t>>& pieces);
