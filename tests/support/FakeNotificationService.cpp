/*
 * Runs a private dbus-daemon for one test and serves a recording notification service on it from a
 * background thread. The constructor spawns the daemon and reads the bus address from the daemon's
 * stdout. It then starts serve() and waits until that thread reports whether it connected,
 * registered the object and got the well-known name. Method calls reach onCall on the bus thread,
 * which stores each Notify through record() for waitFor to hand out. The destructor quits the
 * loop, joins the thread, then stops the daemon.
 */
#include "support/FakeNotificationService.h"

#include <chrono>
#include <csignal>
#include <gio/gio.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace morvane::test {

namespace {

// Introspection data for the two methods served: GetCapabilities returns a string array, and
// Notify takes the eight arguments a notification call carries and returns an id.
constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";

// Dispatches calls made on the registered object; every other method name gets an UnknownMethod
// error, so the caller does not wait for a reply.
void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer self) {
    auto* service = static_cast<FakeNotificationService*>(self);
    if (g_strcmp0(method, "GetCapabilities") == 0) {
        GVariantBuilder caps;
        g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
        g_variant_builder_add(&caps, "s", "body");
        if (service->markup())
            g_variant_builder_add(&caps, "s", "body-markup");
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &caps));
        return;
    }
    if (g_strcmp0(method, "Notify") != 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "unknown");
        return;
    }
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    // The "&s" strings point into `parameters` and are valid only during this call; record()
    // copies them before returning. The replaces id and icon are read but not kept.
    g_variant_get_child(parameters, 0, "&s", &app);
    g_variant_get_child(parameters, 1, "u", &replaces);
    g_variant_get_child(parameters, 2, "&s", &icon);
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    service->record({app, summary, body});
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
}

} // namespace

bool FakeNotificationService::daemonInstalled() {
    return access("/usr/bin/dbus-daemon", X_OK) == 0;
}

std::string FakeNotificationService::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

FakeNotificationService::FakeNotificationService(bool markup) : markup_(markup) {
    int out[2];
    if (!daemonInstalled()) {
        failure_ = "dbus-daemon is not installed";
        return;
    }
    if (pipe(out)) {
        failure_ = "no pipe for dbus-daemon's address";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The daemon's stdout becomes the pipe's write end; the child then closes both original
    // descriptors, so only its stdout holds the pipe.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    // --nofork keeps the daemon as the spawned process itself, so daemon_ is the pid the
    // destructor signals and reaps.
    char program[] = "/usr/bin/dbus-daemon", session[] = "--session", nofork[] = "--nofork",
         print[] = "--print-address";
    char* argv[] = {program, session, nofork, print, nullptr};
    const int rc = posix_spawn(&daemon_, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        daemon_ = -1;
        close(out[0]);
        failure_ = "dbus-daemon could not be started";
        return;
    }
    char c;
    pollfd p{out[0], POLLIN, 0};
    // Reads one byte at a time up to the newline, stopping at 4096 characters or after ten seconds
    // with nothing to read.
    while (address_.size() < 4096 && poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
        address_ += c;
    close(out[0]);
    if (address_.empty()) {
        failure_ = "dbus-daemon printed no bus address";
        return;
    }
    // Waits up to ten seconds for serve() to set started_; running() and failure() then reflect
    // the outcome.
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return started_; });
}

void FakeNotificationService::serve() {
    GMainContext* context = g_main_context_new();
    // Making a new context the thread default ties the object registered below to this thread's
    // loop, so onCall runs here and not on the test's thread.
    g_main_context_push_thread_default(context);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GError* error = nullptr;
    GDBusConnection* bus =
        g_dbus_connection_new_for_address_sync(address_.c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error);
    GDBusNodeInfo* node = bus ? g_dbus_node_info_new_for_xml(kInterface, &error) : nullptr;
    bool ok = false;
    if (node) {
        static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {nullptr}};
        ok = g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                               this, nullptr, &error) > 0;
    }
    if (ok) {
        // Claims the well-known name so that notification clients on this bus reach this object;
        // the call waits at most five seconds.
        GVariant* reply =
            g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u),
                                        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        guint32 result = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &result);
            g_variant_unref(reply);
        }
        ok = result == 1; // the primary owner
    }
    const std::string why = error ? error->message : ok ? "" : "the notification service did not get its name";
    if (error)
        g_error_free(error);
    {
        std::lock_guard lock(mutex_);
        if (!ok)
            failure_ = "the notification service could not start on the private bus: " + why;
        ready_ = ok;
        // loop_ is published only when the loop is about to run, so the destructor quits a loop
        // only in that case.
        loop_ = ok ? loop : nullptr;
        started_ = true;
    }
    changed_.notify_all();
    if (ok)
        g_main_loop_run(loop);
    if (node)
        g_dbus_node_info_unref(node);
    if (bus)
        g_object_unref(bus);
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

void FakeNotificationService::record(Shown shown) {
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(std::move(shown));
    }
    changed_.notify_all();
}

std::vector<FakeNotificationService::Shown> FakeNotificationService::waitFor(size_t count, int timeoutMs) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return shown_.size() >= count; });
    return shown_;
}

FakeNotificationService::~FakeNotificationService() {
    {
        std::lock_guard lock(mutex_);
        if (loop_)
            g_main_loop_quit(static_cast<GMainLoop*>(loop_));
    }
    if (thread_.joinable())
        thread_.join();
    // SIGTERM goes only to a daemon that was spawned, and waitpid reaps it so no zombie outlives
    // the test.
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        int status;
        waitpid(daemon_, &status, 0);
    }
}

} // namespace morvane::test
