#!/usr/bin/python3
# Writes the workbooks the import tests read that libxlsxwriter cannot make.
# Run once by hand (needs python3-xlwt for the .xls); the files are checked in
# and the build never runs this.
import datetime
import os
import zipfile

import xlwt

here = os.path.dirname(os.path.abspath(__file__))

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
</Types>"""

PACKAGE_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""

NS = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def workbook(sheets):
    """sheets: (name, rId) in the order the workbook shows them."""
    items = "".join('<sheet name="%s" sheetId="%d" r:id="%s"/>' % (n, i + 1, r)
                    for i, (n, r) in enumerate(sheets))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<workbook %s><sheets>%s</sheets></workbook>' % (NS, items))


def rels(items):
    """items: (rId, type, target)."""
    body = "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % (i, REL, t, target)
                   for i, t, target in items)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '%s</Relationships>' % body)


def sheet(rows_xml):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet %s><sheetData>%s</sheetData></worksheet>' % (NS, rows_xml))


def write_zip(name, parts):
    with zipfile.ZipFile(os.path.join(here, name), "w", zipfile.ZIP_DEFLATED) as z:
        for part_name, text in parts:
            z.writestr(part_name, text)


# The first sheet of the workbook's order lies second in the archive and is not
# called sheet1.xml; a chart sheet before it does not count as a worksheet.
write_zip("sheet-order.xlsx", [
    ("[Content_Types].xml", CONTENT_TYPES),
    ("_rels/.rels", PACKAGE_RELS),
    ("xl/worksheets/sheet1.xml", sheet(
        '<row r="1"><c r="A1" t="inlineStr"><is><t>旧表</t></is></c></row>'
        '<row r="2"><c r="B2" t="inlineStr"><is><t>WRONG SHEET</t></is></c></row>'
        '<row r="9"><c r="B9" t="inlineStr"><is><t>WRONG SHEET</t></is></c></row>')),
    ("xl/workbook.xml", workbook([("图表", "rId3"), ("客户", "rId2"), ("旧表", "rId1")])),
    ("xl/_rels/workbook.xml.rels", rels([
        ("rId1", "worksheet", "worksheets/sheet1.xml"),
        ("rId2", "worksheet", "/xl/worksheets/customers.xml"),
        ("rId3", "chartsheet", "chartsheets/sheet1.xml")])),
    ("xl/chartsheets/sheet1.xml", '<?xml version="1.0"?><chartsheet %s/>' % NS),
    ("xl/worksheets/customers.xml", sheet(
        '<row r="1"><c r="A1" t="inlineStr"><is><t>助记码</t></is></c>'
        '<c r="B1" t="inlineStr"><is><t>客户名称</t></is></c></row>'
        '<row r="2"><c r="A2" t="inlineStr"><is><t>K01</t></is></c>'
        '<c r="B2" t="inlineStr"><is><t>第一个工作表</t></is></c></row>'
        '<row r="3"><c r="A3" t="inlineStr"><is><t>K02</t></is></c>'
        '<c r="B3" t="inlineStr"><is><t>第二行</t></is></c></row>')),
])

# Shared strings in runs of different fonts, with a phonetic guide that is not
# part of the text and a carriage return written as _x000D_.
SHARED = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">'
          '<si><t>客户名称</t></si>'
          '<si><r><t>华</t></r><r><rPr><b/></rPr><t xml:space="preserve">东 </t></r>'
          '<r><rPr><i/></rPr><t>五金</t></r><rPh sb="0" eb="1"><t>ホア</t></rPh></si>'
          '<si><t>一行_x000D_两行 a_x005F_x0041_b</t></si>'
          '</sst>')
write_zip("rich-text.xlsx", [
    ("[Content_Types].xml", CONTENT_TYPES),
    ("_rels/.rels", PACKAGE_RELS),
    ("xl/workbook.xml", workbook([("Sheet1", "rId1")])),
    ("xl/_rels/workbook.xml.rels", rels([
        ("rId1", "worksheet", "worksheets/sheet1.xml"),
        ("rId2", "sharedStrings", "sharedStrings.xml")])),
    ("xl/sharedStrings.xml", SHARED),
    ("xl/worksheets/sheet1.xml", sheet(
        '<row r="1"><c r="B1" t="s"><v>0</v></c></row>'
        '<row r="2"><c r="B2" t="s"><v>1</v></c><c r="C2" t="s"><v>2</v></c></row>')),
])

# Formulas that hold only their last computed value: a number, a text, a
# boolean and an error; one formula was never computed (no value).
write_zip("cached-formula.xlsx", [
    ("[Content_Types].xml", CONTENT_TYPES),
    ("_rels/.rels", PACKAGE_RELS),
    ("xl/workbook.xml", workbook([("Sheet1", "rId1")])),
    ("xl/_rels/workbook.xml.rels", rels([("rId1", "worksheet", "worksheets/sheet1.xml")])),
    ("xl/worksheets/sheet1.xml", sheet(
        '<row r="1"><c r="A1" t="inlineStr"><is><t>标题</t></is></c></row>'
        '<row r="2"><c r="A2"><f>0.1+0.2</f><v>0.30000000000000004</v></c>'
        '<c r="B2" t="str"><f>"螺丝"&amp;" M3"</f><v>螺丝 M3</v></c>'
        '<c r="C2" t="b"><f>1=1</f><v>1</v></c>'
        '<c r="D2" t="e"><f>1/0</f><v>#DIV/0!</v></c>'
        '<c r="E2"><f>NOW()</f></c></row>')),
])

# A zip archive that holds no workbook.
with zipfile.ZipFile(os.path.join(here, "not-a-workbook.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("readme.txt", "这不是工作簿\n")

# An Excel 97-2003 workbook of products: numbers, a date, a blank row, a bad
# price and a name that repeats another in other letter case. A second sheet
# must not be read.
book = xlwt.Workbook(encoding="utf-8")
ws = book.add_sheet("产品")
for c, title in enumerate(["助记码", "产品名称", "单位", "单价", "备注"]):
    ws.write(0, c, title, xlwt.easyxf("font: bold on"))
date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
ws.write(1, 0, "P001"); ws.write(1, 1, "螺丝 M3"); ws.write(1, 2, "个"); ws.write(1, 3, 12); ws.write(1, 4, "常用")
ws.write(2, 0, "P002"); ws.write(2, 1, " 螺母 "); ws.write(2, 2, "个"); ws.write(2, 3, 0.1 + 0.2)
ws.write(2, 4, datetime.date(2024, 3, 5), date_style)
# row 4 (index 3) stays blank
ws.write(4, 0, 7); ws.write(4, 1, "Bolt"); ws.write(4, 2, "箱"); ws.write(4, 3, "abc")
ws.write(5, 0, "P004"); ws.write(5, 1, "bolt"); ws.write(5, 2, "箱"); ws.write(5, 3, 12.5)
ws.write(5, 4, 13812345678)
other = book.add_sheet("其他")
other.write(0, 0, "不读")
other.write(20, 1, "不读")
book.save(os.path.join(here, "products.xls"))


# Excel 97-2003 workbooks as Excel saves them: formulas with their last
# computed values, a code shown through a zero-padded format, and one encrypted
# (a FILEPASS record). xlwt writes formulas without values, so its workbook
# stream is taken apart, given the values Excel would have stored (and the
# STRING record a text result needs), and put into a compound file again.
import struct


def records(stream):
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        yield kind, stream[at + 4:at + 4 + length]
        at += 4 + length


def biff(kind, body):
    return struct.pack("<HH", kind, len(body)) + body


def with_records(stream, change):
    """The stream with change(kind, body) -> list of (kind, body) applied to
    every record; BOUNDSHEET offsets follow the sheets' moved BOF records."""
    out = []
    for kind, body in records(stream):
        out += change(kind, body)
    blob = b"".join(biff(k, b) for k, b in out)
    # Where each BOF lies now: the first is the globals', the others the sheets'.
    bofs = []
    at = 0
    for kind, body in records(blob):
        if kind == 0x0809:
            bofs.append(at)
        at += 4 + len(body)
    sheets = iter(bofs[1:])
    fixed = []
    for kind, body in out:
        if kind == 0x0085:
            body = struct.pack("<I", next(sheets)) + body[4:]
        fixed.append((kind, body))
    return b"".join(biff(k, b) for k, b in fixed)


