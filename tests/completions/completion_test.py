#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The shell completions, asked as each shell asks them when the user presses Tab.

    completion_test.py bash|zsh|fish --completions DIR --manual man/quorvel.1

Every shell must offer exactly the options the manual page lists, each with its meaning, and
nothing where the program expects a value (after -p, -s or -u) or a seed. bash runs the
completion function on the words of a command line, as bash-completion does; fish answers
`complete -C`; zsh is driven in a pseudo-terminal (zsh/zpty) and its menu read. A shell that
is not installed is skipped (exit 77; scripts/install-deps.sh installs them).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile


def manual_options(path):
    """The options the manual's OPTIONS section describes: the tags of its .TP paragraphs
    (.B \\-c, .BI \\-p " phrase")."""
    letters = []
    section = None
    tag_next = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith(".SH "):
                section = line[4:].strip()
            elif section == "OPTIONS" and tag_next:
                match = re.match(r"^\.BI? \\-([a-z])\b", line)
                if match:
                    letters.append("-" + match.group(1))
            tag_next = line.startswith(".TP")
    return letters


BASH_REQUEST = r'''
source "$1"
shift
complete -p quorvel
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_quorvel
((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}"
'''


def bash_offers(script, words):
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", BASH_REQUEST, "bash",
                             script, *words], capture_output=True, text=True, timeout=30)
    lines = result.stdout.splitlines()
    if result.returncode != 0 or not lines or lines[0] != "complete -F _quorvel quorvel":
        raise RuntimeError("bash: %s%s" % (result.stdout, result.stderr))
    return [l for l in lines[1:] if l]


def fish_offers(script, line):
    result = subprocess.run(["fish", "--no-config", "-c",
                             "source $argv[1]; complete -C $argv[2]", script, line],
                            capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise RuntimeError("fish: %s" % result.stderr)
    return result.stdout.splitlines()


ZSH_DRIVER = r'''
zmodload zsh/zpty
zpty z 'zsh -f -i'
zpty -w z "PS1=''; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "zstyle ':completion:*:descriptions' format '<%d>'; function quorvel { }"
zpty -n -w z "$2"$'\t'
out=
while zpty -r -t z line; do out+=$line; done
# The menu may come after a pause: read again until a second's silence.
for i in 1 2 3 4 5; do
  sleep 0.3
  while zpty -r -t z line; do out+=$line; done
done
zpty -d z
print -r -- "$out"
'''


def zsh_offers(folder, line):
    result = subprocess.run(["zsh", "-f", "-c", ZSH_DRIVER, "zsh", folder, line],
                            capture_output=True, text=True, timeout=60)
    # The terminal's escape sequences and carriage returns out, one menu line per line.
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][A-Z0-9]", "", result.stdout)
    return [l.strip() for l in text.replace("\r", "\n").split("\n") if l.strip()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("shell", choices=["bash", "zsh", "fish"])
    parser.add_argument("--completions", required=True)
    parser.add_argument("--manual", required=True)
    args = parser.parse_args()
    if shutil.which(args.shell) is None:
        print("SKIP: %s is not installed" % args.shell)
        return 77
    options = manual_options(args.manual)
    if len(options) < 10:
        print("FAIL the manual lists only %s" % options)
        return 1
    problems = []

    def expect(name, got, wanted):
        if got != wanted:
            problems.append("%s: offered %r, wanted %r" % (name, got, wanted))
        else:
            print("ok   %s" % name)

    if args.shell == "bash":
        script = os.path.join(args.completions, "quorvel.bash")
        listed = bash_offers(script, ["quorvel", "-"])
        expect("bash: quorvel - lists the manual's options", [l.split("  ")[0] for l in listed],
               options)
        expect("bash: each listed option has its meaning",
               [l for l in listed if not re.match(r"^-[a-z]  \S", l)], [])
        cases = [
            ("quorvel -c completes -c", ["quorvel", "-c"], ["-c"]),
            ("quorvel -V completes -v (either case counts)", ["quorvel", "-V"], ["-v"]),
            ("quorvel -x offers nothing", ["quorvel", "-x"], []),
            ("a seed is not completed", ["quorvel", "12"], []),
            ("after -p nothing: the phrase", ["quorvel", "-p", ""], []),
            ("after -s nothing: the length", ["quorvel", "-s", "-"], []),
            ("after -U nothing: the characters", ["quorvel", "-U", ""], []),
            ("after a seed, options again", ["quorvel", "12", "-s", "9", "-l"], ["-l"]),
        ]
        for name, words, wanted in cases:
            expect("bash: " + name, bash_offers(script, words), wanted)
    elif args.shell == "fish":
        script = os.path.join(args.completions, "quorvel.fish")
        listed = fish_offers(script, "quorvel -")
        expect("fish: quorvel - lists the manual's options", [l.split("\t")[0] for l in listed],
               options)
        expect("fish: each listed option has its meaning",
               [l for l in listed if not re.match(r"^-[a-z]\t\S", l)], [])
        expect("fish: after -s nothing, no file names", fish_offers(script, "quorvel -s "), [])
        expect("fish: no file names for a seed", fish_offers(script, "quorvel "), [])
    else:
        with tempfile.TemporaryDirectory() as folder:
            shutil.copy(os.path.join(args.completions, "_quorvel"), folder)
            menu = zsh_offers(folder, "quorvel -")
            listed = [l for l in menu if re.match(r"^-[a-z] +-- \S", l)]
            expect("zsh: quorvel - lists the manual's options", [l.split()[0] for l in listed],
                   options)
            after_s = zsh_offers(folder, "quorvel -s ")
            expect("zsh: after -s it asks for the length, no options",
                   ([l for l in after_s if l.startswith("<length")],
                    [l for l in after_s if re.match(r"^-[a-z] +-- ", l)]),
                   (["<length>"], []))

    for problem in problems:
        print("FAIL " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
