/*
 * Converts between JSON values and property lists through the libplist C library. Parsing builds a
 * libplist tree from the bytes, reads binary input through its XML form, and maps each node to
 * JSON with fromNode. Writing maps JSON to a tree with toNode, renders it as XML and stores it
 * with an atomic file write. Each tree and buffer the library hands back is freed once it has been
 * converted.
 */
#include "platform/PropertyList.h"

#include "platform/FileUtil.h"

#include <cstdlib>
#include <plist/plist.h>

namespace morvane {
namespace {

using json = nlohmann::json;

// Recursively turns a node into JSON; node kinds not listed here become null.
json fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Integers are stored as 64 bits; values above INT64_MAX are negative numbers.
        return int64_t(v);
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return d;
    }
    case PLIST_STRING: {
        // Read with its length: a binary file's string may hold zero bytes.
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        return s ? std::string(s, length) : std::string();
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &d, &len);
        // Data becomes a string of its raw bytes; a null buffer gives an empty string, and the
        // buffer the library allocated is freed here.
        json out = std::string(d ? d : "", d ? len : 0);
        free(d);
        return out;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Seconds and microseconds are joined into fractional seconds: 5 s and 250000 µs give
        // 5.25.
        return double(sec) + usec / 1e6;
    }
    case PLIST_ARRAY: {
        json arr = json::array();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            arr.push_back(fromNode(plist_array_get_item(node, i)));
        return arr;
    }
    case PLIST_DICT: {
        json obj = json::object();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            // The iterator marks the end with a null value; any key returned with it is still
            // freed.
            if (!val) {
                free(key);
                break;
            }
            // A null key is stored under the empty string, and a repeated key overwrites the
            // earlier value.
            obj[key ? key : ""] = fromNode(val);
            free(key);
        }
        free(it);
        return obj;
    }
    default:
        return nullptr;
    }
}

// Maps JSON back to nodes. A signed integer is stored in an unsigned node as its 64-bit pattern,
// so -1 is written with all bits set and reads back as -1 through fromNode's cast.
plist_t toNode(const json& v) {
    switch (v.type()) {
    case json::value_t::boolean:
        return plist_new_bool(v.get<bool>() ? 1 : 0);
    case json::value_t::number_integer:
        return plist_new_uint(uint64_t(v.get<int64_t>()));
    case json::value_t::number_unsigned:
        return plist_new_uint(v.get<uint64_t>());
    case json::value_t::number_float:
        return plist_new_real(v.get<double>());
    case json::value_t::string:
        // The string is passed as a C string, so any text after a zero byte is dropped.
        return plist_new_string(v.get_ref<const std::string&>().c_str());
    case json::value_t::array: {
        plist_t arr = plist_new_array();
        for (const auto& item : v)
            plist_array_append_item(arr, toNode(item));
        return arr;
    }
    case json::value_t::object: {
        plist_t dict = plist_new_dict();
        for (auto it = v.begin(); it != v.end(); ++it)
            plist_dict_set_item(dict, it.key().c_str(), toNode(it.value()));
        return dict;
    }
    default:
        // null, binary and any other remaining kind are written as an empty string.
        return plist_new_string("");
    }
}

} // namespace

std::optional<json> parsePropertyList(const std::string& bytes) {
    // Empty input, and input too long for the library's 32-bit size, is refused before parsing.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu)
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    // A binary file's keys may hold zero bytes, which the library's key reader stops the
    // process on; its XML form cannot, so a binary file is read through that form.
    if (bytes.compare(0, 6, "bplist") == 0) {
        char* xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(root, &xml, &length);
        plist_free(root);
        root = nullptr;
        // A failed XML conversion leaves root null, which is reported as no value.
        if (xml && length > 0)
            plist_from_xml(xml, length, &root);
        free(xml);
        if (!root)
            return std::nullopt;
    }
    json out = fromNode(root);
    plist_free(root);
    return out;
}

std::optional<json> readPropertyList(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return parsePropertyList(*bytes);
}

std::string toPropertyListXml(const json& value) {
    plist_t node = toNode(value);
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(node, &xml, &len);
    // A null buffer gives an empty string, which writePropertyList treats as a failure.
    std::string out(xml ? xml : "", xml ? len : 0);
    plist_to_xml_free(xml);
    plist_free(node);
    return out;
}

bool writePropertyList(const std::filesystem::path& path, const json& value, unsigned mode) {
    const std::string xml = toPropertyListXml(value);
    // Nothing is written when the XML is empty, so an existing file is kept as it was.
    return !xml.empty() && writeFileAtomic(path, xml, mode);
}

} // namespace morvane
