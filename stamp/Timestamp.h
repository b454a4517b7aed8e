// RFC 3161 time-stamps: asking a time-stamp authority for a token over a
// signature value, and reading a token back when verifying.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Posts a request for the SHA-256 of value, with a fresh nonce and certReq,
// to url (http:// or https://), and returns the token's DER once the reply
// is granted, its imprint is that hash, its nonce ours and its signature
// sound. Raises ESignError (Timestamp) saying what failed.
std::vector<std::uint8_t> RequestTimestamp(const std::string& url, const std::vector<std::uint8_t>& value,
                                           int timeoutSeconds);

// The same checks on a reply already received (bytes of a TimeStampResp),
// for the request's nonce; returns the token's DER.
std::vector<std::uint8_t> CheckTimestampReply(const std::vector<std::uint8_t>& reply,
                                              const std::vector<std::uint8_t>& value, std::uint64_t nonce);

// What a token says, checked against the value it should cover.
struct TTimestampInfo {
    bool readable = false;
    bool imprintMatches = false;   // SHA-256 of value, as the token states it
    bool signatureValid = false;   // the token's own signature (not its chain)
    std::time_t time = 0;          // genTime
    std::string authority;         // the signer of the token, "CN, O"
    std::vector<std::uint8_t> signerCertDer;
    std::vector<std::vector<std::uint8_t>> certsDer;  // every certificate in the token
    std::string problem;           // why it is not sound, when it is not
};
TTimestampInfo ReadTimestampToken(const std::uint8_t* der, std::size_t size, const std::vector<std::uint8_t>& value);
