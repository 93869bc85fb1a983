"""Prints the document outline as a reader gets it back, for the C++ tests: the page
mode, then one line per entry in order, "level|title|page number|top|count"."""
import sys

import pikepdf

pdf = pikepdf.open(sys.argv[1])
root = pdf.Root
print("pagemode=" + (str(root.PageMode) if "/PageMode" in root else ""))
if "/Outlines" not in root:
    sys.exit(0)
pages = {page.objgen: number for number, page in enumerate(pdf.pages)}


def walk(item, parent, level):
    previous = None
    while item is not None:
        assert item.Parent.objgen == parent.objgen, "parent link"
        if previous is not None:
            assert item.Prev.objgen == previous.objgen, "previous link"
        dest = item.Dest
        assert str(dest[1]) == "/XYZ"
        count = int(item.Count) if "/Count" in item else 0
        print(f"entry={level}|{item.Title}|{pages[dest[0].objgen]}|{float(dest[3]):.2f}|{count}")
        if "/First" in item:
            walk(item.First, item, level + 1)
        previous = item
        item = item.get("/Next")


outlines = root.Outlines
print(f"top={int(outlines.Count)}")
if "/First" in outlines:
    walk(outlines.First, outlines, 0)
