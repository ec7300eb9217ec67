#pragma once
#include "PathGroup.h"
#include "UploadStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace morvane::service {

// The upload server's one path, "/upload/res/uploadApi.action": a multipart form with
// "pId", "tId" ("1" a picture, "2" a recording), "uId" and the file "uploadfile". Only a
// PNG, JPEG or GIF picture and a WAV, CAF or AMR recording are taken, told by their bytes
// (never by the name or type the client gave), up to a size limit; each is kept under a
// name the service makes. The answer is JSON: {"result": true, "id", "size"}, or
// {"result": false, "errorreason"} with status 400 or 413.
class UploadPaths : public PathGroup {
public:
    static constexpr const char* kPath = "/upload/res/uploadApi.action";
    static constexpr int64_t kDefaultLimit = 4 * 1024 * 1024;

    UploadPaths(std::unique_ptr<UploadStore> store, int64_t limit) : store_(std::move(store)), limit_(limit) {}
    void mount(httplib::Server& server) override;

    // The file extension of what the bytes are, for the upload type; nothing when they
    // are not a kind that type takes.
    static std::optional<std::string> kindOf(const std::string& bytes, const std::string& tId);

private:
    std::unique_ptr<UploadStore> store_;
    int64_t limit_;
};

} // namespace morvane::service
