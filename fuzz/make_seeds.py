#!/usr/bin/env python3
"""Builds the starting inputs of every fuzz target from the test fixtures, the shared
real templates (read where they are, never copied into the repository) and a few
generated files: pictures from ImageMagick, database images from the sqlite3 shell.

Usage: make_seeds.py <output folder> <fixtures folder> [<templates folder>]
Writes <output folder>/<target>/ for each target it has inputs for, and libFuzzer
dictionaries <output folder>/<target>.dict of the element and attribute names and
script words the templates use."""

import binascii
import hashlib
import html
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ATTRIBUTE = re.compile(rb'\s([A-Za-z][\w.]*)="([^"]*)"')
SCRIPT_GRAMMAR = {b'PascalScript': 1, b'C++Script': 2, b'JScript': 2, b'BasicScript': 3}
PICTURE_SIGNATURES = [b'\x89PNG\r\n\x1a\n', b'\xff\xd8\xff', b'BM', b'GIF8', b'\xd7\xcd\xc6\x9a']
MAX_PER_TARGET = 400
# Big inputs slow a fuzzer down for every mutation of them; larger ones are left out.
MAX_SIZE = {'pictures': 65536, 'text_layout': 4096, 'script_parsers': 65536, 'property_stream': 65536}
DEFAULT_MAX_SIZE = 262144


ELEMENT = re.compile(rb'<(/?[A-Za-z]\w*)')
WORD = re.compile(rb'[A-Za-z_]\w{2,}')
SCRIPT_WORDS = [b'begin', b'end', b'end.', b'var', b'const', b'procedure', b'function', b'if', b'then',
                b'else', b'for', b'to', b'downto', b'do', b'while', b'repeat', b'until', b'case', b'of',
                b'try', b'except', b'finally', b'with', b'and', b'or', b'not', b'div', b'mod', b'xor',
                b'Dim', b'Sub', b'End Sub', b'Function', b'Next', b'Step', b'ElseIf', b'Select Case',
                b'#language', b'return', b'switch', b'break', b'continue', b'new', b'delete', b'typeof',
                b':=', b'<>', b'<=', b'>=', b'==', b'!=', b'&&', b'||', b'++', b'--', b'(*', b'*)', b'{', b'}',
                b'#13#10', b'&H', b'[', b']', b'<frxDsReport1."', b'">']


class Seeds:
    def __init__(self, root):
        self.root = pathlib.Path(root)
        self.counts = {}
        self.words = {'template_reader': set(), 'script_parsers': set(SCRIPT_WORDS)}

    def add_word(self, target, word):
        if 1 < len(word) <= 40 and len(self.words[target]) < 3000:
            self.words[target].add(word)

    def write_dictionaries(self):
        self.root.mkdir(parents=True, exist_ok=True)
        for target, words in self.words.items():
            lines = ['"' + ''.join(chr(b) if 32 <= b < 127 and b not in b'"\\' else f'\\x{b:02X}' for b in w) + '"'
                     for w in sorted(words)]
            (self.root / f'{target}.dict').write_text('\n'.join(lines) + '\n')

    def add(self, target, data):
        if not data or self.counts.get(target, 0) >= MAX_PER_TARGET:
            return
        if len(data) > MAX_SIZE.get(target, DEFAULT_MAX_SIZE):
            return
        folder = self.root / target
        folder.mkdir(parents=True, exist_ok=True)
        path = folder / hashlib.sha1(data).hexdigest()
        if not path.exists():
            path.write_bytes(data)
            self.counts[target] = self.counts.get(target, 0) + 1


def unescape(value):
    return html.unescape(value.decode('utf-8', 'surrogateescape')).encode('utf-8', 'surrogateescape')


def layout_header(flags, size, width):
    # style flags, family, size, alignment, char spacing, paragraph gap, line spacing,
    # box width and height, raw-bytes mode (see text_layout.cpp)
    return bytes([flags, 0, size, 0, 0, 0, 2]) + width.to_bytes(2, 'little') + (400).to_bytes(2, 'little') + b'\x01'


