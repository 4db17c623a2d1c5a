#!/usr/bin/env python3
"""Makes the fuzz targets' seed corpora and the SQL dictionary (fuzz/corpus/,
fuzz/sql.dict) from the sources. Run it again after the program's SQL or the
template schema changed:  python3 scripts/fuzz_seeds.py

  translator  the SQL texts of the sources and tests (adjacent string
              literals joined, Qt's %1 placeholders filled in)
  connection  the same texts as one-line scripts (see fuzz/fuzz_connection.cpp)
              and a few scripts of recordset changes inside scopes
  grd         the shipped templates and a few small ones
  zip         small archives: a set folder, and the kinds inspection refuses
              (a name of 60 KB among them)
"""
import base64
import hashlib
import io
import os
import re
import shutil
import struct
import warnings
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
SOURCE_DIRS = ["accounts", "shell", "platform", "tableedit", "tools", "tests"]
SQL_START = re.compile(r"\s*(select|update|insert|delete|create|drop|alter)\b", re.I)
MAX_SEED = 2048

# A C++ string literal (plain, u8, u, L; not raw) and what may lie between
# literals that the compiler joins.
LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
BETWEEN = re.compile(r"\s*(?://[^\n]*\n\s*)*$")
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "0": "\0"}


def unescape(s):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), s)


def literals(text):
    """Adjacent literals joined, each as one text."""
    out, joined, end = [], None, 0
    for m in LITERAL.finditer(text):
        if joined is not None and BETWEEN.match(text[end:m.start()]):
            joined += unescape(m.group(1))
        else:
            if joined is not None:
                out.append(joined)
            joined = unescape(m.group(1))
        end = m.end()
    if joined is not None:
        out.append(joined)
    return out


def sql_texts():
    texts = set()
    for d in SOURCE_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            for f in files:
                if f.endswith((".cpp", ".h")):
                    with open(os.path.join(base, f), encoding="utf-8", errors="replace") as fh:
                        for s in literals(fh.read()):
                            if SQL_START.match(s) and len(s.encode()) <= MAX_SEED:
                                texts.add(re.sub(r"%(\d)", lambda m: "1" if m.group(1) == "1" else "x", s))
    return sorted(texts)


def reset(name):
    path = os.path.join(CORPUS, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def put(folder, data):
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()[:16]), "wb") as fh:
        fh.write(data)


def translator_seeds(texts):
    folder = reset("translator")
    for s in texts:
        put(folder, s)
    # what Jet writes differently from SQLite
    for s in ["select * from [会计科目] where 科目名称=\"现金\" and 启用日期>=#2015-1-31#",
              "select 1月内, a/b, x&'y', -1e5, .5 from t;", "delete t.* from t a where a.x=1",
              "update t a, (select k, sum(v) as s from u group by k) b set a.v=b.s where a.k=b.k"]:
        put(folder, s)


