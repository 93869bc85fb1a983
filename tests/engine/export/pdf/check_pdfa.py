"""Prints the PDF/A-2a essentials of a PDF as key=value lines for the C++ tests."""
import sys

import pikepdf

pdf = pikepdf.open(sys.argv[1])
root = pdf.Root

# Read-only: leave the document information as written.
with pdf.open_metadata(set_pikepdf_as_editor=False, update_docinfo=False) as meta:
    for key in ("pdfaid:part", "pdfaid:conformance", "dc:title", "dc:creator", "dc:description",
                "xmp:CreatorTool", "pdf:Producer", "pdf:Keywords", "xmp:CreateDate"):
        value = meta.get(key)
        if isinstance(value, list):
            value = "|".join(value)
        print(f"xmp.{key}={'' if value is None else value}")

info = pdf.trailer.get("/Info")
for key in ("/Title", "/Author", "/Subject", "/Creator", "/Keywords", "/Producer", "/CreationDate"):
    value = info.get(key) if info is not None else None
    print(f"info.{key[1:]}={'<absent>' if value is None else str(value)}")

print(f"metadata.filter={root.Metadata.get('/Filter')}")
intents = root.get("/OutputIntents", [])
print(f"intents.count={len(intents)}")
for intent in intents:
    print(f"intent.S={intent.S}")
    print(f"intent.condition={intent.OutputConditionIdentifier}")
    profile = intent.DestOutputProfile
    print(f"intent.profile.N={profile.N}")
    data = profile.read_bytes()
    print(f"intent.profile.colorspace={data[16:20].decode('ascii')}")

print(f"markinfo.marked={bool(root.MarkInfo.Marked)}")
print(f"lang={root.get('/Lang')}")
print(f"encrypted={pdf.is_encrypted}")
print(f"javascript={'/JavaScript' in root.get('/Names', {}) or '/OpenAction' in root}")
print(f"trailer.id={'/ID' in pdf.trailer}")

tree = root.StructTreeRoot
document = tree.K
print(f"struct.root={document.S}")
parts = document.K
print(f"struct.parts={len(parts)}")
roles = {}
missing_alt = 0
figures = []
for part_index, part in enumerate(parts):
    if part.S != "/Part":
        print(f"struct.part{part_index}.role={part.S}")
    page_index = [p.objgen for p in pdf.pages].index(part.Pg.objgen)
    print(f"struct.part{part_index}.page={page_index}")
    mcids = []
    for kid in part.K:
        roles[str(kid.S)] = roles.get(str(kid.S), 0) + 1
        mcids.append(int(kid.K))
        if kid.S == "/Figure":
            alt = str(kid.get("/Alt", ""))
            missing_alt += not alt
            figures.append(alt)
    print(f"struct.part{part_index}.mcids={','.join(map(str, mcids))}")
for role, n in sorted(roles.items()):
    print(f"struct.role.{role[1:]}={n}")
print(f"struct.figures_without_alt={missing_alt}")
print(f"struct.figure_alts={'|'.join(figures)}")

nums = tree.ParentTree.Nums
parent_ok = True
for i in range(0, len(nums), 2):
    key, elements = int(nums[i]), nums[i + 1]
    page = pdf.pages[key]
    if int(page.obj.StructParents) != key:
        parent_ok = False
    for mcid, element in enumerate(elements):
        if int(element.K) != mcid or element.Pg.objgen != page.obj.objgen:
            parent_ok = False
print(f"struct.parenttree_consistent={parent_ok}")

groups = sum(1 for page in pdf.pages if "/Group" in page.obj)
print(f"pages.with_group={groups}")
