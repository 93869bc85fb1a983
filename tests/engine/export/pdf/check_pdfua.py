"""Checks a tagged PDF against the machine-checkable conditions of PDF/UA-1 (the
Matterhorn Protocol's failure conditions that need no human judgement) that the
PDF/A-2a checker does not cover already: the PDF/UA identifier, the document title and
its display, the language, every drawing either tagged or an artifact, tables with
header cells that carry a scope, figures with alternate text, headings starting at H1
without skipped levels, no empty structure elements, and every marked-content sequence
read exactly once.

    python3 check_pdfua.py FILE.pdf...     # exit status 0 when every file passes

Each finding is "<checkpoint>: <what>", the checkpoint numbered as the Matterhorn
Protocol numbers its failure conditions.
"""
import re
import sys

import pikepdf

STANDARD = {
    "Document", "Part", "Art", "Sect", "Div", "BlockQuote", "Caption", "TOC", "TOCI", "Index",
    "NonStruct", "Private", "P", "H", "H1", "H2", "H3", "H4", "H5", "H6", "L", "LI", "Lbl", "LBody",
    "Table", "TR", "TH", "TD", "THead", "TBody", "TFoot", "Span", "Quote", "Note", "Reference",
    "BibEntry", "Code", "Link", "Annot", "Ruby", "RB", "RT", "RP", "Warichu", "WT", "WP", "Figure",
    "Formula", "Form",
}
PAINTING = {"Tj", "TJ", "'", '"', "f", "F", "f*", "S", "s", "B", "B*", "b", "b*", "Do", "sh", "BI"}


def xmp_text(pdf):
    if "/Metadata" not in pdf.Root:
        return ""
    return pdf.Root.Metadata.read_bytes().decode("utf-8", "replace")


def check_document(pdf, findings):
    xmp = xmp_text(pdf)
    if not re.search(r"pdfuaid:part(>|=\")\s*1", xmp):
        findings.append("06-002: no pdfuaid:part 1 in the XMP metadata")
    title = re.search(r"<dc:title>.*?<rdf:li[^>]*>(.*?)</rdf:li>", xmp, re.S)
    if not title or not title.group(1).strip():
        findings.append("06-003: no dc:title in the XMP metadata")
    prefs = pdf.Root.get("/ViewerPreferences")
    if not isinstance(prefs, pikepdf.Dictionary) or not bool(prefs.get("/DisplayDocTitle", False)):
        findings.append("07-001: ViewerPreferences do not display the document title")
    if not str(pdf.Root.get("/Lang", "")).strip():
        findings.append("11-006: no natural language in the catalog")
    if not bool(pdf.Root.get("/MarkInfo", {}).get("/Marked", False)):
        findings.append("01-002: the document is not marked as tagged")
    if "/StructTreeRoot" not in pdf.Root:
        findings.append("01-006: no structure tree")


def check_content(pdf, findings):
    """Every painting operator inside tagged content or an artifact; returns the MCIDs by page."""
    mcids = {}
    for number, page in enumerate(pdf.pages, 1):
        marks, seen = [], set()
        for operands, operator in pikepdf.parse_content_stream(page):
            op = str(operator)
            if op == "BDC":
                props = operands[1]
                tagged = isinstance(props, pikepdf.Dictionary) and "/MCID" in props
                if tagged:
                    seen.add(int(props.MCID))
                marks.append("artifact" if str(operands[0]) == "/Artifact" else "tagged" if tagged else "other")
            elif op == "BMC":
                marks.append("artifact" if str(operands[0]) == "/Artifact" else "other")
            elif op == "EMC":
                if marks:
                    marks.pop()
            elif op in PAINTING and not any(m in ("artifact", "tagged") for m in marks):
                findings.append(f"01-005: page {number}: {op} neither tagged nor an artifact")
                break
        mcids[page.objgen] = seen
    return mcids


def check_structure(pdf, page_mcids, findings):
    root = pdf.Root.get("/StructTreeRoot")
    if root is None:
        return
    role_map = root.get("/RoleMap", {})
    read = {}
    headings = []
    state = {"tables": 0}

    def role_of(element):
        role = str(element.S)[1:]
        seen = set()
        while role not in STANDARD and "/" + role in role_map and role not in seen:
            seen.add(role)
            role = str(role_map["/" + role])[1:]
        return role

    def walk(element, page, path):
        role = role_of(element)
        if role not in STANDARD:
            findings.append(f"02-004: {path}/{role} is not a standard structure type")
        page = element.get("/Pg", page)
        kids = element.get("/K")
        kids = list(kids) if isinstance(kids, pikepdf.Array) else [] if kids is None else [kids]
        where = f"{path}/{role}"
        if not kids:
            findings.append(f"EMPTY: {where} has no content")
        if role == "Figure" and not str(element.get("/Alt", "")).strip():
            findings.append(f"13-004: {where} has no alternate text")
        if re.fullmatch(r"H[1-6]", role):
            headings.append(int(role[1]))
        if role == "TH":
            attributes = element.get("/A")
            attributes = list(attributes) if isinstance(attributes, pikepdf.Array) else [attributes]
            if not any(isinstance(a, pikepdf.Dictionary) and "/Scope" in a for a in attributes) \
                    and "/ID" not in element:
                findings.append(f"15-003: {where} has no Scope")
        if role == "Table":
            state["tables"] += 1
            if not has_role(element, "TH"):
                findings.append(f"15-TH: {where} has no header cells")
        for index, kid in enumerate(kids):
            if isinstance(kid, pikepdf.Dictionary) and "/S" in kid:
                walk(kid, page, f"{where}[{index}]")
            else:
                mcid = int(kid.MCID) if isinstance(kid, pikepdf.Dictionary) else int(kid)
                kid_page = kid.get("/Pg", page) if isinstance(kid, pikepdf.Dictionary) else page
                key = (kid_page.objgen if kid_page is not None else None, mcid)
                read[key] = read.get(key, 0) + 1

    def has_role(element, wanted):
        kids = element.get("/K")
        kids = list(kids) if isinstance(kids, pikepdf.Array) else [] if kids is None else [kids]
        return any(isinstance(k, pikepdf.Dictionary) and "/S" in k and
                   (role_of(k) == wanted or has_role(k, wanted)) for k in kids)

    walk(root.K, None, "")
    for key, count in read.items():
        if count > 1:
            findings.append(f"09-004: MCID {key[1]} is read {count} times")
    for page, seen in page_mcids.items():
        for mcid in seen:
            if (page, mcid) not in read:
                findings.append(f"01-001: MCID {mcid} is in no structure element")
    if headings and headings[0] != 1:
        findings.append(f"14-002: the first heading is H{headings[0]}")
    for before, after in zip(headings, headings[1:]):
        if after > before + 1:
            findings.append(f"14-003: H{before} is followed by H{after}")
            break


def check(pdf):
    findings = []
    check_document(pdf, findings)
    page_mcids = check_content(pdf, findings)
    check_structure(pdf, page_mcids, findings)
    return findings


def main(paths):
    failed = False
    for path in paths:
        findings = check(pikepdf.open(path))
        print(f"{path}: {'PASS' if not findings else 'FAIL'}")
        for finding in findings:
            print("  " + finding)
        failed |= bool(findings)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
