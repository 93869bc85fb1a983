#!/usr/bin/env python3
"""Whole runs of printtevol.exe under Wine, as the calling application makes them.

Every run goes through a private Wine prefix in a temporary folder whose Fonts folder
holds the very font files that fontconfig picks on Linux, so that layout is comparable.
(tests/windows/wine-prefix). The database is written by the real SQLCipher 4 (the Node.js peer of the data tests).

Environment:
  PRINTTEVOL_EXE        the Windows program (required)
  PRINTTEVOL_BUNDLE     the release zip of scripts/package-windows (required)
  PRINTTEVOL_LINUX_EXE  the Linux program, for the Linux-vs-Windows PDF comparison
  SQLCIPHER_PEER_DIR    the peer (default ~/.cache/printtevol/sqlcipher-peer)
  WINE                  the Wine loader (default /usr/lib/wine/wine64)
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXE = os.environ.get("PRINTTEVOL_EXE", "")
BUNDLE = os.environ.get("PRINTTEVOL_BUNDLE", "")
LINUX_EXE = os.environ.get("PRINTTEVOL_LINUX_EXE", "")
WINE = os.environ.get("WINE", "/usr/lib/wine/wine64")
PEER_DIR = pathlib.Path(os.environ.get("SQLCIPHER_PEER_DIR")
                        or pathlib.Path.home() / ".cache/printtevol/sqlcipher-peer")
KEY = "wine-test-key-7Qz"
EPOCH = "1735689600"  # 2025-01-01 00:00:00 UTC

TEMPLATE = """<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
    <item DataSet="frxDsReport2" DataSetName="frxDsReport2"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Top="0" Width="718,1107">
      <TfrxMemoView Name="Judul" Left="0" Top="0" Width="600" Height="20" Font.Name="Arial" Font.Height="-16" Font.Style="1" Text="Anggaran Tahun [tahun] [frxDsReport2.&#34;nama&#34;]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Top="60" Width="718,1107" Stretched="True" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      <TfrxMemoView Name="Uraian" Left="0" Top="0" Width="60" Height="20" StretchMode="smActualHeight" Font.Name="Times New Roman" Text="[frxDsReport1.&#34;name&#34;] [frxDsReport1.&#34;note&#34;]"/>
      <TfrxMemoView Name="Pagu" Left="300" Top="0" Width="200" Height="20" DisplayFormat.FormatStr="#,##0.00" DisplayFormat.Kind="fkNumeric" HAlign="haRight" Text="[frxDsReport1.&#34;amount&#34;]"/>
    </TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="20" Top="100" Width="718,1107">
      <TfrxMemoView Name="Total" Left="0" Top="0" Width="500" Height="20" Text="Jumlah [SUM(&#60;frxDsReport1.&#34;amount&#34;&#62;,MasterData1)]"/>
    </TfrxReportSummary>
  </TfrxReportPage>
</TfrxReport>
"""

# A template whose load reports an error: the engine shows it and the run goes on.
BROKEN_TEMPLATE = TEMPLATE.replace(
    '<TfrxMemoView Name="Total"', '<TfrxChartView Name="Chart1" Left="0" Top="0" Width="10" Height="10"/>\n'
    '      <TfrxMemoView Name="Total"')

QUERIES = {
    1: "SELECT name, amount, note FROM item WHERE :id <> '' ORDER BY id",
    2: "SELECT 'Dinas Pendidikan' AS nama",
    3: "SELECT 1 AS satu",
}

results = {"passed": 0, "failed": 0, "skipped": 0}


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, **kwargs)


class WinePrefix:
    """A private Wine prefix with the test fonts and the application folder."""

    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="printtevol-wine-"))
        self.prefix = self.root / "prefix"
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.root / "home"),
            "USER": os.environ.get("USER", "root"),
            "WINEPREFIX": str(self.prefix),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",  # no Mono or Gecko installer
            "LANG": "C.UTF-8",
            "TEVOL_DB_PASSWORD": KEY,
        }
        (self.root / "home").mkdir()
        run([str(ROOT / "tests/windows/wine-prefix"), str(self.root)], env=self.env, timeout=600)
        # Keep one server for all runs: starting Wine is then quick.
        subprocess.Popen(["wineserver", "-p"], env=self.env)
        # Wine's services start with the first program; they must not inherit a pipe
        # that a test reads to its end.
        subprocess.run([WINE, "cmd", "/c", "exit"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        self.appdata_root = self.prefix / "drive_c/users" / self.env["USER"] / "AppData/Roaming"
        self.appdata = self.appdata_root / "TEVOL"

    def restart_server(self):
        """A fresh server, so that a window goes to the display the next run names."""
        subprocess.run(["wineserver", "-k"], env=self.env)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=300)

    def wait(self):
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=300)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env)
        shutil.rmtree(self.root, ignore_errors=True)

    def unix(self, windows_path):
        """The Unix path of a C: path inside the prefix."""
        assert windows_path[:3].upper() == "C:\\", windows_path
        return self.prefix / "drive_c" / windows_path[3:].replace("\\", "/")

    def exe(self, arguments, env=None, cwd=None, timeout=180):
        full_env = dict(self.env)
        full_env.update(env or {})
        return subprocess.run([WINE, EXE, *arguments], env=full_env, cwd=cwd, capture_output=True,
                              timeout=timeout)


_shared_prefix = None


def shared_prefix():
    """One prefix for every test: making one costs Wine a boot of its own."""
    global _shared_prefix
    if _shared_prefix is None:
        _shared_prefix = WinePrefix()
    return _shared_prefix


def peer(*arguments):
    env = dict(os.environ, PEER_KEY=KEY, NODE_PATH=str(PEER_DIR / "node_modules"))
    return run(["node", str(ROOT / "tests/data/sqlcipher_peer.js"), *arguments], env=env, timeout=120)


def make_application_folder(folder, template=TEMPLATE):
    """TEVOL with a database the peer wrote and left with a hot WAL, queries and a template."""
    (folder / "report").mkdir(parents=True, exist_ok=True)
    (folder / "query").mkdir(exist_ok=True)
    db = folder / "tevol.db"
    for suffix in ("", "-wal", "-shm"):
        pathlib.Path(str(db) + suffix).unlink(missing_ok=True)
    peer("create", str(db), "3", "wal")
    peer("insert", str(db), "2")  # rows 4 and 5 stay in the WAL only
    for n, sql in QUERIES.items():
        (folder / "query" / f"R01-q{n}.sql").write_text(sql)
    (folder / "report" / "R01.fr3").write_text(template)


def project_version():
    return re.search(r"^project\(printtevol VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text(),
                     re.M).group(1)


def cross_build(source, folder):
    """A small C program of tests/windows built for Windows with MinGW."""
    exe = folder / (source.stem + ".exe")
    run(["x86_64-w64-mingw32-gcc", "-O2", "-Wall", "-Werror", "-o", str(exe), str(source)])
    return exe


class Display:
    """An X server for Wine's windows, with a fresh Wine server that uses it."""

    def __init__(self, wine, display):
        self.wine, self.display = wine, display
        self.xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wine.restart_server()

    def close(self):
        self.wine.restart_server()
        self.xvfb.terminate()
        self.xvfb.wait()


def pdf_text(path):
    return run(["pdftotext", "-layout", str(path), "-"]).stdout.decode()


def pdf_pages(path):
    info = run(["pdfinfo", str(path)]).stdout.decode()
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


class Counting(unittest.TextTestResult):
    def addSuccess(self, test):
        super().addSuccess(test)
        results["passed"] += 1

    def addFailure(self, test, err):
        super().addFailure(test, err)
        results["failed"] += 1

    def addError(self, test, err):
        super().addError(test, err)
        results["failed"] += 1

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        results["skipped"] += 1

    def addSubTest(self, test, subtest, outcome):
        super().addSubTest(test, subtest, outcome)
        if outcome is not None:
            results["failed"] += 1


class WineRuns(unittest.TestCase):
    wine = None

    @classmethod
    def setUpClass(cls):
        cls.wine = shared_prefix()
        make_application_folder(cls.wine.appdata)
        # The first run meets the hot WAL; rows 4 and 5 survive only if it was read (a
        # rejected WAL is deleted at close, and with it the rows).
        cls.had_hot_wal = pathlib.Path(str(cls.wine.appdata / "tevol.db") + "-wal").stat().st_size > 0

    def lines(self, result):
        self.assertEqual(result.returncode, 0, result)
        self.assertTrue(result.stdout.endswith(b"\r\n"), result.stdout)
        return result.stdout[:-2].split(b"\r\n")

    def test_validation_lines(self):
        table = [
            ([], b"Invalid ID"),
            (["/ID", "R01"], b"Invalid command line"),
            (["/ID:R01", "report.pdf"], b"Invalid command line"),
            (["/ID:R01"], b"Invalid FileName"),
            (["-id=R01", "--FILENAME=x"], b"Invalid id_anggaran or id_anggaran1"),
        ]
        for arguments, line in table:
            with self.subTest(arguments=arguments):
                result = self.wine.exe(arguments)
                self.assertEqual(result.stdout, line + b"\r\n")
                self.assertEqual(result.returncode, 0)

    def test_every_format_from_a_database_with_a_hot_wal(self):
        self.assertTrue(self.had_hot_wal)
        checks = {
            "pdf": lambda p: run(["qpdf", "--check", str(p)]) and pdf_text(p),
            "xlsx": lambda p: run(["unzip", "-t", str(p)])
            and run(["unzip", "-p", str(p), "xl/sharedStrings.xml"]).stdout.decode(),
            "html": lambda p: p.read_text(encoding="utf-8"),
            "jpg": lambda p: run(["identify", str(p)]).stdout.decode(),
        }
        for fmt, check in checks.items():
            with self.subTest(format=fmt):
                name = f"C:\\Laporan\\{fmt}\\r"
                result = self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", f"/FileName:{name}", f"/Output:{fmt}"])
                self.assertEqual(self.lines(result), [f"{name}.{fmt}".encode()])
                text = check(self.wine.unix(f"{name}.{fmt}"))
                if fmt == "jpg":
                    self.assertIn("JPEG 794x1123", text)
                else:
                    self.assertIn("item 5", text)  # a row that only the WAL holds
                    self.assertIn("Dinas Pendidikan", text)
                if fmt == "pdf":
                    self.assertIn("Anggaran Tahun 2024", text)
                    self.assertIn("Jumlah 22,5", text)  # 1.5 + 3 + 4.5 + 6 + 7.5 in Indonesian form

    def test_draft_pdf_carries_the_watermark(self):
        result = self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", "/FileName:C:\\Draft\\d.pdf", "/IsDraft:1"])
        self.assertEqual(self.lines(result), [b"C:\\Draft\\d.pdf"])
        final = self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", "/FileName:C:\\Draft\\f.pdf"])
        self.assertEqual(self.lines(final), [b"C:\\Draft\\f.pdf"])
        # The stamp is drawn as an artifact, which pdftotext leaves out: the pages differ.
        draft, plain = self.wine.unix("C:\\Draft\\d.pdf"), self.wine.unix("C:\\Draft\\f.pdf")
        self.assertEqual(pdf_pages(draft), pdf_pages(plain))
        self.assertNotEqual(draft.read_bytes(), plain.read_bytes())

    def test_folder_rules_with_windows_paths(self):
        work = self.wine.prefix / "drive_c/work"
        work.mkdir(exist_ok=True)
        appdata = "C:\\users\\" + self.wine.env["USER"] + "\\AppData\\Roaming\\TEVOL\\"
        table = [
            # FileName, printed line, where the file lands
            ("C:\\Laporan\\2025\\r", "C:\\Laporan\\2025\\r.pdf", "C:\\Laporan\\2025\\r.pdf"),
            ("C:\\Laporan\\r.final", "C:\\Laporan\\r.final", "C:\\Laporan\\r.final"),
            # Windows drops a name's trailing dot: the printed path names the file r.
            ("C:\\Laporan\\r.", "C:\\Laporan\\r.", "C:\\Laporan\\r"),
            ("C:r.pdf", "C:r.pdf", "C:\\work\\r.pdf"),  # the current folder of drive C
            ("r.pdf", appdata + "output\\r.pdf", appdata + "output\\r.pdf"),
            ("sub\\r.pdf", appdata + "output\\r.pdf", appdata + "output\\r.pdf"),
        ]
        for file_name, line, landed in table:
            with self.subTest(file_name=file_name):
                target = self.wine.unix(landed)
                target.unlink(missing_ok=True)
                result = self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", "/FileName:" + file_name], cwd=work)
                self.assertEqual(self.lines(result), [line.encode()])
                self.assertTrue(target.is_file(), target)
                self.assertTrue(target.read_bytes().startswith(b"%PDF-1.7"))

    def test_missing_application_folder(self):
        hidden = self.wine.appdata.with_name("TEVOL.hidden")
        self.wine.appdata.rename(hidden)
        try:
            result = self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", "/FileName:C:\\x\\r.pdf"])
        finally:
            hidden.rename(self.wine.appdata)
        lines = self.lines(result)
        self.assertEqual(lines[-1], b"Path report not found")
        self.assertLessEqual(len(lines), 2)

    def test_non_ascii_output_and_database_paths(self):
        folder = "C:\\Laporan \u00c4rger\\\u00e9t\u00e9"
        database = self.wine.unix("C:\\Daten \u00dc\\tevol.db")
        database.parent.mkdir(parents=True, exist_ok=True)
        for suffix in ("", "-wal"):  # the WAL is gone once a run has checkpointed it
            if pathlib.Path(str(self.wine.appdata / "tevol.db") + suffix).exists():
                shutil.copy(str(self.wine.appdata / "tevol.db") + suffix, str(database) + suffix)
        result = self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", f"/FileName:{folder}\\r\u00e9sum\u00e9",
                                "/DB:C:\\Daten \u00dc\\tevol.db"])
        written = self.wine.unix(folder + "\\r\u00e9sum\u00e9.pdf")
        self.assertTrue(written.is_file(), result)
        # A pipe gets the ANSI code page (1252 here), as the calling application reads it.
        self.assertEqual(self.lines(result), [f"{folder}\\r\u00e9sum\u00e9.pdf".encode("cp1252")])
        self.assertIn("item 5", pdf_text(written))

    def test_unwritable_output_file(self):
        busy = self.wine.unix("C:\\Busy\\r.pdf")
        busy.mkdir(parents=True, exist_ok=True)  # a folder where the file should go
        result = self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", "/FileName:C:\\Busy\\r.pdf"])
        lines = self.lines(result)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith(b'EFCreateError: Cannot create file "C:\\Busy\\r.pdf". '), lines)

    def test_unprintable_file_name_is_refused_and_nothing_is_written(self):
        # Quoted by Wine for the blank, the control character stays inside the argument.
        for name, shown in ((b"C:\\Bad Name\\r\nx.pdf", b"C:\\Bad Name\\r?x.pdf"),
                            (b"C:\\Bad Tab\\r\tx.pdf", b"C:\\Bad Tab\\r?x.pdf")):
            with self.subTest(name=name):
                folder = self.wine.unix(name.decode().rsplit("\\", 1)[0])
                shutil.rmtree(folder, ignore_errors=True)
                result = self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", "/FileName:" + name.decode()])
                lines = self.lines(result)
                self.assertEqual(len(lines), 1, lines)
                # The line quotes U+FFFD, which the ANSI code page shows as "?".
                self.assertTrue(lines[0].startswith(b'EFCreateError: Cannot create file "' + shown + b'". '),
                                lines)
                self.assertFalse(folder.exists(), folder)

    def test_the_key_is_never_printed(self):
        wrong = "not-the-key-Xy9"
        runs = [
            self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", "/FileName:C:\\Keys\\a.pdf"]),
            self.wine.exe(["/ID:R01", "/ID_Anggaran:B17", "/FileName:C:\\Keys\\b.pdf"],
                          env={"TEVOL_DB_PASSWORD": wrong}),
        ]
        self.assertEqual(self.lines(runs[0]), [b"C:\\Keys\\a.pdf"])
        failed = self.lines(runs[1])
        self.assertGreaterEqual(len(failed), 2, failed)  # the connection line, then the run goes on
        for result in runs:
            for secret in (KEY, wrong):
                self.assertNotIn(secret.encode(), result.stdout + result.stderr)

    def test_command_line_text_is_split_without_backslash_escapes(self):
        # The caller's own command-line text, run through cmd so that no quoting of ours
        # gets in between: a quoted value with blanks and a trailing backslash-quote.
        folder = self.wine.prefix / "drive_c/Quoted Folder"
        shutil.rmtree(folder, ignore_errors=True)
        batch = self.wine.root / "run.bat"
        exe = "Z:" + EXE.replace("/", "\\")
        batch.write_bytes(("@echo off\r\n\"" + exe + "\" /ID:R01 \"/ID_Anggaran:B17\" "
                           "/FileName:\"C:\\Quoted Folder\\r p\" \"\" -Output=pdf\r\n").encode())
        result = subprocess.run([WINE, "cmd", "/c", "Z:" + str(batch).replace("/", "\\")],
                                env=self.wine.env, capture_output=True, timeout=180)
        self.assertEqual(self.lines(result), [b"C:\\Quoted Folder\\r p.pdf"])
        self.assertTrue((folder / "r p.pdf").is_file())


