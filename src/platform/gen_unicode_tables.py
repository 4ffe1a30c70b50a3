#!/usr/bin/env python3
"""Writes unicode_tables.cpp: the Unicode data behind platform/unicode.h.

Run from this folder: python3 gen_unicode_tables.py > unicode_tables.cpp
The tables follow the Unicode version of the python3 that runs the script
(unicodedata.unidata_version), which the generated file names.

- White_Space: the property's code points (as listed in PropList.txt; python's
  str.isspace() differs, so the list is written out here and checked).
- Lower-case mapping: str.lower() of every single code point, which is the full
  mapping (SpecialCasing included, so U+0130 becomes two code points).
- Final sigma: str.lower() lowers U+03A3 to U+03C2 at the end of a word; the two
  sets that rule needs (Cased, Case_Ignorable) are probed from str.lower() itself so
  the C++ side agrees with it exactly.
- Shown as escapes (escape_for_display): the Default_Ignorable_Code_Point property,
  which python does not expose, derived the way DerivedCoreProperties.txt derives
  it (general category Cf, plus Other_Default_Ignorable_Code_Point, less White_Space,
  the interlinear annotation characters, the Egyptian hieroglyph format controls and
  the Prepended_Concatenation_Mark characters, whose lists are written out here),
  without the variation selectors: these invisible characters draw nothing of their
  own, and the bidi controls among them reorder the text around them, so a name
  holding one could look like another or draw itself reversed. Variation selectors
  only pick the form of the character before them (an emoji's colour form), so
  they stay.
"""
import sys
import unicodedata

WHITE_SPACE = [
    (0x0009, 0x000D), (0x0020, 0x0020), (0x0085, 0x0085), (0x00A0, 0x00A0),
    (0x1680, 0x1680), (0x2000, 0x200A), (0x2028, 0x2029), (0x202F, 0x202F),
    (0x205F, 0x205F), (0x3000, 0x3000),
]

# PropList.txt: Other_Default_Ignorable_Code_Point.
OTHER_DEFAULT_IGNORABLE = [
    (0x034F, 0x034F), (0x115F, 0x1160), (0x17B4, 0x17B5), (0x2065, 0x2065),
    (0x3164, 0x3164), (0xFFA0, 0xFFA0), (0xFFF0, 0xFFF8), (0xE0000, 0xE0000),
    (0xE0002, 0xE001F), (0xE0080, 0xE00FF), (0xE01F0, 0xE0FFF),
]
# Format characters that DerivedCoreProperties.txt leaves out of
# Default_Ignorable_Code_Point: the interlinear annotation characters, the Egyptian
# hieroglyph format controls, and Prepended_Concatenation_Mark (PropList.txt), which
# are drawn.
NOT_IGNORABLE_FORMAT = [
    (0xFFF9, 0xFFFB), (0x13430, 0x1343F),
    (0x0600, 0x0605), (0x06DD, 0x06DD), (0x070F, 0x070F), (0x0890, 0x0891),
    (0x08E2, 0x08E2), (0x110BD, 0x110BD), (0x110CD, 0x110CD),
]
# PropList.txt: Variation_Selector.
VARIATION_SELECTORS = [
    (0x180B, 0x180D), (0x180F, 0x180F), (0xFE00, 0xFE0F), (0xE0100, 0xE01EF),
]
# What escaping must cover whatever the Unicode version: the bidi embeddings,
# overrides, isolates and marks, and the zero-width characters.
MUST_ESCAPE = [
    (0x200B, 0x200F), (0x202A, 0x202E), (0x2060, 0x2060), (0x2066, 0x2069),
    (0x061C, 0x061C), (0xFEFF, 0xFEFF),
]

SIGMA = "\u03a3"
FINAL = "\u03c2"


def scalars():
    for c in range(0x110000):
        if 0xD800 <= c <= 0xDFFF:
            continue
        yield c


def in_any(c, rs):
    return any(a <= c <= b for a, b in rs)


