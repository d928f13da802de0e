// main.cpp --- entry point of the password generator
#include "app/clock.h"
#include "app/output.h"
#include "app/run.h"
#include "clipboard/clipboard.h"
#include "config/config_file.h"

int main(int argc, char **argv) {
    // The run meets the outside world only through these.
    const quorvel::RunEffects effects = {ReadClock, quorvel::LoadConfigFile, PutClipboardText,
                                         Print, FlushOutput};
    return quorvel::RunProgram(argc, argv, effects);
}
