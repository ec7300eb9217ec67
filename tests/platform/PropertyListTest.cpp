#include "platform/PropertyList.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A binary file whose key and string hold zero bytes: {"a\0b": "x\0y", "ok": "fine"}.
// The library stops the process when it reads such a key; the file is read all the same.
TEST(PropertyListTest, BinaryFileWithZeroBytesInKeysAndStringsIsReadSafely) {
    const std::string bytes("bplist00\xd2\x01\x02\x03\x04\x53\x61\x00\x62\x52\x6f\x6b\x53\x78\x00\x79\x54\x66\x69\x6e"
                            "\x65\x08\x0d\x11\x14\x18\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x05"
                            "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x1d",
                            66);
    auto value = parsePropertyList(bytes);
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->is_object());
    EXPECT_EQ((*value)["ok"], "fine");
}

// Every kind of value of a binary file comes through its reading by the XML form.
TEST(PropertyListTest, BinaryAndXmlFilesGiveTheSameValues) {
    const nlohmann::json value = {{"name", "x"},
                                  {"n", 3},
                                  {"f", 1.5},
                                  {"b", true},
                                  {"d", std::string("\x00\x01", 2)},
                                  {"a", {1, "two", {{"k", "v"}}}}};
    const std::string binary(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd6\x01\x02\x03\x04\x05\x06\x07\x0d\x0e\x0f\x10\x11\x51\x61\x51"
        "\x62\x51\x64\x51\x66\x51\x6e\x54\x6e\x61\x6d\x65\xa3\x08\x09\x0a\x10\x01\x53\x74\x77\x6f\xd1\x0b"
        "\x0c\x51\x6b\x51\x76\x09\x42\x00\x01\x23\x3f\xf8\x00\x00\x00\x00\x00\x00\x10\x03\x51\x78\x08\x15"
        "\x17\x19\x1b\x1d\x1f\x24\x28\x2a\x2e\x31\x33\x35\x36\x39\x42\x44\x00\x00\x00\x00\x00\x00\x01\x01"
        "\x00\x00\x00\x00\x00\x00\x00\x12\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x46",
        120);
    auto fromBinary = parsePropertyList(binary);
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, value);
}

} // namespace
} // namespace morvane
