#!/usr/bin/python3
"""End-to-end tests: the built program on its own X server, used as a person
uses it, checked through what it keeps on disk.

    run.py BUILD_DIR CASE      one case (see CASES); a screenshot of the
                               screen is left in BUILD_DIR/e2e-CASE.png when
                               it fails
"""

import glob
import os
import sqlite3
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Accessibility, Failure, Session, wait_for  # noqa: E402

CUSTOMERS = 200
PRODUCTS = 300


def product(i):
    return "CP%04d" % i, "产品%04d 规格" % i, "个", round(i * 1.25, 2)


def seed(session):
    """Hundreds of customers and products, written while the login waits."""
    rows = []
    for i in range(1, CUSTOMERS + 1):
        rows.append("INSERT INTO tb_Customer(Code, CustomerName, CustomerRealName, CustomerPhone, "
                    "CustomerAddress) VALUES ('KH%03d', '客户%03d', '联系人%d', '1380000%04d', '地址%d');"
                    % (i, i, i, i, i))
    for i in range(1, PRODUCTS + 1):
        code, name, unit, price = product(i)
        rows.append("INSERT INTO tb_Product(Code, Name, Unit, Price, Remark) VALUES ('%s', '%s', '%s', %s, '');"
                    % (code, name, unit, price))
    session.execute("BEGIN;" + "".join(rows) + "COMMIT;")


NOTE_DATE = "2026-01-05 10:00:00"


def note_statements(number, customer, lines):
    """The rows of a note as the program stores it."""
    total = round(sum(q * p for _, _, q, p in lines), 2)
    script = ["INSERT INTO tb_DeliveryMain(DeliveryNO, DeliveryDate, CustomerName, TotalMoney, CreateRealName) "
              "VALUES ('%s', '%s', '%s', %s, 'admin');" % (number, NOTE_DATE, customer, total)]
    for index, (name, unit, quantity, price) in enumerate(lines, 1):
        script.append("INSERT INTO tb_DeliveryDetail([index], DeliveryNO, Product, ProUnit, Price, Num, SubTotal) "
                      "VALUES (%d, '%s', '%s', '%s', %s, %s, %s);"
                      % (index, number, name, unit, price, quantity, round(quantity * price, 2)))
    return script


def stored_note(session, number, customer, lines):
    """A note as the program stores it, for the cases that start from one."""
    session.execute("".join(["BEGIN;"] + note_statements(number, customer, lines) + ["COMMIT;"]))


def stored_notes(session, notes):
    """Many notes (number, customer, lines) in one transaction."""
    script = ["BEGIN;"]
    for number, customer, lines in notes:
        script += note_statements(number, customer, lines)
    session.execute("".join(script + ["COMMIT;"]))


def log_in(session, a11y, prepare=None):
    """Starts the program, fills the database while the login waits, logs in with Enter."""
    session.start_program()
    login = session.wait_window("登录")
    wait_for("the new database", lambda: session.query(
        "SELECT count(*) FROM sqlite_master WHERE name = 'tb_Product'") == [(1,)])
    seed(session)
    if prepare:
        prepare(session)
    session.activate(login)
    session.key("Return")
    main = session.wait_window("Tavrin")
    session.activate(main)
    a11y.wait("新增", "push button")
    return main


def tables(a11y):
    """The editor's line grid and its picker, told apart by their headers."""
    found = {}
    for node in a11y._walk(a11y.application()):
        try:
            if node.get_role_name() != "table":
                continue
            headers = [node.get_child_at_index(i).get_name() for i in range(min(node.get_child_count(), 12))]
        except Exception:
            continue
        if "助记码" in headers and "picker" not in found:
            found["picker"] = node
        elif "数量" in headers and "金额" in headers and "lines" not in found:
            found["lines"] = node
    return found


def grids(a11y):
    return wait_for("the line grid and the picker", lambda: (lambda t: t if len(t) == 2 else None)(tables(a11y)))


def showing(a11y, node):
    try:
        return node.get_state_set().contains(a11y.Atspi.StateType.SHOWING) and a11y.rect(node)[2] > 0
    except Exception:
        return False


def wait_for_focus(a11y, node, deadline=0.5):
    """Whether the control has the keyboard (given a moment to take it)."""
    try:
        return wait_for("the focus", lambda: node.get_state_set().contains(a11y.Atspi.StateType.FOCUSED),
                        deadline=deadline)
    except Failure:
        return False


def note_rows(session):
    return session.query("SELECT DeliveryNO, CustomerName, TotalMoney FROM tb_DeliveryMain")


def lines_of(session, table, key, value):
    return session.query("SELECT Product, ProUnit, Num, Price, SubTotal FROM %s WHERE %s = ? ORDER BY [index]"
                         % (table, key), value)


