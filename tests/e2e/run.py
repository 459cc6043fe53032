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


def stored_note(session, number, customer, lines):
    """A note as the program stores it, for the cases that start from one."""
    total = round(sum(q * p for _, _, q, p in lines), 2)
    script = ["BEGIN;",
              "INSERT INTO tb_DeliveryMain(DeliveryNO, DeliveryDate, CustomerName, TotalMoney, CreateRealName) "
              "VALUES ('%s', '2026-01-05 10:00:00', '%s', %s, 'admin');" % (number, customer, total)]
    for index, (name, unit, quantity, price) in enumerate(lines, 1):
        script.append("INSERT INTO tb_DeliveryDetail([index], DeliveryNO, Product, ProUnit, Price, Num, SubTotal) "
                      "VALUES (%d, '%s', '%s', '%s', %s, %s, %s);"
                      % (index, number, name, unit, price, quantity, round(quantity * price, 2)))
    script.append("COMMIT;")
    session.execute("".join(script))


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


def line_rows(session, number):
    return session.query("SELECT Product, ProUnit, Num, Price, SubTotal FROM tb_DeliveryDetail "
                         "WHERE DeliveryNO = ? ORDER BY [index]", number)


def wait_note(session):
    return wait_for("a stored note", lambda: note_rows(session))


# ---------------------------------------------------------------- the cases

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
    # Out of the lines (Ctrl+Tab), through the boxes below them to "新增".
    session.key("Escape", "ctrl+Tab")
    add = a11y.wait("新增", "push button")
    for _ in range(12):
        if wait_for_focus(a11y, add):
            break
        session.key("Tab")
    else:
        raise Failure("Tab never reached \"新增\"")
    session.key("space")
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
    tab = wait_for("the list tab", lambda: next(
        (n for n in a11y._walk(a11y.application())
         if n.get_role_name() == "page tab" and n.get_name().startswith("【送货单记录")), None))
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
    dialog = session.wait_window("导出PDF")
    session.activate(dialog)
    pdf = os.path.join(session.home, "exported.pdf")
    session.key("ctrl+a")
    session.type(pdf)
    session.key("Return")
    wait_for("the PDF", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0)
    text = wait_for("the PDF's text", lambda: subprocess.run(["pdftotext", pdf, "-"], capture_output=True,
                                                            text=True).stdout)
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


CASES = {f.__name__: f for f in (keyboard_note, mouse_picker, change_and_pdf, exit_backup)}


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
