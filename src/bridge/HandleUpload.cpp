/*
 * Reads one file into a multipart POST to the upload server and shows a progress indicator while
 * the request runs. A failed request or an unreadable file leads to the failure message, and a
 * body that is no JSON leads to its own message. A JSON body goes to the page's callback, or to
 * the uploaded message when the callback does not take it. _HUD tracks whether the indicator is
 * up, so that a new upload hides a running one's indicator first.
 */
#include "bridge/HandleUpload.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Logger.h"
#include "platform/Settings.h"
#include "services/MorvaneQRAPP.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace morvane {

namespace {
const char* kTitle = "温馨提示";
// Pictures and recordings can be large on a slow line: more time than a plain request.
constexpr int kUploadTimeoutMs = 60000;
} // namespace

std::string HandleUpload::contentTypeFor(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The extension is lower-cased, so ".PNG" and ".png" give the same type; a file without an
    // extension gets the octet-stream fallback.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".wav")
        return "audio/wav";
    if (ext == ".caf")
        return "audio/x-caf";
    return "application/octet-stream";
}

std::optional<HttpRequest> HandleUpload::uploadRequest(const std::filesystem::path& file, const std::string& tId) {
    auto bytes = readFile(file);
    if (!bytes)
        return std::nullopt;
    HttpRequest request;
    request.method = "POST";
    // The server is read from the settings on each upload, so a changed setting applies to the
    // next one.
    request.url = env().settings().get("uploadServer") + kUploadPath;
    request.timeoutMs = kUploadTimeoutMs;
    request.multipart = {{"pId", "", "", "10"},
                         {"tId", "", "", tId},
                         {"uId", "", "", MorvaneQRAPP::guid()},
                         {"uploadfile", file.filename().string(), contentTypeFor(file), std::move(*bytes)}};
    return request;
}

void HandleUpload::upload(const std::filesystem::path& file, const std::string& tId, Messages messages) {
    Ui& ui = env().ui();
    // An upload started while another still shows the indicator hides it first; each response then
    // clears _HUD and hides the indicator.
    if (_HUD)
        ui.hideProgress();
    _HUD = true;
    ui.showProgress("正在上传...", -1);
    auto request = uploadRequest(file, tId);
    if (!request) {
        Logger::log("upload: cannot read " + file.string());
        _HUD = false;
        ui.hideProgress();
        showAlert(kTitle, messages.failed, std::nullopt, {"确定"});
        return;
    }
    env().http().send(std::move(*request), [this, messages](HttpResponse response) {
        _HUD = false;
        env().ui().hideProgress();
        if (!response.ok()) {
            Logger::log("upload: " +
                        (response.error.empty() ? "status " + std::to_string(response.status) : response.error));
            showAlert(kTitle, messages.failed, std::nullopt, {"确定"});
            return;
        }
        // accept only checks that the body parses; the parsed value is not kept.
        if (!nlohmann::json::accept(response.body)) {
            showAlert(kTitle, messages.notJson, std::nullopt, {"确定"});
            return;
        }
        // The body is quoted for the script before it is passed. When callBack reports false, the
        // user is shown the uploaded message instead.
        if (!callBack(quotedForScript(response.body)))
            showAlert(kTitle, messages.uploaded, std::nullopt, {"确定"});
    });
}

} // namespace morvane
