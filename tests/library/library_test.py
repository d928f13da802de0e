#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What libquorvel shows its users, checked on the built files.

  library_test.py symbols --static libquorvel.a [--shared libquorvel.so.1.M.N --version V]
      The shared library exports the quorvel_ functions and nothing else, each with the
      symbol version QUORVEL_1, has the SONAME libquorvel.so.1 and a file named with the ABI
      number and the release (libquorvel.so.1.3.1 for 3.01), binds immediately and needs no
      C++ runtime; every other name the static library defines for its users is in namespace
      quorvel, and it asks for nothing of the C++ runtime.
  library_test.py c-link --cc CC [--flags FLAGS] --include DIR --static libquorvel.a
                         --source consumer.c --vectors passwords.tsv --version V --work DIR
      A C program links the static library with the C compiler alone and reproduces every
      published vector.

  library_test.py readme --cc CC [--flags FLAGS] --include DIR --static libquorvel.a
                         --readme docs/library.md --work DIR
      The C example of the library's documentation builds and prints what its comment says.

Needs nm and readelf (binutils) for symbols; exits 77 (skip) when they are missing.
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys

INTERFACE = {"quorvel_password", "quorvel_clock_seed", "quorvel_version"}
# Itanium names in namespace quorvel: _ZN7quorvel..., _ZNK7quorvel..., _ZZN7quorvel... (locals)
IN_NAMESPACE = re.compile(r"^_Z+N?K?7quorvel")
# Names the sanitizers and coverage counters add to instrumented builds.
INSTRUMENTATION = re.compile(r"^(__odr_asan|__asan|__ubsan|__gcov|__llvm_)")
# What would tie a user to the C++ runtime.
CXX_RUNTIME = re.compile(r"^(_Z|__cxa_|__gxx_|_Unwind_)")
# The shared library's ABI, as its symbols carry it (quorvel.map).
SYMBOL_VERSION = "QUORVEL_1"


def output(command):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout.decode()


def symbols(nm, path, *options):
    names = set()
    for line in output([nm, "--format=posix", *options, path]).splitlines():
        fields = line.split()
        if len(fields) >= 2 and not fields[0].endswith(":"):
            names.add((fields[0], fields[1]))
    return names


def check_symbols(args):
    nm, readelf = shutil.which("nm"), shutil.which("readelf")
    if nm is None or readelf is None:
        print("SKIP: needs nm and readelf (binutils)")
        return 77
    problems = []

    defined = {name for name, kind in symbols(nm, args.static, "--extern-only", "--defined-only")}
    for name in sorted(defined - INTERFACE):
        if not IN_NAMESPACE.match(name) and not INSTRUMENTATION.match(name):
            problems.append("libquorvel.a defines %s outside namespace quorvel" % name)
    missing = INTERFACE - defined
    if missing:
        problems.append("libquorvel.a lacks %s" % sorted(missing))
    for name, kind in sorted(symbols(nm, args.static, "--undefined-only")):
        if CXX_RUNTIME.match(name) and not IN_NAMESPACE.match(name):
            problems.append("libquorvel.a needs %s from the C++ runtime" % name)

    if args.shared:
        dynamic_symbols = symbols(nm, args.shared, "--dynamic", "--defined-only")
        # The version node itself is listed as an absolute symbol of its own name.
        if (SYMBOL_VERSION, "A") not in dynamic_symbols:
            problems.append("libquorvel.so has no version node %s" % SYMBOL_VERSION)
        versioned = {name for name, kind in dynamic_symbols if name != SYMBOL_VERSION}
        exported = {name.split("@")[0] for name in versioned}
        if exported != INTERFACE:
            problems.append("libquorvel.so exports %s, not %s" % (sorted(exported),
                                                                  sorted(INTERFACE)))
        # The default version (@@) of each: what a program linked against it asks for.
        unversioned = sorted(n for n in versioned if not n.endswith("@@" + SYMBOL_VERSION))
        if unversioned:
            problems.append("libquorvel.so exports %s without the version %s" %
                            (unversioned, SYMBOL_VERSION))
        major, minor = args.version.split(".")
        real_name = "libquorvel.so.1.%d.%d" % (int(major), int(minor))
        if os.path.basename(os.path.realpath(args.shared)) != real_name:
            problems.append("the shared library's file is %s, not %s" %
                            (os.path.basename(os.path.realpath(args.shared)), real_name))
        dynamic = output([readelf, "--dynamic", args.shared])
        soname = re.findall(r"\(SONAME\)\s+Library soname: \[([^]]+)\]", dynamic)
        if soname != ["libquorvel.so.1"]:
            problems.append("SONAME %s" % soname)
        # Full RELRO: every relocation done at load time, so the table is read-only after.
        if not re.search(r"\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b", dynamic):
            problems.append("libquorvel.so does not bind immediately (no BIND_NOW)")
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic)
        for library in needed:
            if library.startswith(("libstdc++", "libc++")):
                problems.append("libquorvel.so needs %s" % library)
        print("libquorvel.so.1 exports %s; needs %s" % (sorted(versioned), needed))

    print("\n".join(problems) or "ok")
    return 1 if problems else 0


def check_c_link(args):
    os.makedirs(args.work, exist_ok=True)
    program = os.path.join(args.work, "c_consumer")
    # No C++ runtime on this line: a reference into it would fail the link.
    command = [args.cc, *shlex.split(args.flags), "-I", args.include,
               '-DQUORVEL_EXPECTED_VERSION="%s"' % args.version, args.source, args.static,
               "-o", program]
    print(shlex.join(command))
    link = subprocess.run(command)
    if link.returncode != 0:
        return 1
    return subprocess.run([program, args.vectors]).returncode


def check_readme(args):
    with open(args.readme, encoding="utf-8") as f:
        text = f.read()
    example = re.search(r"```c\n(.*?)```", text, re.S)
    if example is None:
        print("no C example in %s" % args.readme)
        return 1
    expected = re.search(r"/\* prints (\S+) \*/", example.group(1))
    os.makedirs(args.work, exist_ok=True)
    source = os.path.join(args.work, "example.c")
    program = os.path.join(args.work, "example")
    with open(source, "w", encoding="utf-8") as f:
        f.write(example.group(1))
    command = [args.cc, *shlex.split(args.flags), "-I", args.include, source, args.static,
               "-o", program]
    if subprocess.run(command).returncode != 0:
        print("the example does not build: %s" % shlex.join(command))
        return 1
    printed = subprocess.run([program], stdout=subprocess.PIPE).stdout.decode()
    if expected is None or printed != expected.group(1) + "\n":
        print("the example printed %r; its comment says %r" %
              (printed, expected and expected.group(1)))
        return 1
    print("the example prints %s" % printed.strip())
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["symbols", "c-link", "readme"])
    parser.add_argument("--static", required=True)
    parser.add_argument("--shared")
    parser.add_argument("--cc")
    parser.add_argument("--flags", default="")
    parser.add_argument("--include")
    parser.add_argument("--source")
    parser.add_argument("--vectors")
    parser.add_argument("--version")
    parser.add_argument("--work")
    parser.add_argument("--readme")
    args = parser.parse_args()
    modes = {"symbols": check_symbols, "c-link": check_c_link, "readme": check_readme}
    return modes[args.mode](args)


if __name__ == "__main__":
    sys.exit(main())
