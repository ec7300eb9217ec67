#pragma once
#include "platform/Location.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace morvane {

// Receives the position a per-scan report used (the result page).
class StatisticsDelegate {
public:
    virtual ~StatisticsDelegate() = default;
    virtual void locationLongitude(const std::string& longitude, const std::string& latitude) = 0;
};

// Usage statistics: fire-and-forget reports to the service; replies and failures are
// ignored. One object per report context: the start-up report and each scan's report
// have their own; the shared instance serves the action events and favourite reports.
class Statistics {
public:
    enum Type { ActiveUser = 0, PerScan = 999 };

    // Builds infoDic from the client identity.
    Statistics();
    ~Statistics();
    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;

    static Statistics& shared();

    nlohmann::json infoDic;
    std::string longitude = "0";
    std::string latitude = "0";
    std::string codeType; // percent-encoded by the caller
    std::string content;  // percent-encoded by the caller
    bool isNoAuto = false;
    int type = ActiveUser;
    bool openLocation = false;
    std::weak_ptr<StatisticsDelegate> delegate;

    // POST "/loganal/statistic/doings/save.action"; code 0 sends nothing.
    void PostActionStat(int code);
    // GET "/loganal/base/favorite/save.action?..." with the kind and the content as given.
    void postFavCodeType(const std::string& codeType, const std::string& codeContent);
    // POST the client information with the position as JSON.
    void activeuser();
    // The report of `type`: 999 the per-scan report, 0 activeuser, others nothing.
    void postAction();
    // Asks for a position; the first fix or failure sends the report, once.
    void setOpenLocation(bool open);

    // The location facility's answers.
    void didUpdateLocation(double latitude, double longitude);
    void didFailLocation();

    // The address of the per-scan report with the current fields.
    std::string perScanUrl() const;

private:
    std::unique_ptr<Location> location_;
    bool answered_ = false;
    // Shared with callbacks posted to the loop, so they do nothing once this is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace morvane
