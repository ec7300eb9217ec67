/*
 * Turns feedback requests into CLI events, ringing the terminal bell for a sound only when
 * standard error is a terminal.
 */
#include "TerminalFeedback.h"

#include <iostream>
#include <unistd.h>

namespace morvane::cli {

void TerminalFeedback::playSystemSound(int soundId) {
    if (::isatty(STDERR_FILENO))
        std::cerr << '\a' << std::flush;
    events_.add({{"event", "sound"}, {"id", soundId}});
}

void TerminalFeedback::vibrate() {
    events_.add({{"event", "vibrate"}});
}

} // namespace morvane::cli
