#pragma once

namespace morvane {

// The client version and distribution channel sent with every report.
inline constexpr const char* kAppVersion = "2.16.2";
inline constexpr const char* kChannel = "appstore_2.0";

} // namespace morvane
