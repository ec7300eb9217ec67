/*
 * Default adapter behaviour: nothing is readied on show, and no input or tab entry is taken, so
 * nothing is returned and the caller tries elsewhere. Closing hands the screen to the context's
 * dismiss.
 */
#include "shell/ShellScreenAdapter.h"

namespace morvane {

void ShellScreenAdapter::willShow(const std::shared_ptr<Screen>&, ShellScreenContext&) const {}

std::optional<nlohmann::json> ShellScreenAdapter::input(const std::shared_ptr<Screen>&, const nlohmann::json&,
                                                        ShellScreenContext&) const {
    return std::nullopt;
}

std::optional<nlohmann::json> ShellScreenAdapter::open(const nlohmann::json&, ShellScreenContext&) const {
    return std::nullopt;
}

void ShellScreenAdapter::close(const std::shared_ptr<Screen>& screen, ShellScreenContext& context) const {
    context.dismiss(screen);
}

} // namespace morvane
