#!/usr/bin/python3
"""Prints what a spreadsheet library reads from a workbook, one fact a line, tab-separated:
cell ref type value format (type: n number, d date, s text), merge range,
col letter width, page paper-size paper-width paper-height orientation scale margins,
picture sheet-anchor, border ref sides."""
import sys

import openpyxl


def main(path):
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    kind = "d" if cell.is_date else cell.data_type
                    value = cell.value.isoformat() if cell.is_date else repr(cell.value)
                    print("cell", cell.coordinate, kind, value, cell.number_format, sep="\t")
                sides = "".join(
                    name[0]
                    for name in ("left", "top", "right", "bottom")
                    if getattr(cell.border, name).style
                )
                if sides:
                    print("border", cell.coordinate, sides, sep="\t")
        for merged in sheet.merged_cells.ranges:
            print("merge", merged.coord, sep="\t")
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            print("col", letter, dimension.width, sep="\t")
        setup, margins = sheet.page_setup, sheet.page_margins
        print("page", setup.paperSize, setup.paperWidth, setup.paperHeight, setup.orientation, setup.scale,
              margins.left, margins.right, margins.top, margins.bottom, sep="\t")
        for picture in sheet._images:
            marker = picture.anchor._from
            print("picture", marker.col, marker.row, sep="\t")


if __name__ == "__main__":
    main(sys.argv[1])