def line_rows(session, number):
    return lines_of(session, "tb_DeliveryDetail", "DeliveryNO", number)


def wait_note(session):
    return wait_for("a stored note", lambda: note_rows(session))


MESSAGE_TITLES = ("确认", "提示", "完成", "错误")


def message_text(a11y, title):
    """The text of the message box with that title, or ''."""
    box = a11y.find(title, "alert")
    label = box and a11y.find(role="label", within=box)
    return a11y.text(label) if label else ""


def answer(session, a11y, title, button, expect=None):
    """Waits for the message box with that title, checks that its text holds
    expect, and presses the button with that caption. The box's text."""
    window = session.wait_window(title)
    box = a11y.wait(title, "alert")
    text = message_text(a11y, title)
    if expect is not None and expect not in text:
        raise Failure("the box %r says %r, expected %r in it" % (title, text, expect))
    session.click(*a11y.centre(a11y.wait(button, "push button", within=box)))
    wait_for("the box %r to close" % title, lambda: window not in session.windows(title))
    return text


def wait_quietly(session, a11y, what, condition):
    """Waits for condition(); a message box shown meanwhile is a failure."""
    def step():
        for title in MESSAGE_TITLES:
            if session.windows(title):
                raise Failure("while waiting for %s the program showed %r: %r"
                              % (what, title, message_text(a11y, title)))
        return condition()
    return wait_for(what, step)


def context_menu(session, x, y, mnemonic):
    """Right-click at (x, y) and choose the item of the menu that opens by its
    underlined letter. The menu is a window of its own (the accessibility tree
    does not show it); while it shows, the program sends the keys to it."""
    before = session.program_windows()
    session.click(x, y, button=3)
    menu = wait_for("the context menu", lambda: session.program_windows() - before)
    session.key(mnemonic)
    wait_for("the context menu to close", lambda: not (session.program_windows() & menu))


def list_tab(a11y):
    """The list's page tab; it lives as long as the main window, its caption changes."""
    def find():
        for node in a11y._walk(a11y.application()):
            try:  # a list row may go while the walk passes it
                if node.get_role_name() == "page tab" and node.get_name().startswith("【送货单记录"):
                    return node
            except Exception:
                continue
        return None
    if getattr(a11y, "notes_tab", None) is None:
        a11y.notes_tab = wait_for("the list tab", find)
    return a11y.notes_tab


def list_count(a11y):
    """The number of notes the list's tab says it shows."""
    caption = a11y.text(list_tab(a11y))
    digits = caption[len("【送货单记录："):-1]
    return int(digits) if digits.isdigit() else None


def note_list(a11y):
    """The list of stored notes (its header has a contact column; the bin's has not)."""
    def find():
        for node in a11y._walk(a11y.application()):
            try:
                if node.get_role_name() != "table" or not showing(a11y, node):
                    continue
                headers = [node.get_child_at_index(i).get_name() for i in range(min(node.get_child_count(), 12))]
            except Exception:
                continue
            if "送货单号" in headers and "联 系 人" in headers:
                return node
        return None
    return wait_for("the note list", find)


def show_list(session, a11y):
    session.click(*a11y.centre(list_tab(a11y)))
    return note_list(a11y)


def listed(a11y, table, column=1):
    """The texts of a column of a table, row by row (1: the note number); None
    while the table is being filled anew."""
    try:
        return [a11y.text(a11y.cell(table, row, column)) for row in range(a11y.rows(table))]
    except Exception:
        return None


def list_cell(a11y, table, number):
    """The number's cell in the list, once the list shows it."""
    def find():
        try:
            for row in range(a11y.rows(table)):
                node = a11y.cell(table, row, 1)
                if a11y.text(node) == number and showing(a11y, node):
                    return node
        except Exception:
            pass  # the list was filled anew meanwhile
        return None
    return wait_for("%s in the list" % number, find)


def selected_rows(a11y, table):
    return sorted(a11y.Atspi.Table.get_selected_rows(table))


def number_box(a11y):
    return a11y.wait("送货单号", "text")


def pdf_complete(path):
    """Whether the file is a whole PDF: it is written in place, page by page,
    and a half-written one already gives the text of its first pages."""
    try:
        with open(path, "rb") as f:
            f.seek(max(0, os.path.getsize(path) - 64))
            return b"%%EOF" in f.read()
    except OSError:
        return False


# The CJK fonts draw some ideographs and their radicals (户 and ⼾, 日 and ⽇)
# with one glyph, and the PDF's character map names the radical for it;
# pdftotext follows that map now and then (客⼾005). The checks read the
# ideographs.
RADICALS = str.maketrans(dict(zip("⼾⽇⾦⼗⻆⻚⼤⼈", "户日金十角页大人")))


