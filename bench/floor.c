// SPDX-License-Identifier: MIT
/* floor.c --- the least a process can do: start, print what `quorvel 12345` prints, end */
#include <stdio.h>

/* QUORVEL_VERSION_TEXT comes from the build: the project's version, as the banner shows it. */
int main(void) {
    fputs("QuorvelLandrix  Ver." QUORVEL_VERSION_TEXT "\t\n"
          "Reproducible passwords: the same seed always gives the same password.\n"
          "You Passwd\t1P14MzK%\n",
          stdout);
    return 0;
}
