/*
 * Builds the httplib server for the client's update, change-set, version, resource, editable-code
 * and report paths, and lets path groups add their own routes before binding. The constructor sets
 * limits, the worker pool and an exception handler, then mounts the built-in routes. bind, listen
 * and stop then run the server in that order. The rule-set paths reload ruleset.json on every
 * request, so edits to the folder apply without a restart.
 */
#include "ReferenceService.h"

#include "JsonReply.h"

#include "PushPaths.h"
#include "RuleSet.h"
#include "platform/FileUtil.h"
#include "platform/linux/ElasticThreadPool.h"
#include "platform/linux/ServerSockets.h"

#include <httplib.h>
#include <iostream>

namespace morvane::service {

namespace {
constexpr const char* kCheckPath = "/loganal/statistic/need-update209.action";
constexpr const char* kChangesPath = "/loganal/statistic/doings/start-up-iphone209.action";
constexpr const char* kVersionPath = "/loganal/more/version/getUpdateInfo.action";
constexpr const char* kResourcePrefix = "/loganal/resource/";
constexpr const char* kDoviContentPath = "/loganal/dovi/content.action";
constexpr const char* kDoviSavePath = "/loganal/updatecontent.action";
// The statistics reports: stored and answered with {"result": true}.
constexpr const char* kReportPaths[] = {"/loganal/statistic/doings/save.action",
                                        "/loganal/statistic/doings/act-iphone.action",
                                        "/loganal/base/favorite/save.action", "/loganal/useStat-test.action"};
// Workers for ordinary requests; every open push stream holds one more, up to as many
// streams as the push paths serve.
constexpr size_t kResidentWorkers = 8;
// With the default limits this is 2*8+1024 = 1040: the ordinary workers with headroom, plus one
// for each push stream the push paths allow in all.
constexpr size_t kMostWorkers = 2 * kResidentWorkers + PushPaths::Limits{}.total;

// Returns the raw query string after '?', recorded as received rather than parsed.
std::string queryOf(const httplib::Request& req) {
    const auto q = req.target.find('?');
    return q == std::string::npos ? "" : req.target.substr(q + 1);
}

// The extension comparison is case-sensitive, so .PNG falls through to octet-stream.
std::string contentType(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".html" || ext == ".htm")
        return "text/html; charset=utf-8";
    if (ext == ".css")
        return "text/css";
    if (ext == ".js")
        return "application/javascript";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".zip")
        return "application/zip";
    return "application/octet-stream";
}
} // namespace

ReferenceService::ReferenceService(std::filesystem::path ruleset, std::unique_ptr<ReportStore> store,
                                   std::unique_ptr<DoviStore> dovi)
    : ruleset_(std::move(ruleset)), store_(std::move(store)), dovi_(std::move(dovi)),
      server_(std::make_unique<httplib::Server>()) {
    server_->set_payload_max_length(kMaxBody);
    server_->set_read_timeout(15, 0);
    server_->set_write_timeout(15, 0);
    // httplib calls this to build its task queue. The pool keeps 8 resident workers and can grow
    // to kMostWorkers, so each open push stream can hold a worker of its own.
    server_->new_task_queue = [] { return new ElasticThreadPool(kResidentWorkers, kMostWorkers); };
    setUpServerSockets(*server_);
    // A field of the wrong type (a number where text belongs, an object for a list) that a
    // path did not check is still the client's fault: 400 with the reason, never a 500
    // that reads as the service's own failure.
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr thrown) {
        // 500 remains for any exception not matched below.
        res.status = 500;
        std::string why = "the request could not be served";
        try {
            std::rethrow_exception(thrown);
        } catch (const nlohmann::json::exception& e) {
            res.status = 400;
            why = std::string("a field of the request has the wrong type or form: ") + e.what();
        } catch (const std::invalid_argument& e) {
            res.status = 400;
            why = std::string("a field of the request is malformed: ") + e.what();
        } catch (const std::out_of_range& e) {
            res.status = 400;
            why = std::string("a field of the request is out of range: ") + e.what();
        } catch (...) {
        }
        // Every case replies in JSON with result false and the reason, whatever the status.
        JsonReply::send(res, {{"result", false}, {"errorreason", why}});
    });
    routes();
}

ReferenceService::~ReferenceService() = default;

void ReferenceService::addPaths(std::unique_ptr<PathGroup> group) {
    // Routes are registered at once. The group is kept because its handlers capture it, and
    // server_, declared after groups_, is destroyed first.
    group->mount(*server_);
    groups_.push_back(std::move(group));
}

