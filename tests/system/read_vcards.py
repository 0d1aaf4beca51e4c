#!/usr/bin/env python3
"""Reads a vCard file with python3-vobject and prints one line per card:
FN, UID, KIND, the number of TEL and EMAIL lines and the MEMBER values, tab-separated.
Exit status 2 when vobject is not installed, 1 when it cannot read the file."""
import sys

try:
    import vobject
except ImportError:
    sys.exit(2)


def flat(text):
    return str(text).replace("\t", " ").replace("\r", " ").replace("\n", " ")


def main(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    for card in vobject.readComponents(text):
        contents = card.contents

        def first(name):
            return flat(contents[name][0].value) if name in contents else ""

        members = ",".join(flat(m.value) for m in contents.get("member", []))
        print("\t".join([first("fn"), first("uid"), first("kind"),
                         str(len(contents.get("tel", []))),
                         str(len(contents.get("email", []))), members]))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Exception as error:  # any failure to read is the finding
        print(error, file=sys.stderr)
        sys.exit(1)
