#include "platform/linux/FreedesktopNotifier.h"

#include "platform/Logger.h"
#include "platform/Text.h"

#include <cstdlib>
#include <filesystem>
#include <gio/gio.h>
#include <memory>

namespace morvane {

namespace {

struct Unref {
    void operator()(GDBusConnection* c) const { g_object_unref(c); }
    void operator()(GVariant* v) const { g_variant_unref(v); }
    void operator()(GError* e) const { g_error_free(e); }
};

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";

// Whether the notification service reads markup in the body ("body-markup" among its
// capabilities).
bool bodyMarkup(GDBusConnection* bus) {
    GError* error = nullptr;
    std::unique_ptr<GVariant, Unref> reply(g_dbus_connection_call_sync(
        bus, kService, kObject, kService, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
        FreedesktopNotifier::kTimeoutMs, nullptr, &error));
    if (!reply) {
        std::unique_ptr<GError, Unref> owned(error);
        return false;
    }
    GVariantIter* caps = nullptr;
    const gchar* cap = nullptr;
    bool markup = false;
    g_variant_get(reply.get(), "(as)", &caps);
    while (g_variant_iter_loop(caps, "&s", &cap))
        markup = markup || g_strcmp0(cap, "body-markup") == 0;
    g_variant_iter_free(caps);
    return markup;
}

} // namespace

std::string FreedesktopNotifier::sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        const auto socket = std::filesystem::path(runtime) / "bus";
        if (std::filesystem::is_socket(socket, ec))
            return "unix:path=" + socket.string();
    }
    return "";
}

bool FreedesktopNotifier::notify(const std::string& title, const std::string& body) {
    // Only an existing bus is used: no bus is started (or auto-launched) for a notification.
    const std::string address = busAddress_.empty() ? sessionBusAddress() : busAddress_;
    if (address.empty())
        return false;
    GError* error = nullptr;
    std::unique_ptr<GDBusConnection, Unref> bus(
        g_dbus_connection_new_for_address_sync(address.c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error));
    if (!bus) {
        std::unique_ptr<GError, Unref> owned(error);
        Logger::log("notify: no session bus: " + std::string(error ? error->message : "unknown"));
        return false;
    }
    // A service that reads markup in the text would show a pushed "<a href=...>" or "<img
    // src=...>" as a link or a picture: the text is escaped for it, and shows as written.
    const std::string shown = bodyMarkup(bus.get()) ? text::htmlEscapedString(body) : body;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    GVariant* args =
        g_variant_new("(susssasa{sv}i)", kAppName, 0u, "", title.c_str(), shown.c_str(), nullptr, nullptr, -1);
    std::unique_ptr<GVariant, Unref> reply(
        g_dbus_connection_call_sync(bus.get(), kService, kObject, kService, "Notify", args, G_VARIANT_TYPE("(u)"),
                                    G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &error));
    if (!reply) {
        std::unique_ptr<GError, Unref> owned(error);
        Logger::log("notify: the notification service did not answer: " +
                    std::string(error ? error->message : "unknown"));
        return false;
    }
    return true;
}

} // namespace morvane