class LinuxAndWindowsAgree(unittest.TestCase):
    def test_same_pdf_from_both_programs(self):
        # scripts/test-windows builds the Linux program; a run without it fails here.
        self.assertTrue(LINUX_EXE and os.access(LINUX_EXE, os.X_OK),
                        "PRINTTEVOL_LINUX_EXE must name the Linux program")
        wine = shared_prefix()
        scratch = pathlib.Path(tempfile.mkdtemp(prefix="printtevol-linux-"))
        try:
            make_application_folder(wine.appdata)
            # The same files for the Linux program, WAL and all, under XDG_DATA_HOME.
            shutil.copytree(wine.appdata, scratch / "data/TEVOL")
            windows = wine.exe(["/ID:R01", "/ID_Anggaran:B17", "/FileName:C:\\Same\\r.pdf"],
                               env={"SOURCE_DATE_EPOCH": EPOCH})
            self.assertEqual(windows.stdout, b"C:\\Same\\r.pdf\r\n")
            linux_env = {"PATH": "/usr/bin:/bin", "HOME": str(scratch), "XDG_DATA_HOME": str(scratch / "data"),
                         "LC_ALL": "C", "TEVOL_DB_PASSWORD": KEY, "SOURCE_DATE_EPOCH": EPOCH}
            linux = subprocess.run([LINUX_EXE, "/ID:R01", "/ID_Anggaran:B17", f"/FileName:{scratch}/r.pdf"],
                                   env=linux_env, capture_output=True, timeout=180)
            self.assertEqual(linux.stdout, f"{scratch}/r.pdf\r\n".encode())
            win_pdf = wine.unix("C:\\Same\\r.pdf")
            linux_pdf = scratch / "r.pdf"
            self.assertGreater(pdf_pages(linux_pdf), 1)  # the notes make the rows break onto page 2
            self.assertEqual(pdf_pages(win_pdf), pdf_pages(linux_pdf))
            self.assertEqual(pdf_text(win_pdf), pdf_text(linux_pdf))
            fonts = run(["pdffonts", str(win_pdf)]).stdout.decode()
            self.assertEqual(fonts, run(["pdffonts", str(linux_pdf)]).stdout.decode())
            # Byte for byte the same file.
            self.assertEqual(win_pdf.read_bytes(), linux_pdf.read_bytes())
        finally:
            shutil.rmtree(scratch, ignore_errors=True)


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "Xvfb and xdotool needed")
class MessageBox(unittest.TestCase):
    def test_load_error_shows_the_box_and_the_run_goes_on(self):
        wine = shared_prefix()
        display = ":93"
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wine.restart_server()
            make_application_folder(wine.appdata, BROKEN_TEMPLATE)
            env = dict(wine.env, DISPLAY=display, WINEDEBUG="fixme-all,+win")
            # Wine's window trace goes to a file: unread, a pipe would fill and stop the
            # program before its box.
            trace_file = wine.root / "message-box-trace.txt"
            trace_sink = open(trace_file, "wb")
            self.addCleanup(trace_sink.close)
            program = subprocess.Popen([WINE, EXE, "/ID:R01", "/ID_Anggaran:B17", "/FileName:C:\\Box\\r.pdf"],
                                       env=env, stdout=subprocess.PIPE, stderr=trace_sink)
            xenv = dict(os.environ, DISPLAY=display)
            window = ""
            deadline = time.time() + 120
            while not window and time.time() < deadline and program.poll() is None:
                found = subprocess.run(["xdotool", "search", "--name", "^Error$"], env=xenv,
                                       capture_output=True, text=True)
                window = found.stdout.split()[0] if found.stdout.split() else ""
                time.sleep(0.5)
            if not window:
                names = subprocess.run(["xdotool", "search", "--name", "."], env=xenv, capture_output=True,
                                       text=True).stdout.split()
                titles = [subprocess.run(["xdotool", "getwindowname", w], env=xenv, capture_output=True,
                                         text=True).stdout.strip() for w in names]
                program.kill()
                out, _ = program.communicate()
                self.fail(f"no window titled Error appeared; windows {titles}; output {out!r}; "
                          f"trace {trace_file.read_bytes()[-2000:]!r}")
            self.assertIsNone(program.poll(), "the program went on before the box was closed")
            title = subprocess.run(["xdotool", "getwindowname", window], env=xenv, capture_output=True,
                                   text=True).stdout.strip()
            self.assertEqual(title, "Error")
            shot = pathlib.Path(os.environ.get("PRINTTEVOL_SHOT_DIR", wine.root)) / "message-box.png"
            subprocess.run(["import", "-window", "root", str(shot)], env=xenv, capture_output=True)
            # No window manager runs: focus the box and press its default button.
            for _ in range(20):
                subprocess.run(["xdotool", "windowfocus", "--sync", window], env=xenv, capture_output=True)
                subprocess.run(["xdotool", "key", "Return"], env=xenv, capture_output=True)
                try:
                    program.wait(timeout=3)
                    break
                except subprocess.TimeoutExpired:
                    pass
            out, _ = program.communicate(timeout=120)
            self.assertEqual(out, b"C:\\Box\\r.pdf\r\n")
            self.assertTrue(wine.unix("C:\\Box\\r.pdf").is_file())
            # Wine traces the text the box was given.
            trace = trace_file.read_bytes().decode("utf-8", "replace")
            self.assertIn("The following error(s) have occured:", trace)
            self.assertIn("TfrxChartView", trace)
        finally:
            wine.restart_server()
            xvfb.terminate()
            xvfb.wait()


