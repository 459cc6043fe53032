#!/usr/bin/env python3
"""Writes the delivery-note templates shipped in data/Template/.

The .fr3 files this script writes are the shipped files and are kept in the
repository; the program never runs the script. Run it after changing a layout:

    python3 scripts/make-templates.py

Layouts are measured here in millimetres and written in template pixels
(96 per inch). Every template prints the note of data set "d" and the print
settings of data set "s"; the program fills the pictures PicLogo and picQRCode
and the part label mmLian.

Bands of a template with lines, top to bottom:
  PageHeader1     title, logo, QR code, customer and note fields, part label (every page)
  Header1         column headings (repeated on every page)
  MasterData1     one ruled row per line; FixedRowCount pads each page to N rows
  Footer1         totals and remark (after the last line); on A4 with a table that
                  follows the note, the signatures too
  PageFooter1     signatures (continuous forms), foot text and page number (every page)
"""

from dataclasses import dataclass, field
from pathlib import Path

PX_PER_MM = 96 / 25.4

SONG = "宋体"
HEI = "黑体"


def px(mm):
    return f"{round(mm * PX_PER_MM, 3):g}"


def num(v):
    return f"{round(v, 3):g}"


def escape(text):
    out = []
    for c in text:
        if c in '"&<>' or ord(c) < 0x20:
            out.append(f"&#{ord(c)};")
        else:
            out.append(c)
    return "".join(out)


def show(name, fmt=""):
    """A field of the note printed in a memo text, with an inline format."""
    return f'[d."{name}"{" " + fmt if fmt else ""}]'


class Element:
    def __init__(self, tag, attrs, children=None):
        self.tag = tag
        self.attrs = attrs
        self.children = children or []

    def write(self, out, depth):
        indent = "  " * depth
        attrs = "".join(f' {k}="{escape(str(v))}"' for k, v in self.attrs)
        if not self.children:
            out.append(f"{indent}<{self.tag}{attrs}/>")
            return
        out.append(f"{indent}<{self.tag}{attrs}>")
        for child in self.children:
            child.write(out, depth + 1)
        out.append(f"{indent}</{self.tag}>")


@dataclass
class Font:
    name: str = SONG
    size: float = 14  # pixels at 96 dpi (14 px = 10.5 pt)
    bold: bool = False


class Band:
    """Objects of one band, placed in millimetres relative to the band."""

    def __init__(self, tag, name, height, page_font, **attrs):
        self.tag = tag
        self.name = name
        self.height = height
        self.page_font = page_font
        self.attrs = attrs
        self.objects = []

    def memo(self, name, x, y, w, h, text, font=None, halign="haLeft", valign="vaCenter", frame=0,
             frame_width=1.0, wrap=False, gap_x=None, rotation=0):
        a = [("Name", name), ("Left", px(x)), ("Top", px(y)), ("Width", px(w)), ("Height", px(h))]
        if font is not None and font != self.page_font:
            a += [("Font.Name", font.name), ("Font.Height", num(-font.size)),
                  ("Font.Style", 1 if font.bold else 0), ("ParentFont", "False")]
        if frame:
            a += [("Frame.Typ", frame), ("Frame.Width", num(frame_width))]
        if halign != "haLeft":
            a.append(("HAlign", halign))
        if valign != "vaTop":
            a.append(("VAlign", valign))
        a.append(("WordWrap", "True" if wrap else "False"))
        if gap_x is not None:
            a.append(("GapX", num(gap_x)))
        if rotation:
            a.append(("Rotation", rotation))
        a.append(("Text", text))
        self.objects.append(Element("TfrxMemoView", a))

    def picture(self, name, x, y, w, h):
        self.objects.append(Element("TfrxPictureView", [
            ("Name", name), ("Left", px(x)), ("Top", px(y)), ("Width", px(w)), ("Height", px(h)),
            ("Center", "True"), ("Stretched", "True"), ("KeepAspectRatio", "True")]))

    def line(self, name, x, y, w, h, width=1.0):
        """A horizontal line when w > h, else a vertical one."""
        self.objects.append(Element("TfrxLineView", [
            ("Name", name), ("Left", px(x)), ("Top", px(y)), ("Width", px(w)), ("Height", px(h)),
            ("Frame.Typ", 4 if w > h else 1), ("Frame.Width", num(width))]))

    def element(self, top, width):
        a = [("Name", self.name), ("Height", px(self.height)), ("Top", px(top)), ("Width", px(width))]
        a += list(self.attrs.items())
        return Element(self.tag, a, self.objects)


