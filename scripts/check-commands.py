#!/usr/bin/env python3
"""Every command the build, the tests, the package and the benchmarks call comes
from a package that scripts/install-deps.sh installs (or one those pull in), from
Debian's essential set, or from what the README asks of a new machine (git, make,
sudo). A tool that only this machine happens to have fails here, not on a shop
technician's fresh Debian.

    check-commands.py SOURCE_DIR

The commands are read from the scripts (first word of each shell command), from
the Python harness (subprocess argument lists), from the C++ tests (QProcess
programs, findExecutable) and from CMake (find_program, COMMAND). A word that
resolves to no program on this machine is not a command here and is skipped:
what is missing everywhere fails loudly in the tests themselves.
"""
import os
import re
import shutil
import subprocess
import sys

# Tools that the tools we call run in turn, which no script names.
INDIRECT = {
    "file": "CPack's Debian generator works out shared-library dependencies with it",
    "dpkg-shlibdeps": "CPack's Debian generator",
    "xauth": "xvfb-run",
    "fc-list": "the font checks of the print tests",
}

# Tools a script installs itself before it uses them.
SELF_INSTALLED = {"debootstrap"}

# What the README takes for granted on a new machine.
PREMISE = {"git", "make", "sudo", "ca-certificates"}

SHELL_WORDS = set("""
    if then else elif fi for while until do done case esac in function select time
    echo printf read cd pwd exit return shift set unset export local declare readonly
    trap exec eval source true false test wait kill type command hash getopts let
    break continue builtin ulimit umask alias jobs fg bg disown mapfile
""".split())

WRAPPERS = {"sudo", "exec", "env", "nice", "nohup", "timeout", "command", "xvfb-run"}


def shell_commands(text):
    functions = set(re.findall(r"^\s*([\w-]+)\s*\(\)", text, re.M))
    found = set()
    for line in text.splitlines():
        if line.lstrip().startswith("#"):
            continue
        line = re.sub(r"(^|\s)#.*$", "", line)
        for segment in re.split(r"\|\||&&|[|;(){}`]|\$\(|\bthen\b|\bdo\b|\belse\b|\bif\b|\bwhile\b|!", line):
            words = segment.split()
            while words and (re.match(r"^\w+=", words[0]) or words[0] in WRAPPERS or words[0].startswith("-")):
                words.pop(0)
            if words:
                word = words[0].strip("\"'")
                if re.fullmatch(r"[a-z][\w.+-]*", word) and word not in SHELL_WORDS and word not in functions:
                    found.add(word)
    return found


def python_commands(text):
    return set(re.findall(r"(?:run|Popen|check_output|check_call|call)\(\s*\[\s*[\"']([^\"']+)[\"']", text))


def cpp_commands(text):
    found = set(re.findall(r"\.start\(\s*\"([^\"]+)\"", text))
    found |= set(re.findall(r"::execute\(\s*\"([^\"]+)\"", text))
    found |= set(re.findall(r"findExecutable\(\s*\"([^\"]+)\"", text))
    return found


def cmake_commands(text):
    found = set(re.findall(r"find_program\(\s*\w+\s+(?:NAMES\s+)?([\w.+-]+)", text))
    found |= {w for w in re.findall(r"\bCOMMAND\s+([\w./+-]+)", text) if "/" in w or not w.startswith("$")}
    return found


def gather(source):
    commands = {}
    for folder, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build") and d != "data"]
        rel = os.path.relpath(folder, source)
        for name in files:
            path = os.path.join(folder, name)
            try:
                text = open(path, encoding="utf-8", errors="replace").read()
            except OSError:
                continue
            first = text.split("\n", 1)[0]
            if name.endswith(".sh") or name == "run" and rel == ".ci" or first.startswith("#!") and "bash" in first:
                found = shell_commands(text)
            elif name.endswith(".py"):
                found = python_commands(text)
            elif rel.startswith(("tests", "bench")) and name.endswith((".cpp", ".h")):
                found = cpp_commands(text)
            elif name == "CMakeLists.txt" or name.endswith(".cmake"):
                found = cmake_commands(text)
            elif name == "Makefile":
                found = {line.split()[0] for line in text.splitlines() if line.startswith("\t") and line.split()}
                found = {w.lstrip("@") for w in found}
            else:
                continue
            for command in found:
                commands.setdefault(command, os.path.relpath(path, source))
    for command, why in INDIRECT.items():
        commands.setdefault(command, "(indirect: %s)" % why)
    return commands