class NoFont(unittest.TestCase):
    def test_no_font_prints_the_error_line_and_writes_no_file(self):
        wine = shared_prefix()
        make_application_folder(wine.appdata)
        fonts = wine.prefix / "drive_c/windows/Fonts"
        hidden = fonts.with_name("Fonts.hidden")
        fonts.rename(hidden)
        try:
            for draft in ("0", "1"):
                with self.subTest(draft=draft):
                    name = f"C:\\NoFont\\r{draft}.pdf"
                    result = wine.exe(["/ID:R01", "/ID_Anggaran:B17", f"/FileName:{name}", f"/IsDraft:{draft}"])
                    self.assertEqual(result.returncode, 0)
                    self.assertEqual(result.stdout, b"Exception: No font is installed\r\n")
                    self.assertFalse(wine.unix(name).exists())
        finally:
            hidden.rename(fonts)


class ExeResources(unittest.TestCase):
    """What the file carries for Windows: version, manifest, imports, no time stamp."""

    @classmethod
    def setUpClass(cls):
        cls.headers = run(["x86_64-w64-mingw32-objdump", "-p", EXE]).stdout.decode()
        cls.data = pathlib.Path(EXE).read_bytes()

    def test_no_link_time_stamp(self):
        self.assertRegex(self.headers, r"Time/Date\s+Thu Jan  1 00:00:00 1970")

    def test_version_resource_names_the_project_version(self):
        self.assertRegex(self.headers, r"Entry: ID: 0x0*10,")  # RT_VERSION
        version = project_version()
        for key, value in [("ProductVersion", version), ("FileVersion", version), ("CompanyName", "Ulvarno"),
                           ("FileDescription", "TEVOL report printer"), ("OriginalFilename", "printtevol.exe")]:
            with self.subTest(key=key):
                entry = key.encode("utf-16-le") + b"\0\0"
                at = self.data.find(entry)
                self.assertGreater(at, 0, key)
                text = self.data[at + len(entry):at + len(entry) + 200].decode("utf-16-le", "replace")
                self.assertEqual(text.lstrip("\0").split("\0")[0], value)
        self.assertIn("LegalCopyright".encode("utf-16-le"), self.data)

    def test_manifest(self):
        self.assertRegex(self.headers, r"Entry: ID: 0x0*18,")  # RT_MANIFEST
        start = self.data.find(b"<assembly")
        manifest = self.data[start:self.data.find(b"</assembly>", start)].decode()
        self.assertIn('<requestedExecutionLevel level="asInvoker"', manifest)
        self.assertRegex(manifest, r"<longPathAware[^>]*>true</longPathAware>")
        self.assertIn('<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>', manifest)  # Windows 10/11
        # The console contract is the ANSI code page: no UTF-8 process code page.
        self.assertNotIn("<activeCodePage", manifest)

    def test_readme_lists_every_imported_dll(self):
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", self.headers)}
        self.assertIn("gdi32.dll", imported)
        readme = (ROOT / "README.md").read_text()
        paragraph = readme[readme.index("**What a user copies:**"):]
        paragraph = paragraph[:paragraph.index("\n\n")]
        listed = {name.lower() for name in re.findall(r"[A-Za-z0-9_]+\.dll", paragraph, re.I)}
        self.assertEqual(listed, imported)