@dataclass
class Column:
    name: str  # memo name of the line's cell
    heading: str
    text: str  # memo text of a line
    width: float  # mm; 0 takes what the others leave
    halign: str = "haLeft"


@dataclass
class Layout:
    """One template: its paper, its measures and what it holds."""
    file: str
    title: str  # report name
    paper: tuple  # width, height in mm
    margins: tuple  # left, right, top, bottom in mm
    fixed_rows: int = 0  # 0: the table follows the note
    lines: bool = True  # False: header, totals and signatures only
    money_digits: bool = False  # the amount in nine digit boxes
    signs_follow_table: bool = False  # signatures below the total, not at the foot of every page
    body: Font = field(default_factory=Font)  # fields, labels, signatures
    table: Font = field(default_factory=Font)  # the lines
    small: Font = field(default_factory=lambda: Font(SONG, 12))  # foot text, page number
    title_font: Font = field(default_factory=lambda: Font(HEI, 24, True))
    title_row: float = 9  # height of the title row
    logo: tuple = (28, 8.5)
    qr: float = 17  # side of the QR code
    qr_in_title: bool = False  # the QR code stays within the title row
    info_row: float = 5
    info: str = "wide"  # arrangement of the customer and note fields (INFO_ROWS)
    label_chars: tuple = (3, 4, 3)  # label widths of the three info columns, in characters
    info_values: tuple = (36, 27)  # value widths of the second and third info columns
    heading_row: float = 5.5
    line_row: float = 5.2
    total_row: float = 5.5
    sign_row: float = 6
    foot_height: float = 8.5
    summary_row: float = 9  # rows of the total block without lines


LIAN_WIDTH = 6  # the part label column at the right edge
LIAN_GAP = 2


def label_width(font, chars):
    """Width of a label of full-width characters with the memo's gaps."""
    return chars * font.size / PX_PER_MM + 4 / PX_PER_MM + 0.4


def columns(layout, table_width):
    if table_width > 200:  # 241 mm continuous paper
        widths = dict(index=11, unit=14, num=20, price=24, money=28, remark=40)
    elif layout.money_digits:
        widths = dict(index=9, unit=10, num=15, price=18, money=9 * 6, remark=18)
    else:
        widths = dict(index=10, unit=12, num=18, price=22, money=26, remark=34)
    cols = [Column("mmIndex", "序号", show("dIndex"), widths["index"], "haCenter"),
            Column("mmProduct", "名称及规格", show("dProduct"), 0),
            Column("mmUnit", "单位", show("dProUnit"), widths["unit"], "haCenter"),
            Column("mmNum", "数量", show("dNum", "#n0.##"), widths["num"], "haRight"),
            Column("mmPrice", "单价", show("dPrice", "#n%2.2f"), widths["price"], "haRight"),
            Column("mmSubTotal", "金额", "" if layout.money_digits else show("dSubTotal", "#n%2.2f"),
                   widths["money"], "haRight"),
            Column("mmRemark", "备注", show("dRemark"), widths["remark"])]
    cols[1].width = table_width - sum(c.width for c in cols)
    return cols


INFO_FIELDS = {
    "Customer": ("客户：", show("mCustomerName")),
    "Contact": ("联系人：", show("mCustomerRealName")),
    "Phone": ("电话：", show("mCustomerPhone")),
    "Address": ("地址：", show("mCustomerAddress")),
    "Number": ("单号：", show("mDeliveryNO")),
    "Date": ("日期：", show("mDeliveryDate", "#dyyyy-mm-dd")),
}

# Rows of (field, first column, columns spanned).
INFO_ROWS = {
    # Wide paper: two rows.
    "wide": [[("Customer", 0, 1), ("Contact", 1, 1), ("Phone", 2, 1)],
             [("Address", 0, 1), ("Number", 1, 1), ("Date", 2, 1)]],
    # A4: the customer and the address get the width they need, number and date on the right.
    "a4": [[("Customer", 0, 2), ("Number", 2, 1)],
           [("Contact", 0, 1), ("Phone", 1, 1), ("Date", 2, 1)],
           [("Address", 0, 3)]],
}