def from_template(seeds, path):
    data = path.read_bytes()
    seeds.add('template_reader', data)
    for element in ELEMENT.findall(data):
        seeds.add_word('template_reader', b'<' + element)
    language = 1
    match = re.search(rb'ScriptLanguage="([^"]*)"', data)
    if match:
        language = SCRIPT_GRAMMAR.get(match.group(1), 1)
    for name, raw in ATTRIBUTE.findall(data):
        value = unescape(raw)
        seeds.add_word('template_reader', b' ' + name + b'="')
        if name == b'PropData' or name.endswith(b'.PropData'):
            seeds.add('property_stream', raw)
            try:
                stream = binascii.unhexlify(raw)
            except (binascii.Error, ValueError):
                continue
            seeds.add('property_stream', stream)
            for signature in PICTURE_SIGNATURES:
                at = stream.find(signature)
                if at >= 0:
                    seeds.add('pictures', stream[at:])
        elif name == b'ScriptText.Text':
            seeds.add('script_parsers', bytes([language]) + value)
            for word in WORD.findall(value):
                seeds.add_word('script_parsers', word)
        elif name in (b'Memo.UTF8', b'Memo.UTF8W', b'Memo.Text', b'Text'):
            seeds.add('script_parsers', b'\x04' + value)
            seeds.add('text_layout', layout_header(8, 10, 150) + value)
        elif name in (b'Condition', b'Expression', b'Filter', b'Highlight.Condition'):
            seeds.add('script_parsers', b'\x00' + value)


def generated_pictures(seeds):
    convert = shutil.which('convert')
    if not convert:
        return
    variants = [
        ('png', ['-type', 'TrueColorAlpha']), ('png8', []), ('png', ['-type', 'Grayscale', '-depth', '16']),
        ('png', ['-interlace', 'PNG']), ('jpg', []), ('jpg', ['-interlace', 'JPEG']),
        ('jpg', ['-colorspace', 'Gray']), ('jpg', ['-colorspace', 'CMYK']), ('jpg', ['-sampling-factor', '4:2:2']),
        ('bmp', []), ('bmp3', ['-type', 'Palette']), ('bmp3', ['-type', 'Bilevel']), ('bmp', ['-alpha', 'on']),
        ('bmp2', []), ('gif', []),
    ]
    with tempfile.TemporaryDirectory() as scratch:
        for i, (fmt, options) in enumerate(variants):
            out = pathlib.Path(scratch) / f'p{i}'
            command = [convert, '-size', '7x5', 'gradient:red-blue', *options, f'{fmt}:{out}']
            if subprocess.run(command, capture_output=True).returncode == 0 and out.exists():
                seeds.add('pictures', out.read_bytes())


DATABASES = [
    """CREATE TABLE anggaran(id_anggaran VARCHAR(10) PRIMARY KEY, tahun_anggaran INTEGER, nama TEXT,
         nilai NUMERIC(18,2), tanggal DATETIME, aktif BOOLEAN, gambar BLOB);
       INSERT INTO anggaran VALUES('B17', 2024, 'Belanja', 1234567.89, '2024-03-01 10:20:30', 1, x'89504E47'),
                                  ('B18', NULL, 'Pendapatan', -5, '2024-13-45', 0, NULL);""",
    """CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 5)
       INSERT INTO t(b) SELECT hex(randomblob(2500)) FROM n;""",
    """CREATE TABLE w(k TEXT PRIMARY KEY, v REAL) WITHOUT ROWID; CREATE INDEX wv ON w(v DESC);
       CREATE VIEW vw AS SELECT k, v * 2 FROM w; CREATE TRIGGER tw AFTER INSERT ON w BEGIN SELECT 1; END;
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 300)
       INSERT INTO w SELECT printf('key%05d', i), i / 7.0 FROM n;""",
    """PRAGMA auto_vacuum = FULL; CREATE TABLE f(a, b); 
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 200)
       INSERT INTO f SELECT i, zeroblob(100) FROM n; DELETE FROM f WHERE a % 3 = 0;""",
    """CREATE TABLE g(a, b); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 400)
       INSERT INTO g SELECT i, 'x' FROM n; DELETE FROM g WHERE a > 100;""",
]


def generated_databases(seeds):
    sqlite3 = shutil.which('sqlite3')
    if not sqlite3:
        return
    with tempfile.TemporaryDirectory() as scratch:
        for i, sql in enumerate(DATABASES):
            path = pathlib.Path(scratch) / f'd{i}.db'
            command = [sqlite3, str(path), '.filectrl reserve_bytes 80', 'PRAGMA page_size=4096;', sql]
            if subprocess.run(command, capture_output=True).returncode == 0:
                seeds.add('cipher_database', b'\x00' + path.read_bytes()[:16 * 4096])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    seeds = Seeds(sys.argv[1])
    folders = [pathlib.Path(p) for p in sys.argv[2:]]
    for folder in folders:
        if folder.is_dir():
            for path in sorted(folder.rglob('*.fr3')):
                from_template(seeds, path)
    generated_pictures(seeds)
    generated_databases(seeds)
    seeds.write_dictionaries()
    for target, count in sorted(seeds.counts.items()):
        print(f'{target}: {count} seeds')


if __name__ == '__main__':
    main()