class ReleaseBundle(unittest.TestCase):
    LICENSES = ["FreeType", "HarfBuzz", "ICU", "cairo", "pixman", "libpng", "libjpeg-turbo", "zlib", "zint",
                "libzip", "lcms2", "pugixml", "SQLite", "MinGW-w64-runtime", "GCC-runtime"]

    def test_unpacked_bundle_runs(self):
        self.assertTrue(BUNDLE and pathlib.Path(BUNDLE).is_file(), "PRINTTEVOL_BUNDLE must name the zip")
        name = f"printtevol-{project_version()}-win64"
        self.assertEqual(pathlib.Path(BUNDLE).name, name + ".zip")
        run(["unzip", "-t", BUNDLE])
        wine = shared_prefix()
        folder = wine.prefix / "drive_c/Program Files/TEVOL"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        run(["unzip", "-q", BUNDLE, "-d", str(folder)])
        unpacked = folder / name
        files = sorted(str(p.relative_to(unpacked)) for p in unpacked.rglob("*") if p.is_file())
        expected = sorted(["printtevol.exe", "README.txt", "SHA256SUMS.txt"]
                          + [f"licenses/{lib}.txt" for lib in self.LICENSES])
        self.assertEqual(files, expected)
        self.assertEqual((unpacked / "printtevol.exe").read_bytes(), pathlib.Path(EXE).read_bytes())
        run(["sha256sum", "--strict", "-c", "SHA256SUMS.txt"], cwd=unpacked)
        readme = (unpacked / "README.txt").read_bytes()
        self.assertNotIn(b"\n", readme.replace(b"\r\n", b""))  # Windows line ends throughout
        for needed in (b"%APPDATA%\\TEVOL\\", b"TEVOL_DB_PASSWORD", b"/FileName:"):
            self.assertIn(needed, readme)
        for lib in self.LICENSES:
            with self.subTest(license=lib):
                self.assertIn(b"Copyright", (unpacked / "licenses" / f"{lib}.txt").read_bytes())
        make_application_folder(wine.appdata)
        exe = str(unpacked / "printtevol.exe")
        result = subprocess.run([WINE, exe, "/ID:R01", "/ID_Anggaran:B17", "/FileName:C:\\Bundle\\r"],
                                env=wine.env, capture_output=True, timeout=180)
        self.assertEqual(result.stdout, b"C:\\Bundle\\r.pdf\r\n")
        self.assertTrue(wine.unix("C:\\Bundle\\r.pdf").read_bytes().startswith(b"%PDF-1.7"))


