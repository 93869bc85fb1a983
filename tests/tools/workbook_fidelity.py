#!/usr/bin/python3
"""Prints, for every template of a folder, what its workbook hides and how it prints:

  hidden   values a reader cannot see: inside another cell's merged range, in columns
           under one character wide, or wider than their cells (a number then shows
           "###", a text is cut by its neighbour or by its row)
  as-text  text cells that hold a number or a date
  pages    pages LibreOffice prints of the workbook, and pages of the program's PDF

Each template runs as report R01 of budget B17 in an application folder of its own. Its
first three data sets are renamed to the program's frxDsReport1..3 and each is given 40
rows of the fields the template reads: numbers for fields named like amounts, counts and
codes, ISO dates for fields named like dates, texts for the rest.

usage: workbook_fidelity.py <printtevol> <make_database> <template folder> [scratch folder]
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
from fontTools.ttLib import TTFont
from lxml import etree

KEY = "fidelity-key"
DIGIT_PX = 7.0  # a column width unit in the sheet's default font
CELL_PADDING_PX = 4.0
NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
MONTHS = (
    "jan|feb|mar|apr|may|mei|jun|jul|aug|agu|agt|sep|oct|okt|nov|dec|des|"
    "januari|februari|maret|april|juni|juli|agustus|september|oktober|november|desember|"
    "january|february|march|june|july|august|october|december"
)
NUMBER = re.compile(r"^[-+]?\(?(\d{1,3}([.,]\d{3})+|\d+)([.,]\d+)?\)?%?$")
DATE = re.compile(
    r"^(\d{1,2}[/.-]\d{1,2}[/.-]\d{2,4}|\d{4}-\d{2}-\d{2}|\d{1,2} (" + MONTHS + r")\w* \d{4})"
    r"([ T]\d{1,2}[:.]\d{2}([:.]\d{2})?)?$",
    re.IGNORECASE,
)


ROWS = 40
DATE_FIELD = re.compile(r"data|date|tgl|tanggal|dt|vencim|emiss|nasc|period", re.IGNORECASE)
INTEGER_FIELD = re.compile(r"number|nomor|^num|^no$|^id|_id$|cod|^qt|qty|quant|count|^ano$|year|tahun|percent|pct", re.IGNORECASE)
AMOUNT_FIELD = re.compile(
    r"valor|total|preco|price|amount|jumlah|harga|saldo|sum|vl|val|custo|desconto|subtotal|salar|pag|nilai|"
    r"anggaran|biaya|qtd|quant|qty|summ|kol|cena|sum",
    re.IGNORECASE,
)
FIELD = re.compile(r'\b([A-Za-z_]\w{0,63})\.(?:&#34;|&quot;|")([^"&<>\]]+)(?:&#34;|&quot;|")')
DATASET_ATTRIBUTE = re.compile(r'\b(DataSet|DataSetName)="([^"]+)"')


def bind_template(text):
    """The template with its first three data sets named frxDsReport1..3, and their queries."""
    order, alias, fields = [], {}, {}

    def dataset(name):
        name = alias.get(name, name)
        if name not in order:
            order.append(name)
        return name

    def add_field(name, field):
        fields.setdefault(name, [])
        if field not in fields[name]:
            fields[name].append(field)

    for tag in re.finditer(r"<\w+[^>]*>", text):
        attributes = dict(re.findall(r'\b(DataSet|DataSetName|DataField)="([^"]*)"', tag.group(0)))
        user = attributes.get("DataSetName") or attributes.get("DataSet")
        if not user:
            continue
        if attributes.get("DataSet") and attributes.get("DataSetName"):
            alias[attributes["DataSet"]] = attributes["DataSetName"]
        name = dataset(user)
        if attributes.get("DataField"):
            add_field(name, attributes["DataField"])
    for match in FIELD.finditer(text):
        name, field = match.groups()
        if alias.get(name, name) in order:
            add_field(alias.get(name, name), field)
    names = {old: "frxDsReport%d" % (i + 1) for i, old in enumerate(order[:3])}
    for component, user in alias.items():
        if user in names:
            text = re.sub(r'\bDataSet="%s"' % re.escape(component), 'DataSet="%s"' % names[user], text)
    for old, new in names.items():
        text = re.sub(r'\b(DataSet|DataSetName)="%s"' % re.escape(old), lambda m: '%s="%s"' % (m.group(1), new), text)
        text = re.sub(r"\b%s\.(&#34;|&quot;|\")" % re.escape(old), lambda m: new + "." + m.group(1), text)
    queries = []
    for old in list(names)[:3]:
        columns = []
        for i, field in enumerate(fields.get(old, [])[:60]):
            quoted = '"' + field.replace('"', '""') + '"'
            if DATE_FIELD.search(field):
                value = "date('2025-03-01', '+' || i || ' days')"
            elif INTEGER_FIELD.search(field):
                value = "i * 7"
            elif AMOUNT_FIELD.search(field):
                value = "i * 12345.67"
            else:
                value = "'Teks %d ' || i" % i
            columns.append(value + " AS " + quoted)
        select = ", ".join(columns) if columns else "i AS nomor"
        queries.append("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
                       "SELECT %s FROM n ORDER BY i" % (ROWS, select))
    while len(queries) < 3:
        queries.append("SELECT 1 AS nomor, 'teks' AS nama")
    return text, queries


def run_report(program, app_home, template, fmt, target):
    with open(template, encoding="utf-8", errors="replace") as source:
        text, queries = bind_template(source.read())
    with open(os.path.join(app_home, "TEVOL", "report", "R01.fr3"), "w", encoding="utf-8") as out:
        out.write(text)
    for n, query in enumerate(queries, start=1):
        with open(os.path.join(app_home, "TEVOL", "query", "R01-q%d.sql" % n), "w") as out:
            out.write(query)
    env = {"HOME": app_home, "XDG_DATA_HOME": app_home, "TEVOL_DB_PASSWORD": KEY, "PATH": "/usr/bin:/bin"}
    result = subprocess.run(
        [program, "/ID:R01", "/ID_Anggaran:B17", "/FileName:" + target, "/Output:" + fmt],
        env=env, capture_output=True, text=True, timeout=300,
    )
    lines = result.stdout.strip().splitlines()
    return bool(lines) and lines[-1] == target and os.path.exists(target)


def pdf_pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    match = re.search(r"Pages:\s+(\d+)", info)
    return int(match.group(1)) if match else 0


def libreoffice_pages(xlsx, scratch):
    outdir = os.path.join(scratch, "lo")
    os.makedirs(outdir, exist_ok=True)
    subprocess.run(
        ["libreoffice", "-env:UserInstallation=file://" + os.path.join(scratch, "lo-profile"),
         "--headless", "--convert-to", "pdf", "--outdir", outdir, xlsx],
        capture_output=True, timeout=300,
    )
    pdf = os.path.join(outdir, os.path.splitext(os.path.basename(xlsx))[0] + ".pdf")
    return pdf_pages(pdf) if os.path.exists(pdf) else 0


class TextMeasure:
    """Advance widths of the faces fontconfig picks for a family."""

    def __init__(self):
        self.fonts = {}

    def face(self, family, bold, italic):
        key = (family, bold, italic)
        if key not in self.fonts:
            style = ("Bold " if bold else "") + ("Italic" if italic else "")
            pattern = (family or "Calibri") + (":style=" + style.strip() if style.strip() else "")
            path = subprocess.run(["fc-match", "-f", "%{file}", pattern], capture_output=True, text=True).stdout
            font = TTFont(path, fontNumber=0, lazy=True) if path.endswith((".ttf", ".otf", ".ttc")) else None
            self.fonts[key] = font
        return self.fonts[key]

    def width_px(self, text, family, size, bold, italic):
        font = self.face(family, bold, italic)
        if font is None:
            return len(text) * size * 0.55 * 96 / 72
        cmap, hmtx = font.getBestCmap(), font["hmtx"]
        units = font["head"].unitsPerEm
        total = 0
        for ch in text:
            glyph = cmap.get(ord(ch))
            total += hmtx[glyph][0] if glyph else units / 2
        return total * size / units * 96 / 72


def merged_cover(sheet_xml):
    """Cells covered by a merge but not its first, from the sheet's own markup."""
    covered = set()
    for merge in sheet_xml.iterfind(".//m:mergeCell", NS):
        first, last = merge.get("ref").split(":")
        c1, r1 = openpyxl.utils.cell.coordinate_from_string(first)
        c2, r2 = openpyxl.utils.cell.coordinate_from_string(last)
        for col in range(openpyxl.utils.column_index_from_string(c1), openpyxl.utils.column_index_from_string(c2) + 1):
            for row in range(r1, r2 + 1):
                if (col, row) != (openpyxl.utils.column_index_from_string(c1), r1):
                    covered.add((col, row))
    return covered


