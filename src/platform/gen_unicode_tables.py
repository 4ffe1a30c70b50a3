#!/usr/bin/env python3
"""Writes unicode_tables.cpp: every Unicode fact the program uses (platform/unicode.h).

Run from this folder:

    apt-get install unicode-data     # the Unicode Character Database, /usr/share/unicode
    python3 gen_unicode_tables.py [ucd-folder] > unicode_tables.cpp

The tables are read from the Unicode Character Database's own files (UnicodeData.txt,
PropList.txt, DerivedCoreProperties.txt, SpecialCasing.txt) and the script refuses
files of any version but UNICODE_VERSION, so the same files give the same output on
every machine. The generated file is committed; nothing runs this script at build time.

- White_Space (PropList.txt).
- Lower-case mapping: the full mapping (SpecialCasing.txt's unconditional entries,
  so U+0130 becomes two code points, else UnicodeData.txt's simple mapping).
- Final sigma: a capital sigma lowers to U+03C2 at the end of a word; the rule
  needs Cased and Case_Ignorable (DerivedCoreProperties.txt). A character that is
  both is skipped as ignorable, so the cased table holds only those that are not.
- Shown as escapes (escape_for_display): every format character (general category
  Cf) and the rest of Default_Ignorable_Code_Point, less the variation selectors.
  None of them draws as a character of its own: they draw nothing or change how
  the text around them is drawn (the bidi controls reorder it), so a name holding
  one could look like another or draw itself reversed. Variation selectors only
  pick the form of the character before them (an emoji's colour form), so they
  stay.
- Escaped in a quoted literal as well (a warning's value): the characters that
  would not show as themselves on a warning line: controls, format characters,
  surrogates, private use, unassigned codes, separators, spaces other than U+0020,
  and combining marks, which would stack onto the character before them.
- Joins the previous character (the font fallback keeps it with the face of the
  character before it): combining marks (Mn, Mc, Me, the variation selectors
  among them), the zero-width joiner and non-joiner, and the emoji modifiers.
"""
import os
import re
import sys

UNICODE_VERSION = "15.0.0"

# emoji-data.txt's Emoji_Modifier (the skin tones), which Debian's unicode-data does
# not ship; unchanged since Unicode 8.0.
EMOJI_MODIFIER = [(0x1F3FB, 0x1F3FF)]
JOINERS = [(0x200C, 0x200D)]

# What escaping must cover whatever the Unicode version: the bidi embeddings,
# overrides, isolates and marks, the zero-width characters and the byte-order mark.
MUST_ESCAPE = [
    (0x200B, 0x200F), (0x202A, 0x202E), (0x2060, 0x2060), (0x2066, 0x2069),
    (0x061C, 0x061C), (0xFEFF, 0xFEFF),
]

SIGMA = 0x03A3


def read_lines(folder, name):
    """The data lines of one file, comments dropped, after checking its version."""
    path = os.path.join(folder, name)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if name != "UnicodeData.txt":
        first = text.split("\n", 1)[0]
        expected = "# %s-%s.txt" % (name[:-4], UNICODE_VERSION)
        if first.strip() != expected:
            sys.exit("%s: expected %r, found %r" % (path, expected, first.strip()))
    out = []
    for line in text.split("\n"):
        line = line.split("#", 1)[0].strip()
        if line:
            out.append([field.strip() for field in line.split(";")])
    return out


def code_range(text):
    if ".." in text:
        a, b = text.split("..")
        return int(a, 16), int(b, 16)
    return int(text, 16), int(text, 16)


def property_points(lines, prop):
    points = set()
    for fields in lines:
        if len(fields) >= 2 and fields[1] == prop:
            a, b = code_range(fields[0])
            points.update(range(a, b + 1))
    return points


def general_categories(lines):
    """Every scalar value's general category; unlisted ones are Cn."""
    cat = {}
    first = None
    for fields in lines:
        c = int(fields[0], 16)
        name, gc = fields[1], fields[2]
        if name.endswith(", First>"):
            first = c
            continue
        if name.endswith(", Last>"):
            for x in range(first, c + 1):
                cat[x] = gc
            continue
        cat[c] = gc
    return cat


def scalars():
    for c in range(0x110000):
        if 0xD800 <= c <= 0xDFFF:
            continue
        yield c


def points_of(rs):
    return {c for a, b in rs for c in range(a, b + 1)}


def ranges(points):
    out = []
    for c in sorted(points):
        if out and out[-1][1] + 1 == c:
            out[-1][1] = c
        else:
            out.append([c, c])
    return out


