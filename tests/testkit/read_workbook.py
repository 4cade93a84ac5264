#!/usr/bin/python3
"""Prints, as JSON, every cell of the first sheet of each workbook named: its type as openpyxl reads it
(n number, s string, d date, b boolean, f formula), its value (dates in ISO form), its number format,
whether it is bold or carries the quote prefix (the hidden apostrophe); and the sheet's frozen pane
and column widths."""
import datetime
import json
import re
import sys

import openpyxl


# A control character in a cell's text is written as _xHHHH_ (OOXML); spreadsheets decode it, this
# version of openpyxl does not.
ESCAPED = re.compile(r"_x([0-9A-Fa-f]{4})_")


def cell(c):
    value = c.value
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        value = value.isoformat()
    elif isinstance(value, str):
        value = ESCAPED.sub(lambda m: chr(int(m.group(1), 16)), value)
    return {"t": c.data_type, "v": value, "f": c.number_format, "b": bool(c.font and c.font.b),
            "q": bool(c.quotePrefix)}


books = []
for path in sys.argv[1:]:
    sheet = openpyxl.load_workbook(path).worksheets[0]
    widths = {k: d.width for k, d in sheet.column_dimensions.items() if d.width}
    books.append({"rows": [[cell(c) for c in row] for row in sheet.iter_rows()],
                  "freeze": sheet.freeze_panes, "widths": widths})
json.dump(books, sys.stdout, ensure_ascii=False)
