"""Figures of what a screen reader gets from tagged PDFs, read from the structure tree:
tables, empty table cells, heading rows (TR of TH), headings, reading-order jumps (a
structure element whose text stands more than 6 pt above the one read before it on
the page) and the PDF/UA-1 check's verdict.

    python3 structure_figures.py [--json out.json] FILE.pdf...
"""
import json
import os
import sys

import pikepdf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/engine/export/pdf"))
import check_pdfua  # noqa: E402

JUMP = 6.0  # pt


def multiply(a, b):
    return [a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
            a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]]


def mcid_heights(page):
    """The height on the page (pt from the bottom) where each MCID's first drawing starts."""
    ctm, stack = [1, 0, 0, 1, 0, 0], []
    tm = [1, 0, 0, 1, 0, 0]
    marks, heights = [], {}

    def note(matrix):
        for mcid in reversed(marks):
            if mcid is not None:
                heights.setdefault(mcid, matrix[5])
                return

    for operands, operator in pikepdf.parse_content_stream(page):
        op = str(operator)
        if op == "q":
            stack.append(ctm)
        elif op == "Q":
            ctm = stack.pop()
        elif op == "cm":
            ctm = multiply([float(v) for v in operands], ctm)
        elif op == "BT":
            tm = [1, 0, 0, 1, 0, 0]
        elif op == "Tm":
            tm = [float(v) for v in operands]
        elif op in ("Td", "TD"):
            tm = multiply([1, 0, 0, 1, float(operands[0]), float(operands[1])], tm)
        elif op == "BDC":
            props = operands[1]
            marks.append(int(props.MCID) if isinstance(props, pikepdf.Dictionary) and "/MCID" in props else None)
        elif op == "BMC":
            marks.append(None)
        elif op == "EMC":
            marks.pop()
        elif op in ("Tj", "TJ", "'", '"'):
            note(multiply(tm, ctm))
        elif op == "Do":
            note(multiply([1, 0, 0, 1, 0, 1], ctm))
    return heights


def figures(path):
    pdf = pikepdf.open(path)
    pages = {page.objgen: page for page in pdf.pages}
    heights = {}
    counts = {"pages": len(pdf.pages), "tables": 0, "cells": 0, "empty_cells": 0, "th_rows": 0,
              "headings": 0, "jumps": 0}

    def heights_of(page_ref):
        key = page_ref.objgen
        if key not in heights:
            heights[key] = mcid_heights(pages[key])
        return heights[key]

    def walk(element, page_ref, read):
        role = str(element.S)[1:]
        page_ref = element.get("/Pg", page_ref)
        kids = element.get("/K")
        kids = list(kids) if isinstance(kids, pikepdf.Array) else [] if kids is None else [kids]
        if role == "Table":
            counts["tables"] += 1
        if role in ("TD", "TH"):
            counts["cells"] += 1
            if not kids:
                counts["empty_cells"] += 1
        if role == "TR":
            cells = [str(k.S)[1:] for k in kids if isinstance(k, pikepdf.Dictionary)]
            if cells and all(c == "TH" for c in cells):
                counts["th_rows"] += 1
        if role in ("H", "H1", "H2", "H3", "H4", "H5", "H6"):
            counts["headings"] += 1
        for kid in kids:
            if isinstance(kid, pikepdf.Dictionary) and "/S" in kid:
                walk(kid, page_ref, read)
            elif page_ref is not None:
                mcid = int(kid.MCID) if isinstance(kid, pikepdf.Dictionary) else int(kid)
                height = heights_of(page_ref).get(mcid)
                if height is not None:
                    read.append((page_ref.objgen, height))

    for part in pdf.Root.StructTreeRoot.K.K:
        read = []
        walk(part, None, read)
        for before, after in zip(read, read[1:]):
            if before[0] == after[0] and after[1] > before[1] + JUMP:
                counts["jumps"] += 1
    findings = check_pdfua.check(pdf)
    counts["pdfua"] = "pass" if not findings else "fail: " + "; ".join(sorted({f.split(":")[0] for f in findings}))
    return counts


def main(argv):
    out = None
    if len(argv) > 1 and argv[0] == "--json":
        out, argv = argv[1], argv[2:]
    rows, total = {}, {}
    for path in argv:
        row = figures(path)
        rows[os.path.basename(path)] = row
        for key, value in row.items():
            if isinstance(value, int):
                total[key] = total.get(key, 0) + value
        total["pdfua_pass"] = total.get("pdfua_pass", 0) + (row["pdfua"] == "pass")
    keys = ["pages", "tables", "cells", "empty_cells", "th_rows", "headings", "jumps"]
    print("template".ljust(60) + "".join(k.rjust(12) for k in keys) + "  PDF/UA-1")
    for name, row in rows.items():
        print(name[:60].ljust(60) + "".join(str(row[k]).rjust(12) for k in keys) + "  " + row["pdfua"])
    print("total".ljust(60) + "".join(str(total.get(k, 0)).rjust(12) for k in keys) +
          f"  {total.get('pdfua_pass', 0)} of {len(rows)} pass")
    if out:
        with open(out, "w") as f:
            json.dump({"files": rows, "total": total}, f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main(sys.argv[1:])