def pdf_text(path):
    wait_for("the PDF", lambda: pdf_complete(path))
    text = wait_for("the PDF's text", lambda: subprocess.run(["pdftotext", path, "-"], capture_output=True,
                                                            text=True).stdout)
    return text.translate(RADICALS)


def save_pdf_as(session, path):
    """Answers the program's "导出PDF" file dialog with path."""
    dialog = session.wait_window("导出PDF")
    session.activate(dialog)
    session.key("ctrl+a")
    session.type(path)
    session.key("Return")
    return pdf_text(path)


# ---------------------------------------------------------------- the cases

def press_add(session, a11y):
    """Out of the lines (Ctrl+Tab), through the boxes below them to "新增", pressed with space."""
    session.key("Escape", "ctrl+Tab")
    add = a11y.wait("新增", "push button")
    for _ in range(12):
        if wait_for_focus(a11y, add):
            break
        session.key("Tab")
    else:
        raise Failure("Tab never reached \"新增\"")
    session.key("space")


def keyboard_note(session, a11y):
    """First start, log in with Enter, a three-line note typed without the
    mouse: customer by code, products through the picker (code, Tab), the
    quantities and prices; stored with "新增"."""
    log_in(session, a11y)
    # The login remembers who logged in, in the settings file.
    wait_for("LastLogin in Config.ini", lambda: session.config("Main", "LastLogin") == "admin")
    grid = grids(a11y)
    session.type("KH007")  # the customer box has the keyboard after login
    a11y.wait("客户007", "combo box")
    session.key("Tab", "Tab", "Tab", "Tab")  # contact, telephone, address, the lines
    lines = [(12, "3", "2.5"), (150, "10", "1.2"), (299, "7", "100")]
    for code, quantity, price in lines:
        session.type("CP%04d" % code)
        wait_for("the picker", lambda: showing(a11y, grid["picker"]))
        session.key("Tab")  # takes the product; the quantity is selected
        session.type(quantity)
        session.key("Tab")  # the price, selected
        session.type(price)
        session.key("Tab", "Tab")  # the remark, the next line
    press_add(session, a11y)
    number, customer, total = wait_note(session)[0]
    if customer != "客户007":
        raise Failure("customer %r" % customer)
    got = line_rows(session, number)
    want = []
    for code, quantity, price in lines:
        _, name, unit, _ = product(code)
        want.append((name, unit, float(quantity), float(price), round(float(quantity) * float(price), 2)))
    if got != want:
        raise Failure("lines %r, expected %r" % (got, want))
    if abs(total - sum(w[4] for w in want)) > 0.001:
        raise Failure("total %r" % total)


def mouse_picker(session, a11y):
    """The same by mouse: a click in a product cell opens the picker below the
    pointer, a click on a picker row takes that product."""
    log_in(session, a11y)
    grid = grids(a11y)
    lines, picker = grid["lines"], grid["picker"]
    taken = []
    for row, pick in enumerate([0, 4, 2]):
        x, y = a11y.centre(a11y.cell(lines, row, 1))
        session.click(x, y)
        wait_for("the picker", lambda: showing(a11y, picker))
        px, py, pw, ph = a11y.rect(picker)
        _, cell_y, _, cell_h = a11y.rect(a11y.cell(lines, row, 1))
        if not (py >= y and py <= cell_y + cell_h + 2 and px <= x <= px + pw):
            raise Failure("the picker at %r does not open below the pointer at %r" % ((px, py, pw, ph), (x, y)))
        name = a11y.text(a11y.cell(picker, pick, 2))
        if not name:
            raise Failure("picker row %d has no name" % pick)
        session.click(*a11y.centre(a11y.cell(picker, pick, 2)))
        wait_for("the product in line %d" % (row + 1), lambda: a11y.text(a11y.cell(lines, row, 1)) == name)
        taken.append(name)
    session.click(*a11y.centre(a11y.wait("新增", "push button")))
    number, _, _ = wait_note(session)[0]
    got = [r[0] for r in line_rows(session, number)]
    if got != taken:
        raise Failure("stored %r, clicked %r" % (got, taken))


