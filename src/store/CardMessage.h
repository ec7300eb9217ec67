#pragma once
#include "store/Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace morvane {

// One business card: the user's own card in the card stores, or the fields a scanned
// card gave (the name-card parser). Every text field may be absent; the stores read
// absent, NULL, "(null)" and "null" columns as "".
class CardMessage {
public:
    int64_t m_id = 0;
    std::optional<std::string> nameCard;
    std::optional<std::string> jobCard;
    std::optional<std::string> phoneNumCard;
    std::optional<std::string> companyCard; // "公司:" or "学校:" and the name
    std::optional<std::string> addressCard;
    std::optional<std::string> emailCard;
    std::optional<std::string> weiboCard;
    std::optional<std::string> qqCard; // "QQ:", "MSN:" or "微信:" and the id
    std::optional<std::string> URLCard;
    int imageNum = 0;
    std::optional<std::string> headImageData; // portrait picture bytes (not stored)
    std::optional<std::string> guid;          // names the card's image files
    int isDefault = 0;
    std::optional<std::string> qrImageData; // the card's code as PNG bytes (not stored)
    // Filled by the name-card parser only; not stored.
    std::optional<std::string> nickName, phone, fax, zip, note;

    // A card row: m_id from id, every text column through the null-to-empty rule.
    static CardMessage fromRow(const Row& row);
    bool operator==(const CardMessage&) const = default;
};

} // namespace morvane
