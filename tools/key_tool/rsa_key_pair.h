// SPDX-License-Identifier: GPL-3.0-or-later
// RSA key pairs of the form the data-file signature check takes (a modulus
// of exactly 1453 bits in 46 words, public exponent 65537): generation,
// their key files and the signing of a data file's body.
//
// Key files are text: a first line "lumo-signing-key 1", then "modulus",
// "exponent" and, in a private key file only, "private" lines, each with
// its number in hexadecimal, most significant digit first. The private
// number never appears in a public key file, a generated header or output.
//
// Failures (an unreadable or malformed key file, a key of another size,
// no random bytes) come back as false with a reason.
//
//     RsaKeyPair pair;
//     generateRsaKeyPair(pair, error);
//     std::vector<unsigned char> signedFile = body; appendDataFileSignature(signedFile, pair);
#pragma once

#include "bas/big_unsigned.h"
#include "formats/store/data_file_signature.h"

#include <string>
#include <vector>

namespace qndl {

inline constexpr unsigned kSigningModulusBits = 1453;
inline constexpr unsigned kSigningPublicExponent = 65537;

struct RsaKeyPair {
    vlong modulus;
    vlong publicExponent;
    vlong privateExponent;  // zero in a public key
    bool hasPrivate() const { return !privateExponent.isZero(); }
};

// A fresh key pair from the system's random source (getrandom), with a
// modulus of exactly `bits` bits (at least 192; smaller than the checked
// form only for quick tests of the check itself).
bool generateRsaKeyPair(RsaKeyPair& pair, std::string& error, unsigned bits = kSigningModulusBits);

// The key file texts and their reading; a key file must hold a modulus of
// kSigningModulusBits bits.
std::string privateKeyFileText(const RsaKeyPair& pair);
std::string publicKeyFileText(const RsaKeyPair& pair);
bool parseKeyFileText(const std::string& text, RsaKeyPair& pair, std::string& error);
bool readKeyFile(const std::string& path, RsaKeyPair& pair, std::string& error);

// The public half in the form the check takes.
DataFileKey dataFileKeyOf(const RsaKeyPair& pair);

// The generated header that builds the given public keys into the program
// as kBuiltInDataFileKeys.
std::string publicKeysHeader(const std::vector<RsaKeyPair>& keys);

// Appends the two trailer words and the signature block that make the
// bytes a signed file (the whole current content is the signed body).
// False when the key has no private half or the body exceeds 4 GiB.
bool appendDataFileSignature(std::vector<unsigned char>& file, const RsaKeyPair& pair, std::string& error);

}  // namespace qndl