def change_and_pdf(session, a11y):
    """Reopen a stored note from the list, change a quantity, "修改"; then
    preview it and export the PDF."""
    number = "2601050001"
    lines = [(product(5)[1], "个", 2, 6.25), (product(8)[1], "个", 1, 10.0)]
    log_in(session, a11y, lambda s: stored_note(s, number, "客户005", lines))
    tab = list_tab(a11y)
    session.click(*a11y.centre(tab))
    listed = wait_for("the note in the list", lambda: next(
        (n for n in a11y._walk(a11y.application())
         if n.get_role_name() == "table cell" and n.get_name() == number and showing(a11y, n)), None))
    session.click(*a11y.centre(listed), double=True)
    grid = grids(a11y)
    wait_for("the note in the editor", lambda: a11y.text(a11y.cell(grid["lines"], 0, 1)) == lines[0][0])
    session.click(*a11y.centre(a11y.cell(grid["lines"], 0, 3)))
    session.key("ctrl+a")
    session.type("4")
    session.click(*a11y.centre(a11y.wait("修改", "push button")))
    wait_answering(session, "the changed quantity", lambda: line_rows(session, number)[:1] == [
        (lines[0][0], "个", 4.0, 6.25, 25.0)])
    # A message the change shows is answered before going on.
    wait_answering(session, "no message left", lambda: not any(session.windows(t) for t in ("确认", "提示", "完成")))
    total = session.query("SELECT TotalMoney FROM tb_DeliveryMain WHERE DeliveryNO = ?", number)
    if total != [(35.0,)]:
        raise Failure("total %r after the change" % total)

    # Preview from the list, then the PDF.
    session.click(*a11y.centre(tab))
    session.click(*a11y.centre(a11y.wait(number, "table cell")))
    session.click(*a11y.centre(a11y.wait("预览", "push button")))
    preview = session.wait_window("打印预览 - " + number)
    session.activate(preview)
    # The list has an "导出PDF" of its own, under the preview.
    frame = a11y.wait("打印预览 - " + number)
    session.click(*a11y.centre(a11y.wait("导出PDF", within=frame)))
    text = save_pdf_as(session, os.path.join(session.home, "exported.pdf"))
    for expected in (number, "客户005", lines[0][0], lines[1][0]):
        if expected not in text:
            raise Failure("%r is not in the PDF: %r" % (expected, text[:400]))


def wait_answering(session, what, condition):
    """Waits for condition(), saying yes to any question or message the
    program shows meanwhile."""
    def step():
        for title in ("确认", "提示", "完成"):
            shown = session.windows(title)
            if shown:
                session.activate(shown[0])
                session.key("Return")
        return condition()
    return wait_for(what, step)


def exit_backup(session, a11y):
    """Closing the main window leaves exactly one backup, a database that
    holds the note."""
    number = "2601050002"
    lines = [(product(3)[1], "个", 5, 3.75)]
    log_in(session, a11y, lambda s: stored_note(s, number, "客户003", lines))
    session.key("alt+F4")  # the window manager asks the main window to close
    session.wait_exit()
    folder = os.path.join(session.user_home, "Tavrin（备份目录）")
    backups = glob.glob(os.path.join(folder, "*"))
    if len(backups) != 1:
        raise Failure("backups: %r" % backups)
    connection = sqlite3.connect("file:%s?mode=ro" % backups[0], uri=True)
    try:
        rows = connection.execute("SELECT DeliveryNO, CustomerName FROM tb_DeliveryMain").fetchall()
        details = connection.execute("SELECT Product FROM tb_DeliveryDetail WHERE DeliveryNO = ?",
                                     (number,)).fetchall()
    finally:
        connection.close()
    if rows != [(number, "客户003")] or details != [(lines[0][0],)]:
        raise Failure("the backup holds %r, %r" % (rows, details))


def three_notes(session):
    """Three stored notes, each with its own lines."""
    notes = []
    for i in (1, 2, 3):
        lines = [(product(i)[1], "个", i, product(i)[3]), (product(10 + i)[1], "个", 2 * i, product(10 + i)[3])]
        notes.append(("260105000%d" % i, "客户%03d" % i, lines))
    stored_notes(session, notes)
    return notes


