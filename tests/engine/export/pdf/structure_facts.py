"""Prints what a reader of a tagged PDF gets back, as key=value lines for the C++ tests:
the structure tree of each page as an outline (an element holding more than one
marked-content sequence shows their number: "P[2]"), the figures' alternate texts, the
header cells with their scope, the text shown inside pagination artifacts and the
ActualText spans."""
import sys

import pikepdf

pdf = pikepdf.open(sys.argv[1])


def outline(element):
    kids = element.get("/K")
    name = str(element.S)[1:]
    if isinstance(kids, pikepdf.Array):
        inner = [outline(k) for k in kids if isinstance(k, pikepdf.Dictionary) and "/S" in k]
        marks = [k for k in kids if not (isinstance(k, pikepdf.Dictionary) and "/S" in k)]
        if len(marks) > 1:
            name += f"[{len(marks)}]"
        return name + "(" + ",".join(inner) + ")" if inner else name
    return name


document = pdf.Root.StructTreeRoot.K
for index, part in enumerate(document.K):
    print(f"part{index}={outline(part)}")

alts = []


def collect(element):
    if "/Alt" in element:
        alts.append(str(element.Alt))
    kids = element.get("/K")
    if isinstance(kids, pikepdf.Array):
        for k in kids:
            if isinstance(k, pikepdf.Dictionary):
                collect(k)


collect(document)
print("alts=" + "|".join(alts))

header_cells = {"all": 0, "column": 0}


def count_header_cells(element):
    if str(element.S) == "/TH":
        header_cells["all"] += 1
        attributes = element.get("/A")
        if isinstance(attributes, pikepdf.Dictionary) and attributes.get("/Scope") == "/Column":
            header_cells["column"] += 1
    kids = element.get("/K")
    if isinstance(kids, pikepdf.Array):
        for k in kids:
            if isinstance(k, pikepdf.Dictionary) and "/S" in k:
                count_header_cells(k)


count_header_cells(document)
print(f"th={header_cells['all']}/{header_cells['column']}")  # header cells / column-scoped

headers = []
for page in pdf.pages:
    stack = []
    pagination, actual = [], []
    for operands, operator in pikepdf.parse_content_stream(page):
        op = str(operator)
        if op == "BDC":
            props = operands[1]
            kind = str(operands[0])
            if kind == "/Artifact" and isinstance(props, pikepdf.Dictionary) and props.get("/Type") == "/Pagination":
                stack.append("artifact:" + str(props.get("/Subtype"))[1:])
            elif isinstance(props, pikepdf.Dictionary) and "/ActualText" in props:
                actual.append(str(props.ActualText))
                stack.append("span")
            else:
                stack.append(kind)
        elif op == "BMC":
            stack.append(str(operands[0]))
        elif op == "EMC":
            stack.pop()
        elif op in ("TJ", "Tj"):
            where = [s for s in stack if s.startswith("artifact:")]
            if where:
                pagination.append(where[-1])
    print("pagination=" + ",".join(sorted(set(pagination))))
    print("actualtext=" + "|".join(actual))
