#include "shell/ShellSession.h"

#include "app/Launch.h"

#include "ScanComponent/AVCamViewController.h"
#include "ScanComponent/DecodeImageViewController.h"
#include "ScanComponent/HelpViewController.h"
#include "ScanComponent/InputViewController.h"
#include "bridge/AudioView.h"
#include "bridge/CommonWebViewController.h"
#include "create/MakeQRViewController.h"
#include "create/QRViewController.h"
#include "platform/Environment.h"
#include "platform/Imaging.h"
#include "platform/JsonText.h"
#include "platform/PropertyList.h"
#include "platform/Text.h"
#include "platform/linux/LinuxFacilities.h"
#include "scanresult/ScanType.h"
#include "shell/ShellForms.h"
#include "shell/ShellIo.h"
#include "shell/ShellPersonalScreens.h"
#include "shell/ShellShareShopScreens.h"
#include "shell/WebFeedback.h"
#include "shell/WebLauncher.h"
#include "store/CategaryViewController.h"
#include "update/UpdateApp.h"

namespace morvane {

namespace {

using shellio::intOf;
using shellio::refused;

const nlohmann::json kOk = {{"ok", true}};

std::vector<std::string> kindNames() {
    std::vector<std::string> names;
    for (const auto& kind : ScanType::allTypes())
        names.push_back(kind.type_ch.value_or(""));
    return names;
}

nlohmann::json record(const ScanData& d) {
    return {{"id", d.m_id},
            {"kind", d.scanType_ch.value_or("")},
            {"summary", d.summary.value_or("")},
            {"code", d.scanCode.value_or("")},
            {"date", d.scanDate.value_or("")},
            {"time", d.scanTime.value_or("")}};
}

} // namespace

std::shared_ptr<ShellSession> ShellSession::create(ShellChannel& channel, ShellWebView::FrameUrl frameUrl) {
    return std::shared_ptr<ShellSession>(new ShellSession(channel, std::move(frameUrl)));
}

ShellSession::ShellSession(ShellChannel& channel, ShellWebView::FrameUrl frameUrl)
    : channel_(channel), frameUrl_(std::move(frameUrl)), ui_(std::make_shared<WebUi>(channel)),
      camera_(std::make_shared<WebCamera>(channel)), feedback_(std::make_shared<WebFeedback>(channel)),
      picker_(std::make_shared<WebPicturePicker>(channel)) {}

// The browser's facilities point back at this session's channel: they leave with it, so
// nothing that runs later (the environment's own teardown included) reaches them.
ShellSession::~ShellSession() {
    if (!Environment::hasCurrent())
        return;
    Facilities& table = env().facilities();
    const Facilities defaults = linuxFacilities(env().paths(), env().loop());
    table.ui = defaults.ui;
    table.camera = defaults.camera;
    table.feedback = defaults.feedback;
    table.picturePicker = defaults.picturePicker;
    table.audio = defaults.audio;
    table.webView = defaults.webView;
    table.launcher = defaults.launcher;
}

void ShellSession::install() {
    std::weak_ptr<ShellSession> weak = weak_from_this();
    ui_->changed = [weak] {
        if (auto self = weak.lock())
            self->changed();
    };
    ui_->willShow = [weak](const std::shared_ptr<Screen>& screen) {
        if (auto self = weak.lock())
            self->willShow(screen);
    };
    // A screen that closes itself and names the camera tab brings the camera back.
    ui_->tabSelected = [weak](int index) {
        auto self = weak.lock();
        if (!self || index != RootViewController::kScanTab || self->topAs<AVCamViewController>())
            return;
        env().loop().post([weak] {
            auto s = weak.lock();
            // Not while the root's own camera is on its way (the loading view shows).
            if (s && s->ui_->stack().empty() && s->app().rootViewController &&
                s->app().rootViewController->tabBarButtonSelect == RootViewController::kScanTab &&
                !s->app().rootViewController->loadingShown)
                s->app().rootViewController->pushAVCamViewController();
        });
    };
    // The camera tab and a page's "scan" film with the browser's camera.
    Facilities& table = env().facilities();
    table.ui = ui_;
    table.camera = camera_;
    table.feedback = feedback_;
    table.picturePicker = picker_;
    audio_ = std::make_shared<WebAudio>(env().loop(), channel_);
    audioPanel_ = std::make_unique<ShellAudioPanel>(env().loop(), channel_, audio_);
    table.audio = audio_;
    table.launcher = std::make_shared<WebLauncher>(channel_);
    table.webView = [weak]() -> std::shared_ptr<WebView> {
        auto self = weak.lock();
        if (!self)
            return std::make_shared<HeadlessWebView>();
        const int id = self->nextView_++;
        auto view = std::make_shared<ShellWebView>(id, self->channel_, self->frameUrl_, [weak] {
            if (auto s = weak.lock())
                s->changed();
        });
        self->views_[id] = view;
        return view;
    };
}

void ShellSession::launch() {
    morvane::launch(LaunchDepth::Application);
    changed();
}

MorvaneQRAppDelegate& ShellSession::app() const {
    return application();
}

void ShellSession::willShow(const std::shared_ptr<Screen>& screen) {
    if (auto page = std::dynamic_pointer_cast<ScanResultViewController>(screen)) {
        if (!page->delegate.lock())
            page->delegate = std::static_pointer_cast<ResultPageDelegate>(shared_from_this());
        page->viewDidLoad();
        if (resultPageShown)
            resultPageShown(*page);
    } else if (auto qr = std::dynamic_pointer_cast<QRViewController>(screen)) {
        qr->viewDidLoad();
    } else if (auto decode = std::dynamic_pointer_cast<DecodeImageViewController>(screen)) {
        ShellChannel* channel = &channel_;
        decode->presentPicker = [channel] { channel->send({{"t", "pickPicture"}}); };
    } else if (auto web = std::dynamic_pointer_cast<CommonWebViewController>(screen)) {
        web->viewDidLoad();
    } else if (auto panel = std::dynamic_pointer_cast<AudioView>(screen)) {
        std::weak_ptr<ShellSession> weak = weak_from_this();
        audioPanel_->watch(panel, [weak] {
            if (auto self = weak.lock())
                self->changed();
        });
    }
}

void ShellSession::dismissMe(ScanResultViewController& page, bool) {
    auto& root = app().rootViewController;
    for (const auto& shown : root ? root->modalChain : std::vector<std::shared_ptr<Screen>>{}) {
        if (shown.get() == &page) {
            root->dismissMe(shown);
            return;
        }
    }
    // Opened from "My": it closes without bringing the camera.
    ui_->dismiss();
}

void ShellSession::changed() {
    if (statePending_)
        return;
    statePending_ = true;
    env().loop().post([this, alive = liveness_.watch()] {
        if (!alive)
            return;
        statePending_ = false;
        sendState();
    });
}

void ShellSession::sendState() {
    channel_.send({{"t", "state"}, {"state", state()}});
}

void ShellSession::connected() {
    sendState();
}

std::optional<std::string> ShellSession::pageCopy(const std::string& url) const {
    for (const auto& [id, weak] : views_)
        if (auto view = weak.lock())
            if (auto text = view->copyOf(url))
                return text;
    return std::nullopt;
}

nlohmann::json ShellSession::viewOf(WebView* view) const {
    if (auto shell = dynamic_cast<ShellWebView*>(view))
        return shell->describe();
    return nullptr;
}

nlohmann::json ShellSession::describe(const WebUi::Shown& shown) const {
    const auto& s = shown.screen;
    nlohmann::json d = {{"id", shown.id}, {"name", s->screenName()}, {"pushed", shown.pushed}};
    if (auto cam = std::dynamic_pointer_cast<AVCamViewController>(s)) {
        const OverlayView& o = *cam->videoPreviewView;
        d["kind"] = "camera";
        d["mode"] = o.scanType;
        d["reduced"] = o.reduced;
        d["menuOpen"] = o.menuOpen;
        d["helpVisible"] = o.helpVisible;
        d["shotVisible"] = o.shotVisible;
        d["hint"] = o.shangjieLabel;
        d["hintImage"] = o.tishiImage;
        d["hintRedFrame"] = o.hintRedFrame;
        d["torch"] = {{"picture", o.torchPicture},
                      {"title", o.torchTitle},
                      {"color", o.torchTitleColor},
                      {"on", o.isOpenLight},
                      {"available", camera_->hasTorch()}};
        d["focus"] = {{"x", cam->focusView.x},
                      {"y", cam->focusView.y},
                      {"side", cam->focusView.side},
                      {"hidden", cam->focusView.hidden}};
        d["running"] = camera_->running();
        d["decoding"] = cam->decoding;
    } else if (auto page = std::dynamic_pointer_cast<ScanResultViewController>(s)) {
        d["kind"] = "result";
        d["title"] = page->navTitleLabel;
        d["right"] = {{"title", page->rightButton.title}, {"hidden", page->rightButton.hidden}};
        d["address"] = page->loadedUrl;
        EMWebView* pageView = ShellShareShopScreens::pageOf(s);
        d["view"] = pageView ? viewOf(&pageView->view()) : nlohmann::json();
        d["toolbar"] = ShellShareShopScreens::toolbar(pageView);
        if (page->webView())
            d["pageTitle"] = page->webView()->evaluate("document.title");
    } else if (auto help = std::dynamic_pointer_cast<HelpViewController>(s)) {
        d["kind"] = "help";
        const auto src = frameUrl_ ? frameUrl_(help->page) : std::nullopt;
        d["src"] = src ? nlohmann::json(*src) : nlohmann::json();
    } else if (auto web = std::dynamic_pointer_cast<CommonWebViewController>(s)) {
        d["kind"] = "web";
        d["title"] = web->titleLabel;
        d["view"] = web->comWebView() ? viewOf(&web->comWebView()->view()) : nlohmann::json();
        d["toolbar"] = ShellShareShopScreens::toolbar(web->comWebView());
        if (web->comWebView())
            d["pageTitle"] = web->comWebView()->evaluate("document.title");
    } else if (auto input = std::dynamic_pointer_cast<InputViewController>(s)) {
        d["kind"] = "input";
        d["text"] = input->inputTextField;
        d["label"] = input->inputLabel;
    } else if (auto decode = std::dynamic_pointer_cast<DecodeImageViewController>(s)) {
        d["kind"] = "decode";
        d["info"] = decode->infoLabel;
        d["pictureShown"] = decode->pictureShown;
    } else if (auto list = std::dynamic_pointer_cast<CategaryViewController>(s)) {
        d["kind"] = "list";
        d["title"] = list->title();
        d["kinds"] = list->kinds();
        d["currentKind"] = list->currentKind();
        d["view"] = list->tableViewSelect();
        d["search"] = list->searchText();
        d["editing"] = list->isEditing();
        d["hasNext"] = list->paging().hasNext();
        d["count"] = list->paging().count();
        nlohmann::json sections = nlohmann::json::array();
        for (const auto& section : list->sections()) {
            nlohmann::json records = nlohmann::json::array();
            for (const auto& r : section.records)
                records.push_back(record(r));
            sections.push_back({{"title", section.title}, {"records", records}});
        }
        d["sections"] = sections;
    } else if (auto qr = std::dynamic_pointer_cast<QRViewController>(s)) {
        d["kind"] = "qr";
        d["text"] = qr->qrString;
        d["png"] = qr->qrImageView.shown() ? text::base64(qr->qrImageView.png) : "";
        d["saved"] = qr->feedback ? nlohmann::json{{"mark", qr->feedback->mark}, {"text", qr->feedback->text}}
                                  : nlohmann::json();
    } else if (auto personal = ShellPersonalScreens::describe(s)) {
        d.update(*personal);
    } else if (auto panel = ShellAudioPanel::describe(s)) {
        d.update(*panel);
    } else if (!ShellShareShopScreens::describe(s, d, [this](WebView* view) { return viewOf(view); })) {
        d["kind"] = "other";
    }
    return d;
}

nlohmann::json ShellSession::state() const {
    nlohmann::json screens = nlohmann::json::array();
    for (const auto& shown : ui_->stack())
        screens.push_back(describe(shown));
    const auto& root = app().rootViewController;
    const AVCamViewController::FeedbackSettings feedback = AVCamViewController::feedbackSettings();
    return {{"tab", root ? root->tabBarButtonSelect : -1},
            {"tabScreen", root ? root->tabScreen : ""},
            {"tabBarHidden", root ? root->tabBarHidden : false},
            {"loading", root ? root->loadingShown : false},
            {"installing", app().installed && app().installProgress < 1},
            {"installProgress", app().installProgress},
            {"screens", screens},
            {"dialogs", ui_->dialogs()},
            {"progress", ui_->progress()},
            {"settings", {{"ring", feedback.ring}, {"vibrate", feedback.vibrate}}},
            {"makeKinds", ShellForms::describeKinds()},
            {"messages", ShellPersonalScreens::myTab()}};
}

nlohmann::json ShellSession::frame(const CameraFrame& frame) {
    const bool delivered = camera_->deliver(frame);
    return {{"delivered", delivered}};
}

nlohmann::json ShellSession::picture(const std::string& bytes) {
    if (picker_->waiting()) // a page's "photo" asked for it
        return picker_->answer(bytes) ? kOk : refused("not a PNG or JPEG picture");
    auto decode = topAs<DecodeImageViewController>();
    if (!decode)
        return refused("no picture decode is open");
    auto load = imaging::decode(bytes);
    if (!load) {
        decode->imagePickerCancelled();
        return refused(load.error);
    }
    decode->imagePicked(std::move(*load.image));
    return kOk;
}

nlohmann::json ShellSession::sound(const std::string& pcm) {
    return audio_ && audio_->samples(pcm) ? kOk : refused("no recording is under way");
}

std::optional<std::string> ShellSession::playing() const {
    return audio_ ? audio_->playing() : std::nullopt;
}

void ShellSession::closeTop() {
    auto top = ui_->top();
    if (!top || ShellPersonalScreens::close(top))
        return;
    if (auto help = std::dynamic_pointer_cast<HelpViewController>(top); help && help->close())
        return; // a page's scan command opens its camera again
    if (auto panel = std::dynamic_pointer_cast<AudioView>(top)) {
        panel->cancleClick();
        return;
    }
    if (auto page = std::dynamic_pointer_cast<ScanResultViewController>(top))
        page->back_Button();
    else if (auto input = std::dynamic_pointer_cast<InputViewController>(top))
        input->backClick();
    else if (auto decode = std::dynamic_pointer_cast<DecodeImageViewController>(top))
        decode->backClick();
    else if (auto list = std::dynamic_pointer_cast<CategaryViewController>(top))
        ui_->dismiss();
    else if (auto qr = std::dynamic_pointer_cast<QRViewController>(top))
        qr->backAction();
    else if (auto web = std::dynamic_pointer_cast<CommonWebViewController>(top))
        web->closeClick();
    else if (ShellShareShopScreens::close(top))
        return;
    else if (app().rootViewController)
        app().rootViewController->dismissMe(top);
}

nlohmann::json ShellSession::input(const nlohmann::json& in) {
    const std::string type = jsonTextOf(in, "type");
    auto& root = app().rootViewController;
    nlohmann::json out = kOk;
    if (type == "answer") {
        if (!ui_->answer(intOf(in, "id"), in.contains("value") ? in["value"] : nlohmann::json()))
            out = refused("no such dialog");
    } else if (type == "tab") {
        const int index = intOf(in, "index");
        if (!root || index < 0 || index > 2)
            return refused("no such tab");
        root->selectTabBarButton(index);
    } else if (type == "camera") {
        out = cameraInput(in);
    } else if (type == "active") {
        app().applicationDidBecomeActive(); // the window came into view or took the focus
    } else if (type == "cameraCaps") {
        camera_->torchAvailable = in.value("torch", false);
        camera_->focusAvailable = in.value("focus", false);
    } else if (type == "result") {
        auto page = topAs<ScanResultViewController>();
        if (!page)
            return refused("no result page is open");
        if (jsonTextOf(in, "action") == "right")
            page->rightButtonClick();
        else
            page->back_Button();
    } else if (type == "command") {
        auto it = views_.find(intOf(in, "view"));
        auto view = it == views_.end() ? nullptr : it->second.lock();
        if (!view)
            return refused("no such page");
        view->pageNavigation(jsonTextOf(in, "url"));
    } else if (type == "manual") {
        auto input = topAs<InputViewController>();
        if (!input)
            return refused("no manual entry is open");
        const std::string action = jsonTextOf(in, "action");
        if (action == "text") {
            const std::string text = jsonTextOf(in, "text");
            const size_t length = input->inputTextField.size();
            const bool accepted = input->shouldChangeCharacters(0, length, text);
            out["accepted"] = accepted;
        } else if (action == "search") {
            input->searchClick();
        }
    } else if (type == "list") {
        out = listInput(in);
    } else if (type == "my") {
        auto list = jsonTextOf(in, "open") == "favourites" ? MyCollectionViewController(kindNames())
                                                           : MyHistoryViewController(kindNames());
        std::weak_ptr<ShellSession> weak = weak_from_this();
        list->onOpenRecord = [weak](const ScanData& record) {
            if (auto self = weak.lock())
                self->ui_->push(ScanResultViewController::fromHistory(record)); // onto the list
        };
        list->onCheckNetwork = MorvaneQRAppDelegate::postNetworkStatus;
        list->viewDidLoad();
        ui_->present(list);
    } else if (type == "make") {
        out = makeInput(in);
    } else if (type == "more") {
        out = moreInput(in);
    } else if (ShellPersonalScreens::handles(type)) {
        std::weak_ptr<ShellSession> weak = weak_from_this();
        out = ShellPersonalScreens::input(in, *ui_, [weak] {
            if (auto self = weak.lock())
                self->changed();
        });
    } else if (type == "close") {
        closeTop();
    } else if (type == "capture") {
        picker_->answer(std::nullopt); // the picker was cancelled
    } else if (type == "audio") {
        out = audioPanel_->input(in, ui_->top());
    } else if (auto answer = ShellShareShopScreens::input(type, in, *ui_)) {
        out = *answer;
    } else {
        return refused("unknown input \"" + type + "\"");
    }
    changed();
    return out;
}

nlohmann::json ShellSession::cameraInput(const nlohmann::json& in) {
    auto cam = topAs<AVCamViewController>();
    if (!cam)
        return refused("the camera is not open");
    OverlayView& overlay = *cam->videoPreviewView;
    const std::string action = jsonTextOf(in, "action");
    if (action == "button") {
        const int tag = intOf(in, "tag");
        if (tag == OverlayView::kBarcodeTag || tag == OverlayView::kQrTag)
            overlay.switchQRorOne(tag);
        else if (tag >= OverlayView::kTorchTag && tag <= OverlayView::kCancelTag)
            overlay.clickBtn(tag);
        else
            return refused("no such button");
    } else if (action == "menu") {
        overlay.setMenuOpen(in.value("open", false));
    } else if (action == "menuEntry") {
        overlay.chooseMenuEntry(intOf(in, "index"));
    } else if (action == "tap") {
        cam->viewWidth = in.value("width", cam->viewWidth);
        cam->viewHeight = in.value("height", cam->viewHeight);
        cam->singleTap(in.value("x", 0.0), in.value("y", 0.0));
    } else if (action == "size") {
        cam->viewWidth = in.value("width", cam->viewWidth);
        cam->viewHeight = in.value("height", cam->viewHeight);
    } else {
        return refused("unknown camera action");
    }
    return kOk;
}

nlohmann::json ShellSession::listInput(const nlohmann::json& in) {
    auto list = topAs<CategaryViewController>();
    if (!list)
        return refused("no list is open");
    const std::string action = jsonTextOf(in, "action");
    const int section = intOf(in, "section"), row = intOf(in, "row");
    if (action == "kind")
        list->selectKind(size_t(std::max(0, intOf(in, "index", 0))));
    else if (action == "view")
        list->setTableViewSelect(intOf(in, "view", 0));
    else if (action == "search")
        list->searchTextChanged(jsonTextOf(in, "text"));
    else if (action == "more")
        return {{"ok", list->loadNextPage()}};
    else if (action == "delete" && section >= 0 && row >= 0)
        list->deleteRecord(size_t(section), size_t(row));
    else if (action == "open" && section >= 0 && row >= 0)
        list->selectRecord(size_t(section), size_t(row));
    else if (action == "edit")
        list->setEditing(!list->isEditing());
    else if (action == "back")
        list->backButtonTapped();
    else
        return refused("unknown list action");
    return kOk;
}

nlohmann::json ShellSession::makeInput(const nlohmann::json& in) {
    auto form = MakeQRViewController::makeForm(intOf(in, "row"));
    if (!form)
        return refused("no such kind");
    form->viewDidLoad();
    std::string problem;
    if (!ShellForms::fill(*form, in.value("fields", nlohmann::json::object()), problem))
        return refused(problem);
    auto shown = form->generateQRAction();
    if (!shown)
        return refused("the form was not accepted");
    return {{"ok", true}, {"text", shown->qrString}, {"png", text::base64(shown->qrImageView.png)}};
}

nlohmann::json ShellSession::moreInput(const nlohmann::json& in) {
    const std::string action = jsonTextOf(in, "action");
    if (action == "settings") {
        // The switches write the file the camera reads its feedback from.
        AVCamViewController::FeedbackSettings now = AVCamViewController::feedbackSettings();
        const auto file = env().paths().documents / AVCamViewController::kSetupPlist;
        nlohmann::json plist = readPropertyList(file).value_or(nlohmann::json::object());
        if (!plist.is_object())
            plist = nlohmann::json::object();
        plist[AVCamViewController::kRingKey] = in.value("ring", now.ring);
        plist[AVCamViewController::kVibrateKey] = in.value("vibrate", now.vibrate);
        if (!writePropertyList(file, plist)) {
            ui_->notice("提示", "设置未能保存: " + file.string());
            return refused("the settings could not be written to " + file.string());
        }
        return kOk;
    }
    if (action == "help") {
        if (auto page = RootViewController::helpPage(in.value("kind", 1)))
            ui_->present(std::make_shared<HelpViewController>(*page));
        return kOk;
    }
    if (action == "version") {
        UpdateApp().check(nullptr);
        return kOk;
    }
    if (action == "save") {
        auto qr = topAs<QRViewController>();
        if (!qr)
            return refused("no code is shown");
        qr->saveImageToAlbum();
        return kOk;
    }
    return refused("unknown action");
}

} // namespace morvane
