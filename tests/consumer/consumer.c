/* SPDX-License-Identifier: MIT */
/* consumer.c --- a C user of libquorvel: every published vector through the C interface
 *
 *   consumer passwords.tsv
 *
 * Prints how many rows it reproduced and exits 0, or names each row that differs and exits 1.
 */
#include <quorvel/quorvel.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define FIELDS 7

/* Splits line at tabs into exactly FIELDS fields (empty ones allowed); 0 when it has others. */
static int split(char *line, char *fields[FIELDS]) {
    int n = 0;
    char *p = line;
    for (;;) {
        char *tab = strchr(p, '\t');
        if (n == FIELDS) {
            return 0;
        }
        fields[n++] = p;
        if (tab == NULL) {
            break;
        }
        *tab = '\0';
        p = tab + 1;
    }
    return n == FIELDS;
}

static void to_hex(const char *bytes, char *hex) {
    static const char digits[] = "0123456789abcdef";
    for (; *bytes != '\0'; ++bytes) {
        const unsigned char c = (unsigned char)*bytes;
        *hex++ = digits[c >> 4];
        *hex++ = digits[c & 15];
    }
    *hex = '\0';
}

int main(int argc, char **argv) {
    char line[4096];
    char out[QUORVEL_PASSWORD_MAX + 1];
    char hex[2 * QUORVEL_PASSWORD_MAX + 1];
    int number = 0, rows = 0, failed = 0, header_seen = 0;
    FILE *file;
    if (argc != 2 || (file = fopen(argv[1], "rb")) == NULL) {
        fprintf(stderr, "usage: consumer passwords.tsv\n");
        return 2;
    }
    while (fgets(line, sizeof line, file) != NULL) {
        char *fields[FIELDS];
        int n;
        ++number;
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0' || line[0] == '#') {
            continue;
        }
        if (!header_seen) {
            header_seen = 1;
            continue;
        }
        if (!split(line, fields)) {
            printf("line %d: not %d fields\n", number, FIELDS);
            ++failed;
            continue;
        }
        n = quorvel_password((uint32_t)strtoul(fields[0], NULL, 10),
                             (int32_t)strtol(fields[1], NULL, 10), fields[3], fields[4],
                             strcmp(fields[2], "1") == 0, out);
        to_hex(out, hex);
        if (n != (int)strlen(out) || strcmp(hex, fields[6]) != 0) {
            printf("line %d: made %s, published %s\n", number, hex, fields[6]);
            ++failed;
        }
        ++rows;
    }
    fclose(file);
    if (rows < 200) {
        printf("only %d rows read\n", rows);
        ++failed;
    }
    if (strcmp(quorvel_version(), QUORVEL_EXPECTED_VERSION) != 0) {
        printf("version %s, expected %s\n", quorvel_version(), QUORVEL_EXPECTED_VERSION);
        ++failed;
    }
    /* The header's version is the release's, and its numbers are the string's. */
    {
        char numbers[32];
        snprintf(numbers, sizeof numbers, "%d.%02d", QUORVEL_VERSION_MAJOR, QUORVEL_VERSION_MINOR);
        if (strcmp(QUORVEL_VERSION_STRING, QUORVEL_EXPECTED_VERSION) != 0 ||
            strcmp(numbers, QUORVEL_VERSION_STRING) != 0) {
            printf("header version %s (%s), expected %s\n", QUORVEL_VERSION_STRING, numbers,
                   QUORVEL_EXPECTED_VERSION);
            ++failed;
        }
    }
    if (failed != 0) {
        return 1;
    }
    printf("%d vectors reproduced by libquorvel %s\n", rows, quorvel_version());
    return 0;
}
