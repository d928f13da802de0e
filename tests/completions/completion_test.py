#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The shell completions, asked as each shell asks them when the user presses Tab.

    completion_test.py bash|zsh|fish --completions DIR --manual man/quorvel.1 --readme README.md

Every shell must offer exactly the options the manual page lists, each with its meaning where
it lists them, the lengths 6 to 32 after -s, and nothing where the program expects another
value (after -p or -u) or a seed. bash is asked twice: its completion function is run on the
words of a command line with each COMP_TYPE bash gives it, as bash-completion does, and an
interactive bash in a pseudo-terminal is typed at (Tab, Tab Tab, menu-complete,
insert-completions, and Tab under show-all-if-ambiguous), its command line read back through a
key bound to print it. A candidate bash inserts must be the option alone, never its meaning.
fish answers `complete -C`; zsh is driven in a pseudo-terminal (zsh/zpty) and its menu read. A
shell that is not installed is skipped (exit 77; scripts/install-deps.sh installs them).
zsh and fish are also given the completion as `cmake --install --prefix` lays it out, and find it
the way the README tells (zsh: its fpath line; fish: XDG_DATA_DIRS, or its link).
"""

import argparse
import fcntl
import os
import pty
import re
import select
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time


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
COMP_TYPE=$2
shift 2
complete -p quorvel
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_quorvel
((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}"
'''


# What bash puts in COMP_TYPE: the candidates of a Tab are inserted (their common start), those
# of '%' (menu-complete) and '*' (insert-completions) too; '?' (a second Tab), '!'
# (show-all-if-ambiguous) and '@' (show-all-if-unmodified) list them.
TAB, LIST, LIST_AMBIGUOUS, LIST_UNMODIFIED, MENU, INSERT_ALL = 9, 63, 33, 64, 37, 42


def bash_offers(script, words, comp_type=TAB):
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", BASH_REQUEST, "bash",
                             script, str(comp_type), *words], capture_output=True, text=True,
                            timeout=30)
    lines = result.stdout.splitlines()
    if result.returncode != 0 or not lines or lines[0] != "complete -F _quorvel quorvel":
        raise RuntimeError("bash: %s%s" % (result.stdout, result.stderr))
    return [l for l in lines[1:] if l]


# The terminal's readline: no bell, no bracketed paste, listings one per line and never
# paged; menu-complete on Ctrl-O, insert-completions where emacs mode has it (M-*).
BASH_INPUTRC = r'''
set bell-style none
set enable-bracketed-paste off
set completion-display-width 0
set completion-query-items 0
set page-completions off
"\C-o": menu-complete
"\e*": insert-completions
'''
SHOW_LINE = "\x14"  # Ctrl-T, bound to print the command line between \x01 and \x02
MENU_KEY = "\x0f"
INSERT_ALL_KEY = "\x1b*"


class BashTerminal:
    """An interactive bash in a pseudo-terminal with the completion loaded. type() sends keys
    to a fresh command line and returns what the line then holds and the lines bash listed."""

    def __init__(self, script, folder, settings=""):
        inputrc = os.path.join(folder, "inputrc")
        with open(inputrc, "w", encoding="utf-8") as f:
            f.write(BASH_INPUTRC + settings)
        self.master, terminal = pty.openpty()
        # Wide enough that no line of a listing wraps.
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
        env = {"PATH": os.environ["PATH"], "TERM": "dumb", "INPUTRC": inputrc, "HOME": folder}
        try:
            self.process = subprocess.Popen(["bash", "--norc", "--noprofile", "-i"],
                                            stdin=terminal, stdout=terminal, stderr=terminal,
                                            env=env, cwd=folder, start_new_session=True)
        finally:
            os.close(terminal)
        self.send("PS1='$ '; source %s; bind -x '\"\\C-t\": printf \"\\x01%%s\\x02\" "
                  "\"$READLINE_LINE\"'\n" % shlex.quote(script))
        self.send(SHOW_LINE)
        self.read_line()

    def send(self, keys):
        os.write(self.master, keys.encode())

    def read_line(self):
        """What the terminal showed up to the printed command line, and that line."""
        out = b""
        deadline = time.monotonic() + 30
        while True:
            found = re.search(rb"\x01([^\x01\x02]*)\x02", out)
            if found:
                return out[:found.start()].decode(errors="replace"), found[1].decode()
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                raise RuntimeError("bash did not answer: %r" % out)
            out += os.read(self.master, 65536)

    def type(self, keys):
        self.send(keys + SHOW_LINE)
        shown, line = self.read_line()
        self.send("\x05\x15")  # Ctrl-E Ctrl-U: an empty line for the next keys
        # The first line is the command line being typed; a listing follows it, and then the
        # prompt and the line again. Of a line redrawn in place, the last drawing counts.
        drawn = [part.split("\r")[-1] for part in shown.split("\r\n")[1:]]
        return line, [l for l in drawn if l and not l.startswith("$ ")]

    def close(self):
        if self.process.pid > 0:
            self.process.kill()
            self.process.wait()
        os.close(self.master)


def fish_offers(script, line, env=None):
    """fish's completions for the line: from the script, or (None) from what fish finds as a
    user's fish would, in the environment given."""
    command = ["fish", "--no-config", "-c", "source $argv[1]; complete -C $argv[2]", script,
               line]
    if script is None:
        command = ["fish", "-c", "complete -C $argv[1]", line]
    result = subprocess.run(command, capture_output=True, text=True, timeout=30, env=env)
    if result.returncode != 0:
        raise RuntimeError("fish: %s" % result.stderr)
    return result.stdout.splitlines()


