#pragma once
#include "bridge/HandleAct.h"
#include "platform/Http.h"

#include <filesystem>
#include <string>

namespace morvane {

// The upload that "photo" and "audio" share: one file as a multipart form to the upload
// server, a progress indicator while it runs, and the server's answer to the page (a
// JSON answer with a callback) or to the user.
class HandleUpload : public HandleAct {
public:
    static constexpr const char* kUploadPath = "/res/uploadApi.action";
    static constexpr const char* kPictureType = "1";
    static constexpr const char* kSoundType = "2";

    // What the user is told: a JSON answer without a callback, an answer that is no
    // JSON, and a request that failed.
    struct Messages {
        std::string uploaded;
        std::string notJson;
        std::string failed;
    };

    // The form: "pId" "10", "tId", "uId" (the client's identifier) and "uploadfile" with
    // the file's name and a content type from its extension. Nothing when the file cannot
    // be read.
    static std::optional<HttpRequest> uploadRequest(const std::filesystem::path& file, const std::string& tId);
    // The content type of a file name's extension.
    static std::string contentTypeFor(const std::filesystem::path& file);

    bool _HUD = false; // the upload progress indicator is shown

protected:
    void upload(const std::filesystem::path& file, const std::string& tId, Messages messages);
};

} // namespace morvane