def lower_runs(single):
    """Runs of single mappings with one delta and a stride of 1 or 2 (the
    alternating upper/lower blocks of Latin Extended and friends). Greedy: the
    lowest unhandled code point starts the longer of its two possible runs."""
    runs = []
    remaining = dict(single)
    while remaining:
        start = min(remaining)
        delta = remaining[start] - start
        best = (1, 1)
        for stride in (1, 2):
            n = 1
            # A stride-2 run may only skip code points without a mapping, so runs
            # never interleave and a lookup needs only the run starting at or before.
            while (remaining.get(start + n * stride, None) == start + n * stride + delta
                   and (stride == 1 or (start + n * stride - 1) not in single)):
                n += 1
            if n > best[0]:
                best = (n, stride)
        n, stride = best
        runs.append((start, n, stride, delta))
        for k in range(n):
            del remaining[start + k * stride]
    runs.sort()
    return runs


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    data = read_lines(folder, "UnicodeData.txt")
    prop_list = read_lines(folder, "PropList.txt")
    derived = read_lines(folder, "DerivedCoreProperties.txt")
    special = read_lines(folder, "SpecialCasing.txt")

    cat = general_categories(data)
    category = lambda c: cat.get(c, "Cn")

    white_space = property_points(prop_list, "White_Space")
    variation_selectors = property_points(prop_list, "Variation_Selector")
    cased = property_points(derived, "Cased")
    case_ignorable = property_points(derived, "Case_Ignorable")
    default_ignorable = property_points(derived, "Default_Ignorable_Code_Point")

    # Full lower-case mapping: SpecialCasing's unconditional entries (no condition
    # field) win over UnicodeData's simple mapping.
    single = {}
    for fields in data:
        if fields[13]:
            single[int(fields[0], 16)] = int(fields[13], 16)
    multi = {}
    for fields in special:
        if len(fields) > 4 and fields[4]:
            continue  # a condition (Final_Sigma, a language)
        c = int(fields[0], 16)
        low = [int(x, 16) for x in fields[1].split()]
        if low == [c]:
            single.pop(c, None)
        elif len(low) == 1:
            single[c] = low[0]
        else:
            single.pop(c, None)
            multi[c] = low
    for c in multi:
        assert len(multi[c]) <= 3, hex(c)

    def display_escaped(c):
        if c in variation_selectors:
            return False
        return category(c) == "Cf" or c in default_ignorable

    escaped = {c for c in scalars() if display_escaped(c)}
    for a, b in MUST_ESCAPE:
        for c in range(a, b + 1):
            assert c in escaped, hex(c)
    # Nothing that is drawn as a letter, digit, mark or symbol of its own.
    for c in escaped:
        assert category(c) in ("Cf", "Cn", "Lo", "Mn"), hex(c)

    literal_categories = {"Cc", "Cf", "Cs", "Co", "Cn", "Zl", "Zp", "Zs", "Mn", "Mc", "Me"}
    literal = {c for c in range(0x110000) if c != 0x20 and category(c) in literal_categories}

    joins = {c for c in scalars() if category(c) in ("Mn", "Mc", "Me")}
    joins |= points_of(JOINERS) | points_of(EMOJI_MODIFIER)
    assert variation_selectors <= joins

    w = sys.stdout.write
    w("// Generated by gen_unicode_tables.py from the Unicode Character Database; do not\n")
    w("// edit.\n")
    w("// Unicode version %s.\n" % UNICODE_VERSION)
    w('#include "platform/unicode_tables.h"\n\n')
    w("namespace tolvan::unicode_data {\n\n")

    def write_ranges(name, rs):
        w("const CodeRange %s[] = {\n" % name)
        for a, b in rs:
            w("    {0x%04X, 0x%04X},\n" % (a, b))
        w("};\n")
        w("const std::size_t %sSize = sizeof(%s) / sizeof(%s[0]);\n\n" % (name, name, name))

    write_ranges("kWhiteSpace", ranges(white_space))
    write_ranges("kCased", ranges(cased - case_ignorable))
    write_ranges("kCaseIgnorable", ranges(case_ignorable))
    write_ranges("kDisplayEscaped", ranges(escaped))
    write_ranges("kLiteralEscaped", ranges(literal))
    write_ranges("kJoinsPrevious", ranges(joins))

    w("const LowerRun kLowerRuns[] = {\n")
    for start, n, stride, delta in lower_runs(single):
        w("    {0x%04X, %d, %d, %d},\n" % (start, n, stride, delta))
    w("};\n")
    w("const std::size_t kLowerRunsSize = sizeof(kLowerRuns) / sizeof(kLowerRuns[0]);\n\n")

    w("const LowerMulti kLowerMulti[] = {\n")
    for c in sorted(multi):
        cps = multi[c] + [0] * (3 - len(multi[c]))
        w("    {0x%04X, {0x%04X, 0x%04X, 0x%04X}},\n" % (c, *cps))
    w("};\n")
    w("const std::size_t kLowerMultiSize = sizeof(kLowerMulti) / sizeof(kLowerMulti[0]);\n\n")
    w("}  // namespace tolvan::unicode_data\n")


if __name__ == "__main__":
    main()