def connection_seeds(texts):
    folder = reset("connection")
    for s in texts:
        line = s.replace("\n", " ").replace("\t", " ")
        params = "".join("\t1" for _ in range(line.count("?")))
        if re.match(r"\s*select", line, re.I):
            put(folder, "O%s%s\nE\nR0\nR1\nN\nR0\n" % (line, params))
        else:
            put(folder, "P%s%s\n" % (line, params) if params else "X%s\n" % line)
    put(folder, "B\nT摘要库\nA\nW摘要名称\t提现\nW所在分类\t常用\nU\nE\nL\nT摘要库\nE\n")
    put(folder, "B\nB\nX insert into 会计科目(科目代码,科目名称,科目级别) values('1001','现金',1)\nK\nL\n")
    put(folder, "X insert into 基本信息(单位名称,启用日期) values('甲','2015-01-01')\nO select * from 基本信息\n"
                "R启用日期\nW启用日期\t2016年2月29日\nW会计期间\tD42000\nW科目确认\ti7\nW是否启用\tbtrue\nU\n"
                "Q单位名称 = '甲'\nQ启用日期 >= #2015-1-1#\nD\nE\n")
    put(folder, "T会计科目\nA\nW0\t1002\nW1\t银行存款\nW5\tb1\nU\nS\nO select 科目名称, count(*) from 会计科目 "
                "group by 科目名称\nE\nR1\nS\nF\nD\nB\nP update 会计科目 set 科目级别=? where 科目名称=?\ti2\t银行存款\nK\n")
    # Declarations that make later writes fail: constraints behind comments
    # holding quotes, unique, partial and expression indexes, a column more
    # in one of two tables copied whole into each other.
    post = "P insert into 明细账(科目,借方) values(?,?)\t1001\td1\nP insert into 明细账(科目,借方) values(?,?)\t1001\td2\n"
    voucher = "X insert into 凭证库(月编号,科目1,借方金额1) values(1,'1001',5)\nO select * from 凭证库\nE\n"
    for ddl in ["alter table 凭证库 add column 附注 TEXT /* ' */ CHECK (附注 <> '') /* ' */",
                "alter table 凭证库 add column 附注 TEXT /* ` */ CHECK (附注 IS NOT NULL) /* ` */",
                "alter table 凭证库 add column 附注 TEXT /* [ */ CHECK (length(附注) > 0) /* ] */",
                "alter table 凭证库 add column 附注 TEXT DEFAULT (abs(-9223372036854775807 - 1))"]:
        put(folder, "X %s\n%s" % (ddl, voucher))
    for ddl in ["create unique index 唯一 on 明细账(科目)",
                "create unique index 部分 on 明细账(科目) where 借方 > 0",
                "create index 表达式 on 明细账(abs(借方))",
                "create index 附加 on 明细账(借方, 科目 COLLATE NOCASE)"]:
        put(folder, "X %s\n%sP insert into 明细账(借方) values(?)\ti-9223372036854775808\n" % (ddl, post))
    put(folder, "X alter table 科目余额表 add column 附注 TEXT\nX insert into 账务初始化(科目) values('1001')\n"
                "B\nX delete from 科目余额表\nX insert into 科目余额表 select * from 账务初始化\nK\n")
    # Triggers and views, which the check refuses whatever their names: one
    # whose name a later table's folds onto outside ASCII, one that
    # multiplies what is posted, a view over the chart; an added column that
    # may not be null but whose conflict clause drops the row.
    put(folder, "X create trigger \"É\" after insert on 凭证库 begin delete from 会计科目; end\n"
                "X create table \"é\"(x)\n" + voucher)
    put(folder, "X create trigger 乘十 after insert on 明细账 begin update 明细账 set 借方 = 借方 * 10 "
                "where 编号 = new.编号; end\n" + post)
    put(folder, "X create view 科目视图 as select * from 会计科目\n" + voucher)
    put(folder, "X alter table 明细账 add column 附注 TEXT NOT NULL ON CONFLICT IGNORE DEFAULT ''\n" + post)


def grd_seeds():
    folder = reset("grd")
    report = os.path.join(ROOT, "Kvdata", "report")
    for f in sorted(os.listdir(report)):
        if f.endswith(".grd"):
            with open(os.path.join(report, f), "rb") as fh:
                put(folder, fh.read())
    head = "VARNEL-GRD\t1\nsize\t2\t3\nheadings\t1\t0\npage\t9\t0\t0\t1\t100\t100\t100\t100\t90\t1\nwidths\t200*2 0\n"
    put(folder, head + "format\t宋体\t9\t1\t0\t-1\t5\t15\t10\t0\t1\t9\nmerge\t1\t1\t1\t2\n"
                "row\t50\t0*3\ta\\tb\t\\\\\nrow\t0\t0 0 0\n"
                "picture\t2\t3\tiVBORw0KGgo=\nend\n")
    put(folder, head.replace("size\t2\t3", "size\t0\t3") + "end\n")
    # Many merges: a table tiled with merges of two cells, and the same with
    # one merge more that overlaps the others (near the end, over all).
    rows, columns = 24, 16
    tiled = head.replace("size\t2\t3", "size\t%d\t%d" % (rows, columns)).replace("200*2 0", "200*%d" % columns)
    tiled += "format\t宋体\t9\t1\t0\t-1\t5\t15\t10\t0\t1\t9\n"
    merges = "".join("merge\t%d\t%d\t1\t2\n" % (r, c) for r in range(1, rows + 1) for c in range(1, columns, 2))
    body = "".join("row\t0\t0*%d\n" % columns for _ in range(rows)) + "end\n"
    put(folder, tiled + merges + body)
    put(folder, tiled + merges + "merge\t%d\t%d\t2\t1\n" % (rows - 1, columns) + body)
    put(folder, tiled + merges + "merge\t1\t1\t%d\t%d\n" % (rows, columns) + body)
    # Beyond the column bound: refused, whatever follows.
    put(folder, head.replace("size\t2\t3", "size\t1\t257").replace("200*2 0", "200*257") +
        "format\t宋体\t9\t1\t0\t-1\t5\t15\t10\t0\t1\t9\nrow\t50\t0*257\nend\n")
    # A one-pixel picture tiled over a cell at the size bound (the largest
    # paper's long side, 11170), the same a unit over it (refused), and a
    # picture-file cell naming what is no regular file.
    def png(width, height, rgb):
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    pixel = base64.b64encode(png(1, 1, (255, 0, 0))).decode()
    for size in (11170, 11171):
        put(folder, "VARNEL-GRD\t1\nsize\t1\t1\nheadings\t0\t0\npage\t9\t0\t0\t0\t200\t200\t200\t200\t100\t0\n"
                    "widths\t%d\nformat\t宋体\t9\t0\t0\t-1\t14\t0\t3\t0\t0\t0\nrow\t%d\t0\n"
                    "picture\t1\t1\t%s\nend\n" % (size, size, pixel))
    put(folder, "VARNEL-GRD\t1\nsize\t1\t2\nheadings\t0\t0\npage\t9\t0\t0\t0\t200\t200\t200\t200\t100\t0\n"
                "widths\t11170*2\nformat\t宋体\t9\t0\t0\t-1\t13\t0\t2\t0\t0\t0\nrow\t11170\t0*2\t/dev/tty\tfifo\nend\n")


