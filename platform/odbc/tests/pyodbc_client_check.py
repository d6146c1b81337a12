#!/usr/bin/env python3
"""A standard ODBC client on the driver: pyodbc through unixODBC.

Creates a database with zqCreateDb, then checks through pyodbc that the
catalogue (tables, columns, primary keys, indexes, foreign keys, procedures,
type information) matches the schema scripts the database was made from,
that a timestamp parameter with milliseconds comes back exactly, that text
the connection cannot carry is refused while a UTF8 connection carries it,
and that a long binary parameter round-trips.

usage: pyodbc_client_check.py ZQCREATEDB SCHEMA_DIR WORK_DIR
"""
import datetime
import os
import re
import subprocess
import sys
import tempfile

import pyodbc

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


# ---- the schema scripts --------------------------------------------------------

def split_top(text, sep=","):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur)
    return [p.strip() for p in parts]


def ident(token):
    return token[1:-1] if token.startswith('"') else token.upper()


def expected_type(decl):
    """(TYPE_NAME, COLUMN_SIZE, DECIMAL_DIGITS) of a declared type."""
    m = re.match(r"(NUMERIC|DECIMAL)\s*\((\d+)\s*,\s*(\d+)\)", decl)
    if m:
        return m.group(1), int(m.group(2)), int(m.group(3))
    m = re.match(r"(VARCHAR|CHAR)\s*\((\d+)\)", decl)
    if m:
        return m.group(1), int(m.group(2)), None
    if decl.startswith("BLOB SUB_TYPE TEXT") or decl.startswith("BLOB SUB_TYPE 1"):
        return "BLOB SUB_TYPE TEXT", 65535, None
    if decl.startswith("BLOB"):
        return "BLOB", 2147483647, None
    fixed = {
        "INTEGER": ("INTEGER", 10, 0), "SMALLINT": ("SMALLINT", 5, 0), "BIGINT": ("BIGINT", 19, 0),
        "TIMESTAMP": ("TIMESTAMP", 24, 4), "DATE": ("DATE", 10, None), "TIME": ("TIME", 13, 4),
        "DOUBLE PRECISION": ("DOUBLE PRECISION", 53, None), "FLOAT": ("FLOAT", 24, None),
        "BOOLEAN": ("BOOLEAN", 1, None),
    }
    for key, value in fixed.items():
        if decl.startswith(key):
            return value
    raise ValueError("unknown type " + decl)


def parse_schema(folder):
    """Tables of the scripts and their steps: columns, primary key and indexes as declared;
    a table a script drops (an older step's, taken over by a later one) is none."""
    tables = {}
    indexes = []
    dropped = set()
    steps = os.path.join(folder, "steps")
    scripts = [os.path.join(folder, n) for n in sorted(os.listdir(folder))]
    if os.path.isdir(steps):
        scripts += [os.path.join(steps, n) for n in sorted(os.listdir(steps))]
    for path in scripts:
        if not path.endswith(".sql"):
            continue
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"--[^\n]*", "", f.read())
        for m in re.finditer(r"CREATE\s+(GLOBAL\s+TEMPORARY\s+)?TABLE\s+(\"[^\"]+\"|\w+)\s*\((.*?)\)\s*(ON\s+COMMIT[^;]*)?;",
                             text, re.S):
            table = {"temporary": bool(m.group(1)), "columns": [], "pk": []}
            for item in split_top(m.group(3)):
                words = item.split()
                if words[0].upper() in ("CONSTRAINT", "PRIMARY"):
                    pk = re.search(r"PRIMARY\s+KEY\s*\(([^)]*)\)", item)
                    if pk:
                        table["pk"] = [ident(c.strip()) for c in pk.group(1).split(",")]
                    continue
                col = ident(words[0])
                rest = " ".join(words[1:])
                decl = re.split(r"\s+(CHARACTER SET|DEFAULT|NOT NULL|PRIMARY KEY)\b", rest)[0]
                not_null = bool(re.search(r"\bNOT\s+NULL\b", rest)) or "PRIMARY KEY" in rest
                if "PRIMARY KEY" in rest:
                    table["pk"] = [col]
                table["columns"].append((col,) + expected_type(decl) + (not_null,))
            tables[ident(m.group(2))] = table
        dropped.update(ident(m.group(1)) for m in re.finditer(r"DROP\s+TABLE\s+(\"[^\"]+\"|\w+)", text))
        # Columns a step adds, and those a script drops (also in a statement it
        # runs as text): an added one the table has already is no change.
        for m in re.finditer(r"ALTER\s+TABLE\s+(\w+)\s+(ADD|DROP)\s+(?!CONSTRAINT\b)(\w+)([^;']*)", text):
            table = tables.get(ident(m.group(1)))
            if table is None:
                continue
            col = ident(m.group(3))
            names = [c[0] for c in table["columns"]]
            if m.group(2).upper() == "DROP":
                table["columns"] = [c for c in table["columns"] if c[0] != col]
            elif col not in names:
                rest = m.group(4).strip()
                decl = re.split(r"\s+(CHARACTER SET|DEFAULT|NOT NULL)\b", rest)[0]
                table["columns"].append((col,) + expected_type(decl) + (bool(re.search(r"\bNOT\s+NULL\b", rest)),))
        for m in re.finditer(r"CREATE\s+(UNIQUE\s+)?(ASC\w*\s+|DESC\w*\s+)?INDEX\s+(\w+)\s+ON\s+(\"[^\"]+\"|\w+)\s*\(([^)]*)\)",
                             text):
            indexes.append((ident(m.group(4)), ident(m.group(3)), bool(m.group(1)),
                            [ident(c.strip()) for c in m.group(5).split(",")]))
    for table, index, unique, cols in indexes:
        tables[table].setdefault("indexes", {})[index] = (unique, cols)
    for table in dropped:
        tables.pop(table, None)
    return tables


