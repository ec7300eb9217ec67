/*
 * Keeps the key-to-handler registry behind the bridge and the helpers every handler shares. The
 * registry is built lazily on the first registration, snapshot or lookup. It first takes a fresh
 * object from each factory of the common set, then one from each factory of the start-up class
 * list, so a key in both lists ends up with the start-up list's object. Two locks guard the state:
 * the class list's mutex and the registry's recursive mutex. Handlers keep a weak host reference,
 * answer the page through callBack and quote outside text with quotedForScript.
 */
#include "bridge/HandleAct.h"

#include "bridge/HandleAddContact.h"
#include "bridge/HandleAlert.h"
#include "bridge/HandleApp.h"
#include "bridge/HandleAudio.h"
#include "bridge/HandleBack.h"
#include "bridge/HandleBrowser.h"
#include "bridge/HandleCopy.h"
#include "bridge/HandleFavorite.h"
#include "bridge/HandleInnerBrowser.h"
#include "bridge/HandleInnetChk.h"
#include "bridge/HandleLogin.h"
#include "bridge/HandleMailto.h"
#include "bridge/HandleMap.h"
#include "bridge/HandleMedia.h"
#include "bridge/HandlePhoto.h"
#include "bridge/HandleRequest.h"
#include "bridge/HandleSaveImage.h"
#include "bridge/HandleSearch.h"
#include "bridge/HandleSms.h"
#include "bridge/HandleSound.h"
#include "bridge/HandleStatistic.h"
#include "bridge/HandleTel.h"
#include "bridge/HandleUpdate.h"
#include "platform/Environment.h"
#include "platform/Text.h"

#include <cctype>
#include <mutex>
#include <vector>

