#!/usr/bin/env python3
"""Writes the example templates of the word-processor exports.

One template per export kind (list, detail, envelope) and record kind
(accounts, tasks, notes), and the data file of each envelope template:

    python3 make_templates.py OUTPUT_FOLDER

The build runs it into bin/templates, where the option dialogs offer the
examples first. The documents are plain WordprocessingML written here; the
expressions in them are the export workers' methods:

- list: a table whose template row holds one expression per cell, with a
  bookmark in its first cell; one row is written per record;
- detail: bookmarks whose text is an expression between < and >;
- envelope: a mail-merge document (MERGEFIELD names) and a data file whose
  first line names the fields and whose second line gives their expressions.
"""
import os
import sys
import zipfile
from xml.sax.saxutils import escape

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
# A fixed time for every entry, so that the files are the same at every build.
STAMP = (2026, 1, 1, 0, 0, 0)

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">\
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>\
<Default Extension="xml" ContentType="application/xml"/>\
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>\
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>\
<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>\
</Types>"""

PACKAGE_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">\
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>\
</Relationships>"""

DOCUMENT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">\
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>\
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>\
</Relationships>"""

STYLES = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="{W}">\
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Sans" w:hAnsi="Liberation Sans" w:cs="Liberation Sans"/>\
<w:sz w:val="21"/><w:lang w:val="en-GB"/></w:rPr></w:rPrDefault>\
<w:pPrDefault><w:pPr><w:spacing w:after="80"/></w:pPr></w:pPrDefault></w:docDefaults>\
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>\
<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/>\
<w:pPr><w:spacing w:after="240"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>\
<w:style w:type="paragraph" w:styleId="Hint"><w:name w:val="Hint"/><w:basedOn w:val="Normal"/>\
<w:rPr><w:i/><w:color w:val="666666"/><w:sz w:val="17"/></w:rPr></w:style>\
</w:styles>"""