int ReferenceService::bind(const std::string& host, int port) {
    host_ = host;
    // Port 0 lets httplib choose a free port and keeps the one it got; a failed fixed bind keeps
    // -1.
    port_ = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    return port_;
}

bool ReferenceService::listen() {
    return server_->listen_after_bind();
}

void ReferenceService::stop() {
    server_->stop();
}

std::string ReferenceService::resBaseUrl() const {
    const bool v6 = host_.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_) + kResourcePrefix;
}

void ReferenceService::routes() {
    auto& svr = *server_;
    auto record = [this](const httplib::Request& req) { store_->record(req.path, req.method, queryOf(req), req.body); };

    svr.Post(kCheckPath, [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        std::string why;
        // A missing or broken rule set answers 500 with the load's reason as text.
        auto set = RuleSet::load(ruleset_, &why);
        if (!set) {
            res.status = 500;
            res.set_content(why, "text/plain; charset=utf-8");
            return;
        }
        res.set_content(std::to_string(set->version()), "text/plain; charset=utf-8");
    });

    svr.Post(kChangesPath, [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        // The non-throwing parse marks bad JSON as discarded instead of raising, so it never
        // reaches the exception handler.
        auto request = nlohmann::json::parse(req.body, nullptr, false);
        if (request.is_discarded() || !request.is_object()) {
            res.status = 400;
            res.set_content("the request is not a JSON object", "text/plain; charset=utf-8");
            return;
        }
        std::string why;
        auto set = RuleSet::load(ruleset_, &why);
        if (!set) {
            res.status = 500;
            res.set_content(why, "text/plain; charset=utf-8");
            return;
        }
        // Resource addresses are built from the bound host and port.
        JsonReply::send(res, set->changeSetFor(request, resBaseUrl()));
    });

    auto version = [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        auto set = RuleSet::load(ruleset_);
        // A missing rule set still answers status 200, with {"result": false}.
        JsonReply::send(res, set ? set->updateInfo() : nlohmann::json{{"result", false}});
    };
    svr.Post(kVersionPath, version);
    svr.Get(kVersionPath, version);

    // Resource files below the rule-set folder; nothing outside it is served.
    svr.Get(std::string(kResourcePrefix) + "(.+)", [this](const httplib::Request& req, httplib::Response& res) {
        // confinedPath maps the captured tail into the folder. A null result, or anything that is
        // not a regular file, answers 404. The error_code overload keeps a missing path from
        // throwing.
        auto file = confinedPath(ruleset_, req.matches[1].str());
        std::error_code ec;
        if (!file || !std::filesystem::is_regular_file(*file, ec)) {
            res.status = 404;
            return;
        }
        auto bytes = readFile(*file);
        if (!bytes) {
            res.status = 500;
            return;
        }
        res.set_content(*bytes, contentType(*file).c_str());
    });

    // An editable code's content, for its result page; 404 for an unknown identifier.
    svr.Get(kDoviContentPath, [this](const httplib::Request& req, httplib::Response& res) {
        // An absent uuid parameter reaches the store as an empty string.
        auto content = dovi_->content(req.get_param_value("uuid"));
        if (!content) {
            res.status = 404;
            JsonReply::send(res, {{"result", false}, {"errorreason", "unknown code"}});
            return;
        }
        JsonReply::send(res, *content);
    });

    // The save of an edited code: the whole dictionary as the JSON body. Only a code the
    // service holds can be changed; anything else is refused and changes nothing.
    svr.Post(kDoviSavePath, [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        auto dictionary = nlohmann::json::parse(req.body, nullptr, false);
        if (dictionary.is_discarded() || !dictionary.is_object()) {
            JsonReply::send(res, {{"result", false}, {"errorreason", "the request is not a JSON object"}});
            return;
        }
        // Both refusals answer status 200 with result false, unlike the content path's 404.
        if (!dovi_->save(dictionary)) {
            JsonReply::send(res, {{"result", false}, {"errorreason", "unknown code"}});
            return;
        }
        JsonReply::send(res, {{"result", true}});
    });

    // Each report path answers both POST and GET and records every hit.
    for (const char* path : kReportPaths) {
        auto handler = [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            JsonReply::send(res, {{"result", true}});
        };
        svr.Post(path, handler);
        svr.Get(path, handler);
    }
}

} // namespace morvane::service