@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb needed")
class RealCaller(unittest.TestCase):
    """The budgeting application's own way to start the program, cross-built in C."""

    def test_pipe_exit_code_and_no_window(self):
        wine = shared_prefix()
        make_application_folder(wine.appdata)
        caller = cross_build(ROOT / "tests/windows/real_caller.c", wine.root)
        opener = cross_build(ROOT / "tests/windows/window_opener.c", wine.root)
        display = Display(wine, ":94")
        try:
            def call(command_line):
                # cmd hands the rest of the line to the caller untouched: the command line
                # as the application writes it.
                batch = wine.root / "call.bat"
                batch.write_bytes(("@echo off\r\n\"" + windows_path(caller) + "\" " + command_line + "\r\n").encode())
                result = subprocess.run([WINE, "cmd", "/c", windows_path(batch)], env=dict(wine.env, DISPLAY=display.display),
                                        capture_output=True, timeout=300)
                head, _, output = result.stdout.partition(b"output\n")
                report = dict(line.split(" ", 1) for line in head.decode().splitlines())
                return report, output

            # The check sees a window when a program opens one.
            report, _ = call("\"" + windows_path(opener) + "\"")
            self.assertGreaterEqual(int(report["windows"]), 1, report)

            report, output = call("\"" + windows_path(pathlib.Path(EXE)) + "\" /ID:R01 /ID_Anggaran:B17 "
                                  "/FileName:\"C:\\Laporan Baru\\r\" /Output:xlsx")
            self.assertEqual(report, {"exit": "0", "windows": "0", "crlf": "1"}, output)
            self.assertEqual(output, b"C:\\Laporan Baru\\r.xlsx\r\n")
            run(["unzip", "-t", str(wine.unix("C:\\Laporan Baru\\r.xlsx"))])
        finally:
            display.close()


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def main():
    if not EXE or not pathlib.Path(EXE).is_file():
        print("PRINTTEVOL_EXE must name printtevol.exe", file=sys.stderr)
        return 2
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    if len(sys.argv) > 1:
        suite = unittest.defaultTestLoader.loadTestsFromNames(sys.argv[1:], sys.modules[__name__])
    try:
        outcome = unittest.TextTestRunner(verbosity=2, resultclass=Counting).run(suite)
    finally:
        if _shared_prefix is not None:
            _shared_prefix.close()
    print(f"wine: {results['passed']} passed, {results['failed']} failed, {results['skipped']} skipped")
    return 0 if outcome.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
