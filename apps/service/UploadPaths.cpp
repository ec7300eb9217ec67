/*
 * Handles the upload path by streaming the multipart body through two callbacks, so the form is
 * gathered piece by piece under caps rather than read whole. The first callback tracks which part
 * is arriving and allows one file part. The second appends bytes to the file or to the named text
 * field and stops the read when a cap is passed. After the read, kindOf decides from the file's
 * first bytes whether the upload type takes it, and UploadStore::save keeps it under a name of its
 * own.
 */
#include "UploadPaths.h"

#include "JsonReply.h"

#include <httplib.h>
#include <map>
#include <nlohmann/json.hpp>

namespace morvane::service {

namespace {
// The size is checked first, so compare never reads past the end and a short buffer is simply no
// match.
bool startsWith(const std::string& bytes, const std::string& head, size_t at = 0) {
    return bytes.size() >= at + head.size() && bytes.compare(at, head.size(), head) == 0;
}
// The form's text fields are short; anything longer is no such field.
constexpr size_t kMaxFieldBytes = 256;
} // namespace

std::optional<std::string> UploadPaths::kindOf(const std::string& b, const std::string& tId) {
    if (tId == "1") {
        if (startsWith(b, std::string("\x89PNG\r\n\x1a\n", 8)))
            return ".png";
        if (startsWith(b, "\xff\xd8\xff"))
            return ".jpg";
        if (startsWith(b, "GIF87a") || startsWith(b, "GIF89a"))
            return ".gif";
    } else if (tId == "2") {
        // The RIFF tag opens the file and WAVE follows at offset 8, after the four size bytes.
        if (startsWith(b, "RIFF") && startsWith(b, "WAVE", 8))
            return ".wav";
        if (startsWith(b, "caff"))
            return ".caf";
        if (startsWith(b, "#!AMR"))
            return ".amr";
    }
    // Any other tId, or bytes of no listed kind, give nothing.
    return std::nullopt;
}

void UploadPaths::mount(httplib::Server& server) {
    server.Post(
        kPath, [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
            if (!req.is_multipart_form_data())
                return JsonReply::refuse(res, "不是表单上传", 400);
            // A body that says it is too long is refused before a byte of it is read.
            const int64_t slack = 64 * 1024; // the form's own fields and boundaries
            if (req.has_header("Content-Length")) {
                const std::string length = req.get_header_value("Content-Length");
                // More than 15 digits is refused without parsing, which keeps stoll in range; the
                // leading 0 turns an empty header into 0. With the default 4 MiB limit, anything
                // over 4259840 bytes is refused.
                if (length.size() > 15 || std::stoll("0" + length) > limit_ + slack)
                    return JsonReply::refuse(res, "文件太大", 413);
            }
            std::map<std::string, std::string> fields;
            std::string fileName, file, current;
            bool inFile = false, tooBig = false, seenFile = false;
            const bool read = content(
                [&](const httplib::MultipartFormData& part) {
                    current = part.name;
                    // Only the part named uploadfile is the file; every other part is a text
                    // field.
                    inFile = part.name == "uploadfile";
                    if (inFile) {
                        if (seenFile)
                            return false; // one file per upload
                        seenFile = true;
                        fileName = part.filename;
                    }
                    return true;
                },
                [&](const char* data, size_t length) {
                    std::string& into = inFile ? file : fields[current];
                    // Example: a 300-byte tId value passes the 256-byte cap, stops the read
                    // without setting tooBig and ends as an incomplete form, not 413.
                    const size_t cap = inFile ? static_cast<size_t>(limit_) : kMaxFieldBytes;
                    if (into.size() + length > cap) {
                        tooBig = inFile;
                        return false;
                    }
                    into.append(data, length);
                    return true;
                });
            // tooBig is tested before read because an oversized file also makes read false, and it
            // must get 413.
            if (tooBig)
                return JsonReply::refuse(res, "文件太大", 413);
            if (!read)
                return JsonReply::refuse(res, "表单不完整", 400);
            // A missing tId reads as empty, which kindOf never accepts, so the wrong-type message
            // is chosen.
            const std::string tId = fields["tId"];
            if (!seenFile || file.empty())
                return JsonReply::refuse(res, "没有文件", 400);
            const auto ext = kindOf(file, tId);
            if (!ext)
                return JsonReply::refuse(res, tId == "1" || tId == "2" ? "文件类型不支持" : "上传类型错误", 400);
            UploadStore::Upload upload;
            upload.uId = fields["uId"];
            upload.pId = fields["pId"];
            upload.tId = tId;
            upload.clientName = fileName;
            // The id and stored name come from the store; the client's file name is kept only as
            // data.
            auto kept = store_->save(std::move(upload), *ext, file);
            if (!kept)
                return JsonReply::refuse(res, "保存失败", 500);
            JsonReply::send(res, {{"result", true}, {"id", kept->id}, {"size", kept->size}});
        });
}

} // namespace morvane::service