# ---- the checks --------------------------------------------------------------

def check_catalogue(cur, schema):
    listed = {r.table_name: r.table_type for r in cur.tables()}
    for name, table in schema.items():
        want = "GLOBAL TEMPORARY" if table["temporary"] else "TABLE"
        check(listed.get(name) == want, "table %s listed as %s, not %s" % (name, listed.get(name), want))
    check(listed.get("JTABLE") == "VIEW", "view JTABLE")
    check(listed.get("RDB$RELATIONS") == "SYSTEM TABLE", "system table RDB$RELATIONS")
    check([r.table_name for r in cur.tables(table="auser%")] == ["AUSER", "AUSER_GROUP", "AUSER_OBJECT"],
          "pattern auser% folds to upper case")

    for name, table in schema.items():
        rows = cur.columns(table=name).fetchall()
        got = [(r.column_name, r.type_name, r.column_size, r.decimal_digits, r.nullable == pyodbc.SQL_NO_NULLS)
               for r in rows]
        check(got == table["columns"], "columns of %s:\n  got      %s\n  expected %s" % (name, got, table["columns"]))
        check([r.ordinal_position for r in rows] == list(range(1, len(rows) + 1)), "ordinals of " + name)
        pk = [r.column_name for r in sorted(cur.primaryKeys(name).fetchall(), key=lambda r: r.key_seq)]
        check(pk == table["pk"], "primary key of %s: %s, expected %s" % (name, pk, table["pk"]))
        stats = cur.statistics(name).fetchall()
        found = {}
        for r in stats:
            if r.index_name:
                unique, cols = found.setdefault(r.index_name, (not r.non_unique, []))
                cols.append((r.ordinal_position, r.column_name))
        for index, (unique, cols) in table.get("indexes", {}).items():
            got_unique, got_cols = found.get(index, (None, []))
            check(got_unique == unique and [c for _, c in sorted(got_cols)] == cols,
                  "index %s of %s: %s %s, expected %s %s" % (index, name, got_unique, got_cols, unique, cols))
    print("catalogue: %d tables, %d columns, %d primary keys, %d indexes checked"
          % (len(schema), sum(len(t["columns"]) for t in schema.values()), sum(1 for t in schema.values() if t["pk"]),
             sum(len(t.get("indexes", {})) for t in schema.values())))

    cur.execute("CREATE TABLE CHECK_PARENT (ID NUMERIC(18,0) NOT NULL PRIMARY KEY)")
    cur.execute("CREATE TABLE CHECK_CHILD (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, "
                "PARENT NUMERIC(18,0) CONSTRAINT FK_CHECK_CHILD REFERENCES CHECK_PARENT (ID))")
    fks = [(r.pktable_name, r.pkcolumn_name, r.fktable_name, r.fkcolumn_name, r.fk_name)
           for r in cur.foreignKeys(table="check_parent")]
    check(fks == [("CHECK_PARENT", "ID", "CHECK_CHILD", "PARENT", "FK_CHECK_CHILD")], "foreign keys: %s" % fks)
    fks = [r.pktable_name for r in cur.foreignKeys(foreignTable="CHECK_CHILD")]
    check(fks == ["CHECK_PARENT"], "foreign keys of the child: %s" % fks)

    procs = [r.procedure_name for r in cur.procedures(procedure="NEXTVAL")]
    check(procs == ["NEXTVAL"], "procedure NEXTVAL: %s" % procs)
    params = [(r.column_name, r.column_type) for r in cur.procedureColumns(procedure="NEXTVAL")]
    check(params == [("SEQ_NAME", pyodbc.SQL_PARAM_INPUT), ("AVAL", pyodbc.SQL_RESULT_COL)], "NEXTVAL columns %s" % params)

    ts = cur.getTypeInfo(pyodbc.SQL_TYPE_TIMESTAMP).fetchall()
    check(len(ts) == 1 and ts[0].column_size == 24 and ts[0].maximum_scale == 4, "type information of TIMESTAMP")


