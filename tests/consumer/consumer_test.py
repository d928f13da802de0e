#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""libquorvel as its users get it: installed, then found by CMake and by pkg-config.

Installs the build into a fresh prefix, component by component, and checks what each holds;
then builds consumer.c against the development files alone, with find_package (shared and
static library) and with pkg-config (shared, and --static), using the C compiler alone, and
runs each build over every published vector. With a shared library, each program must also
start without help from the environment: the find_package build through the RUNPATH CMake
gives it, and docs/library.md's own commands for a prefix the loader does not search, run as
written. Exits 77 (skip) when pkg-config is missing, after the find_package part has passed.
"""

import argparse
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys

problems = []


def run(command, **kwargs):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kwargs)
    if result.returncode != 0:
        problems.append("%s failed (%d):\n%s" % (shlex.join(command), result.returncode,
                                                 result.stdout.decode(errors="replace")))
    return result


def installed(prefix):
    files = set()
    for root, _, names in os.walk(prefix):
        for name in names:
            files.add(os.path.relpath(os.path.join(root, name), prefix))
    return files


def expect_files(component, files, wanted, unwanted):
    for pattern in wanted:
        if not any(glob.fnmatch.fnmatch(f, pattern) for f in files):
            problems.append("component %s lacks %s (has %s)" % (component, pattern, sorted(files)))
    for f in files:
        if any(glob.fnmatch.fnmatch(f, pattern) for pattern in unwanted):
            problems.append("component %s holds %s" % (component, f))


def check_consumer(name, program, vectors, env=None):
    result = run([program, vectors], env=env)
    if result.returncode == 0:
        print("ok   %s: %s" % (name, result.stdout.decode().strip()))
    else:
        print("FAIL %s" % name)


def runpath(program):
    """The folders of the program's RUNPATH (or old-style RPATH)."""
    dynamic = subprocess.run(["readelf", "-d", program], stdout=subprocess.PIPE,
                             text=True).stdout
    found = re.search(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[([^]]*)\]", dynamic)
    return found[1].split(":") if found else []


def without_library_path():
    env = dict(os.environ)
    env.pop("LD_LIBRARY_PATH", None)
    return env


