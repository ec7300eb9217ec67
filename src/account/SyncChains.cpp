#include "account/SyncChains.h"

#include "account/Sync.h"
#include "account/Users.h"
#include "platform/Environment.h"

namespace morvane {

SyncChains& SyncChains::shared() {
    return env().service<SyncChains>();
}

void SyncChains::start(std::function<void()> done) {
    Users::shared().getUserNewMessage();
    if (done)
        waiting_.push_back(std::move(done));
    if (running())
        return;
    outstanding_ = 4;
    chain(true);
    chain(false);
}

void SyncChains::stepDone() {
    if (--outstanding_ > 0)
        return;
    outstanding_ = 0;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting)
        w();
}

void SyncChains::chain(bool history) {
    auto sync = std::make_shared<Sync>();
    // The chain's own steps: the first completion (success or failure) runs the pull, the
    // second ends the chain. The handlers hold the object only weakly; a request in flight
    // keeps it alive, and it goes when the chain ends.
    auto completions = std::make_shared<int>(0);
    std::weak_ptr<Sync> weak = sync;
    auto step = [this, history, completions, weak](const std::string* reply) {
        ++*completions;
        if (*completions == 1) {
            if (auto s = weak.lock())
                history ? s->pullHistory() : s->pullFavour();
        } else if (auto s = weak.lock(); reply && s && s->received.value_or(0) > s->malformed) {
            env().notifications().post(history ? "kSYNCUserHisotryComplete" : "kSYNCUserFavComplete");
        }
        stepDone();
    };
    sync->errBack = [step] { step(nullptr); };
    sync->callBack = [step](const std::string& reply) { step(&reply); };
    history ? sync->syncHistory() : sync->syncFavour();
}

} // namespace morvane