def workbook_figures(xlsx, measure):
    hidden, as_text = 0, 0
    with zipfile.ZipFile(xlsx) as package:
        names = [n for n in package.namelist() if n.startswith("xl/worksheets/sheet")]
        raw = {n: etree.fromstring(package.read(n)) for n in names}
    book = openpyxl.load_workbook(xlsx)
    for index, sheet in enumerate(book.worksheets):
        xml = raw.get("xl/worksheets/sheet%d.xml" % (index + 1))
        covered = merged_cover(xml) if xml is not None else set()
        # A value in a covered cell: openpyxl drops it, the markup keeps it.
        if xml is not None:
            for cell in xml.iterfind(".//m:c", NS):
                if cell.find("m:v", NS) is not None or cell.find("m:is", NS) is not None:
                    col, row = openpyxl.utils.cell.coordinate_from_string(cell.get("r"))
                    if (openpyxl.utils.column_index_from_string(col), row) in covered:
                        hidden += 1
        spans = {}
        for merged in sheet.merged_cells.ranges:
            spans[(merged.min_col, merged.min_row)] = (merged.max_col, merged.max_row)

        def col_px(col):
            dim = sheet.column_dimensions.get(openpyxl.utils.get_column_letter(col))
            if dim is None or dim.width is None or dim.width <= 0:
                return None  # drawn at the default width, not the page's
            return dim.width * DIGIT_PX

        def row_pt(row):
            dim = sheet.row_dimensions.get(row)
            return dim.height if dim is not None and dim.height else 15.0

        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None or isinstance(cell, openpyxl.cell.cell.MergedCell):
                    continue
                last_col, last_row = spans.get((cell.column, cell.row), (cell.column, cell.row))
                widths = [col_px(c) for c in range(cell.column, last_col + 1)]
                if any(w is None for w in widths):
                    hidden += 1
                    continue
                width = sum(widths)
                if width < DIGIT_PX:
                    hidden += 1
                    continue
                is_number = cell.data_type == "n" or cell.is_date
                shown = str(cell.value) if not is_number else display_text(cell)
                if not is_number and (NUMBER.match(shown.strip()) or DATE.match(shown.strip())):
                    as_text += 1
                font = cell.font
                size = font.sz or 11
                if font.vertAlign is None and cell.alignment.textRotation not in (0, None):
                    continue
                if cell.alignment.wrap_text:
                    lines = 0
                    for part in shown.split("\n"):
                        need = measure.width_px(part, font.name, size, font.b, font.i)
                        lines += max(1, math.ceil(need / max(width - CELL_PADDING_PX, 1)))
                    height = sum(row_pt(r) for r in range(cell.row, last_row + 1))
                    if lines > 1 and lines * size * 1.15 > height + 1:
                        hidden += 1
                    continue
                need = max(measure.width_px(part, font.name, size, font.b, font.i) for part in shown.split("\n"))
                if need + CELL_PADDING_PX <= width + 0.5:
                    continue
                if is_number:
                    hidden += 1  # "###"
                    continue
                # A text runs on over empty neighbours only.
                align = cell.alignment.horizontal or "general"
                left_free = cell.column > 1 and sheet.cell(cell.row, cell.column - 1).value is None
                right_free = last_row == cell.row and sheet.cell(cell.row, last_col + 1).value is None
                if align in ("general", "left", "justify") and not right_free:
                    hidden += 1
                elif align == "right" and not left_free:
                    hidden += 1
                elif align == "center" and not (left_free and right_free):
                    hidden += 1
    return hidden, as_text