def zip_seeds():
    folder = reset("zip")

    def archive(entries, **kw):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED, **kw) as z:
            for info, data in entries:
                z.writestr(info, data)
        put(folder, buf.getvalue())

    def info(name, mode=0o100644, flag=0, system=3):
        i = zipfile.ZipInfo(name, (2015, 12, 2, 8, 30, 0))
        i.create_system, i.external_attr, i.compress_type = system, mode << 16, zipfile.ZIP_DEFLATED
        if mode >> 12 == 0o04:
            i.external_attr |= 0x10
        i.flag_bits |= flag
        return i

    db = b"SQLite format 3\0" + bytes(100)
    archive([(info("vnzb.vk"), db), (info("sub/"), b""), (info("sub/a.txt"), "凭证".encode()),
             (info("sub/empty/", 0o040755), b"")])
    archive([(info("vnzb.vk"), db)], allowZip64=True)
    archive([(info("../escape.txt"), b"x")])
    archive([(info("/abs.txt"), b"x")])
    archive([(info("C:/drive.txt"), b"x")])
    archive([(info("link", 0o120777), b"vnzb.vk")])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the duplicate name is the point
        archive([(info("a.txt"), b"1"), (info("a.txt"), b"2")])
    archive([(info("a"), b"1"), (info("a/b"), b"2")])
    archive([(info("secret.txt", flag=1), b"x")])
    gbk = info("x")
    gbk.filename, gbk.flag_bits = "账套.txt", 0
    archive([(gbk, b"gbk")])
    put(folder, b"PK\x05\x06" + bytes(18))  # an empty archive
    put(folder, zip64_form(b"vnzb.vk", db))
    crafted_seeds(folder, db)


class Crafted:
    """An archive put together from local headers (each followed by its data)
    and central headers that point at any of them."""

    def __init__(self):
        self.body, self.central, self.ends = b"", b"", []

    def local(self, name, data, size, crc, method, local_name=None):
        at = len(self.body)
        name = local_name if local_name is not None else name
        self.body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 1 << 11, method, 0x6000, 0x4781, crc, len(data),
                                 size, len(name), 0) + name + data
        return at

    def record(self, name, data, size, crc, method, at, compressed=None):
        mode = 0o40755 if name.endswith(b"/") else 0o100644
        self.central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 20, 20, 1 << 11, method, 0x6000,
                                    0x4781, crc, len(data) if compressed is None else compressed, size, len(name),
                                    0, 0, 0, 0, mode << 16, at) + name
        self.ends.append(len(self.central))

    def add(self, name, data, size, crc, method):
        self.record(name, data, size, crc, method, self.local(name, data, size, crc, method))

    def finish(self, counted=None, zip64=False, hide_first=False):
        total = len(self.ends)
        count = total if counted is None else counted
        skipped = self.ends[total - count - 1] if hide_first and count < total else 0
        offset, size = len(self.body) + skipped, len(self.central) - skipped
        out = self.body + self.central
        if zip64:
            record_at = len(out)
            out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, offset)
            out += struct.pack("<IIQI", 0x07064B50, 0, record_at, 1)
            out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
        else:
            out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, size, offset, 0)
        return out


def stored(name, data):
    return name, data, len(data), zlib.crc32(data), 0


