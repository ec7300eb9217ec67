/*
 * Builds and installs the client environment, then takes the application through registration,
 * launch and activation up to a requested depth, skipping steps already taken.
 */
#include "app/Launch.h"

#include "app/MorvaneQRAppDelegate.h"
#include "platform/Environment.h"
#include "platform/linux/LinuxFacilities.h"

namespace morvane {

void installClient(const Paths& paths, Facilities facilities, std::shared_ptr<Clock> clock) {
    // A null clock falls back to a new steady clock.
    auto environment = std::make_unique<Environment>(paths, clock ? std::move(clock) : std::make_shared<SteadyClock>());
    facilities.fillFrom(linuxFacilities(environment->paths(), environment->loop()));
    environment->facilities() = std::move(facilities);
    Environment::install(std::move(environment));
}

MorvaneQRAppDelegate& application() {
    return env().service<MorvaneQRAppDelegate>();
}

MorvaneQRAppDelegate& launch(LaunchDepth depth) {
    MorvaneQRAppDelegate& app = application();
    if (depth == LaunchDepth::Environment)
        return app;
    app.registerClient();
    // An application already launched returns here, so a second Application launch does not call
    // applicationDidBecomeActive again.
    if (depth == LaunchDepth::Client || app.launched())
        return app;
    app.didFinishLaunching();
    app.applicationDidBecomeActive();
    return app;
}

} // namespace morvane
