/*
 * Backs the profile screen. make fills the fields from the stored user info, and
 * shouldChangeCharacters limits each keystroke by field. uploadClick builds the info map, stores a
 * copy locally and posts it as JSON. uploadHeadPicture scales and encodes the picture, writes it
 * to the head-picture path, then uploads it as a multipart form. Both uploads report their outcome
 * through a copy of `finished` taken when they start.
 */
#include "account/CompleteInformationViewController.h"

#include "account/AccountInput.h"
#include "account/AccountRequest.h"
#include "account/DefaultNickName.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Text.h"

namespace morvane {

namespace {
constexpr const char* kTitle = "温馨提示";
}

int CompleteInformationViewController::limit(Field field) {
    switch (field) {
    case Field::NickName:
        return 12;
    case Field::DisplaySignature:
    case Field::Email:
    case Field::Address:
        return 50;
    default:
        // Fields without a limit get 2^20, far beyond any edit.
        return 1 << 20;
    }
}

bool CompleteInformationViewController::shouldChangeCharacters(Field field, const std::string& current,
                                                               const std::string& replacement) {
    return AccountInput::acceptsProfileEdit(current, replacement, limit(field));
}

bool CompleteInformationViewController::canOpen() {
    // Any status other than LoggedOut may open the screen.
    if (Users::shared().userAccountStatus() != Users::LoggedOut)
        return true;
    env().ui().notice(kTitle, "请登录帐号");
    return false;
}

std::shared_ptr<CompleteInformationViewController> CompleteInformationViewController::make() {
    auto screen = std::make_shared<CompleteInformationViewController>();
    Users& users = Users::shared();
    // An empty stored nickname falls back to the default nickname, which is created and stored on
    // first use.
    screen->nickName = users.userNickName().empty() ? userDefaultNickName() : users.userNickName();
    // Without stored info, the other fields keep their empty strings and zeros.
    if (auto info = users.getUserInfo()) {
        screen->displaySignature = info->displaySignature;
        screen->email = info->email;
        screen->cardNum = info->cardNum;
        screen->hobby = info->hobby;
        screen->addr = info->addr;
        screen->cardType = info->cardType;
        screen->eduType = info->eduType;
        screen->jobType = info->jobType;
        screen->constellation = info->constellation;
        screen->incomeType = info->incomeType;
        screen->brithday = info->brithday;
        screen->local = info->local;
        screen->sex = info->gender;
        screen->marry = info->marry;
    }
    return screen;
}

nlohmann::json CompleteInformationViewController::infoMap() const {
    nlohmann::json map = nlohmann::json::object();
    const std::pair<const char*, const std::string*> texts[] = {{"addr", &addr},
                                                                {"brithday", &brithday},
                                                                {"cardNum", &cardNum},
                                                                {"cardType", &cardType},
                                                                {"constellation", &constellation},
                                                                {"displaySignature", &displaySignature},
                                                                {"eduType", &eduType},
                                                                {"email", &email},
                                                                {"hobby", &hobby},
                                                                {"jobType", &jobType},
                                                                {"incomeType", &incomeType},
                                                                {"local", &local}};
    // Empty text fields are left out. marrey, sex and accountNumber are always written, and
    // nickname only when it is set.
    for (const auto& [key, value] : texts)
        if (!value->empty())
            map[key] = *value;
    map["marrey"] = marry; // the service's key for the marriage value
    map["sex"] = sex;
    map["accountNumber"] = env().preferences().getString(Users::kAccountNumber);
    if (!nickName.empty())
        map["nickname"] = nickName;
    return map;
}

void CompleteInformationViewController::uploadClick() {
    nlohmann::json map = infoMap();
    nlohmann::json local = map;
    // The local copy holds the marriage value under both "marrey" and "marry".
    local["marry"] = marry;
    Users::shared().setUserInfo(local);

    nlohmann::json info = map;
    // The nickname is removed from userInfo because the body carries it at the top level, even
    // when it is empty.
    info.erase("nickname");
    const nlohmann::json body = {{"nickname", nickName},
                                 {"accountNumber", env().preferences().getString(Users::kAccountNumber)},
                                 {"imei", env().preferences().getString(Users::kUserIMEI)},
                                 {"userInfo", info}};
    env().ui().showProgress("正在上传数据...", -1);
    // `finished` is copied when the request is sent, so replacing it afterwards does not affect
    // this upload. Success needs a JSON object reply with result true or 1; only then is the
    // screen popped.
    AccountRequest::send(AccountRequest::json(kUpdatePath, body), [done = finished](HttpResponse response) {
        Ui& ui = env().ui();
        ui.hideProgress();
        auto reply = AccountRequest::object(response);
        const bool ok = reply && AccountRequest::succeeded(*reply);
        ui.notice(kTitle, ok ? "完善资料上传成功" : "完善资料上传失败");
        if (ok)
            ui.pop();
        if (done)
            done(ok);
    });
}

void CompleteInformationViewController::uploadHeadPicture(const Image& picture) {
    Ui& ui = env().ui();
    // Copying `finished` keeps the callbacks from capturing `this`.
    auto done = finished;
    auto fail = [&ui, done] {
        ui.notice(kTitle, "头像上传失败");
        if (done)
            done(false);
    };
    const std::string png =
        picture.empty() ? "" : imaging::encodePng(imaging::scale(picture, kHeadPicSize, kHeadPicSize, true));
    auto file = Users::shared().headPicPath();
    // Failure is reported for an empty picture, a failed encode, a missing head-picture path or a
    // failed write, and nothing is sent in these cases.
    if (png.empty() || !file || !writeFileAtomic(*file, png))
        return fail();
    HttpRequest request =
        AccountRequest::query(kHeadPicPath, {{"imei", env().preferences().getString(Users::kUserIMEI)}});
    // The same PNG bytes that were written to the file go out as the multipart field "png", under
    // the file's name.
    request.multipart.push_back({"png", file->filename().string(), "image/png", png});
    AccountRequest::send(std::move(request), [done](HttpResponse response) {
        auto reply = AccountRequest::object(response);
        const bool ok = reply && AccountRequest::succeeded(*reply);
        env().ui().notice(kTitle, ok ? "头像上传成功" : "头像上传失败");
        if (done)
            done(ok);
    });
}

} // namespace morvane
