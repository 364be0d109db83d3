#!/usr/bin/env python3
"""The manual pages against the programs: each page names exactly the switches and options
that the program's --help names, and renders without a warning from man.

    man_pages.py MAN_DIR PROGRAM=PAGE...   (PROGRAM a path; PAGE a file of MAN_DIR)
"""
import os
import re
import subprocess
import sys

# An option or switch standing as a word of its own: -S, --keys (not 8-bit, Ctrl-Break, --).
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][A-Za-z-]*)")


def help_options(program):
    run = subprocess.run([program, "--help"], capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise SystemExit(f"{program} --help exited with {run.returncode}: {run.stderr}")
    return set(OPTION.findall(run.stdout))


def page_options(page):
    with open(page, encoding="utf-8") as source:
        text = source.read()
    # The roff escapes that can stand in an option: \- is the minus, \f. a font change.
    text = text.replace("\\-", "-")
    text = re.sub(r"\\f[BIRP]|\\c|\\&", "", text)
    options = set()
    for line in text.splitlines():
        if line.startswith((".TH", ".SH", ".SS", '.\\"')):
            continue
        options.update(OPTION.findall(line))
    return options


def render_warnings(page):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANROFFSEQ="")
    run = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                         capture_output=True, text=True, env=env, check=False)
    return run.stderr.strip() if run.returncode == 0 or run.stderr else f"exit {run.returncode}"


def main():
    man_dir, pairs = sys.argv[1], sys.argv[2:]
    failures = []
    for pair in pairs:
        program, page = pair.split("=", 1)
        page = os.path.join(man_dir, page)
        in_help, in_page = help_options(program), page_options(page)
        name = os.path.basename(program)
        if in_help - in_page:
            failures.append(f"{name}: --help names {sorted(in_help - in_page)}, {page} does not")
        if in_page - in_help:
            failures.append(f"{page} names {sorted(in_page - in_help)}, {name} --help does not")
    for page in sorted(os.listdir(man_dir)):
        warnings = render_warnings(os.path.join(man_dir, page))
        if warnings:
            failures.append(f"{page}: {warnings}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
