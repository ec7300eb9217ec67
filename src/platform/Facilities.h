#pragma once
// The table of platform facilities one running client uses.
#include <functional>
#include <memory>

namespace morvane {

class AddressBook;
class Alipay;
class Audio;
class Camera;
class Composer;
class Feedback;
class Http;
class Launcher;
class MediaPlayer;
class Notifier;
class PartnerLookup;
class Pasteboard;
class PicturePicker;
class SinaWeibo;
class Ui;
class WeChat;
class WebView;

// Every facility the client reaches through the environment, in one value. A front end
// fills the entries it serves itself (the browser's Ui, camera and web views; a test's
// fakes), the launch fills every entry left empty with the Linux defaults, and the
// environment keeps the table for the client's whole life. A front end or a test may
// replace an entry later; nobody reaches a facility any other way.
struct Facilities {
    std::shared_ptr<Ui> ui;
    std::shared_ptr<Http> http;
    // Makes each new web view.
    std::function<std::shared_ptr<WebView>()> webView;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Feedback> feedback;
    std::shared_ptr<Audio> audio;
    std::shared_ptr<MediaPlayer> mediaPlayer;
    std::shared_ptr<PicturePicker> picturePicker;
    std::shared_ptr<Launcher> launcher;
    std::shared_ptr<Composer> composer;
    std::shared_ptr<AddressBook> addressBook;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<Notifier> notifier;
    // The outside services: their libraries on a phone, stand-ins here.
    std::shared_ptr<WeChat> weChat;
    std::shared_ptr<SinaWeibo> sinaWeibo;
    std::shared_ptr<Alipay> alipay;
    // The partner picture-recognition client (the scan component's own when empty).
    std::shared_ptr<PartnerLookup> partnerLookup;

    // Every entry still empty takes the one of `defaults`.
    void fillFrom(const Facilities& defaults) {
        auto fill = [](auto& mine, const auto& theirs) {
            if (!mine)
                mine = theirs;
        };
        fill(ui, defaults.ui);
        fill(http, defaults.http);
        fill(webView, defaults.webView);
        fill(camera, defaults.camera);
        fill(feedback, defaults.feedback);
        fill(audio, defaults.audio);
        fill(mediaPlayer, defaults.mediaPlayer);
        fill(picturePicker, defaults.picturePicker);
        fill(launcher, defaults.launcher);
        fill(composer, defaults.composer);
        fill(addressBook, defaults.addressBook);
        fill(pasteboard, defaults.pasteboard);
        fill(notifier, defaults.notifier);
        fill(weChat, defaults.weChat);
        fill(sinaWeibo, defaults.sinaWeibo);
        fill(alipay, defaults.alipay);
        fill(partnerLookup, defaults.partnerLookup);
    }
};

} // namespace morvane