def delete_and_restore(session, a11y):
    """Delete in the list asks first; "否" keeps the note, "是" moves it with
    its lines into the recycle bin; the bin puts it back under its number."""
    stored = []
    log_in(session, a11y, lambda s: stored.extend(three_notes(s)))
    table = show_list(session, a11y)
    wait_for("three notes in the list", lambda: list_count(a11y) == 3)
    kept, deleted = stored[0][0], stored[1][0]
    lines = lines_of(session, "tb_DeliveryDetail", "DeliveryNO", deleted)

    # The Delete key on the list, answered with "否": nothing moves.
    session.click(*a11y.centre(list_cell(a11y, table, kept)))
    session.key("Delete")
    answer(session, a11y, "确认", "否", expect="送货单 %s" % kept)
    if len(note_rows(session)) != 3 or session.query("SELECT count(*) FROM tb_DeliveryMainBin") != [(0,)]:
        raise Failure("after \"否\": notes %r, bin %r" % (note_rows(session),
                                                        session.query("SELECT * FROM tb_DeliveryMainBin")))

    # The menu's 删除选中收据, answered with "是".
    x, y = a11y.centre(list_cell(a11y, table, deleted))
    session.click(x, y)
    context_menu(session, x, y, "d")
    answer(session, a11y, "确认", "是", expect="送货单 %s" % deleted)
    wait_for("the note to leave the notes", lambda: not session.query(
        "SELECT 1 FROM tb_DeliveryMain WHERE DeliveryNO = ?", deleted))
    binned = session.query("SELECT BinID, CustomerName, DeliveryDate, DeletedBy FROM tb_DeliveryMainBin "
                           "WHERE DeliveryNO = ?", deleted)
    if len(binned) != 1 or binned[0][1:3] != ("客户002", NOTE_DATE) or binned[0][3] != "admin":
        raise Failure("the bin holds %r" % binned)
    if lines_of(session, "tb_DeliveryDetailBin", "BinID", binned[0][0]) != lines:
        raise Failure("the bin's lines %r, the note had %r"
                      % (lines_of(session, "tb_DeliveryDetailBin", "BinID", binned[0][0]), lines))
    if line_rows(session, deleted) or sorted(r[0] for r in note_rows(session)) != [kept, stored[2][0]]:
        raise Failure("left: %r, its lines %r" % (note_rows(session), line_rows(session, deleted)))
    wait_for("the list to count two notes", lambda: list_count(a11y) == 2)

    # The bin, from the list's menu: select the note, 还原选中送货单.
    context_menu(session, *a11y.centre(list_cell(a11y, table, kept)), "r")
    session.activate(session.wait_window("回收站"))
    window = a11y.wait("回收站")
    session.click(*a11y.centre(a11y.wait(deleted, "table cell", within=window)))
    session.click(*a11y.centre(a11y.wait("还原选中送货单", "push button", within=window)))
    wait_quietly(session, a11y, "the note back among the notes", lambda: session.query(
        "SELECT DeliveryNO, CustomerName, DeliveryDate FROM tb_DeliveryMain WHERE DeliveryNO = ?", deleted))
    if line_rows(session, deleted) != lines:
        raise Failure("restored lines %r, the note had %r" % (line_rows(session, deleted), lines))
    empty = session.query("SELECT (SELECT count(*) FROM tb_DeliveryMainBin), "
                          "(SELECT count(*) FROM tb_DeliveryDetailBin)")
    if empty != [(0, 0)]:
        raise Failure("the bin still holds %r (notes, lines)" % (empty,))
    restored = session.query("SELECT CustomerName, DeliveryDate, TotalMoney FROM tb_DeliveryMain "
                             "WHERE DeliveryNO = ?", deleted)
    if restored != [("客户002", NOTE_DATE, round(sum(r[4] for r in lines), 2))]:
        raise Failure("restored as %r" % restored)
    wait_for("the list to count three notes again", lambda: list_count(a11y) == 3)
    wait_for("the bin to show no note", lambda: a11y.rows(a11y.wait(role="table", within=window)) == 0)


def correct_with_enter(session, a11y):
    """A note opened from the list: Enter in a changed quantity cell stores the
    correction of that note, with its own date, and no second note."""
    number = "2601050001"
    lines = [(product(5)[1], "个", 2, 6.25), (product(8)[1], "个", 1, 10.0)]
    log_in(session, a11y, lambda s: stored_note(s, number, "客户005", lines))
    next_number = wait_for("the next number in its box", lambda: a11y.content(number_box(a11y)))
    table = show_list(session, a11y)
    session.click(*a11y.centre(list_cell(a11y, table, number)), double=True)
    grid = grids(a11y)
    wait_for("the note in the editor", lambda: a11y.text(a11y.cell(grid["lines"], 1, 1)) == lines[1][0])
    if a11y.content(number_box(a11y)) != number:
        raise Failure("the number box shows %r for the opened note" % a11y.content(number_box(a11y)))
    session.click(*a11y.centre(a11y.cell(grid["lines"], 1, 3)))
    session.key("ctrl+a")
    session.type("3")
    session.key("Return")
    wait_quietly(session, a11y, "the corrected quantity", lambda: line_rows(session, number)[1:] == [
        (lines[1][0], "个", 3.0, 10.0, 30.0)])
    stored = session.query("SELECT DeliveryNO, DeliveryDate, CustomerName, TotalMoney FROM tb_DeliveryMain")
    if stored != [(number, NOTE_DATE, "客户005", 42.5)]:
        raise Failure("after the correction the notes are %r" % stored)
    if line_rows(session, number)[0] != (lines[0][0], "个", 2.0, 6.25, 12.5):
        raise Failure("the untouched line became %r" % (line_rows(session, number)[0],))
    # The editor is ready for the next new note again.
    try:
        wait_for("the next number back in its box", lambda: a11y.content(number_box(a11y)) == next_number)
    except Failure:
        raise Failure("after the correction the number box shows %r, not the next number %r"
                      % (a11y.content(number_box(a11y)), next_number))


