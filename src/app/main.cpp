// main.cpp --- entry point of the password generator
#include "app/run.h"
#include "clipboard/clear_helper.h"

int main(int argc, char **argv) {
    if (RunClearHelper(argc, argv)) {
        return 0;
    }
    return RunProgram(argc, argv);
}