ZSH_DRIVER = r'''
zmodload zsh/zpty
zpty z 'zsh -f -i'
zpty -w z "PS1=''; $1; autoload -Uz compinit; compinit -u -D"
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


def zsh_offers(setup, line):
    """zsh's menu for the line, in a zsh whose fpath is set by the setup line."""
    result = subprocess.run(["zsh", "-f", "-c", ZSH_DRIVER, "zsh", setup, line],
                            capture_output=True, text=True, timeout=60)
    # The terminal's escape sequences and carriage returns out, one menu line per line.
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][A-Z0-9]", "", result.stdout)
    return [l.strip() for l in text.replace("\r", "\n").split("\n") if l.strip()]


def readme_command(readme, pattern):
    """The command the README gives in backquotes that matches the pattern, its line breaks
    folded."""
    with open(readme, encoding="utf-8") as f:
        found = re.search("`(%s)`" % pattern, f.read())
    if not found:
        raise RuntimeError("the README gives no command matching %s" % pattern)
    return " ".join(found.group(1).split())


def installed_tree(folder, completions):
    """The prefix holding the completions where `cmake --install --prefix` puts them, and an
    environment with a home of its own in which a quorvel (a stand-in) is on PATH, as shells
    complete only commands they find."""
    prefix, home, bin_folder = (os.path.join(folder, name) for name in ("prefix", "home", "bin"))
    for source, target in [("_quorvel", "share/zsh/site-functions"),
                           ("quorvel.fish", "share/fish/vendor_completions.d")]:
        os.makedirs(os.path.join(prefix, target))
        shutil.copy(os.path.join(completions, source), os.path.join(prefix, target))
    os.makedirs(home)
    os.makedirs(bin_folder)
    with open(os.path.join(bin_folder, "quorvel"), "w") as f:
        f.write("#!/bin/sh\n")
    os.chmod(os.path.join(bin_folder, "quorvel"), 0o755)
    env = {"HOME": home, "PATH": bin_folder + ":/usr/bin:/bin", "TERM": "dumb"}
    return prefix, env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("shell", choices=["bash", "zsh", "fish"])
    parser.add_argument("--completions", required=True)
    parser.add_argument("--manual", required=True)
    parser.add_argument("--readme", required=True)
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

    lengths = [str(n) for n in range(6, 33)]
    if args.shell == "bash":
        script = os.path.abspath(os.path.join(args.completions, "quorvel.bash"))
        described = None
        for name, comp_type in [("a second Tab", LIST), ("show-all-if-ambiguous", LIST_AMBIGUOUS),
                                ("show-all-if-unmodified", LIST_UNMODIFIED)]:
            listed = bash_offers(script, ["quorvel", "-"], comp_type)
            expect("bash: quorvel - lists the manual's options (%s)" % name,
                   [l.split("  ")[0] for l in listed], options)
            expect("bash: each listed option has its meaning (%s)" % name,
                   [l for l in listed if not re.match(r"^-[a-z]  \S", l)], [])
            described = listed
        for name, comp_type in [("Tab", TAB), ("menu-complete", MENU),
                                ("insert-completions", INSERT_ALL)]:
            expect("bash: quorvel - offers the options alone where %s inserts them" % name,
                   bash_offers(script, ["quorvel", "-"], comp_type), options)
        cases = [
            ("quorvel -c completes -c", ["quorvel", "-c"], ["-c"]),
            ("quorvel -V completes -v (either case counts)", ["quorvel", "-V"], ["-v"]),
            ("quorvel -x offers nothing", ["quorvel", "-x"], []),
            ("a seed is not completed", ["quorvel", "12"], []),
            ("after -p nothing: the phrase", ["quorvel", "-p", ""], []),
            ("after -s the lengths 6 to 32", ["quorvel", "-s", ""], lengths),
            ("after -S 2 the lengths from 20", ["quorvel", "-S", "2"], lengths[14:24]),
            ("after -s no option: the length", ["quorvel", "-s", "-"], []),
            ("after -U nothing: the characters", ["quorvel", "-U", ""], []),
            ("after a seed, options again", ["quorvel", "12", "-s", "9", "-l"], ["-l"]),
        ]
        for name, words, wanted in cases:
            for comp_type in (TAB, LIST, MENU):
                expect("bash: %s (COMP_TYPE %d)" % (name, comp_type),
                       bash_offers(script, words, comp_type), wanted)

        # The keys themselves. Each row: what is typed, the command line afterwards, and what
        # bash listed.
        keys = [
            ("Tab completes the one option that fits", "quorvel -c\t", "quorvel -c ", []),
            ("Tab Tab lists the options with their meanings", "quorvel -\t\t", "quorvel -",
             described),
            ("menu-complete inserts the first option alone", "quorvel -" + MENU_KEY,
             "quorvel -c ", []),
            ("menu-complete again inserts the next one", "quorvel -" + MENU_KEY * 2,
             "quorvel -e ", []),
            ("insert-completions inserts every option alone", "quorvel -" + INSERT_ALL_KEY,
             "quorvel " + " ".join(options) + " ", []),
            ("Tab Tab after -s lists the lengths in order", "quorvel -s \t\t", "quorvel -s ",
             lengths),
            ("Tab Tab after -s 3 lists 30 to 32", "quorvel -s 3\t\t", "quorvel -s 3",
             ["30", "31", "32"]),
            ("menu-complete after -s 1 inserts 10", "quorvel -s 1" + MENU_KEY, "quorvel -s 10 ",
             []),
        ]
        ambiguous = [
            ("one Tab lists the options with their meanings", "quorvel -\t", "quorvel -",
             described),
            ("one Tab completes the one option that fits", "quorvel -v\t", "quorvel -v ", []),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for settings, rows, how in [("", keys, ""),
                                        ("set show-all-if-ambiguous on\n", ambiguous,
                                         " (show-all-if-ambiguous)")]:
                terminal = BashTerminal(script, folder, settings)
                try:
                    for name, typed, line, listing in rows:
                        expect("bash terminal: %s%s" % (name, how), terminal.type(typed),
                               (line, listing))
                finally:
                    terminal.close()
    elif args.shell == "fish":
        script = os.path.join(args.completions, "quorvel.fish")
        listed = fish_offers(script, "quorvel -")
        expect("fish: quorvel - lists the manual's options", [l.split("\t")[0] for l in listed],
               options)
        expect("fish: each listed option has its meaning",
               [l for l in listed if not re.match(r"^-[a-z]\t\S", l)], [])
        expect("fish: after -s the lengths 6 to 32, no file names",
               [l.split("\t")[0] for l in fish_offers(script, "quorvel -s ")], lengths)
        expect("fish: after -s 2 the lengths from 20",
               [l.split("\t")[0] for l in fish_offers(script, "quorvel -s 2")], lengths[14:24])
        expect("fish: after -p nothing, no file names", fish_offers(script, "quorvel -p "), [])
        expect("fish: no file names for a seed", fish_offers(script, "quorvel "), [])
        with tempfile.TemporaryDirectory() as folder:
            prefix, env = installed_tree(folder, args.completions)
            names = [l.split("\t")[0] for l in
                     fish_offers(None, "quorvel -", dict(env, XDG_DATA_DIRS=prefix + "/share"))]
            expect("fish: installed under a prefix, found where XDG_DATA_DIRS names it", names,
                   options)
            link = readme_command(args.readme, r"mkdir -p[^`]*fish[^`]*")
            subprocess.run(["sh", "-c", link.replace("/usr/local", prefix)], env=env, check=True)
            names = [l.split("\t")[0] for l in fish_offers(None, "quorvel -", env)]
            expect("fish: installed under a prefix XDG_DATA_DIRS leaves out, found through the"
                   " README's link", names, options)
    else:
        with tempfile.TemporaryDirectory() as folder:
            shutil.copy(os.path.join(args.completions, "_quorvel"), folder)
            setup = "fpath=(%s $fpath)" % folder
            menu = zsh_offers(setup, "quorvel -")
            listed = [l for l in menu if re.match(r"^-[a-z] +-- \S", l)]
            expect("zsh: quorvel - lists the manual's options", [l.split()[0] for l in listed],
                   options)
            after_s = zsh_offers(setup, "quorvel -s ")
            expect("zsh: after -s it asks for the length, no options",
                   ([l for l in after_s if l.startswith("<length")],
                    [l for l in after_s if re.match(r"^-[a-z] +-- ", l)]),
                   (["<length>"], []))
            # The menu's columns run down, so the lengths are compared as a set.
            offered = sorted((w for l in after_s if re.fullmatch(r"[0-9 ]+", l)
                              for w in l.split()), key=int)
            expect("zsh: after -s the lengths 6 to 32", offered, lengths)
        with tempfile.TemporaryDirectory() as folder:
            prefix, _ = installed_tree(folder, args.completions)
            setup = readme_command(args.readme, r"fpath\+=\(PREFIX/[^`]*\)")
            menu = zsh_offers(setup.replace("PREFIX", prefix), "quorvel -")
            listed = [l for l in menu if re.match(r"^-[a-z] +-- \S", l)]
            expect("zsh: installed under a prefix, found with the README's fpath line",
                   [l.split()[0] for l in listed], options)

    for problem in problems:
        print("FAIL " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