def enter_in_customer_refused(session, a11y):
    """Enter in the customer box of a note without lines stores nothing and
    uses no number: an error says why."""
    log_in(session, a11y)
    box = number_box(a11y)
    shown = wait_for("the number in its box", lambda: a11y.content(box))
    begin = wait_for("the numbering in Config.ini", lambda: session.config("Main", "DeliveryNOBeginNum"))
    session.type("KH007")  # the customer box has the keyboard after login
    a11y.wait("客户007", "combo box")
    session.key("Return")
    answer(session, a11y, "错误", "确定", expect="送货单没有明细，送货单没有保存。")
    if note_rows(session):
        raise Failure("stored %r" % note_rows(session))
    if session.config("Main", "DeliveryNOBeginNum") != begin:
        raise Failure("DeliveryNOBeginNum went from %r to %r" % (begin, session.config("Main", "DeliveryNOBeginNum")))
    if a11y.content(box) != shown:
        raise Failure("the number box went from %r to %r" % (shown, a11y.content(box)))
    if a11y.find("客户007", "combo box") is None:
        raise Failure("the customer was lost")


def customer_code_prefix(session, a11y):
    """ZSWJ begins ZSWJD: typing ZSWJD by keyboard stores the note for 张三五金店
    and adds no customer."""
    def prepare(s):
        s.execute("INSERT INTO tb_Customer(Code, CustomerName, CustomerRealName, CustomerPhone, CustomerAddress) "
                  "VALUES ('ZSWJ', '张三五金', '张三', '138', '广州'), ('ZSWJD', '张三五金店', '李四', '139', '佛山');")
    log_in(session, a11y, prepare)
    grid = grids(a11y)
    session.type("ZSWJD")  # the customer box has the keyboard after login
    a11y.wait("张三五金店", "combo box")
    session.key("Tab", "Tab", "Tab", "Tab")  # contact, telephone, address, the lines
    session.type("CP0012")
    wait_for("the picker", lambda: showing(a11y, grid["picker"]))
    session.key("Tab")
    session.type("2")
    press_add(session, a11y)
    number, customer, _ = wait_note(session)[0]
    if customer != "张三五金店":
        raise Failure("stored for %r" % customer)
    contact = session.query("SELECT CustomerRealName, CustomerPhone, CustomerAddress FROM tb_DeliveryMain")
    if contact != [("李四", "139", "佛山")]:
        raise Failure("contact %r" % contact)
    count = session.query("SELECT count(*) FROM tb_Customer")[0][0]
    if count != CUSTOMERS + 2:
        raise Failure("%d customers, expected %d: %r" % (count, CUSTOMERS + 2, session.query(
            "SELECT CustomerName FROM tb_Customer WHERE CustomerName LIKE '张三%'")))


def search_among_300(session, a11y):
    """The search box narrows the list as one types: by customer, by a
    product in a note's lines; emptied, it shows every note again."""
    notes = []
    for i in range(1, 301):
        code = (i * 7) % PRODUCTS + 1
        notes.append(("2601%06d" % i, "客户%03d" % (i % CUSTOMERS + 1),
                      [(product(code)[1], "个", i % 9 + 1, product(code)[3]), (product(i)[1], "个", 1, 2.5)]))
    log_in(session, a11y, lambda s: stored_notes(s, notes))
    table = show_list(session, a11y)
    wait_for("300 notes in the list", lambda: list_count(a11y) == 300)
    search = a11y.wait("查找", "text")

    def search_for(text, expected):
        session.click(*a11y.centre(search))
        session.key("ctrl+a", "BackSpace")
        session.type(text)
        try:
            wait_for("the notes found for %r" % text,
                     lambda: list_count(a11y) == len(expected) and sorted(listed(a11y, table) or []) == expected)
        except Failure:
            raise Failure("%r found %s: %r, expected %r" % (text, a11y.text(list_tab(a11y)),
                                                           listed(a11y, table), expected))

    # 客户037 has notes 36 and 236; 客户03 would also find 客户030 … 客户039.
    search_for("客户037", ["2601000036", "2601000236"])
    if set(listed(a11y, table, 4) or []) != {"客户037"}:
        raise Failure("customers listed: %r" % listed(a11y, table, 4))
    # 产品0150 is note 150's second line and note 107's first (107 × 7 % 300 + 1).
    search_for("产品0150", ["2601000107", "2601000150"])
    session.key("ctrl+a", "BackSpace")
    wait_for("every note again", lambda: list_count(a11y) == 300)