MONEY_PLACES = ["百万", "十万", "万", "千", "百", "十", "元", "角", "分"]  # dMoney9 … dMoney1
DIGIT_BOX = 6


def page_header(layout, T, content_width):
    f = layout.body
    info_h = layout.info_row
    info_top = layout.title_row
    rows = INFO_ROWS[layout.info]
    height = layout.title_row + len(rows) * info_h + 0.8
    if not layout.qr_in_title:
        height = max(height, layout.qr + 1.5)
    band = Band("TfrxPageHeader", "PageHeader1", height, layout.body)

    logo_w, logo_h = layout.logo
    band.picture("PicLogo", 0, (layout.title_row - logo_h) / 2, logo_w, logo_h)
    qr = layout.qr
    band.picture("picQRCode", T - qr, (layout.title_row - qr) / 2 if layout.qr_in_title else 0.5, qr, qr)
    side = max(logo_w, qr) + 3
    band.memo("mmTitle", side, 0, T - 2 * side, layout.title_row,
              "[IIF(Trim(<s.\"DeliveryTitle\">) = '', '送 货 单', <s.\"DeliveryTitle\">)]",
              layout.title_font, "haCenter", "vaCenter")

    # Customer and note fields in three aligned columns, each value on a rule.
    info_width = T if layout.qr_in_title else T - qr - 3
    labels = [label_width(f, n) for n in layout.label_chars]
    gap = 3
    col_b = labels[1] + layout.info_values[0]
    col_c = labels[2] + layout.info_values[1]
    col_a = info_width - col_b - col_c - 2 * gap
    starts = [0, col_a + gap, col_a + gap + col_b + gap, info_width + gap]
    for r, row in enumerate(rows):
        y = info_top + r * info_h
        for key, column, span in row:
            label, value = INFO_FIELDS[key]
            x, lw = starts[column], labels[column]
            w = starts[column + span] - gap - x
            band.memo(f"mmLabel{key}", x, y, lw, info_h, label, valign="vaBottom")
            band.memo(f"mm{key}", x + lw, y, w - lw, info_h, value, valign="vaBottom", frame=8, frame_width=0.5)

    # The part label, set upright along the right edge; the program fills in each part's label.
    band.memo("mmLian", content_width - LIAN_WIDTH, 0, LIAN_WIDTH, height, "①存根联",
              Font(HEI, f.size, False), "haCenter", "vaCenter", rotation=90, gap_x=1)
    return band


def heading_band(layout, cols):
    f = Font(HEI, layout.table.size, False)
    h = layout.heading_row
    height = 2 * h if layout.money_digits else h
    band = Band("TfrxHeader", "Header1", height, layout.body, ReprintOnNewPage="True")
    x = 0
    for i, col in enumerate(cols):
        if layout.money_digits and col.heading == "金额":
            band.memo("mmHeadMoney", x, 0, col.width, h, "金　　额", f, "haCenter", "vaCenter", frame=15)
            small = Font(SONG, 10)
            for k, place in enumerate(MONEY_PLACES):
                band.memo(f"mmHeadMoney{9 - k}", x + DIGIT_BOX * k, h, DIGIT_BOX, h, place, small,
                          "haCenter", "vaCenter", frame=15, gap_x=0)
            band.line("LineHeadYuan", x + DIGIT_BOX * 7, h, 0, h, 2)
        else:
            band.memo(f"mmHead{i + 1}", x, 0, col.width, height, col.heading, f, "haCenter", "vaCenter",
                      frame=15)
        x += col.width
    return band


def data_band(layout, cols):
    attrs = {"DataSet": "frxDsData", "DataSetName": "d", "RowCount": "0"}
    if layout.fixed_rows:
        attrs["FixedRowCount"] = str(layout.fixed_rows)
    h = layout.line_row
    band = Band("TfrxMasterData", "MasterData1", h, layout.body, **attrs)
    x = 0
    for col in cols:
        if layout.money_digits and col.heading == "金额":
            for k in range(9):
                place = 9 - k
                band.memo(f"mmMoney{place}", x + DIGIT_BOX * k, 0, DIGIT_BOX, h, show(f"dMoney{place}"),
                          layout.table, "haCenter", "vaCenter", frame=15, gap_x=0)
            # A heavier rule between 元 and 角, as on account-book paper.
            band.line("LineYuan", x + DIGIT_BOX * 7, 0, 0, h, 2)
        else:
            band.memo(col.name, x, 0, col.width, h, col.text, layout.table, col.halign, "vaCenter", frame=15)
        x += col.width
    return band