def deflated(name, data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return name, c.compress(data) + c.flush(), len(data), zlib.crc32(data), 8


def crafted_seeds(folder, db):
    """What inspection refuses and no zip program writes: entries sharing
    data, names long or deep, end records counting fewer entries."""
    # One deflated stream named twenty times.
    a = Crafted()
    e = deflated(b"vnzb.vk", bytes(1 << 16))
    at = a.local(*e)
    for i in range(20):
        a.record(b"vnzb.vk" if i == 0 else ("附件/%d.bin" % i).encode(), *e[1:], at)
    put(folder, a.finish())
    # A local header inside another entry's data.
    inner = Crafted()
    hidden = stored("附件/藏.txt".encode(), b"hidden")
    inner.local(*hidden)
    a = Crafted()
    outer = stored(b"vnzb.vk", inner.body + db)
    at = a.local(*outer)
    a.record(*outer, at)
    a.record(*hidden, at + 30 + len(outer[0]))
    put(folder, a.finish())
    # Declared data running over the next local header.
    a = Crafted()
    first, second = deflated(b"vnzb.vk", db), stored(b"b.txt", b"second")
    first_at, second_at = a.local(*first), a.local(*second)
    a.record(*first, first_at, compressed=len(first[1]) + 30 + len(second[0]) + len(second[1]))
    a.record(*second, second_at)
    put(folder, a.finish())
    # Names: one of 60 KB, one too deep, one at the bounds.
    for name in [b"a/" * 30000 + b"z", b"a/" * 64 + b"z", (b"s" * 15 + b"/") * 63 + b"z" * 16]:
        a = Crafted()
        a.add(*stored(b"vnzb.vk", db))
        e = stored(name, b"x")
        a.record(*e, a.local(*e, local_name=b"x"))
        put(folder, a.finish())
    # Three entries, counted as fewer (plain, ZIP64, the first left before
    # the directory).
    for counted, zip64, hide in [(2, False, False), (2, True, False), (1, False, True), (1, True, True)]:
        a = Crafted()
        a.add(*stored(b"vnzb.vk", db))
        a.add(*stored("附件/1.txt".encode(), b"one"))
        a.add(*deflated("附件/2.txt".encode(), b"2" * 500))
        put(folder, a.finish(counted, zip64, hide))


def zip64_form(name, data):
    """One deflated entry as other zip programs write large or streamed ones:
    0xFFFFFFFF in the 32-bit sizes and offset, the real values in ZIP64
    fields, and the ZIP64 end records."""
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    packed = c.compress(data) + c.flush()
    crc, full = zlib.crc32(data), 0xFFFFFFFF
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 1 << 11, 8, 0x6000, 0x4781, crc, full, full,
                        len(name), 20) + name + struct.pack("<HHQQ", 1, 16, len(data), len(packed))
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 45, 45, 1 << 11, 8, 0x6000, 0x4781, crc,
                          full, full, len(name), 28, 0, 0, 0, 0o100644 << 16, full) + name + \
        struct.pack("<HHQQQ", 1, 24, len(data), len(packed), 0)
    body = local + packed
    end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(central), len(body))
    locator = struct.pack("<IIQI", 0x07064B50, 0, len(body) + len(central), 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, full, full, 0)
    return body + central + end64 + locator + end


def dictionary(texts):
    words = set()
    for kw in ("select from where and or not in is null like between group by order having union all "
               "distinct as on join left inner insert into values update set delete create table index "
               "view trigger drop alter add column begin end case when then else exists iif nz mid len "
               "instr left right int val year month day date now datediff count sum max min avg abs "
               "asc desc escape true false").split():
        words.add(kw)
    for op in ["=", "<>", "<=", ">=", "&", "/", "*", "(", ")", ",", ".", ";", "?", "'", '"', "[", "]", "#",
               "#2015-1-1#", "''", "--", "/*", "//"]:
        words.add(op)
    with open(os.path.join(ROOT, "Kvdata", "sys", "sysvnzb.sql"), encoding="utf-8") as fh:
        schema = fh.read()
    words.update(re.findall(r"CREATE TABLE (\S+)", schema))
    words.update(re.findall(r"^\s+(\S+) [A-Z]+", schema, re.M))
    for s in texts:
        words.update(w for w in re.findall(r"[\u4e00-\u9fff\w]+", s) if len(w) > 1)
    words = sorted(w for w in words if w and len(w.encode()) < 64)
    with open(os.path.join(ROOT, "fuzz", "sql.dict"), "w", encoding="utf-8") as fh:
        fh.write("# Words of the program's SQL for the translator and connection targets\n")
        fh.write("# (made by scripts/fuzz_seeds.py).\n")
        for w in words:
            # libFuzzer reads printable ASCII; every other byte as \xNN
            fh.write('"%s"\n' % "".join(chr(b) if 32 <= b < 127 and chr(b) not in '"\\' else "\\x%02X" % b
                                         for b in w.encode()))


def main():
    texts = sql_texts()
    translator_seeds(texts)
    connection_seeds(texts)
    grd_seeds()
    zip_seeds()
    dictionary(texts)
    total = sum(os.path.getsize(os.path.join(b, f)) for b, _, fs in os.walk(CORPUS) for f in fs)
    print("%d SQL texts; corpora %d bytes" % (len(texts), total))


if __name__ == "__main__":
    main()