def print_three_to_pdf(session, a11y):
    """Three notes picked in the list with Ctrl previewed together; the
    preview's PDF holds those three and no other. The list's own 导出PDF,
    answered "是", writes one PDF a note into a folder, named by its number."""
    notes = [("260105000%d" % i, "客户%03d" % i, [(product(i)[1], "个", i, product(i)[3])]) for i in range(1, 6)]
    main = log_in(session, a11y, lambda s: stored_notes(s, notes))
    table = show_list(session, a11y)
    wait_for("five notes in the list", lambda: len(listed(a11y, table) or []) == 5)
    order = listed(a11y, table)
    picked = [order[0], order[2], order[4]]
    session.click(*a11y.centre(list_cell(a11y, table, picked[0])))
    for number in picked[1:]:
        session.click(*a11y.centre(list_cell(a11y, table, number)), holding="ctrl")
    wait_for("three rows selected", lambda: selected_rows(a11y, table) == [0, 2, 4])
    session.click(*a11y.centre(a11y.wait("预览", "push button")))
    title = "打印预览 - %s … %s" % (picked[0], picked[-1])
    preview = session.wait_window(title)
    session.activate(preview)
    frame = a11y.wait(title)
    session.click(*a11y.centre(a11y.wait("导出PDF", within=frame)))
    text = save_pdf_as(session, os.path.join(session.home, "three.pdf"))
    for number, customer, lines in notes:
        if (number in text) != (number in picked):
            raise Failure("%s %s in the PDF of %r: %r" % (number, "is" if number in text else "is not",
                                                          picked, text[:600]))
        if number in picked and (customer not in text or lines[0][0] not in text):
            raise Failure("%s's customer or line is not in the PDF: %r" % (number, text))

    # The preview stays over the list; closed, the list keeps its selection.
    session.activate(preview)
    session.click(*a11y.centre(a11y.wait("关闭", within=frame)))
    session.wait_window_gone(title)
    session.activate(main)
    session.click(*a11y.centre(a11y.wait("导出PDF", "push button", within=a11y.wait("Tavrin", "frame"))))
    answer(session, a11y, "确认", "是", expect="将导出 3 张送货单")
    folder = os.path.join(session.home, "notes")
    os.makedirs(folder)
    session.activate(session.wait_window("选择导出文件夹"))
    session.key("ctrl+a")
    session.type(folder)
    session.key("Return")
    answer(session, a11y, "完成", "确定", expect="已导出 3 个PDF文件")
    files = sorted(os.listdir(folder))
    if files != sorted(number + ".pdf" for number in picked):
        raise Failure("the folder holds %r, picked %r" % (files, picked))
    for number in picked:
        text = pdf_text(os.path.join(folder, number + ".pdf"))
        others = [n for n, _, _ in notes if n != number and n in text]
        if number not in text or others:
            raise Failure("%s.pdf holds %r" % (number, text[:600]))


def copy_as_new(session, a11y):
    """复制为新单 from the list's menu fills the editor with the note under a
    new number; 新增 stores it as a second note with the same customer and
    lines; the first note stays as it was."""
    number = "2601050001"
    lines = [(product(5)[1], "个", 2, 6.25), (product(8)[1], "个", 1, 10.0)]
    log_in(session, a11y, lambda s: stored_note(s, number, "客户005", lines))
    table = show_list(session, a11y)
    days = {time.strftime("%Y-%m-%d")}
    context_menu(session, *a11y.centre(list_cell(a11y, table, number)), "n")
    grid = grids(a11y)
    wait_for("the copy in the editor", lambda: a11y.text(a11y.cell(grid["lines"], 1, 1)) == lines[1][0])
    new_number = wait_for("a new number", lambda: (lambda t: t if t and t != number else None)(
        a11y.content(number_box(a11y))))
    if not session.query("SELECT 1 FROM tb_DeliveryMain WHERE DeliveryNO = ?", number) or len(note_rows(session)) != 1:
        raise Failure("the copy was stored before 新增: %r" % note_rows(session))
    session.click(*a11y.centre(a11y.wait("新增", "push button")))
    wait_quietly(session, a11y, "the copy stored", lambda: len(note_rows(session)) == 2)
    days.add(time.strftime("%Y-%m-%d"))  # the clock may have passed midnight meanwhile
    copy = session.query("SELECT DeliveryNO, CustomerName, TotalMoney, DeliveryDate FROM tb_DeliveryMain "
                         "WHERE DeliveryNO <> ?", number)
    if len(copy) != 1 or copy[0][:3] != (new_number, "客户005", 22.5):
        raise Failure("the copy is %r, expected number %r" % (copy, new_number))
    if copy[0][3][:10] not in days:
        raise Failure("the copy is dated %r, today is %s" % (copy[0][3], days))
    want = [(name, unit, float(q), float(p), round(q * p, 2)) for name, unit, q, p in lines]
    if line_rows(session, new_number) != want or line_rows(session, number) != want:
        raise Failure("lines: copy %r, first note %r, expected %r"
                      % (line_rows(session, new_number), line_rows(session, number), want))