def compound_file(stream):
    """An OLE2 compound file (512-byte sectors) holding one stream "Workbook"."""
    stream = stream + b"\0" * max(0, 4096 - len(stream))  # never a mini stream
    stream += b"\0" * (-len(stream) % 512)
    data_sectors = len(stream) // 512
    fat_sectors = 1
    while fat_sectors * 128 < fat_sectors + 1 + data_sectors:
        fat_sectors += 1
    directory = fat_sectors
    first_data = fat_sectors + 1
    fat = [0xFFFFFFFD] * fat_sectors + [0xFFFFFFFE]
    fat += [first_data + i + 1 for i in range(data_sectors - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (fat_sectors * 128 - len(fat))

    def entry(name, kind, child, start, size):
        raw = name.encode("utf-16-le") + b"\0\0"
        return (raw.ljust(64, b"\0") + struct.pack("<HBB3I", len(raw), kind, 1, 0xFFFFFFFF, 0xFFFFFFFF, child)
                + b"\0" * 36 + struct.pack("<3I", start, size, 0))

    empty = b"\0" * 64 + struct.pack("<HBB3I", 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF) + b"\0" * 48
    dir_sector = (entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) + entry("Workbook", 2, 0xFFFFFFFF, first_data, len(stream))
                  + empty + empty)
    difat = list(range(fat_sectors)) + [0xFFFFFFFF] * (109 - fat_sectors)
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
              + struct.pack("<5H6xIIIIIIIII", 0x3E, 3, 0xFFFE, 9, 6, 0, fat_sectors, directory, 0, 4096,
                            0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
              + struct.pack("<109I", *difat))
    return header + struct.pack("<%dI" % len(fat), *fat) + dir_sector + stream


def xlwt_stream(book):
    return book.get_biff_data()


# Formulas: a price =2*3.5 (7), a text ="螺丝"&" M3", a boolean, an error, a
# date; numbers as codes in a 00000 format.
book = xlwt.Workbook(encoding="utf-8")
ws = book.add_sheet("产品")
for c, title in enumerate(["助记码", "产品名称", "单位", "单价", "备注"]):
    ws.write(0, c, title)
padded = xlwt.easyxf(num_format_str="00000")
ws.write(1, 0, 123, padded)
ws.write(1, 1, xlwt.Formula('"螺丝"&" M3"'))
ws.write(1, 2, "个")
ws.write(1, 3, xlwt.Formula("2*3.5"))
ws.write(1, 4, xlwt.Formula("1=1"))
ws.write(2, 0, 45, padded)
ws.write(2, 1, "垫片")
ws.write(2, 3, xlwt.Formula("0.1+0.2"))
ws.write(2, 4, xlwt.Formula("1/0"))
ws.write(3, 0, 123456, padded)
ws.write(3, 1, xlwt.Formula('""'))
ws.write(3, 3, xlwt.Formula("DATE(2024,3,5)"), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
ws.write(3, 4, xlwt.Formula("1=0"))
ws.write(4, 1, xlwt.Formula('REPT("长",300)'))

LONG = "长" * 300
RESULTS = {  # (row, column) -> what Excel stores as the last value
    (1, 1): ("text", "螺丝 M3"), (1, 3): ("number", 7.0), (1, 4): ("bool", 1),
    (2, 3): ("number", 0.1 + 0.2), (2, 4): ("error", 0x07),
    (3, 1): ("blank", None), (3, 3): ("number", 45356.0), (3, 4): ("bool", 0),
    (4, 1): ("text", LONG),
}


def give_results(kind, body):
    if kind != 0x0006:
        return [(kind, body)]
    row, col = struct.unpack_from("<HH", body)
    what, value = RESULTS[(row, col)]
    if what == "number":
        result = struct.pack("<d", value)
    else:
        code = {"text": 0, "bool": 1, "error": 2, "blank": 3}[what]
        result = struct.pack("<BBBBBBH", code, 0, value if what in ("bool", "error") else 0, 0, 0, 0, 0xFFFF)
    out = [(kind, body[:6] + result + body[14:])]
    if what == "text":
        # The STRING record, its text as UTF-16; a long one goes on in a CONTINUE
        # record that starts with its own option flags.
        raw = value.encode("utf-16-le")
        first, rest = raw[:400], raw[400:]
        out.append((0x0207, struct.pack("<HB", len(value), 1) + first))
        if rest:
            out.append((0x003C, b"\x01" + rest))
    return out


with open(os.path.join(here, "formulas.xls"), "wb") as f:
    f.write(compound_file(with_records(xlwt_stream(book), give_results)))


# The same workbook with an opening password: a FILEPASS record (RC4) after the
# globals' BOF; what follows would be encrypted.
def add_filepass(kind, body, seen=[False]):
    if kind == 0x0809 and not seen[0]:
        seen[0] = True
        return [(kind, body), (0x002F, struct.pack("<HHH", 1, 1, 1) + b"\x11" * 48)]
    return [(kind, body)]


book = xlwt.Workbook(encoding="utf-8")
book.add_sheet("产品").write(0, 0, "助记码")
with open(os.path.join(here, "protected.xls"), "wb") as f:
    f.write(compound_file(with_records(xlwt_stream(book), add_filepass)))
