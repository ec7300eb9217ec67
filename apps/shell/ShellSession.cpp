/*
 * Connects the browser shell to the running app: it swaps the environment's UI, camera, feedback,
 * picture picker, audio, launcher and web view facilities for browser-backed ones, turns the
 * channel's inputs into calls on the app's screens, and sends state snapshots back. The order is
 * create, then install, then launch; the destructor puts the Linux defaults back. An input is
 * tried first as one of the session's own, then against each screen adapter's open, then against
 * the adapter of the screen on top. Each accepted input calls changed(), which merges any number
 * of changes into one state message posted on the run loop.
 */
#include "shell/ShellSession.h"

#include "app/Launch.h"

#include "ScanComponent/AVCamViewController.h"
#include "ScanComponent/DecodeImageViewController.h"
#include "ScanComponent/HelpViewController.h"
#include "account/Users.h"
#include "create/MakeQRViewController.h"
#include "create/QRViewController.h"
#include "platform/Environment.h"
#include "platform/Imaging.h"
#include "platform/JsonText.h"
#include "platform/PropertyList.h"
#include "platform/Text.h"
#include "platform/linux/LinuxFacilities.h"
#include "services/MyMessageViewController.h"
#include "shell/ShellForms.h"
#include "shell/ShellIo.h"
#include "shell/ShellScreenAdapters.h"
#include "shell/WebFeedback.h"
#include "shell/WebLauncher.h"
#include "store/MessageDB.h"
#include "update/UpdateApp.h"

