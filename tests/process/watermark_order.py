"""Prints, for every page of a PDF, whether its first marked content is the draft
watermark artifact and how many watermark artifacts the page holds."""
import sys

import pikepdf

with pikepdf.open(sys.argv[1]) as pdf:
    for page in pdf.pages:
        marks = []
        for operands, operator in pikepdf.parse_content_stream(page):
            if str(operator) in ("BDC", "BMC"):
                tag = str(operands[0])
                props = operands[1] if len(operands) > 1 else None
                watermark = (tag == "/Artifact" and isinstance(props, pikepdf.Dictionary)
                             and str(props.get("/Subtype", "")) == "/Watermark")
                marks.append(watermark)
            elif str(operator) in ("Tj", "TJ", "re", "Do") and not marks:
                marks.append(False)  # content drawn before any marked section
        print(f"first={'watermark' if marks and marks[0] else 'other'} count={sum(marks)}")
