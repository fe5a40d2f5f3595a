#!/usr/bin/env python3
"""The GUI's message inventory: which catalogue number each GUI class or window shows.

  guimsginv.py inventory OUT DESIGN...   writes OUT: every number of 1000-1999, 5000-5199,
                                          14000-14999 and 15000-15999 the GUI's design names, with
                                          the class or window that shows it ("NUMBER OWNER" lines)
  guimsginv.py check INVENTORY SRCDIR MSGDIR
                                          fails when a number whose owner appears in SRCDIR/client
                                          has no catalogue entry; prints the open numbers per owner
"""
import glob
import os
import re
import sys

RANGES = ((1000, 1999), (5000, 5199), (14000, 14999), (15000, 15999))
# A section's first class, where another class of it shows the texts.
OWNERS = {"DHvkApplication": "DcgAppInitAndCleanup"}
# Bases named before the class a section is about.
BASES = {"DBaseWindow", "DDialog", "DcgBaseController", "DcgHelp"}
# Numbers that are no messages: entry ids, codes, sizes.
NOT_MESSAGES = re.compile(r"(entry|id|code|inform|request|size|rc|return code|bytes|byte|flag)s? $|\[$|to $|(x|/|\*) $")
# Nor those followed by a unit.
UNITS = re.compile(r"^(-| )?(bytes?|pixels?|characters?|thousandths?|kb|mb)\b|^\]|^ ?/")
# Read by hand: numbers of the design that are sizes or values (the date lines' years), not messages.
NOT_MESSAGE_NUMBERS = {1000, 1280, 1970, 1997}


def in_ranges(n):
    return any(lo <= n <= hi for lo, hi in RANGES)


def sections(text):
    """(section number, body) of the GUI's sections (subsystems 10 and 11)."""
    parts = re.split(r"^# \w+ (1[01]\.\d+):[^\n]*\n", text, flags=re.M)
    for i in range(1, len(parts), 2):
        yield parts[i], parts[i + 1]


def owner_of(body):
    names = [m.group(1) for m in re.finditer(r"`((?:Dcg|Dps|D)[A-Z][A-Za-z]+)(?:`|::)", body)]
    own = [n for n in names if n not in BASES]
    first = own[0] if own else (names[0] if names else "gsLoginCallback")
    return OWNERS.get(first, first)


def inventory(out, designs):
    entries = {}
    for path in designs:
        for number, body in sections(open(path, encoding="utf-8").read()):
            owner = owner_of(body)
            for m in re.finditer(r"(?<![\w.\-])(\d{4,5})(?![\w.])", body):
                n = int(m.group(1))
                before = body[max(0, m.start() - 24):m.start()].lower()
                after = body[m.end():m.end() + 16].lower()
                if not in_ranges(n) or n in NOT_MESSAGE_NUMBERS or NOT_MESSAGES.search(before) or UNITS.search(after):
                    continue
                entries.setdefault(n, owner)
    with open(out, "w") as f:
        f.write("# GUI message numbers and the class or window that shows each (NUMBER OWNER).\n")
        for n in sorted(entries):
            f.write("%d %s\n" % (n, entries[n]))
    return 0


def catalogue(msgdir):
    known = set()
    for path in glob.glob(os.path.join(msgdir, "*.msg")):
        for line in open(path, encoding="utf-8", errors="replace"):
            m = re.match(r"(\d+) VEQ", line)
            if m:
                known.add(int(m.group(1)))
    return known


def owners_in_client(srcdir, owners):
    text = ""
    for path in glob.glob(os.path.join(srcdir, "client", "**", "*.cpp"), recursive=True) + \
            glob.glob(os.path.join(srcdir, "client", "**", "*.h"), recursive=True):
        text += open(path, encoding="utf-8", errors="replace").read()
    return {o for o in owners if re.search(r"\b(class|uint32|int|void)\s+%s\b|\b%s::" % (o, o), text)}


def check(inv, srcdir, msgdir):
    entries = []
    for line in open(inv, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        n, owner = line.split()
        entries.append((int(n), owner))
    known = catalogue(msgdir)
    built = owners_in_client(srcdir, {o for _, o in entries})
    open_numbers = {}
    for n, owner in entries:
        if owner in built and n not in known:
            open_numbers.setdefault(owner, []).append(n)
    for owner in sorted(open_numbers):
        print("%s: %s" % (owner, " ".join(str(n) for n in open_numbers[owner])))
    print("gui inventory: %d numbers, %d owners built, %d open" %
          (len(entries), len(built), sum(len(v) for v in open_numbers.values())))
    return 1 if open_numbers else 0


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "inventory":
        return inventory(sys.argv[2], sys.argv[3:])
    if len(sys.argv) == 5 and sys.argv[1] == "check":
        return check(sys.argv[2], sys.argv[3], sys.argv[4])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
