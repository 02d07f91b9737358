#!/usr/bin/env python3
"""Checks the shipped text catalogue for gaps before they reach a user.

The program has no built-in texts: a key missing from a language file shows
up as an empty caption, and nothing warns about it at run time. This script
compares every Languages/*.ini with English.ini and cross-checks config.ini.

Usage: check_languages.py [--dump] [RESOURCES_DIR]

RESOURCES_DIR defaults to the resources folder of this checkout. --dump
prints every file decoded, for proofreading. Exit status 0 when everything
matches, 1 when a problem was found (each one is listed), 2 on bad usage.
"""

import os
import sys

REFERENCE = "English"
# The second instance finds the first one by this exact window title, so the
# English catalogue must keep it.
PRODUCT_TITLE = "Velmora BluRay Player"


def decode(path, problems):
    """Returns the file's text, or None when it cannot be read the way the
    program reads it."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        problems.append(f"{path}: cannot read: {e.strerror}")
        return None
    if data.startswith(b"\xff\xfe"):
        try:
            return data[2:].decode("utf-16-le")
        except UnicodeDecodeError as e:
            problems.append(f"{path}: broken UTF-16 LE text: {e.reason} at byte {e.start + 2}")
            return None
    if data.startswith(b"\xfe\xff"):
        problems.append(f"{path}: UTF-16 big-endian; the program reads only little-endian")
        return None
    if data.startswith(b"\xef\xbb\xbf"):
        problems.append(f"{path}: UTF-8 byte-order mark; the program would read it "
                        "as 8-bit text and the mark would end up in the first name")
        return None
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        problems.append(f"{path}: neither UTF-16 with BOM nor UTF-8: {e.reason} at byte {e.start}")
        return None
    if not text.isascii():
        # Without a BOM the program decodes the bytes in the user's locale,
        # which turns these texts into garbage on most machines.
        problems.append(f"{path}: non-ASCII text without a UTF-16 LE byte-order mark")
    return text


def parse(path, text, problems):
    """Returns {(section, key): value} in the way the program's reader sees
    the file; anything the reader would drop or misread is a problem."""
    entries = {}
    section = None
    for number, line in enumerate(text.split("\n"), 1):
        line = line.rstrip("\r")
        where = f"{path}:{number}"
        if not line.strip():
            continue
        if line.startswith("["):
            if not line.endswith("]") or len(line) < 3:
                problems.append(f"{where}: malformed section header {line!r}")
                section = None
            else:
                section = line[1:-1]
            continue
        if section is None:
            problems.append(f"{where}: line outside any section: {line!r}")
            continue
        if "=" not in line:
            # The reader would take the whole line as key and text alike.
            problems.append(f"{where}: no '=' in {line!r}")
            continue
        key, value = line.split("=", 1)
        if (section, key) in entries:
            problems.append(f"{where}: [{section}] {key} repeated; only the first text is used")
            continue
        entries[(section, key)] = value
        if not value.strip():
            problems.append(f"{where}: [{section}] {key} has an empty text")
    return entries


def load(path, problems):
    text = decode(path, problems)
    if text is None:
        return None, None
    return text, parse(path, text, problems)


def check(resources, dump=False):
    problems = []
    languages_dir = os.path.join(resources, "Languages")
    config_path = os.path.join(resources, "config.ini")

    config_text, config = load(config_path, problems)
    offered = []
    if config is not None:
        offered = [key for (section, key) in config if section == "Languages"]
        if not offered:
            problems.append(f"{config_path}: [Languages] lists no language")
        default = config.get(("DefaultLanguage", "Default"))
        if default is None:
            problems.append(f"{config_path}: [DefaultLanguage] Default is missing")
        elif default not in offered:
            problems.append(f"{config_path}: default language {default!r} is not in [Languages]")

    try:
        shipped = sorted(name[:-4] for name in os.listdir(languages_dir) if name.endswith(".ini"))
    except OSError as e:
        problems.append(f"{languages_dir}: cannot list: {e.strerror}")
        shipped = []

    catalogues = {}
    texts = {}
    for language in shipped:
        text, entries = load(os.path.join(languages_dir, language + ".ini"), problems)
        if entries is not None:
            catalogues[language] = entries
            texts[language] = text

    for language in offered:
        if language not in shipped:
            problems.append(f"{config_path}: language {language!r} has no file "
                            f"{os.path.join(languages_dir, language + '.ini')}")
    if config is not None:
        for language in shipped:
            if language not in offered:
                problems.append(f"{os.path.join(languages_dir, language + '.ini')}: "
                                "not offered in config.ini [Languages]")

    reference = catalogues.get(REFERENCE)
    reference_path = os.path.join(languages_dir, REFERENCE + ".ini")
    if reference is None:
        if REFERENCE not in shipped:
            problems.append(f"{reference_path}: missing; it is the reference catalogue")
    else:
        title = reference.get(("MainWnd", "ProTitle"))
        if title != PRODUCT_TITLE:
            problems.append(f"{reference_path}: [MainWnd] ProTitle is {title!r}, "
                            f"must be {PRODUCT_TITLE!r}")
        wanted = set(reference)
        for language, entries in sorted(catalogues.items()):
            if language == REFERENCE:
                continue
            path = os.path.join(languages_dir, language + ".ini")
            for section, key in sorted(wanted - set(entries)):
                problems.append(f"{path}: [{section}] {key} missing")
            for section, key in sorted(set(entries) - wanted):
                problems.append(f"{path}: [{section}] {key} not in {REFERENCE}.ini")

    if dump:
        if config_text is not None:
            print(f"===== {config_path}")
            print(config_text.replace("\r\n", "\n").rstrip("\n"))
        for language in shipped:
            if language in texts:
                print(f"===== {os.path.join(languages_dir, language + '.ini')}")
                print(texts[language].replace("\r\n", "\n").rstrip("\n"))
    return problems, catalogues


def main(argv):
    args = argv[1:]
    dump = "--dump" in args
    args = [a for a in args if a != "--dump"]
    if len(args) > 1 or any(a.startswith("-") for a in args):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    resources = args[0] if args else os.path.join(here, os.pardir, "resources")
    resources = os.path.normpath(resources)

    problems, catalogues = check(resources, dump)
    if problems:
        for problem in problems:
            print(problem, file=sys.stderr)
        print(f"{len(problems)} problem(s) found", file=sys.stderr)
        return 1
    keys = len(catalogues.get(REFERENCE, {}))
    print(f"ok: {len(catalogues)} languages, {keys} keys each")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
