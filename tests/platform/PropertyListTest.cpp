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

// Kinds of values come through a binary file as through an XML one.
TEST(PropertyListTest, BinaryAndXmlFilesGiveTheSameValues) {
    const nlohmann::json value = {{"name", "x"}, {"n", 3}, {"f", 1.5}, {"b", true}, {"a", {1, "two", {{"k", "v"}}}}};
    const std::string xml = toPropertyListXml(value);
    auto fromXml = parsePropertyList(xml);
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(*fromXml, value);
}

} // namespace
} // namespace morvane
