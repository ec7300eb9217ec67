#pragma once
#include "bridge/HostController.h"

#include <set>
#include <string>
#include <vector>

namespace morvane::test {

// A host screen that offers the operations it is told to and records every call.
class FakeHost : public HostController {
public:
    explicit FakeHost(std::set<Operation> offered = {Operation::ExecJS, Operation::Back, Operation::BackToo,
                                                     Operation::Update, Operation::My})
        : offered_(std::move(offered)) {}

    std::string screenName() const override { return "FakeHost"; }
    bool offers(Operation op) const override { return offered_.count(op) > 0; }

    std::vector<std::string> scripts; // "fn();" / "fn(params);" as the page would run them
    std::vector<std::string> calls;   // "back:fn:params", "backToo", "update:text", "my"
    std::optional<std::string> screenshot;

    void webViewToExecJS(const std::string& fn, const std::optional<std::string>& params) override {
        scripts.push_back(callScript(fn, params));
    }
    void webViewToBack(const std::string& fn, const std::optional<std::string>& params) override {
        calls.push_back("back:" + fn + ":" + params.value_or(""));
    }
    void backToo() override { calls.push_back("backToo"); }
    void webViewToUpdate(const std::string& content) override { calls.push_back("update:" + content); }
    void webViewToMy() override { calls.push_back("my"); }
    std::optional<std::string> screenshotPng() override { return screenshot; }

private:
    std::set<Operation> offered_;
};

} // namespace morvane::test