namespace morvane {

namespace {

using shellio::intOf;
using shellio::refused;

// The shared reply for accepted inputs; refusals are built by refused() with a reason.
const nlohmann::json kOk = {{"ok", true}};

} // namespace

// The session is always owned by a shared_ptr, so weak_from_this and shared_from_this in install,
// changeNotice and pageDelegate have an owner to point to.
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
    // With no current environment there is no facility table left to restore.
    if (!Environment::hasCurrent())
        return;
    Facilities& table = env().facilities();
    // Only the seven facilities that install replaces are reset, each to a freshly built default
    // for the environment's paths and loop; any other entry in the table is left as it is.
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
    // Every callback holds only a weak pointer, so the UI and the facility table never keep the
    // session alive; once it is gone they do nothing, or hand out a HeadlessWebView.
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
        // Ignored for any other tab, after the session is gone, or when the camera screen is
        // already on top.
        if (!self || index != RootViewController::kScanTab || self->topAs<AVCamViewController>())
            return;
        // Deferred to the loop so the closing screen has left the stack first; the conditions are
        // checked again when the post runs, because they may have changed by then.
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
    // Made here and not in the constructor because it needs the environment's loop; sound() and
    // playing() check for null in case they are called before install.
    audio_ = std::make_shared<WebAudio>(env().loop(), channel_);
    audioPanel_ = std::make_unique<ShellAudioPanel>(env().loop(), channel_, audio_);
    table.audio = audio_;
    table.launcher = std::make_shared<WebLauncher>(channel_);
    table.webView = [weak]() -> std::shared_ptr<WebView> {
        auto self = weak.lock();
        if (!self)
            return std::make_shared<HeadlessWebView>();
        // Ids only grow and are never reused; views_ keeps weak pointers, so a command for a page
        // that has closed fails to lock and gets "no such page".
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
    // Queues the first state message, so the browser sees the screens that launch opened.
    changed();
}

MorvaneQRAppDelegate& ShellSession::app() const {
    return application();
}

void ShellSession::willShow(const std::shared_ptr<Screen>& screen) {
    ShellScreenAdapters::of(*screen).willShow(screen, *this);
}

void ShellSession::dismissMe(ScanResultViewController& page, bool) {
    auto& root = app().rootViewController;
    // The page is looked for in the root's modal chain; with no root the loop runs over an empty
    // vector and falls through to ui_->dismiss.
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
    // Merges changes: three changed() calls before the loop runs the post give one post and one
    // sendState.
    if (statePending_)
        return;
    statePending_ = true;
    // The post captures a raw this, so the liveness watch is what stops it from running after the
    // session is destroyed.
    env().loop().post([this, alive = liveness_.watch()] {
        if (!alive)
            return;
        // Cleared before sendState, so a change reported while the state is being built queues
        // another message.
        statePending_ = false;
        sendState();
    });
}

void ShellSession::sendState() {
    channel_.send({{"t", "state"}, {"state", state()}});
}

void ShellSession::connected() {
    // A browser that has just connected gets the whole state at once instead of waiting for a
    // change.
    sendState();
}

std::optional<std::string> ShellSession::pageCopy(const std::string& url) const {
    // The first open view holding a copy of the url answers; closed views are skipped.
    for (const auto& [id, weak] : views_)
        if (auto view = weak.lock())
            if (auto text = view->copyOf(url))
                return text;
    return std::nullopt;
}

nlohmann::json ShellSession::viewOf(WebView* view) const {
    if (auto shell = dynamic_cast<ShellWebView*>(view))
        return shell->describe();
    // Null for any view that is not a ShellWebView, such as the HeadlessWebView handed out after
    // the session is gone.
    return nullptr;
}

std::optional<std::string> ShellSession::frameUrl(const std::string& url) const {
    return frameUrl_ ? frameUrl_(url) : std::nullopt;
}

std::function<void()> ShellSession::changeNotice() {
    std::weak_ptr<ShellSession> weak = weak_from_this();
    return [weak] {
        if (auto self = weak.lock())
            self->changed();
    };
}

std::shared_ptr<ResultPageDelegate> ShellSession::pageDelegate() {
    // The session is itself the result pages' delegate and shares its own ownership with them.
    return std::static_pointer_cast<ResultPageDelegate>(shared_from_this());
}

void ShellSession::pageShown(const ScanResultViewController& page) {
    if (resultPageShown)
        resultPageShown(page);
}

void ShellSession::dismiss(const std::shared_ptr<Screen>& screen) {
    if (app().rootViewController)
        app().rootViewController->dismissMe(screen);
}

nlohmann::json ShellSession::describe(const WebUi::Shown& shown) const {
    const ShellScreenAdapter& adapter = ShellScreenAdapters::of(*shown.screen);
    nlohmann::json d = adapter.describe(shown.screen, *this);
    // These common fields are written after the adapter's description, so they replace any keys of
    // the same name that it set.
    d["id"] = shown.id;
    d["name"] = shown.screen->screenName();
    d["pushed"] = shown.pushed;
    d["kind"] = adapter.kind();
    return d;
}

nlohmann::json ShellSession::state() const {
    nlohmann::json screens = nlohmann::json::array();
    for (const auto& shown : ui_->stack())
        screens.push_back(describe(shown));
    const auto& root = app().rootViewController;
    const AVCamViewController::FeedbackSettings feedback = AVCamViewController::feedbackSettings();
    // Without a root the tab is -1, the tab screen is empty and the flags are false; "installing"
    // is true only when installed and progress is still below 1.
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
            {"messages",
             {{"unread", MessageDB::NewMessageCount()}, {"image", MyMessageViewController::newMessageImage()}}}};
}

nlohmann::json ShellSession::frame(const CameraFrame& frame) {
    const bool delivered = camera_->deliver(frame);
    return {{"delivered", delivered}};
}

