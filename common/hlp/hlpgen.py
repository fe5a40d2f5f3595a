#!/usr/bin/env python3
"""Writes the help file of hvkc from the help texts and the option catalogue.

The file: a 6-byte header (u16 link entries A counting the header, u16 contents entries B, u16
line width W), A - 1 link entries of 6 bytes (u16 0, u16 the menu entry's contents index, u16 the
contents index of the topic's first text block), B contents entries of 60 bytes (u16 type, u16
next block or 0, u32 text offset, u32 lines, 48-byte title padded with NULs) and the text blocks,
each a run of lines of exactly W bytes. All numbers big-endian.

Text source: "== Title" starts a topic; the lines up to the next "==" are its text (wrapped to
the width); "%% KEYWORD" lines give an option's description; "@options" places the option topics
built from the catalogue. Lines starting with "#" are comments.
"""
import argparse
import struct
import sys
import textwrap

WIDTH = 76
BLOCK_LINES = 12          # a topic longer than this is spread over several chained blocks
TITLE = 48
TYPE_ROOT, TYPE_MENU, TYPE_TEXT = 0, 1, 2


def read_source(path):
    topics, options, order = [], {}, []
    current, key = None, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("#"):
                continue
            if line.startswith("== "):
                current, key = [line[3:].strip(), []], None
                topics.append(current)
                order.append(("topic", current))
            elif line.startswith("%% "):
                key, current = line[3:].strip().upper(), None
                options[key] = []
            elif line.strip() == "@options":
                order.append(("options", None))
                current, key = None, None
            elif key is not None:
                options[key].append(line)
            elif current is not None:
                current[1].append(line)
    return order, options


def catalogue(path):
    """(keyword, min, value, rule, parameters, clients, platform, default) of the client's options."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.split("|")]
            if len(cells) < 14 or cells[1] in ("Keyword", "") or cells[1].startswith("---"):
                continue
            kw, mn, _id, value, rule, params, _tr, _src, clients, platform = cells[1:11]
            default = cells[12]
            cl = clients.split()
            if not ("any" in cl or "B" in cl):
                continue
            if platform not in ("all", "ENV_UNIX", "other"):
                continue
            rows.append((kw, mn, value, rule, params, default))
    return rows


def value_text(value, rule, params):
    if rule == "Toggle":
        return "Yes or No"
    if rule == "MinMax" and ".." in params:
        lo, hi = params.split("..", 1)
        return "a number from %s to %s" % (lo, hi)
    if rule in ("StringLength", "QuotedStringLength") and ".." in params:
        lo, hi = params.split("..", 1)
        return "a text of %s to %s characters" % (lo, hi)
    if rule == "IsDigit":
        return "a number"
    if value.startswith("(program)"):
        return "given on the command line only"
    return None


def wrap(paragraphs, width, indent=""):
    out = []
    para = []

    def flush():
        if para:
            out.extend(textwrap.wrap(" ".join(para), width, initial_indent=indent,
                                     subsequent_indent=indent) or [""])
            para.clear()
    for line in paragraphs:
        if line.strip() == "":
            flush()
            out.append("")
        elif line.startswith("  "):
            flush()
            # Pre-formatted (examples, tables): kept as typed, cut to the width.
            out.append((indent + line)[:width])
        else:
            para.append(line.strip())
    flush()
    while out and out[-1] == "":
        out.pop()
    return out


def option_topics(rows, descriptions):
    topics, missing = [], []
    entries = []
    for kw, mn, value, rule, params, default in rows:
        desc = descriptions.get(kw)
        if desc is None:
            missing.append(kw)
            desc = ["An option of the client; see the options file for its use."]
        lines = ["%s (shortest form: %s)" % (kw, kw[:int(mn)] if mn.isdigit() else kw)]
        lines += wrap(desc, WIDTH, "    ")
        vt = value_text(value, rule, params)
        facts = []
        if vt:
            facts.append("Value: %s." % vt)
        if rule == "Toggle":
            # The catalogue gives the numbers that stand for yes and no ("yes 1, no 0").
            words = dict(reversed(w.split()) for w in params.split(",") if len(w.split()) == 2)
            default = {"yes": "Yes", "no": "No"}.get(words.get(default, ""), "-")
        if default not in ("-", "", "empty", "empty list"):
            facts.append("Default: %s." % default)
        if facts:
            lines += wrap([" ".join(facts)], WIDTH, "    ")
        lines.append("")
        entries.append((kw, lines))
    group = []
    for kw, lines in entries:
        group.append((kw, lines))
        if len(group) == 16:
            topics.append(group)
            group = []
    if group:
        topics.append(group)
    out = []
    for g in topics:
        title = "Options %s to %s" % (g[0][0], g[-1][0])
        if len(title) > TITLE:
            title = "Options %s..." % g[0][0][:TITLE - 11]
        text = [l for _, lines in g for l in lines]
        while text and text[-1] == "":
            text.pop()
        out.append((title, text))
    return out, missing


def build(topics, width):
    """The file's bytes from (title, lines) topics."""
    contents = [(TYPE_ROOT, 0, 0, 0, "hvkc help")]
    links = []
    blocks = []              # (contents index, lines)
    for title, lines in topics:
        if not lines:
            lines = [""]
        menu = len(contents)
        contents.append([TYPE_MENU, 0, 0, 0, title])
        first = len(contents)
        chunks = [lines[i:i + BLOCK_LINES] for i in range(0, len(lines), BLOCK_LINES)]
        for n, chunk in enumerate(chunks):
            idx = len(contents)
            nxt = idx + 1 if n + 1 < len(chunks) else 0
            contents.append([TYPE_TEXT, nxt, 0, len(chunk), title])
            blocks.append((idx, chunk))
        links.append((menu, first))
    a, b = len(links) + 1, len(contents)
    if b >= 65535:
        sys.exit("hlpgen: too many help blocks")
    offset = 6 + (a - 1) * 6 + b * 60
    body = bytearray()
    for idx, chunk in blocks:
        contents[idx][2] = offset + len(body)
        for line in chunk:
            enc = line.encode("ascii", "replace")[:width]
            body += enc + b" " * (width - len(enc))
    out = bytearray(struct.pack(">HHH", a, b, width))
    for menu, first in links:
        out += struct.pack(">HHH", 0, menu, first)
    for typ, nxt, off, lines, title in contents:
        t = title.encode("ascii", "replace")[:TITLE]
        out += struct.pack(">HHII", typ, nxt, off, lines) + t + b"\0" * (TITLE - len(t))
    return bytes(out + body)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--text", required=True)
    ap.add_argument("--options", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    order, descriptions = read_source(args.text)
    opt_topics, missing = option_topics(catalogue(args.options), descriptions)
    for kw in missing:
        print("hlpgen: warning: no help text for option %s" % kw, file=sys.stderr)
    topics = []
    for kind, item in order:
        if kind == "topic":
            title, lines = item
            if len(title) > TITLE:
                sys.exit("hlpgen: title longer than %d characters: %s" % (TITLE, title))
            topics.append((title, wrap(lines, WIDTH)))
        else:
            topics.extend(opt_topics)
    data = build(topics, WIDTH)
    tmp = args.out + ".new"
    with open(tmp, "wb") as f:
        f.write(data)
    import os
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
