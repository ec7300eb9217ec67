#pragma once
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// A scan kind: an ASCII key that drives behaviour and a Chinese display name.
class ScanType {
public:
    ScanType() = default;
    ScanType(std::string english, std::string chinese) : type_en(std::move(english)), type_ch(std::move(chinese)) {}

    std::optional<std::string> type_en;
    std::optional<std::string> type_ch;

    static ScanType productType();
    static ScanType httpType();
    static ScanType shopType();
    static ScanType kmsType();
    static ScanType ticketType();
    static ScanType namecardType();
    static ScanType textType();
    static ScanType bookType();
    static ScanType magazineType();
    static ScanType alipayType();
    static ScanType activityType();
    static ScanType cooperationType();
    static ScanType doviType();
    static ScanType trainType();
    static ScanType invoiceType();
    static ScanType telType();
    static ScanType emailType();
    static ScanType smsType();
    static ScanType wifiType();
    static ScanType scheduleType();
    static ScanType securityType();
    static ScanType mapType();

    // The 22 kinds in catalogue order, as a fresh list.
    static std::vector<ScanType> allTypes();
    // Removes the element at index 2 (the shopping kind of a fresh catalogue).
    static void removeShopType(std::vector<ScanType>& types);
};

// The two code types.
inline constexpr const char* kQrCode = "qrcode";
inline constexpr const char* kOneDCode = "onedcode";

} // namespace morvane
