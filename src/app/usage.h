// usage.h --- the usage line, the option list and the settings listing
#pragma once

// Prints the usage line; with FlagVerbose the option list; with FlagShow the password length,
// the pass phrase and the allowed characters laid out by code.
void PrintUsage();