def import_reordered_titles(session, a11y):
    """基础资料 → 批量导入客户信息 with a workbook whose title row names the
    columns in another order: each column goes into its own field, the window
    says how it read them, and a code already on file is named afterwards."""
    import zipfile

    def inline(ref, text):
        return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)

    rows = [["客户名称", "助记码", "客户电话", "联系人", "送货地址"],
            ["华东五金", "HD01", "0755-1234", "王五", "深圳南山"],
            ["西城建材", "KH007", "13900001111", "赵六", "北京西城"]]
    sheet = "".join('<row r="%d">%s</row>' % (r + 1, "".join(inline("ABCDE"[c] + str(r + 1), text)
                                                            for c, text in enumerate(row)))
                    for r, row in enumerate(rows))
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    rels = '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>'
    path = os.path.join(session.home, "customers.xlsx")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", rels % ('<Relationship Id="rId1" Type="%sofficeDocument" '
                                          'Target="xl/workbook.xml"/>' % rel))
        z.writestr("xl/workbook.xml", '<workbook %s xmlns:r="%s"><sheets><sheet name="客户" sheetId="1" '
                                      'r:id="rId1"/></sheets></workbook>' % (ns, rel[:-1]))
        z.writestr("xl/_rels/workbook.xml.rels", rels % ('<Relationship Id="rId1" Type="%sworksheet" '
                                                         'Target="worksheets/sheet1.xml"/>' % rel))
        z.writestr("xl/worksheets/sheet1.xml", "<worksheet %s><sheetData>%s</sheetData></worksheet>" % (ns, sheet))

    main = log_in(session, a11y)
    session.click(*a11y.centre(a11y.wait("基础资料", within=a11y.wait("Tavrin", "frame"))))
    session.click(*a11y.centre(a11y.wait("批量导入客户信息", "menu item")))
    window = session.wait_window("批量导入客户信息")
    session.activate(window)
    frame = a11y.wait("批量导入客户信息")
    box = a11y.wait("Excel", "text", within=frame)
    session.click(*a11y.centre(box))
    session.key("ctrl+a")
    session.type(path)
    wait_for("the path in its box", lambda: a11y.content(box) == path)
    session.click(*a11y.centre(a11y.wait("开始导入", "push button", within=frame)))
    answer(session, a11y, "提示", "确定", expect="第 3 行：助记码「KH007」已用于客户「客户007」")
    stored = session.query("SELECT Code, CustomerName, CustomerRealName, CustomerPhone, CustomerAddress "
                           "FROM tb_Customer WHERE CustomerName IN ('华东五金', '西城建材') ORDER BY id")
    if stored != [("HD01", "华东五金", "王五", "0755-1234", "深圳南山"),
                  ("KH007", "西城建材", "赵六", "13900001111", "北京西城")]:
        raise Failure("stored %r" % stored)
    told = [a11y.text(node) for node in a11y._walk(frame) if a11y.text(node).startswith("按标题行读取")]
    if not told or "客户名称=A列" not in told[0] or "助记码=B列" not in told[0]:
        raise Failure("the window says %r about the columns" % told)
    session.activate(main)


CASES = {f.__name__: f for f in (keyboard_note, mouse_picker, change_and_pdf, exit_backup, delete_and_restore,
                                  correct_with_enter, enter_in_customer_refused, search_among_300,
                                  print_three_to_pdf, copy_as_new, customer_code_prefix, import_reordered_titles)}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(__doc__ + "\ncases: " + ", ".join(CASES), file=sys.stderr)
        return 2
    build_dir, case = sys.argv[1], sys.argv[2]
    session = Session(build_dir, case)
    started = time.monotonic()
    try:
        session.start_x()
        a11y = Accessibility(session)
        CASES[case](session, a11y)
        print("%s passed in %.1f s" % (case, time.monotonic() - started))
        return 0
    except Exception:
        shot = os.path.join(os.path.abspath(build_dir), "e2e-%s.png" % case)
        session.screenshot(shot)
        traceback.print_exc()
        print("screenshot: %s" % shot, file=sys.stderr)
        try:
            with open(os.path.join(session.home, "program.log"), errors="replace") as log:
                sys.stderr.write(log.read()[-3000:])
        except OSError:
            pass
        return 1
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