def check_docs_commands(docs, work, cc, flags, pc_dir, libdir):
    """docs/library.md's commands for a program linked against the library under a prefix,
    run as written (cc standing for this build's compiler and flags), with its example."""
    with open(docs, encoding="utf-8") as f:
        text = f.read()
    example = re.search(r"```c\n(.*?)```", text, re.S)
    commands = re.search(r"```sh\n(.*?)```", text, re.S)
    if example is None or commands is None:
        problems.append("%s has no C example or no sh block" % docs)
        return
    expected = re.search(r"/\* prints (\S+) \*/", example[1])
    folder = os.path.join(work, "docs-commands")
    os.makedirs(folder)
    with open(os.path.join(folder, "example.c"), "w", encoding="utf-8") as f:
        f.write(example[1])
    script = 'cc() { "$QUORVEL_CC" $QUORVEL_FLAGS "$@"; }\nset -e\n' + commands[1]
    env = dict(without_library_path(), PKG_CONFIG_PATH=pc_dir, PKG_CONFIG_LIBDIR=pc_dir,
               QUORVEL_CC=cc, QUORVEL_FLAGS=" ".join(flags))
    result = run(["sh", "-c", script], cwd=folder, env=env)
    printed = result.stdout.decode(errors="replace")
    if result.returncode == 0 and (expected is None or printed != expected[1] + "\n"):
        problems.append("the commands of %s printed %r" % (docs, printed))
    elif result.returncode == 0:
        # Started through its own RUNPATH, not through a libquorvel this machine may have.
        folders = [os.path.realpath(d) for d in runpath(os.path.join(folder, "example"))]
        if os.path.realpath(libdir) not in folders:
            problems.append("the example of %s has the RUNPATH %s" % (docs, folders))
        else:
            print("ok   %s: the example runs through its RUNPATH and prints %s" %
                  (os.path.basename(docs), printed.strip()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True, help="the build to install")
    parser.add_argument("--source", required=True, help="the consumer project")
    parser.add_argument("--work", required=True)
    parser.add_argument("--cc", required=True)
    parser.add_argument("--flags", default="", help="instrumentation the build was made with")
    parser.add_argument("--vectors", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--shared", action="store_true", help="a shared library was built")
    parser.add_argument("--docs", help="docs/library.md, whose commands are run")
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    flags = shlex.split(args.flags)

    program_prefix = os.path.join(args.work, "program")
    run([args.cmake, "--install", args.build, "--prefix", program_prefix, "--component",
         "program"])
    expect_files("program", installed(program_prefix),
                 ["bin/quorvel*", "*man1/quorvel.1", "share/bash-completion/completions/quorvel",
                  "share/zsh/site-functions/_quorvel",
                  "share/fish/vendor_completions.d/quorvel.fish"],
                 ["include/*", "*.a", "*.so*", "*.pc", "*.cmake"])

    # The library a program loads, and apart from it what building against it takes; the
    # development files are installed over it, as a -dev package is.
    prefix = os.path.join(args.work, "development")
    if args.shared:
        run([args.cmake, "--install", args.build, "--prefix", prefix, "--component", "library"])
        expect_files("library", installed(prefix), ["*/libquorvel.so.1", "*/libquorvel.so.1.*"],
                     ["*/libquorvel.so", "include/*", "*.a", "*.pc", "*.cmake", "bin/*", "*man*"])
        library_files = installed(prefix)
    run([args.cmake, "--install", args.build, "--prefix", prefix, "--component", "development"])
    wanted = ["include/quorvel/quorvel.h", "*/libquorvel.a", "*/cmake/Quorvel/QuorvelConfig.cmake",
              "*/cmake/Quorvel/QuorvelConfigVersion.cmake", "*/pkgconfig/quorvel.pc"]
    if args.shared:
        wanted += ["*/libquorvel.so"]
        expect_files("development", installed(prefix) - library_files, wanted,
                     ["bin/*", "*man*", "*/libquorvel.so.*"])
    else:
        expect_files("development", installed(prefix), wanted, ["bin/*", "*man*"])
    if problems:
        print("\n".join(problems))
        return 1

    # find_package, in a C project.
    build = os.path.join(args.work, "consumer-build")
    run([args.cmake, "-S", args.source, "-B", build, "-DCMAKE_PREFIX_PATH=" + prefix,
         "-DCMAKE_C_COMPILER=" + args.cc, "-DCMAKE_C_FLAGS=" + args.flags,
         "-DCMAKE_EXE_LINKER_FLAGS=" + args.flags, "-DQUORVEL_EXPECTED_VERSION=" + args.version])
    run([args.cmake, "--build", build])
    if problems:
        print("\n".join(problems))
        return 1
    # The same in a project with C++ enabled: the C program is linked by the C compiler all the
    # same (Makefile generator: the link command is the first word of link.txt).
    mixed = os.path.join(args.work, "consumer-build-mixed")
    run([args.cmake, "-S", args.source, "-B", mixed, "-G", "Unix Makefiles",
         "-DCMAKE_PREFIX_PATH=" + prefix, "-DQUORVEL_CONSUMER_CXX=ON",
         "-DCMAKE_C_COMPILER=" + args.cc, "-DCMAKE_C_FLAGS=" + args.flags,
         "-DCMAKE_EXE_LINKER_FLAGS=" + args.flags, "-DQUORVEL_EXPECTED_VERSION=" + args.version])
    link = os.path.join(mixed, "CMakeFiles", "consumer_static.dir", "link.txt")
    if os.path.exists(link):
        with open(link, encoding="utf-8") as f:
            linker = shlex.split(f.read())[0]
        if os.path.realpath(linker) != os.path.realpath(shutil.which(args.cc) or args.cc):
            problems.append("Quorvel::quorvel_static makes a C program of a C and C++ project "
                            "link with %s, not the C compiler %s" % (linker, args.cc))
        else:
            print("ok   a C program of a C and C++ project links Quorvel::quorvel_static as C")
    elif not problems:
        problems.append("no %s" % link)
    if problems:
        print("\n".join(problems))
        return 1
    check_consumer("find_package, Quorvel::quorvel_static", os.path.join(build, "consumer_static"),
                   args.vectors)
    if args.shared:
        consumer = os.path.join(build, "consumer_shared")
        check_consumer("find_package, Quorvel::quorvel", consumer, args.vectors,
                       env=without_library_path())
        library_folder = os.path.dirname(
            glob.glob(prefix + "/**/libquorvel.so.1", recursive=True)[0])
        if os.path.realpath(library_folder) in [os.path.realpath(d) for d in runpath(consumer)]:
            print("ok   find_package, Quorvel::quorvel: a RUNPATH to the library's folder")
        else:
            problems.append("the find_package consumer has the RUNPATH %s, not %s" %
                            (runpath(consumer), library_folder))

    # pkg-config, with the C compiler called by hand.
    pkg_config = shutil.which("pkg-config")
    if pkg_config is None:
        print("\n".join(problems))
        print("SKIP pkg-config: not installed (scripts/install-deps.sh installs it)")
        return 1 if problems else 77
    pc_dir = os.path.dirname(next(f for f in glob.glob(prefix + "/**/quorvel.pc", recursive=True)))
    env = dict(os.environ, PKG_CONFIG_PATH=pc_dir, PKG_CONFIG_LIBDIR=pc_dir)
    version = run([pkg_config, "--modversion", "quorvel"], env=env).stdout.decode().strip()
    if version != args.version:
        problems.append("pkg-config --modversion quorvel gave %r" % version)
    source = os.path.join(args.source, "consumer.c")
    define = ['-DQUORVEL_EXPECTED_VERSION="%s"' % args.version]
    cflags = shlex.split(run([pkg_config, "--cflags", "quorvel"], env=env).stdout.decode())
    libs = shlex.split(run([pkg_config, "--libs", "quorvel"], env=env).stdout.decode())
    static_libs = shlex.split(
        run([pkg_config, "--static", "--libs", "quorvel"], env=env).stdout.decode())
    libdir = next(f[2:] for f in libs if f.startswith("-L"))

    if args.shared:
        shared = os.path.join(args.work, "pkg-config-shared")
        run([args.cc] + flags + define + cflags + [source, "-o", shared] + libs)
        if not problems:
            check_consumer("pkg-config, shared", shared, args.vectors,
                           env=dict(os.environ, LD_LIBRARY_PATH=libdir))
        if args.docs and not problems:
            check_docs_commands(args.docs, args.work, args.cc, flags, pc_dir, libdir)
    # --static: the archive picked over the shared library, and nothing else asked for. Run
    # without the library's folder on any search path, so a shared libquorvel could not load.
    static = os.path.join(args.work, "pkg-config-static")
    run([args.cc] + flags + define + cflags + [source, "-o", static, "-Wl,-Bstatic"] +
        static_libs + ["-Wl,-Bdynamic"])
    if not problems:
        check_consumer("pkg-config --static", static, args.vectors)

    if problems:
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
