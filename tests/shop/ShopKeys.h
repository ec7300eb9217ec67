#pragma once
#include <string>

namespace morvane::test {

// RSA key pairs made once per test run with the openssl command, and signatures made by
// that command, so the client's signing is checked against an independent signer.
struct ShopKeyPair {
    std::string privatePem; // PKCS#8
    std::string publicPem;
    std::string privateBody; // the Base64 body of the PKCS#8 key, without marker lines
    std::string publicBody;
};

// Two distinct pairs: 0 the merchant's, 1 the payment service's.
const ShopKeyPair& shopKeys(int which);
// Base64 of `openssl dgst -sha1 -sign` over `text` with pair `which`'s private key.
std::string opensslSignature(const std::string& text, int which);

} // namespace morvane::test