def signatures(band, layout, T, y):
    """制单, 主管, 仓库, 记账 with their names on a rule, and a rule for the customer to sign on."""
    f = layout.body
    h = layout.sign_row
    sign_w = 0.27 * T
    other = (T - sign_w) / 4
    fields = [("Maker", "制单：", show("mCreateRealName")),
              ("Director", "主管：", show("mDirector")),
              ("Storage", "仓库：", show("mStorage")),
              ("Accounting", "记账：", show("mAccounting"))]
    lw = label_width(f, 3)
    for i, (name, label, value) in enumerate(fields):
        x = i * other
        band.memo(f"mmLabel{name}", x, y, lw, h, label, valign="vaBottom")
        band.memo(f"mm{name}", x + lw, y, other - lw - 4, h, value, valign="vaBottom", frame=8,
                  frame_width=0.5)
    x = 4 * other
    sign_label = label_width(f, 5)
    band.memo("mmLabelSign", x, y, sign_label, h, "客户签收：", valign="vaBottom")
    band.line("LineSign", x + sign_label, y + h - 0.2, T - x - sign_label, 0, 0.5)


def footer_band(layout, cols, T):
    """The total in capital figures and in digits, the note's remark, and perhaps the signatures."""
    h = layout.total_row
    with_signs = layout.signs_follow_table
    band = Band("TfrxFooter", "Footer1", 2 * h + (layout.sign_row + 1 if with_signs else 0), layout.body)
    bold = Font(SONG, layout.table.size, True)
    # The digits of the total under the digit boxes, or under 单价 and 金额.
    money_at = sum(c.width for c in cols[:5 if layout.money_digits else 4])
    remark_at = T - cols[-1].width
    band.memo("mmTotalBig", 0, 0, money_at, h, "合计（大写）：" + show("mTotalMoneyBig"), bold, frame=15)
    band.memo("mmTotal", money_at, 0, remark_at - money_at, h, "￥" + show("mTotalMoney", "#n%2.2f"), bold,
              "haRight", frame=15)
    band.memo("mmTotalRemark", remark_at, 0, T - remark_at, h, "", layout.table, frame=15)
    band.memo("mmRemark", 0, h, T, h, "备　注：" + show("mRemark"), layout.table, frame=15)
    if with_signs:
        signatures(band, layout, T, 2 * h + 1)
    return band


def summary_band(layout, T):
    """Without lines: the total and the remark in a ruled block."""
    f = layout.body
    h = layout.summary_row
    band = Band("TfrxReportSummary", "ReportSummary1", 3 * h + 1, layout.body)
    big = Font(SONG, f.size + 2, True)
    label = Font(HEI, f.size, False)
    lw = 45
    rows = [("TotalBig", "合计金额（大写）", show("mTotalMoneyBig"), big),
            ("Total", "合计金额（小写）", "￥" + show("mTotalMoney", "#n%2.2f"), big),
            ("Remark", "备　　注", show("mRemark"), None)]
    for i, (name, heading, text, font) in enumerate(rows):
        y = 1 + i * h
        band.memo(f"mm{name}Label", 0, y, lw, h, heading, label, "haCenter", frame=15)
        band.memo(f"mm{name}", lw, y, T - lw, h, text, font, frame=15)
    return band


def page_footer(layout, T, with_signs):
    top = layout.sign_row + 0.5 if with_signs else 0
    band = Band("TfrxPageFooter", "PageFooter1", top + layout.foot_height, layout.body)
    if with_signs:
        signatures(band, layout, T, 0)
    s = layout.small
    page_w = 34
    band.memo("mmBottomRemark", 0, top, T - page_w - 2, layout.foot_height, '[s."BottomRemark"]', s,
              valign="vaTop", wrap=True)
    band.memo("mmPage", T - page_w, top, page_w, layout.foot_height,
              "第 [Page#] 页 / 共 [TotalPages#] 页", s, "haRight", "vaTop")
    return band