namespace morvane {

namespace {
// Each call builds a new handler, so every factory call yields a separate object.
template <class T> std::shared_ptr<HandleAct> make() {
    return std::make_shared<T>();
}

// The common handler set, in the order it is registered. The handlers of the layers
// above ("share", "dovi", "qrcode", "scan") register their classes through
// registerHandlerClass.
const std::vector<std::pair<std::string, HandleAct::Factory>>& commonActions() {
    // A function-local static is built once on first call, and C++ makes that initialisation
    // thread-safe; this list is never changed afterwards.
    static const std::vector<std::pair<std::string, HandleAct::Factory>> list = {
        {"tel", make<HandleTel>},
        {"sms", make<HandleSms>},
        {"mailto", make<HandleMailto>},
        {"browser", make<HandleBrowser>},
        {"alert", make<HandleAlert>},
        {"innerBrowser", make<HandleInnerBrowser>},
        {"update", make<HandleUpdate>},
        {"back", make<HandleBack>},
        {"favorite", make<HandleFavorite>},
        {"search", make<HandleSearch>},
        {"addcontact", make<HandleAddContact>},
        {"copy", make<HandleCopy>},
        {"saveimage", make<HandleSaveImage>},
        {"app", make<HandleApp>},
        {"request", make<HandleRequest>},
        {"login", make<HandleLogin>},
        {"statistic", make<HandleStatistic>},
        {"photo", make<HandlePhoto>},
        {"audio", make<HandleAudio>},
    };
    return list;
}

// Every handler class of this layer registers one instance of itself at start-up;
// higher layers add theirs through registerHandlerClass.
std::vector<std::pair<std::string, HandleAct::Factory>>& handlerClasses() {
    // Unlike the common set, this list is mutable: registerHandlerClass replaces or appends
    // entries, always under handlerClassesMutex. Every key of the common set also appears here,
    // along with "map", "innetchk", "media" and "sound".
    static std::vector<std::pair<std::string, HandleAct::Factory>> list = {
        {"tel", make<HandleTel>},
        {"sms", make<HandleSms>},
        {"mailto", make<HandleMailto>},
        {"map", make<HandleMap>},
        {"copy", make<HandleCopy>},
        {"alert", make<HandleAlert>},
        {"browser", make<HandleBrowser>},
        {"innerBrowser", make<HandleInnerBrowser>},
        {"app", make<HandleApp>},
        {"search", make<HandleSearch>},
        {"innetchk", make<HandleInnetChk>},
        {"media", make<HandleMedia>},
        {"back", make<HandleBack>},
        {"update", make<HandleUpdate>},
        {"favorite", make<HandleFavorite>},
        {"addcontact", make<HandleAddContact>},
        {"saveimage", make<HandleSaveImage>},
        {"request", make<HandleRequest>},
        {"login", make<HandleLogin>},
        {"statistic", make<HandleStatistic>},
        {"photo", make<HandlePhoto>},
        {"audio", make<HandleAudio>},
        {"sound", make<HandleSound>},
    };
    return list;
}
std::mutex& handlerClassesMutex() {
    static std::mutex m;
    return m;
}

// The lock is recursive, so the thread holding it can enter the registry again, for example from a
// factory run during creation; created records whether the handlers have been filled.
struct Registry {
    std::recursive_mutex mutex;
    bool created = false;
    std::map<std::string, std::shared_ptr<HandleAct>> handlers;
};
Registry& registryObject() {
    return env().service<Registry>();
}

// The registry, created on first use (under its lock) with the common set and the
// start-up registrations.
Registry& registry(std::unique_lock<std::recursive_mutex>& lock) {
    Registry& r = registryObject();
    // The lock is moved into the caller's unique_lock, so the caller keeps holding it while it
    // uses the returned reference and releases it when that lock leaves scope.
    lock = std::unique_lock(r.mutex);
    if (!r.created) {
        r.created = true;
        for (const auto& [key, factory] : commonActions())
            r.handlers[key] = factory();
        // The class list is copied under its own lock, and the factories run after that lock is
        // released, so no factory runs while handlerClassesMutex is held.
        std::vector<std::pair<std::string, HandleAct::Factory>> classes;
        {
            std::lock_guard classesLock(handlerClassesMutex());
            classes = handlerClasses();
        }
        for (const auto& [key, factory] : classes)
            r.handlers[key] = factory();
    }
    return r;
}
} // namespace

// Subclasses override this; a key whose handler is the base type does nothing when called.
void HandleAct::performActionWithController(HostController*, bool) {}

// Only content and eventdic change; actionUrl and query keep whatever the previous command left.
void HandleAct::initWithHandle(const std::string& handleContent, std::optional<EventDic> jsCallback) {
    content = handleContent;
    eventdic = std::move(jsCallback);
}

void HandleAct::setHost(HostController* host) {
    // A null host clears the reference, so host() returns null until the next command sets one.
    host_ = host ? host->ref() : HostController::Ref();
}

bool HandleAct::callBack(const std::optional<std::string>& params) {
    auto h = host();
    // Without a callback record, a live host, or a host that offers script evaluation, nothing
    // runs and false is returned.
    if (!eventdic || !h || !h->offers(HostController::Operation::ExecJS))
        return false;
    std::string function;
    // A record without "functionname" calls with an empty name.
    if (auto it = eventdic->find("functionname"); it != eventdic->end())
        function = it->second;
    // An explicit params wins; for example HandleApp passes "'1'", which replaces the record's
    // "parametersname".
    std::optional<std::string> parameters = params;
    if (!parameters)
        if (auto it = eventdic->find("parametersname"); it != eventdic->end())
            parameters = it->second;
    h->webViewToExecJS(function, parameters);
    return true;
}

// Example: it's</b> becomes 'it\'s<\/b>'. Each character is copied unchanged unless it is a quote,
// a backslash, CR, LF, the "<" of "</", or the start of a line or paragraph separator.
std::string HandleAct::quotedForScript(const std::string& text) {
    std::string out = "'";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '\'')
            out += std::string("\\") + c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '<' && i + 1 < text.size() && text[i + 1] == '/')
            out += "<\\";
        else if (text.compare(i, 3, "\u2028") == 0 || text.compare(i, 3, "\u2029") == 0) {
            // Both separators are three UTF-8 bytes that differ only in the last one, so the third
            // byte picks the escape, and i skips the two extra bytes already consumed.
            out += text[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else
            out += c;
    }
    return out + "'";
}

