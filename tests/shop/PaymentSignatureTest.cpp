#include "shop/PaymentSignature.h"
#include "shop/ShopKeys.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
const std::string kOrder = "partner=\"2088\"&seller=\"shop@example.cn\"&out_trade_no=\"A1\"&subject=\"茶\"&body="
                           "\"这个是事例商品描述\"&total_fee=\"0.01\"&notify_url=\"http://127.0.0.1/n\"";

TEST(PaymentSignature, SignsAsTheOpensslCommandDoesWithTheSignatureEscaped) {
    const auto& keys = shopKeys(0);
    const std::string expected = PaymentSignature::escapeSignature(opensslSignature(kOrder, 0));
    ASSERT_FALSE(expected.empty());
    // Only letters and digits stay: Base64's "+", "/" and "=" are written as escapes.
    for (char c : expected)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '%') << expected;
    EXPECT_EQ(PaymentSignature::sign(kOrder, keys.privatePem), expected);
    // The shop server sends the key as the bare Base64 body of its PKCS#8 form.
    EXPECT_EQ(PaymentSignature::sign(kOrder, keys.privateBody), expected);
}

TEST(PaymentSignature, EscapesEveryByteButLettersAndDigits) {
    EXPECT_EQ(PaymentSignature::escapeSignature("aZ09+/="), "aZ09%2B%2F%3D");
    EXPECT_EQ(PaymentSignature::escapeSignature("\xc3\xa9-_."), "%C3%A9%2D%5F%2E");
}

TEST(PaymentSignature, VerifiesOnlyTheSignedTextUnderTheRightKey) {
    const std::string signature = opensslSignature(kOrder, 1);
    const auto& service = shopKeys(1);
    EXPECT_TRUE(PaymentSignature::verify(kOrder, signature, service.publicPem));
    EXPECT_TRUE(PaymentSignature::verify(kOrder, signature, service.publicBody));

    std::string tamperedSignature = signature;
    tamperedSignature[10] = tamperedSignature[10] == 'A' ? 'B' : 'A';
    const std::vector<std::pair<std::string, bool>> cases{
        {"tampered text", PaymentSignature::verify(kOrder + " ", signature, service.publicPem)},
        {"tampered signature", PaymentSignature::verify(kOrder, tamperedSignature, service.publicPem)},
        {"another key", PaymentSignature::verify(kOrder, signature, shopKeys(0).publicPem)},
        {"no key", PaymentSignature::verify(kOrder, signature, "")},
        {"malformed key", PaymentSignature::verify(kOrder, signature, "bm90IGEga2V5")},
        {"signature not Base64", PaymentSignature::verify(kOrder, "%%%", service.publicPem)},
        {"empty signature", PaymentSignature::verify(kOrder, "", service.publicPem)},
    };
    for (const auto& [name, verified] : cases)
        EXPECT_FALSE(verified) << name;
}

TEST(PaymentSignature, MissingOrMalformedPrivateKeysSignNothing) {
    for (const std::string& key : {std::string(), std::string("bm90IGEga2V5"), shopKeys(0).publicPem,
                                   std::string("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n")})
        EXPECT_FALSE(PaymentSignature::sign(kOrder, key)) << key;
}

} // namespace