def build(layout):
    pw, ph = layout.paper
    left, right, top, bottom = layout.margins
    content_width = pw - left - right
    T = content_width - LIAN_WIDTH - LIAN_GAP  # the table's width

    bands = [page_header(layout, T, content_width)]
    if layout.lines:
        cols = columns(layout, T)
        bands += [heading_band(layout, cols), data_band(layout, cols), footer_band(layout, cols, T)]
        bands.append(page_footer(layout, T, with_signs=not layout.signs_follow_table))
        fixed = layout.fixed_rows or 1
        used = sum(b.height for b in bands) + (fixed - 1) * bands[2].height
    else:
        bands.append(summary_band(layout, T))
        bands.append(page_footer(layout, T, with_signs=True))
        used = sum(b.height for b in bands)
    room = ph - top - bottom
    assert used <= room, f"{layout.file}: bands take {used:.1f} mm of {room:.1f} mm"

    # The designer's band positions: in print order, a little apart.
    elements = []
    y = 4
    for band in bands:
        elements.append(band.element(y, content_width))
        y += band.height + 6

    page = Element("TfrxReportPage", [
        ("Name", "Page1"), ("PaperWidth", num(pw)), ("PaperHeight", num(ph)),
        ("PaperSize", 9 if (pw, ph) == (210, 297) else 256),
        ("LeftMargin", num(left)), ("RightMargin", num(right)), ("TopMargin", num(top)),
        ("BottomMargin", num(bottom)),
        ("Font.Name", layout.body.name), ("Font.Height", num(-layout.body.size)), ("Font.Style", 0)],
        elements)
    report = Element("TfrxReport", [
        ("Version", "6.0.7"), ("DotMatrixReport", "False"), ("ReportOptions.Name", layout.title),
        ("ScriptLanguage", "PascalScript"), ("ScriptText.Text", "begin\r\n\r\nend.")], [
        Element("Datasets", [], [Element("item", [("DataSet", "frxDsData"), ("DataSetName", "d")]),
                                 Element("item", [("DataSet", "frxDsSetting"), ("DataSetName", "s")])]),
        Element("TfrxDataPage", [("Name", "Data"), ("Height", "1000"), ("Width", "1000")]),
        page])
    out = ['<?xml version="1.0" encoding="utf-8" standalone="no"?>']
    report.write(out, 0)
    return "\n".join(out) + "\n"


# 241 mm continuous paper torn into thirds (93.1 mm) or halves (139.7 mm), and A4.
THIRD = dict(paper=(241, 93.1), margins=(10, 10, 5, 5))
HALF = dict(paper=(241, 139.7), margins=(10, 10, 6, 5), title_font=Font(HEI, 29, True), title_row=12,
            logo=(36, 11), qr=22, info_row=6.5, heading_row=7, line_row=6.2, total_row=6.5, sign_row=7,
            foot_height=9.5)
A4 = dict(paper=(210, 297), margins=(10, 10, 10, 10), body=Font(SONG, 16), small=Font(SONG, 13),
          title_font=Font(HEI, 32, True), title_row=20, logo=(45, 18), qr=19, qr_in_title=True,
          info="a4", label_chars=(4, 3, 3), info_values=(34, 44), info_row=7.5, heading_row=8, line_row=9, total_row=8, sign_row=9,
          foot_height=14)

LAYOUTS = [
    Layout("三等分（固定行数）.fr3", "送货单（三等分，固定行数）", fixed_rows=6, **THIRD),
    Layout("三等分（自适应行数）.fr3", "送货单（三等分，自适应行数）", **THIRD),
    Layout("二等分（固定行数）.fr3", "送货单（二等分，固定行数）", fixed_rows=10, **HALF),
    Layout("二等分（自适应行数）.fr3", "送货单（二等分，自适应行数）", **HALF),
    Layout("A4纸张（固定行数）.fr3", "送货单（A4，固定行数，金额分位）", fixed_rows=20, money_digits=True,
           **{**A4, "heading_row": 5.5}),
    Layout("A4纸张（自适应行数）.fr3", "送货单（A4，自适应行数）", signs_follow_table=True, table=Font(SONG, 15),
           **A4),
    Layout("三等分无明细.fr3", "送货单（三等分，无明细）", lines=False, **THIRD),
]


def main():
    folder = Path(__file__).resolve().parent.parent / "data" / "Template"
    folder.mkdir(parents=True, exist_ok=True)
    for layout in LAYOUTS:
        (folder / layout.file).write_text(build(layout), encoding="utf-8", newline="\n")
        print(folder / layout.file)


if __name__ == "__main__":
    main()
