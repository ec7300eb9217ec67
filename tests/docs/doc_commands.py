#!/usr/bin/env python3
"""Every command the documentation shows, checked against the program.

The ```sh blocks of README.md and docs/*.md are read; each line that runs one of the
programs (build/morvaneqr, build/morvaneqr-service, build/morvaneqr-partner, or the
installed names) is checked: its command words name commands the program has, and each
option it gives is one that command's --help lists. The blocks of the five-minute tour and
those marked to run (a line "# run" right after the fence) are then run for real, in order,
in a scratch folder on a fresh home, and must succeed.

Usage: doc_commands.py --build BUILD --source SOURCE
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = {"morvaneqr", "morvaneqr-service", "morvaneqr-partner"}


def blocks(path):
    """(line number, list of lines, runnable) of each ```sh block of a Markdown file."""
    out, current, start, run = [], None, 0, False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if current is None and line.strip() == "```sh":
                current, start, run = [], number, False
            elif current is not None and line.strip() == "```":
                out.append((start, current, run))
                current = None
            elif current is not None:
                if not current and line.strip() == "# run":
                    run = True
                    continue
                current.append(line.rstrip("\n"))
    return out


def commands(lines):
    """The shell commands of a block: continuation lines joined, here-documents skipped."""
    joined, pending, heredoc = [], "", None
    for line in lines:
        if heredoc is not None:
            if line.strip() == heredoc:
                heredoc = None
            continue
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        text = pending + line
        pending = ""
        m = re.search(r"<<-?'?(\w+)'?", text)
        if m:
            heredoc = m.group(1)
        joined.append(text)
    return joined


def program_calls(command):
    """(program, arguments) for each program of ours that a command line runs."""
    try:
        words = shlex.split(command, comments=True)
    except ValueError:
        return []
    calls, current = [], []
    for w in words + ["|"]:
        if w in ("|", "&", "&&", ";", "||"):
            if current:
                calls.append(current)
            current = []
        else:
            current.append(w)
    found = []
    for call in calls:
        while call and re.match(r"^[A-Z_][A-Z0-9_]*=", call[0]):
            call = call[1:]  # environment assignments
        if call and os.path.basename(call[0]) in PROGRAMS:
            found.append((os.path.basename(call[0]), [a for a in call[1:] if not a.startswith(">")]))
    return found


class Helps:
    """The --help of each command path of each program, read once."""

    def __init__(self, bindir):
        self.bindir = bindir
        self.cache = {}

    def text(self, program, path):
        key = (program, tuple(path))
        if key not in self.cache:
            r = subprocess.run([os.path.join(self.bindir, program)] + list(path) + ["--help"],
                               capture_output=True, text=True, timeout=30)
            self.cache[key] = r.stdout if r.returncode == 0 else None
        return self.cache[key]

    def subcommands(self, program, path):
        text = self.text(program, path) or ""
        m = re.search(r"^(?:SUBCOMMANDS|Subcommands):\n((?:  .*\n?)+)", text, re.M)
        return set(re.findall(r"^  (\S+)", m.group(1), re.M)) if m else set()

    def options(self, program, path):
        names = set()
        for p in range(len(path) + 1):  # the options of the command and of its parents
            names |= set(re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*)", self.text(program, path[:p]) or ""))
        return names


def check(program, args, helps):
    """Problems with one call: an unknown command word or option."""
    problems, path, words = [], [], []  # the commands named; every word before an option (for --help)
    takes_value = False
    for a in args:
        if takes_value:
            takes_value = False
            continue
        if a.startswith("-") and len(a) > 1:
            name = a.split("=", 1)[0]
            if name not in helps.options(program, words):
                problems.append("unknown option %s for '%s'" % (name, " ".join([program] + path)))
            # an option that takes a value: the help shows a type after its name
            help_text = helps.text(program, words) or ""
            takes_value = "=" not in a and bool(re.search(re.escape(name) + r"\S* (TEXT|INT|UINT|FLOAT|FILE|DIR|\[)",
                                                          help_text))
            continue
        if a in helps.subcommands(program, words):
            path.append(a)
        words.append(a)
    if program == "morvaneqr" and not path and "--help" not in args:
        problems.append("no command in: " + " ".join(args))
    return problems


def make_fixtures(work, build):
    """The files the documented commands name, made here."""
    os.symlink(os.path.abspath(build), os.path.join(work, "build"))
    qr = lambda name, text: subprocess.run(["qrencode", "-o", os.path.join(work, name), text], check=True)
    qr("code.png", "http://www.example.com/docs")
    qr("shot.png", "MECARD:N:Li;TEL:123;;")
    qr("f.png", "http://www.example.com/f")
    qr("me.png", "me")
    shutil.copy(os.path.join(work, "code.png"), os.path.join(work, "photo.png"))
    if shutil.which("convert"):
        subprocess.run(["convert", os.path.join(work, "code.png"), os.path.join(work, "photo.jpg")], check=True)
        subprocess.run(["convert", os.path.join(work, "me.png"), os.path.join(work, "me.jpg")], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    o = parser.parse_args()
    docs = [os.path.join(o.source, "README.md")]
    docs_dir = os.path.join(o.source, "docs")
    if os.path.isdir(docs_dir):
        docs += sorted(os.path.join(docs_dir, f) for f in os.listdir(docs_dir) if f.endswith(".md"))
    helps = Helps(o.build)
    problems, checked, runnable = [], 0, []
    for doc in docs:
        for start, lines, run in blocks(doc):
            where = "%s:%d" % (os.path.relpath(doc, o.source), start)
            for command in commands(lines):
                for program, args in program_calls(command):
                    checked += 1
                    problems += ["%s: %s" % (where, p) for p in check(program, args, helps)]
            if run:
                runnable.append((where, lines))

    work = tempfile.mkdtemp(prefix="morvane-docs-")
    ran = 0
    try:
        make_fixtures(work, o.build)
        env = dict(os.environ, MORVANEQR_HOME=os.path.join(work, "home"), MORVANEQR_SERVICE="127.0.0.1:9",
                   DISPLAY="", WAYLAND_DISPLAY="")
        for where, lines in runnable:
            script = "set -e\n" + "\n".join(lines) + "\n"
            r = subprocess.run(["bash", "-c", script], cwd=work, env=env, capture_output=True, text=True, timeout=300)
            ran += 1
            if r.returncode != 0:
                problems.append("%s: the block failed (%d):\n%s%s" % (where, r.returncode, r.stdout[-2000:],
                                                                       r.stderr[-2000:]))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("%d documented commands checked against the help, %d blocks run" % (checked, ran))
    if checked == 0:
        problems.append("no documented command found")
    for p in problems:
        print("FAIL: " + p, file=sys.stderr)
    print("%d passed, %d failed" % (0 if problems else 1, 1 if problems else 0))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
