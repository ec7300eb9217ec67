#include "platform/PropertyList.h"

#include "platform/FileUtil.h"
#include "platform/Logger.h"
#include "platform/Module.h"

#include <cstdlib>
#include <plist/plist.h>

namespace morvane {
namespace {

using json = nlohmann::json;

// libplist is opened on the first property list, so a command that reads none (making a
// code, for one) starts without loading it.
#define MORVANE_PLIST_FUNCTIONS(X)                                                                                    \
    X(get_node_type) X(get_bool_val) X(get_uint_val) X(get_real_val) X(get_string_val) X(get_data_val)                \
    X(get_date_val) X(array_get_size) X(array_get_item) X(array_append_item) X(dict_new_iter) X(dict_next_item)       \
    X(dict_set_item) X(new_bool) X(new_uint) X(new_real) X(new_string) X(new_array) X(new_dict) X(from_memory)        \
    X(to_xml) X(to_xml_free) X(free)

struct Plist {
#define MORVANE_PLIST_FIELD(name) decltype(&::plist_##name) name = nullptr;
    MORVANE_PLIST_FUNCTIONS(MORVANE_PLIST_FIELD)
#undef MORVANE_PLIST_FIELD
};

// The library's functions; null when it cannot be opened (every read then finds nothing
// and every write fails).
const Plist* plistLibrary() {
    static const Plist* const library = []() -> const Plist* {
        static Plist functions;
        std::string error;
        auto load = [&error](const char* symbol) {
            return error.empty() ? librarySymbol({"libplist-2.0.so.3", "libplist-2.0.so"}, symbol, error) : nullptr;
        };
#define MORVANE_PLIST_LOAD(name) functions.name = reinterpret_cast<decltype(functions.name)>(load("plist_" #name));
        MORVANE_PLIST_FUNCTIONS(MORVANE_PLIST_LOAD)
#undef MORVANE_PLIST_LOAD
        if (!error.empty()) {
            Logger::warn("property lists cannot be read or written: " + error);
            return nullptr;
        }
        return &functions;
    }();
    return library;
}

json fromNode(const Plist& lib, plist_t node) {
    switch (lib.get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        lib.get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        lib.get_uint_val(node, &v);
        // Integers are stored as 64 bits; values above INT64_MAX are negative numbers.
        return int64_t(v);
    }
    case PLIST_REAL: {
        double d = 0;
        lib.get_real_val(node, &d);
        return d;
    }
    case PLIST_STRING: {
        char* s = nullptr;
        lib.get_string_val(node, &s);
        json out = s ? std::string(s) : std::string();
        free(s);
        return out;
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t len = 0;
        lib.get_data_val(node, &d, &len);
        json out = std::string(d ? d : "", d ? len : 0);
        free(d);
        return out;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        lib.get_date_val(node, &sec, &usec);
        return double(sec) + usec / 1e6;
    }
    case PLIST_ARRAY: {
        json arr = json::array();
        uint32_t n = lib.array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            arr.push_back(fromNode(lib, lib.array_get_item(node, i)));
        return arr;
    }
    case PLIST_DICT: {
        json obj = json::object();
        plist_dict_iter it = nullptr;
        lib.dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            lib.dict_next_item(node, it, &key, &val);
            if (!val) {
                free(key);
                break;
            }
            obj[key ? key : ""] = fromNode(lib, val);
            free(key);
        }
        free(it);
        return obj;
    }
    default:
        return nullptr;
    }
}

plist_t toNode(const Plist& lib, const json& v) {
    switch (v.type()) {
    case json::value_t::boolean:
        return lib.new_bool(v.get<bool>() ? 1 : 0);
    case json::value_t::number_integer:
        return lib.new_uint(uint64_t(v.get<int64_t>()));
    case json::value_t::number_unsigned:
        return lib.new_uint(v.get<uint64_t>());
    case json::value_t::number_float:
        return lib.new_real(v.get<double>());
    case json::value_t::string:
        return lib.new_string(v.get_ref<const std::string&>().c_str());
    case json::value_t::array: {
        plist_t arr = lib.new_array();
        for (const auto& item : v)
            lib.array_append_item(arr, toNode(lib, item));
        return arr;
    }
    case json::value_t::object: {
        plist_t dict = lib.new_dict();
        for (auto it = v.begin(); it != v.end(); ++it)
            lib.dict_set_item(dict, it.key().c_str(), toNode(lib, it.value()));
        return dict;
    }
    default:
        return lib.new_string("");
    }
}

} // namespace

std::optional<json> parsePropertyList(const std::string& bytes) {
    const Plist* library = plistLibrary();
    if (!library || bytes.empty() || bytes.size() > 0xFFFFFFFFu)
        return std::nullopt;
    const Plist& lib = *library;
    plist_t root = nullptr;
    lib.from_memory(bytes.data(), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    json out = fromNode(lib, root);
    lib.free(root);
    return out;
}

std::optional<json> readPropertyList(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return parsePropertyList(*bytes);
}

std::string toPropertyListXml(const json& value) {
    const Plist* library = plistLibrary();
    if (!library)
        return {};
    const Plist& lib = *library;
    plist_t node = toNode(lib, value);
    char* xml = nullptr;
    uint32_t len = 0;
    lib.to_xml(node, &xml, &len);
    std::string out(xml ? xml : "", xml ? len : 0);
    lib.to_xml_free(xml);
    lib.free(node);
    return out;
}

bool writePropertyList(const std::filesystem::path& path, const json& value, unsigned mode) {
    const std::string xml = toPropertyListXml(value);
    return !xml.empty() && writeFileAtomic(path, xml, mode);
}

} // namespace morvane
