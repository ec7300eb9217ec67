/*
 * Implements the windowless Ui. Alerts, menus and picks go to an Answerer that chooses a button by
 * its text. The result is recorded in the CliUi's own fields and told as an event, and then the
 * caller's done callback gets the index. answering builds a Ui that always chooses one fixed
 * button. recording builds one that routes answers, events, prompts and screens through a
 * CliEvents. choose is the shared path for alerts and menus and turns a closed dialog into
 * closedIndex.
 */
#include "CliUi.h"

#include "CliEvents.h"

#include <algorithm>

namespace morvane::cli {

std::shared_ptr<CliUi> CliUi::answering(const std::string& button) {
    return std::make_shared<CliUi>([button](const std::string&, const std::string&, const std::string&,
                                            const std::vector<std::string>& buttons,
                                            std::string& chosen) -> std::optional<int> {
        chosen.clear();
        // An empty button name, or one that no button carries, closes the dialog: nothing is
        // returned and chosen stays empty.
        const auto it = button.empty() ? buttons.end() : std::find(buttons.begin(), buttons.end(), button);
        if (it == buttons.end())
            return std::nullopt;
        chosen = *it;
        return int(it - buttons.begin());
    });
}

std::shared_ptr<CliUi> CliUi::recording(CliEvents& events) {
    // The CliEvents is captured by reference, so it must outlive this Ui or the Ui must be
    // replaced first, which CliEvents's destructor does.
    auto ui =
        std::make_shared<CliUi>([&events](const std::string& kind, const std::string& title, const std::string& message,
                                          const std::vector<std::string>& buttons, std::string& chosen) {
            // The kind goes before the quoted title, so the terminal question reads like menu
            // "Title".
            return events.answerDialog(kind + " \"" + title + "\"", message, buttons, chosen);
        });
    ui->onEvent = [&events](nlohmann::json event) { events.add(std::move(event)); };
    ui->promptAnswer = [&events](const std::string& title, const std::string& message) {
        // Text prompts have no buttons, so the --answer value or the typed line is taken as the
        // text itself.
        return events.answerFor(title + " " + message, {});
    };
    ui->onScreen = [&events](const std::string& what, const std::shared_ptr<Screen>& screen) {
        events.screen(what, screen);
    };
    return ui;
}

int CliUi::choose(const std::string& kind, const std::string& title, const std::string& message,
                  const std::vector<std::string>& buttons) {
    std::string chosen;
    // A closed dialog gives the caller closedIndex (0, where the cancel button sits), while the
    // event records an empty answer.
    const int index = answerer_(kind, title, message, buttons, chosen).value_or(closedIndex);
    tell({{"event", kind}, {"title", title}, {"message", message}, {"buttons", buttons}, {"answer", chosen}});
    // Only alerts replace dialog; menus are told as events but leave the last dialog as it was.
    if (kind == "dialog")
        dialog = {{"title", title}, {"message", message}, {"buttons", buttons}, {"answer", chosen}};
    return index;
}

void CliUi::alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
                  const std::vector<std::string>& others, std::function<void(int)> done) {
    // Recorded before answering, so even a closed alert leaves its message for the command to
    // report.
    alerts.push_back({title, message});
    messages.push_back(message);
    std::vector<std::string> buttons;
    // Cancel comes first, then the others, matching the Answerer's index. With cancel "No" and
    // others ["Yes"], answering Yes gives 1; without a cancel, 0 is the first other button.
    if (cancel)
        buttons.push_back(*cancel);
    buttons.insert(buttons.end(), others.begin(), others.end());
    const int index = choose("dialog", title, message, buttons);
    if (done)
        done(index);
}

void CliUi::actionSheet(const std::string& title, const std::string& cancel, const std::vector<std::string>& others,
                        std::function<void(int)> done) {
    // A menu always has its cancel button at index 0.
    std::vector<std::string> buttons{cancel};
    buttons.insert(buttons.end(), others.begin(), others.end());
    const int index = choose("menu", title, "", buttons);
    if (done)
        done(index);
}

void CliUi::prompt(const std::string& title, const std::string& message, const std::string&,
                   std::function<void(std::optional<std::string>)> done) {
    // Without promptAnswer the prompt is cancelled; the initial text is never used.
    const auto answer = promptAnswer ? promptAnswer(title, message) : std::nullopt;
    tell({{"event", "prompt"}, {"title", title}, {"message", message}, {"answer", answer.value_or("")}});
    if (done)
        done(answer);
}

void CliUi::pick(const std::string& title, const std::vector<std::string>& options, int,
                 std::function<void(std::optional<int>)> done) {
    std::string chosen;
    // Picks skip choose, so a closed pick passes nothing to done instead of closedIndex, and
    // dialog is not updated.
    const auto index = answerer_("pick", title, "", options, chosen);
    tell({{"event", "pick"}, {"title", title}, {"options", options}, {"answer", chosen}});
    if (done)
        done(index);
}

void CliUi::selectTab(int index) {
    // Kept so a command can report which tab was last selected.
    tab = index;
    tell({{"event", "tab"}, {"index", index}});
}

void CliUi::tell(nlohmann::json event) {
    if (onEvent)
        onEvent(std::move(event));
}

void CliUi::shown(const std::string& what, const std::shared_ptr<Screen>& screen) {
    if (onScreen)
        onScreen(what, screen);
}

} // namespace morvane::cli