SETTINGS = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:settings xmlns:w="{W}"><w:defaultTabStop w:val="708"/></w:settings>"""

A4 = '<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1134" w:bottom="1134" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/>'
# DL envelope, 220 x 110 mm, landscape.
ENVELOPE = '<w:pgSz w:w="12474" w:h="6237" w:orient="landscape"/><w:pgMar w:top="567" w:right="567" w:bottom="567" w:left="6237" w:header="0" w:footer="0" w:gutter="0"/>'


def run(text, props=""):
    rpr = f"<w:rPr>{props}</w:rPr>" if props else ""
    return f'<w:r>{rpr}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>'


def para(content, style=""):
    ppr = f'<w:pPr><w:pStyle w:val="{style}"/></w:pPr>' if style else ""
    return f"<w:p>{ppr}{content}</w:p>"


def bookmark(number, name, content):
    return f'<w:bookmarkStart w:id="{number}" w:name="{name}"/>{content}<w:bookmarkEnd w:id="{number}"/>'


def cell(content, width, header=False):
    shade = '<w:shd w:val="clear" w:color="auto" w:fill="D9E2F3"/>' if header else ""
    return f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/>{shade}</w:tcPr>{para(content)}</w:tc>'


def table(widths, rows):
    grid = "".join(f'<w:gridCol w:w="{w}"/>' for w in widths)
    border = '<w:{0} w:val="single" w:sz="4" w:space="0" w:color="808080"/>'
    borders = "".join(border.format(side) for side in ("top", "left", "bottom", "right", "insideH", "insideV"))
    return (f'<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>{borders}</w:tblBorders></w:tblPr>'
            f'<w:tblGrid>{grid}</w:tblGrid>{"".join(rows)}</w:tbl>')


def merge_field(name):
    return (f'<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
            f'<w:r><w:instrText xml:space="preserve"> MERGEFIELD {name} </w:instrText></w:r>'
            f'<w:r><w:fldChar w:fldCharType="separate"/></w:r>{run("«" + name + "»")}'
            f'<w:r><w:fldChar w:fldCharType="end"/></w:r>')


def document(body, section):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:document xmlns:w="{W}"><w:body>{body}<w:sectPr>{section}</w:sectPr></w:body></w:document>')


def write_docx(path, body, section=A4):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in (("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", PACKAGE_RELS),
                           ("word/document.xml", document(body, section)),
                           ("word/_rels/document.xml.rels", DOCUMENT_RELS), ("word/styles.xml", STYLES),
                           ("word/settings.xml", SETTINGS)):
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"))


# Per record kind: the title, the list columns (title, expression, width),
# the detail lines (label, expression) and the envelope fields (name,
# expression).
KINDS = {
    "accounts": {
        "title": "Accounts",
        "list": [("Name", "FULL_NAME", 2600), ("Address", "ADDRESS", 3000), ("Phone", "PHONES", 1900),
                 ("E-mail", "EMAILS", 1900)],
        "detail": [("Name", "FULL_NAME"), ("Address", "ADDRESS"), ("Phone", "PHONES"), ("E-mail", "EMAILS"),
                   ("Web", "WWW"), ("Notice", "NOTICE")],
        "envelope": [("NAME", "FULL_NAME"), ("ADDRESS", "ADDRESS")],
    },
    "tasks": {
        "title": "Tasks",
        "list": [("Subject", "SUBJECT", 3000), ("Start", "START", 1800), ("End", "END", 1800),
                 ("Status", "STATUS", 1300), ("Priority", "PRIORITY", 1400)],
        "detail": [("Subject", "SUBJECT"), ("Start", "START"), ("End", "END"), ("Duration (minutes)", "DURATION"),
                   ("Status", "STATUS"), ("Priority", "PRIORITY"), ("Text", "TEXT(2000)")],
        "envelope": [("SUBJECT", "SUBJECT"), ("START", "START"), ("PRIORITY", "PRIORITY")],
    },
    "notes": {
        "title": "Notes",
        "list": [("Date", "DATETIME", 1800), ("Subject", "SUBJECT", 2800), ("Type", "TYPE", 1400),
                 ("Text", "TEXT(200)", 3300)],
        "detail": [("Subject", "SUBJECT"), ("Date", "DATETIME"), ("Type", "TYPE"), ("Text", "TEXT(2000)"),
                   ("Reminder", "REMIND_DATE"), ("Reminder text", "REMIND_TEXT")],
        "envelope": [("SUBJECT", "SUBJECT"), ("DATE", "DATETIME"), ("TYPE", "TYPE")],
    },
}

HINT = "An example template of zqDesk. Copy it, change its look and its expressions, and choose the copy in the job's options."


def list_template(kind):
    columns = kind["list"]
    widths = [w for _, _, w in columns]
    header = "<w:tr>" + "".join(cell(run(title, "<w:b/>"), w, True) for title, _, w in columns) + "</w:tr>"
    first = columns[0]
    template_row = ("<w:tr>" + cell(bookmark(1, "List", run(first[1])), first[2])
                    + "".join(cell(run(expression), w) for _, expression, w in columns[1:]) + "</w:tr>")
    return para(run(kind["title"]), "Title") + table(widths, [header, template_row]) + para(run(HINT), "Hint")


def detail_template(kind):
    label_width, value_width = 2400, 6900
    rows = []
    for number, (label, expression) in enumerate(kind["detail"], start=1):
        name = "".join(ch for ch in label.title() if ch.isalnum())
        rows.append("<w:tr>" + cell(run(label, "<w:b/>"), label_width, True)
                    + cell(bookmark(number, name, run("<" + expression + ">")), value_width) + "</w:tr>")
    return para(run(kind["title"][:-1]), "Title") + table([label_width, value_width], rows) + para(run(HINT), "Hint")


def envelope_template(kind):
    body = "".join(para(merge_field(name)) for name, _ in kind["envelope"])
    return body


def envelope_data(kind):
    names = ";".join(name for name, _ in kind["envelope"])
    expressions = ";".join(expression for _, expression in kind["envelope"])
    return (names + "\r\n" + expressions + "\r\n").encode("utf-8")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_templates.py OUTPUT_FOLDER")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, kind in KINDS.items():
        write_docx(os.path.join(out, f"{name}-list.docx"), list_template(kind))
        write_docx(os.path.join(out, f"{name}-detail.docx"), detail_template(kind))
        write_docx(os.path.join(out, f"{name}-envelope.docx"), envelope_template(kind), ENVELOPE)
        with open(os.path.join(out, f"{name}-envelope.txt"), "wb") as f:
            f.write(envelope_data(kind))


if __name__ == "__main__":
    main()
