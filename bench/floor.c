/* floor.c --- the least a process can do: start, print what `quorvel 12345` prints, end */
#include <stdio.h>

int main(void) {
    fputs("QuorvelLandrix  Ver.3.01\t\n"
          "Reproducible passwords: the same seed always gives the same password.\n"
          "You Passwd\t1P14MzK%\n",
          stdout);
    return 0;
}