def check_values(cur, connect):
    cur.execute("CREATE TABLE CHECK_VALUES (ID INTEGER, T TIMESTAMP, B BLOB, "
                "U VARCHAR(40) CHARACTER SET UTF8, N VARCHAR(40) CHARACTER SET NONE)")
    stamps = [datetime.datetime(2024, 2, 29, 7, 8, 9, 250000), datetime.datetime(1999, 12, 31, 23, 59, 59, 123400),
              datetime.datetime(2024, 1, 1, 0, 0, 0, 1000)]
    for i, stamp in enumerate(stamps):
        cur.execute("INSERT INTO CHECK_VALUES (ID, T) VALUES (?, ?)", i, stamp)
        back = cur.execute("SELECT T FROM CHECK_VALUES WHERE ID = ?", i).fetchval()
        check(back == stamp, "timestamp %s came back as %s" % (stamp, back))

    data = os.urandom(3 * 1024 * 1024 + 17)
    cur.execute("UPDATE CHECK_VALUES SET B = ? WHERE ID = 0", data)
    check(cur.execute("SELECT B FROM CHECK_VALUES WHERE ID = 0").fetchval() == data, "3 MB binary parameter")

    try:
        cur.execute("UPDATE CHECK_VALUES SET N = ? WHERE ID = 1", "Привет")
        check(False, "text the connection cannot carry was accepted")
    except pyodbc.Error as e:
        check(e.args[0] == "22018", "lossy text gives 22018, not %s" % (e.args,))
    check(cur.execute("SELECT N FROM CHECK_VALUES WHERE ID = 1").fetchval() is None, "nothing stored for lossy text")

    utf = pyodbc.connect(connect + "CHARSET=UTF8;", autocommit=True)
    ucur = utf.cursor()
    ucur.execute("UPDATE CHECK_VALUES SET U = ? WHERE ID = 2", "Привет, мир")
    check(ucur.execute("SELECT U FROM CHECK_VALUES WHERE ID = 2").fetchval() == "Привет, мир", "text on a UTF8 connection")
    utf.close()
    print("values: timestamps, a binary parameter and text checked")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    create_db, schema_dir, work_dir = sys.argv[1:]
    schema = parse_schema(schema_dir)
    os.makedirs(work_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=work_dir, prefix="pyodbc-") as tmp:
        path = os.path.join(tmp, "check.fdb")
        subprocess.run([create_db, "--admin", "CHIEF", "--schema", schema_dir, path], check=True,
                       stdout=subprocess.DEVNULL)
        connect = "DRIVER=ZqFirebird;DBNAME=%s;UID=CHIEF;" % path
        cnxn = pyodbc.connect(connect, autocommit=True)
        cur = cnxn.cursor()
        check_catalogue(cur, schema)
        check_values(cur, connect)
        cnxn.close()
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
