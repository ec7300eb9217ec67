#pragma once
#include "store/Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace morvane {

// One message the service sent (through sync or a push). Its status `isdel` is shared
// with the service: 1 read, -1 deleted, any other value unread.
class MessageData {
public:
    int64_t _id = 0;
    int64_t _authorid = 0;
    std::optional<std::string> _author;
    int64_t _receiverid = 0;
    std::optional<std::string> _title;
    std::optional<std::string> _content;
    std::optional<std::string> _htmlurl;  // the detail page; column _htmlURL
    std::optional<std::string> _dateline; // date and time of day separated by one blank
    std::optional<std::string> _type;
    int _isreaded = 0;
    std::optional<std::string> _date; // the date part of _dateline
    std::optional<std::string> _time; // a time of day
    std::optional<std::string> msgUUID;
    int isdel = 1;

    // Every column of a Message row; NULL text columns stay absent.
    static MessageData fromRow(const Row& row);
    bool operator==(const MessageData&) const = default;

    // The part of a date line before its first blank (the whole line without one), and
    // the part after it ("" without one).
    static std::string datePart(const std::string& dateline);
    static std::string timePart(const std::string& dateline);
};

} // namespace morvane