nlohmann::json ShellSession::picture(const std::string& bytes) {
    // A page's pending "photo" request takes precedence over an open decode screen.
    if (picker_->waiting()) // a page's "photo" asked for it
        return picker_->answer(bytes) ? kOk : refused("not a PNG or JPEG picture");
    auto decode = topAs<DecodeImageViewController>();
    if (!decode)
        return refused("no picture decode is open");
    auto load = imaging::decode(bytes);
    if (!load) {
        // A picture that does not decode cancels the decode screen's pick, so it is not left
        // waiting, and the decoder's error is returned.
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

nlohmann::json ShellSession::input(const nlohmann::json& in) {
    const std::string type = jsonTextOf(in, "type");
    if (type == "active") {
        // The window came into view or took the focus. That by itself changes nothing to
        // draw: a redraw now would replace the dialog under the very click that moved the
        // focus, and lose it. What becoming active starts reports its own changes.
        app().applicationDidBecomeActive();
        return kOk;
    }
    // Each adapter's open is tried in turn, and the first one that answers wins; once out is set
    // the rest of the loop does nothing.
    std::optional<nlohmann::json> out = sessionInput(type, in);
    // An entry of a tab opens its screen whatever is shown; any other input goes to the
    // screen on top.
    for (const ShellScreenAdapter* adapter : ShellScreenAdapters::all())
        if (!out)
            out = adapter->open(in, *this);
    if (auto top = ui_->top(); !out && top)
        out = ShellScreenAdapters::of(*top).input(top, in, *this);
    if (!out)
        return refused("no screen shown takes the input \"" + type + "\"");
    // Only accepted inputs report a change; every refusal has returned before this point.
    changed();
    return *out;
}

// The inputs that are the session's own: dialogs, tabs, the browser's camera and
// microphone, page commands, the forms and switches of "More", and the close of the top
// screen (as its adapter closes it).
std::optional<nlohmann::json> ShellSession::sessionInput(const std::string& type, const nlohmann::json& in) {
    auto& root = app().rootViewController;
    if (type == "answer") {
        if (!ui_->answer(intOf(in, "id"), in.contains("value") ? in["value"] : nlohmann::json()))
            return refused("no such dialog");
    } else if (type == "tab") {
        const int index = intOf(in, "index");
        // Only tabs 0 to 2 exist; for example, index 3 or a missing root is refused.
        if (!root || index < 0 || index > 2)
            return refused("no such tab");
        root->selectTabBarButton(index);
    } else if (type == "cameraCaps") {
        // A missing key counts as not available.
        camera_->torchAvailable = in.value("torch", false);
        camera_->focusAvailable = in.value("focus", false);
    } else if (type == "microphone" && audio_) {
        audio_->setMicrophone(in.value("available", false));
    } else if (type == "command") {
        auto it = views_.find(intOf(in, "view"));
        auto view = it == views_.end() ? nullptr : it->second.lock();
        if (!view)
            return refused("no such page");
        view->pageNavigation(jsonTextOf(in, "url"));
    } else if (type == "make") {
        // make and more return their own replies, refusals included, rather than the common kOk.
        return makeInput(in);
    } else if (type == "more") {
        return moreInput(in);
    } else if (type == "close") {
        // A close with nothing shown still answers ok.
        if (auto top = ui_->top())
            ShellScreenAdapters::of(*top).close(top, *this);
    } else if (type == "capture") {
        picker_->answer(std::nullopt); // the picker was cancelled
    } else {
        return std::nullopt;
    }
    return kOk;
}

nlohmann::json ShellSession::makeInput(const nlohmann::json& in) {
    // Each request builds a fresh form for the row and runs viewDidLoad so that its fields exist
    // before fill; the reply carries the code's text and its PNG in base64.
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
            // The failure is shown to the user as a notice as well as returned as a refusal.
            ui_->notice("提示", "设置未能保存: " + file.string());
            return refused("the settings could not be written to " + file.string());
        }
        return kOk;
    }
    if (action == "help") {
        // The kind defaults to 1; an unknown kind presents nothing but still answers ok.
        if (auto page = RootViewController::helpPage(in.value("kind", 1)))
            ui_->present(std::make_shared<HelpViewController>(*page));
        return kOk;
    }
    if (action == "version") {
        // The reply is ok whatever the check finds.
        UpdateApp().check(nullptr);
        return kOk;
    }
    // An action other than settings, help or version is refused.
    return refused("unknown action");
}

} // namespace morvane