def dpkg_query(*args):
    return subprocess.run(["dpkg-query", *args], capture_output=True, text=True).stdout


def allowed_packages(source):
    deps_script = open(os.path.join(source, "scripts", "install-deps.sh"), encoding="utf-8").read()
    listed = re.search(r"packages=\((.*?)\n\)", deps_script, re.S).group(1)
    wanted = set(re.sub(r"#.*", "", listed).split()) | PREMISE
    for line in dpkg_query("-W", "-f=${Package} ${Essential} ${Priority}\n").splitlines():
        name, essential, priority = (line.split() + ["", ""])[:3]
        if essential == "yes" or priority == "required":
            wanted.add(name)
    # Everything those pull in comes along on a fresh machine too.
    fields = {}
    for line in dpkg_query("-W", "-f=${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n").splitlines():
        name, depends, provides = (line.split("\t") + ["", ""])[:3]
        fields[name] = depends
        for virtual in re.findall(r"([\w.+-]+)", re.sub(r"\(.*?\)", "", provides)):
            fields.setdefault("virtual:" + virtual, "")
            fields["virtual:" + virtual] += ", " + name
    closure, queue = set(), list(wanted)
    while queue:
        name = queue.pop().split(":")[0]
        if name in closure:
            continue
        closure.add(name)
        alternatives = re.sub(r"\(.*?\)|\[.*?\]", "", fields.get(name, ""))
        for group in alternatives.split(","):
            for choice in group.split("|"):
                choice = choice.strip().split(":")[0]
                if choice:
                    queue.append(choice)
                    for provider in fields.get("virtual:" + choice, "").split(","):
                        if provider.strip():
                            queue.append(provider.strip())
    return closure


def candidates(path):
    """The names dpkg may know the program by (merged /usr: /bin and /usr/bin alike)."""
    return [path, os.path.realpath(path), re.sub(r"^/usr(?=/s?bin/)", "", path)]


def owning_packages(paths):
    """Path -> package, asked of dpkg in one go."""
    asked = sorted({c for path in paths for c in candidates(path)})
    out = subprocess.run(["dpkg-query", "-S", *asked], capture_output=True, text=True).stdout
    owner = {}
    for line in out.splitlines():
        packages, _, path = line.partition(": ")
        owner.setdefault(path.strip(), packages.split(",")[0].split(":")[0].strip())
    return {path: next((owner[c] for c in candidates(path) if c in owner), None) for path in paths}


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    allowed = allowed_packages(source)
    problems = []
    found = {}
    for command, where in sorted(gather(source).items()):
        if command in SELF_INSTALLED:
            continue
        path = command if command.startswith("/") else shutil.which(command)
        if path and os.path.isabs(path) and os.path.exists(path) and not path.startswith(source):
            found[command] = (path, where)
    owners = owning_packages([path for path, _ in found.values()])
    for command, (path, where) in sorted(found.items()):
        package = owners[path]
        if package is None:
            problems.append("%s (%s, used in %s) belongs to no Debian package" % (command, path, where))
        elif package not in allowed:
            problems.append("%s (package %s, used in %s) is not installed by scripts/install-deps.sh" %
                            (command, package, where))
    if problems:
        print("commands a fresh Debian would lack:\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    print("every command called comes from install-deps.sh, its dependencies or Debian's essential set")
    return 0


if __name__ == "__main__":
    sys.exit(main())