def display_text(cell):
    """About as long as the cell shows the number."""
    value = cell.value
    fmt = cell.number_format or "General"
    if cell.is_date:
        return re.sub(r'"|\\', "", fmt).replace("yyyy", "2025").replace("mmmm", "September")
    if fmt == "General":
        return ("%.10g" % value) if isinstance(value, float) else str(value)
    decimals = len(fmt.split(".")[1].split(";")[0].rstrip('"\\')) if "." in fmt else 0
    grouped = "," in fmt
    text = ("{:,.%df}" if grouped else "{:.%df}") % decimals
    literal = "".join(re.findall(r'"([^"]*)"', fmt.split(";")[0]))
    return literal + text.format(value)


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    program, make_database, folder = sys.argv[1:4]
    scratch = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp(prefix="fidelity-")
    app_home = os.path.join(scratch, "data")
    app = os.path.join(app_home, "TEVOL")
    for sub in ("report", "query", "output"):
        os.makedirs(os.path.join(app, sub), exist_ok=True)
    sql = os.path.join(scratch, "budget.sql")
    with open(sql, "w") as out:
        out.write("CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);"
                  "INSERT INTO anggaran VALUES ('B17', 2025);")
    database = os.path.join(app, "tevol.db")
    if os.path.exists(database):
        os.remove(database)
    subprocess.run([make_database, database, sql], env=dict(os.environ, TEVOL_DB_PASSWORD=KEY), check=True)
    measure = TextMeasure()
    totals = [0, 0, 0, 0]
    print("template\thidden\tas-text\tlibreoffice-pages\tpdf-pages")
    for name in sorted(f for f in os.listdir(folder) if f.endswith(".fr3")):
        template = os.path.join(folder, name)
        stem = os.path.splitext(name)[0]
        pdf = os.path.join(scratch, "out", stem + ".pdf")
        xlsx = os.path.join(scratch, "out", stem + ".xlsx")
        os.makedirs(os.path.dirname(pdf), exist_ok=True)
        if not (run_report(program, app_home, template, "pdf", pdf) and
                run_report(program, app_home, template, "xlsx", xlsx)):
            print(stem, "no file", sep="\t")
            continue
        hidden, as_text = workbook_figures(xlsx, measure)
        sheet_pages, report_pages = libreoffice_pages(xlsx, scratch), pdf_pages(pdf)
        for i, v in enumerate((hidden, as_text, sheet_pages, report_pages)):
            totals[i] += v
        print(stem, hidden, as_text, sheet_pages, report_pages, sep="\t", flush=True)
    print("total", *totals, sep="\t")
    return 0


if __name__ == "__main__":
    sys.exit(main())
