#pragma once
// Starting the client: the calls every front end and test fixture makes.
#include "platform/Clock.h"
#include "platform/Facilities.h"
#include "platform/Paths.h"

#include <memory>

namespace morvane {

class MorvaneQRAppDelegate;

// How far a launch takes the client; each depth includes the ones before it.
enum class LaunchDepth {
    // The environment of a home with its facility table: paths, settings, preferences,
    // the run loop. Enough for a command that prints the version or the settings.
    Environment,
    // ...and what the client's layers need of each other (MorvaneQRAppDelegate::
    // registerClient): every page command handler, the barcode kinds of sync, the
    // message exchange, the stored login. Enough for anything that runs a page or a store.
    Client,
    // ...and the application's launch (MorvaneQRAppDelegate::didFinishLaunching), then
    // becoming active: what an interactive front end runs.
    Application,
};

// Installs a new client environment for `paths` (replacing the current one), with the
// facility table `facilities` whose empty entries get the Linux defaults, on `clock`
// (the steady clock when null). Nothing else starts: launch() takes it further.
//
// A new front end writes:
//     installClient(Paths::resolve(home));
//     env().facilities().ui = std::make_shared<MyUi>();   // what it serves itself
//     MorvaneQRAppDelegate& app = launch(LaunchDepth::Application);
void installClient(const Paths& paths, Facilities facilities = {}, std::shared_ptr<Clock> clock = nullptr);

// Takes the installed client to `depth`: each step once, in order; steps already taken
// are not taken again. Returns the application, which lives as long as the environment.
MorvaneQRAppDelegate& launch(LaunchDepth depth);

// The application of the installed client (made on first use, launched or not).
MorvaneQRAppDelegate& application();

} // namespace morvane