def display_escaped(c):
    """Default_Ignorable_Code_Point less the variation selectors."""
    if in_any(c, VARIATION_SELECTORS) or in_any(c, WHITE_SPACE):
        return False
    if in_any(c, OTHER_DEFAULT_IGNORABLE):
        return True
    return unicodedata.category(chr(c)) == "Cf" and not in_any(c, NOT_IGNORABLE_FORMAT)


def ranges(points):
    out = []
    for c in points:
        if out and out[-1][1] + 1 == c:
            out[-1][1] = c
        else:
            out.append([c, c])
    return out


def main():
    w = sys.stdout.write
    single = {}
    multi = {}
    cased = []
    ignorable = []
    for c in scalars():
        ch = chr(c)
        low = ch.lower()
        if low != ch:
            if len(low) == 1:
                single[c] = ord(low)
            else:
                multi[c] = low
        # Cased (and not skipped as ignorable): "xΣ" ends in a final sigma.
        if (ch + SIGMA).lower().endswith(FINAL):
            cased.append(c)
        # Ignorable: skipped between a cased letter and the sigma.
        elif ("A" + ch + SIGMA).lower().endswith(FINAL):
            ignorable.append(c)

    # Runs of single mappings with one delta and a stride of 1 or 2 (the
    # alternating upper/lower blocks of Latin Extended and friends). Greedy: the
    # lowest unhandled code point starts the longer of its two possible runs.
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

    for c in sorted(multi):
        assert len(multi[c]) <= 3

    # The white-space list must agree with python's view wherever python's own
    # str.isspace() follows the property (it adds the four information separators).
    for c in scalars():
        in_list = any(a <= c <= b for a, b in WHITE_SPACE)
        py = chr(c).isspace() and not (0x1C <= c <= 0x1F)
        assert in_list == py, hex(c)

    escaped = [c for c in scalars() if display_escaped(c)]
    for a, b in MUST_ESCAPE:
        for c in range(a, b + 1):
            assert display_escaped(c), hex(c)
    # Nothing that is drawn as a letter, digit, mark or symbol of its own.
    for c in escaped:
        assert unicodedata.category(chr(c)) in ("Cf", "Cn", "Lo", "Mn"), hex(c)

    w("// Generated by gen_unicode_tables.py from python3's Unicode data; do not edit.\n")
    w("// Unicode version %s.\n" % unicodedata.unidata_version)
    w('#include "platform/unicode_tables.h"\n\n')
    w("namespace tolvan::unicode_data {\n\n")

    def write_ranges(name, rs):
        w("const CodeRange %s[] = {\n" % name)
        for a, b in rs:
            w("    {0x%04X, 0x%04X},\n" % (a, b))
        w("};\n")
        w("const std::size_t %sSize = sizeof(%s) / sizeof(%s[0]);\n\n" % (name, name, name))

    write_ranges("kWhiteSpace", WHITE_SPACE)
    write_ranges("kCased", ranges(cased))
    write_ranges("kCaseIgnorable", ranges(ignorable))
    write_ranges("kDisplayEscaped", ranges(escaped))

    w("const LowerRun kLowerRuns[] = {\n")
    for start, n, stride, delta in runs:
        w("    {0x%04X, %d, %d, %d},\n" % (start, n, stride, delta))
    w("};\n")
    w("const std::size_t kLowerRunsSize = sizeof(kLowerRuns) / sizeof(kLowerRuns[0]);\n\n")

    w("const LowerMulti kLowerMulti[] = {\n")
    for c in sorted(multi):
        cps = [ord(x) for x in multi[c]] + [0] * (3 - len(multi[c]))
        w("    {0x%04X, {0x%04X, 0x%04X, 0x%04X}},\n" % (c, *cps))
    w("};\n")
    w("const std::size_t kLowerMultiSize = sizeof(kLowerMulti) / sizeof(kLowerMulti[0]);\n\n")
    w("}  // namespace tolvan::unicode_data\n")


if __name__ == "__main__":
    main()
