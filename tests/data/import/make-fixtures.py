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
