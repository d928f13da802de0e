# SPDX-License-Identifier: MIT
# common.sh --- sourced first by every stand-in clipboard tool (after it set $work, the run's
# directory, from its own path {work}/bin/NAME). It notes how the program started it, then works
# in the run's directory whoever started it:
#   NAME.starts   a line for each start, its process id (added to, never overwritten: a tool
#                 started twice shows two lines)
#   NAME.cwd      the working directory it was started in
#   NAME.session  its process id, process group and session
# and offers what the stand-ins share. The system's commands come from the system: PATH held
# only the stand-ins.
PATH=/usr/bin:/bin
name=${0##*/}
echo "$$" >> "$work/$name.starts"
pwd -P > "$work/$name.cwd"
echo "$$ $(cut -d' ' -f5,6 /proc/$$/stat)" > "$work/$name.session"
cd "$work" || exit 9

# Reads the text to its end, then notes the arguments, adds the text as a line to NAME.texts
# (one for each start, so that a tool started again shows each copy) and last puts it in
# NAME.text whole: a tool that never sees the end of the text (the pipe's write end leaking
# into it) counts as not called.
record() {
    cat > "$name.text.part"
    printf '%s\n' "$*" > "$name.args"
    { cat "$name.text.part"; echo; } >> "$name.texts"
    mv "$name.text.part" "$name.text"
}

# The program that started the copy: the nearest of our ancestors (the copier, then the run
# that started it) working in the run's directory; empty when none is (an emulator's process
# in between passes signals on, and is found the same way).
program_pid() {
    ancestor=$PPID
    for _ in 1 2 3; do
        [ "$(readlink /proc/$ancestor/cwd)" = "$(pwd -P)" ] && { echo "$ancestor"; return; }
        ancestor=$(sed 's/.*) //' /proc/$ancestor/stat | cut -d' ' -f2)
        [ "$ancestor" -gt 1 ] 2>/dev/null || return
    done
}

# Serves in the foreground until it is ended (SIGTERM), and says so.
serve() {
    echo $$ > "$name.pid"
    trap 'echo ended > "$name.ended"; exit 0' TERM
    while :; do sleep 0.05; done
}