void HandleAct::showAlert(const std::string& title, const std::string& message,
                          const std::optional<std::string>& cancel, const std::vector<std::string>& others,
                          std::function<void(int)> done) {
    // An empty callback is replaced by a no-op, so the Ui always receives something callable.
    env().ui().alert(
        title, message, cancel, others, done ? std::move(done) : [](int) {});
}

void HandleAct::registerWebViewAction(std::shared_ptr<HandleAct> handler, const std::string& key) {
    std::unique_lock<std::recursive_mutex> lock;
    // Replaces the object under key; snapshots taken earlier keep the old one.
    registry(lock).handlers[key] = std::move(handler);
}

std::map<std::string, std::shared_ptr<HandleAct>> HandleAct::webViewActions() {
    std::unique_lock<std::recursive_mutex> lock;
    // The map is copied while the lock is held; the copy shares the handler objects, but later
    // registrations do not show in it.
    return registry(lock).handlers;
}

std::shared_ptr<HandleAct> HandleAct::handlerFor(const std::string& key) {
    std::unique_lock<std::recursive_mutex> lock;
    auto& handlers = registry(lock).handlers;
    auto it = handlers.find(key);
    return it == handlers.end() ? nullptr : it->second;
}

// Each call builds new objects and replaces whatever these keys held, including start-up classes
// registered under the same key.
void HandleAct::registerCommonAction() {
    for (const auto& [key, factory] : commonActions())
        registerWebViewAction(factory(), key);
}

void HandleAct::registerHandlerClass(const std::string& key, Factory factory) {
    {
        std::lock_guard lock(handlerClassesMutex());
        auto& list = handlerClasses();
        bool replaced = false;
        // The loop does not stop at the first match, so every entry with this key gets the new
        // factory; only an unseen key is appended.
        for (auto& entry : list)
            if (entry.first == key) {
                entry.second = factory;
                replaced = true;
            }
        if (!replaced)
            list.emplace_back(key, factory);
    }
    // A registry that already exists gets the class at once.
    Registry& r = registryObject();
    // The class-list lock is already released here. registry() takes that lock while holding this
    // one, so taking them in the other order could deadlock.
    std::lock_guard lock(r.mutex);
    // A registry that has not been created is left alone, because its creation will read the
    // updated class list.
    if (r.created)
        r.handlers[key] = factory();
}

// Example: query "title=A&amp;B&body=C" with key "TITLE" matches at 0 after lowering. The pieces
// are "title=A", "amp;B" and "body=C"; "amp;B" is rejoined to give "A&amp;B", decoding then gives
// "A&B", and "body=C" is left out.
std::optional<std::string> queryStringForKey(const std::string& query, const std::string& key) {
    auto lower = [](std::string s) {
        for (auto& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // The "&" prefix lets a key at the very start match the same "&key=" pattern. Lowering both
    // sides makes the match case-insensitive, while the value is still cut from the unlowered
    // query.
    const std::string haystack = lower("&" + query);
    const size_t found = haystack.find(lower("&" + key + "="));
    if (found == std::string::npos)
        return std::nullopt;
    // Position `found` in "&" + query is the key's position in query.
    std::vector<std::string> pieces;
    std::string rest = query.substr(found);
    size_t start = 0;
    while (true) {
        size_t amp = rest.find('&', start);
        pieces.push_back(rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start));
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    const std::string& first = pieces.front();
    // The first "=" of the first piece is the one right after the key, so a value that contains
    // "=" stays whole.
    std::string value = first.substr(first.find('=') + 1);
    // A value with no "&" after it is returned as is, without entity decoding.
    if (pieces.size() == 1)
        return value;
    // Only the pieces directly following that begin with "amp;" are rejoined; the first piece that
    // does not ends the value.
    for (size_t i = 1; i < pieces.size() && pieces[i].rfind("amp;", 0) == 0; ++i)
        value += "&" + pieces[i];
    value = text::replaceAll(value, "&amp;", "&");
    value = text::replaceAll(value, "&lt;", "<");
    value = text::replaceAll(value, "&gt;", ">");
    value = text::replaceAll(value, "&quot;", "\"");
    return value;
}

} // namespace morvane
