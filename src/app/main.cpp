// main.cpp --- entry point of the password generator
#include "app/run.h"

int main(int argc, char **argv) {
    return RunProgram(argc, argv);
}
