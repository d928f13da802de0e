// SPDX-License-Identifier: MIT
// main.cpp --- entry point of the password generator
#include "app/clock.h"
#include "app/output.h"
#include "app/run.h"
#include "clipboard/clear_helper.h"
#include "clipboard/clipboard.h"
#include "config/config_file.h"

int main(int argc, char **argv) {
    // Started by an earlier run to clear the clipboard later: that is all this process does.
    if (quorvel::RunClearHelper(argc, argv)) {
        return 0;
    }
    // The run meets the outside world only through these.
    const quorvel::RunEffects effects = {quorvel::ReadClock,        quorvel::LoadConfigFile,
                                         quorvel::PutClipboardText, quorvel::Print,
                                         quorvel::PrintProblem,     quorvel::FlushOutput};
    return quorvel::RunProgram(argc, argv, effects);
}
