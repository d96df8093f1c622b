/*
 * Opens recordsets over a small articulo table and checks what a caller sees of them: positions,
 * fields, edits, refusals and reads still under way. The same bodies run against SQLite and
 * PostgreSQL, with a few expectations that depend on sqlite(). Reads go through a read-only
 * recordset and writes through an optimistic one. An edit is gathered field by field, reaches the
 * table on Update or on moving off the row, and is then confirmed by a separate query, so that the
 * recordset's own copy proves nothing by itself. The tests lean on three starting rows, A1, A2 and
 * B1, the first two in deposit 0001 and the last in 0002.
 */
#include "ado_fixture.h"

#include "platform/ado/rowset.h"
#include "platform/sql/semantics.h"

using adotest::expectError;
using namespace ado;

namespace {

class RecordsetTest : public adotest::AdoFixture {
protected:
    // The defaults give a read-only recordset, which refuses setValue, AddNew and Delete with
    // NotSupported; a test that writes must ask for another lock, as editable() does.
    Recordset open(const QString& sql, long cursor = adOpenForwardOnly, long lock = adLockReadOnly) {
        Recordset rs;
        rs.Open(sql, cn_, cursor, lock);
        return rs;
    }
    Recordset editable(const QString& sql) { return open(sql, adOpenDynamic, adLockOptimistic); }
};

// Walks the three rows in both directions and past both ends. Reaching an end is not an error, but
// reading a field or moving further from there is.
TEST_P(RecordsetTest, NavigatesAndReportsPositions) {
    Recordset rs = open(QStringLiteral("SELECT codigo FROM articulo ORDER BY codigo"));
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    QStringList seen;
    while (!rs.Eof()) {
        seen << rs.Fields(0).Value().toString();
        rs.MoveNext();
    }
    EXPECT_EQ(seen.join(QLatin1Char(',')), QStringLiteral("A1,A2,B1"));
    EXPECT_EQ(rs.AbsolutePosition(), adPosEOF);
    expectError(aderr::NoCurrentRecord, [&] { rs.MoveNext(); });
    expectError(aderr::NoCurrentRecord, [&] { rs.Fields(0).Value(); });
    // The cursor stands past the end here, with errors already raised; MoveLast must still recover
    // it.
    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    // From position 3 the three steps give 2, then 1, then the place before the first row, where
    // the position is adPosBOF instead of 0.
    rs.MovePrevious();
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), adPosBOF);
    rs.MoveFirst();
    // Move counts from the current row: two on from A1 is B1.
    rs.Move(2);
    EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("B1"));
    rs.Close();
    EXPECT_EQ(rs.State(), adStateClosed);
    expectError(aderr::ObjectClosed, [&] { rs.Eof(); });

    Recordset empty = open(QStringLiteral("SELECT * FROM articulo WHERE codigo = 'nada'"));
    // With no rows both ends hold at once and the position is unknown, so a loop on Eof never
    // enters its body.
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(empty.AbsolutePosition(), adPosUnknown);
    expectError(aderr::NoCurrentRecord, [&] { empty.MoveFirst(); });
    // Having no rows does not make it closed: opening it again without Close is refused.
    expectError(aderr::ObjectOpen, [&] { empty.Open(QStringLiteral("SELECT 1"), cn_); });
}

TEST_P(RecordsetTest, FieldsByNameIgnoreCaseAndTakeTheFirstOfEqualNames) {
    Recordset rs = open(QStringLiteral(
        "SELECT a.codigo, a.descripcion, d.codigo, d.nombre FROM articulo a INNER JOIN deposito d "
        "ON a.deposito = d.codigo WHERE a.codigo = 'B1'"));
    EXPECT_EQ(rs.Fields().Count(), 4);
    // Two columns are called codigo. The name finds the article's, B1; the deposit's, 0002, is
    // reached only by its index, 2.
    EXPECT_EQ(rs.Fields(QStringLiteral("CODIGO")).Value().toString(), QStringLiteral("B1"));
    EXPECT_EQ(rs[QStringLiteral("Nombre")].Value().toString(), QStringLiteral("Sucursal"));
    EXPECT_EQ(rs.Fields(2).Value().toString(), QStringLiteral("0002"));
    EXPECT_EQ(rs.Fields(1).Name(), QStringLiteral("descripcion"));
    expectError(aderr::ItemNotFound, [&] { rs.Fields(QStringLiteral("precio")); });
    // Indexes start at 0, so with four fields 4 is already one past the last.
    expectError(aderr::ItemNotFound, [&] { rs.Fields(4); });
}

// On the server the schema keeps a table's text lengths in one check of the
// whole row; its fields (and a view's) read with the same sizes as those of
// a table with a check per column.
TEST_P(RecordsetTest, FieldSizesComeFromTheRowCheckToo) {
    if (sqlite())
        GTEST_SKIP() << "only the server's schema checks whole rows";
    // Both columns are declared bpchar with no length, so the sizes 25 and 4 expected below can
    // come only from the row check added next.
    native(cn_, QStringLiteral("CREATE TABLE fila (id integer PRIMARY KEY, codigo bpchar COLLATE ci_as, "
                               "nota bpchar COLLATE ci_as)"));
    native(cn_, sql::rowFitsFunctionDefinition(QStringLiteral("fila"), {{QStringLiteral("codigo"), 25}, {QStringLiteral("nota"), 4}}));
    native(cn_, sql::rowFitsAddConstraint(QStringLiteral("fila")));
    native(cn_, QStringLiteral("CREATE VIEW v_fila AS SELECT * FROM fila"));
    // The view has no check of its own; its sizes must be traced back to the table's.
    for (const char* from : {"fila", "v_fila"}) {
        SCOPED_TRACE(from);
        Recordset rs = open(QStringLiteral("SELECT codigo, nota FROM %1").arg(QLatin1String(from)));
        EXPECT_EQ(rs[QStringLiteral("codigo")].Type(), adVarChar);
        EXPECT_EQ(rs[QStringLiteral("codigo")].DefinedSize(), 25);
        EXPECT_EQ(rs[QStringLiteral("nota")].Type(), adVarChar);
        EXPECT_EQ(rs[QStringLiteral("nota")].DefinedSize(), 4);
    }
}

// Field types as the program classifies them, and the values they give.
TEST_P(RecordsetTest, FieldTypesSizesAndValues) {
    Recordset rs = open(QStringLiteral("SELECT * FROM articulo WHERE codigo = 'A1'"));
    struct Case {
        const char* field;
        long type;
        long size;
    };
    // Text sizes are the column's length, while the other types have a fixed size whatever the
    // value. Both engines must give the same numbers.
    const Case cases[] = {
        {"id", adInteger, 4},          {"codigo", adVarChar, 10}, {"descripcion", adVarChar, 20},
        {"deposito", adVarChar, 4},    {"costo", adCurrency, 8},  {"cantidad", adInteger, 4},
        {"peso", adNumeric, 19},       {"alta", adDBTimeStamp, 16}, {"activo", adBoolean, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const Field f = rs.Fields(QString::fromLatin1(c.field));
        EXPECT_EQ(f.Type(), c.type);
        EXPECT_EQ(f.DefinedSize(), c.size);
    }
    EXPECT_EQ(rs[QStringLiteral("peso")].Precision(), 18);
    EXPECT_EQ(rs[QStringLiteral("peso")].NumericScale(), 4);
    EXPECT_EQ(rs[QStringLiteral("costo")].Value(), vb::Value(vb::Currency::fromText(QStringLiteral("12.5"))));
    EXPECT_EQ(rs[QStringLiteral("cantidad")].Value(), vb::Value(10));
    EXPECT_DOUBLE_EQ(rs[QStringLiteral("peso")].Value().toDouble(), 1.25);
    EXPECT_EQ(rs[QStringLiteral("alta")].Value(), vb::Value(QDateTime(QDate(2024, 3, 5), QTime(10, 30))));
    EXPECT_EQ(rs[QStringLiteral("activo")].Value(), vb::Value(true));
    // The size of the value held, not of the column: "Tornillo" has 8 letters in a column of 20.
    EXPECT_EQ(rs[QStringLiteral("descripcion")].ActualSize(), 8);

    Recordset b = open(QStringLiteral("SELECT peso, alta, activo FROM articulo WHERE codigo = 'B1'"));
    EXPECT_TRUE(b[QStringLiteral("peso")].Value().isNull());
    EXPECT_TRUE(b[QStringLiteral("alta")].Value().isNull());

    // Computed columns: the greatest date still reads as a date, counts as numbers.
    Recordset m = open(QStringLiteral("SELECT MAX(alta) AS MAYOR, COUNT(*) AS cuantos FROM articulo"));
    // A computed column is no table column whose declared type could be looked up, yet it must
    // still come out as a date. The null alta of B1 is ignored by MAX and its row still counted by
    // COUNT(*).
    EXPECT_TRUE(m[QStringLiteral("mayor")].Value().isDate());
    EXPECT_EQ(m[QStringLiteral("mayor")].Value(), vb::Value(QDateTime(QDate(2024, 3, 6), QTime(0, 0))));
    EXPECT_EQ(m[QStringLiteral("CUANTOS")].Value().toLong(), 3);
}

TEST_P(RecordsetTest, EditsAreWrittenBackByKey) {
    Recordset rs = editable(QStringLiteral("SELECT * FROM articulo WHERE codigo = 'A2'"));
    rs[QStringLiteral("descripcion")].setValue(QStringLiteral("Tuerca M6"));
    // Uses all four decimals a Currency holds, so a rounding on the way to the table or back would
    // show.
    rs[QStringLiteral("costo")].setValue(vb::Currency::fromText(QStringLiteral("1.0001")));
    rs[QStringLiteral("alta")].setValue(QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
    EXPECT_EQ(rs.EditMode(), adEditInProgress);
    // Until Update, the value read stays available beside the new one.
    EXPECT_EQ(rs[QStringLiteral("descripcion")].OriginalValue().toString(), QStringLiteral("Tuerca"));
    rs.Update();
    EXPECT_EQ(rs.EditMode(), adEditNone);
    EXPECT_EQ(rs[QStringLiteral("descripcion")].Value().toString(), QStringLiteral("Tuerca M6"));

    Recordset back = open(QStringLiteral("SELECT descripcion, costo, alta FROM articulo WHERE codigo = 'A2'"));
    EXPECT_EQ(back[QStringLiteral("descripcion")].Value().toString(), QStringLiteral("Tuerca M6"));
    EXPECT_EQ(back[QStringLiteral("costo")].Value().toCurrency(), vb::Currency::fromText(QStringLiteral("1.0001")));
    EXPECT_EQ(back[QStringLiteral("alta")].Value(), vb::Value(QDateTime(QDate(2025, 1, 2), QTime(8, 0))));
    // Exactly one row carries the new text, so the write did not reach beyond the edited row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM articulo WHERE descripcion = 'Tuerca M6'")).toLong(), 1);
}

TEST_P(RecordsetTest, AddNewReadsTheNewIdentityBack) {
    // The program's way: an updatable "TOP 1" recordset used only to add rows.
    Recordset rs = editable(QStringLiteral("SELECT TOP 1 * FROM articulo WITH(NOLOCK)"));
    rs.AddNew();
    EXPECT_EQ(rs.EditMode(), adEditAdd);
    rs[QStringLiteral("codigo")].setValue(QStringLiteral("C9"));
    rs[QStringLiteral("descripcion")].setValue(QStringLiteral("Clavo"));
    rs[QStringLiteral("deposito")].setValue(QStringLiteral("0002"));
    rs[QStringLiteral("activo")].setValue(true);
    rs.Update();
    // Read from the same recordset without reopening it: Update itself must have fetched the id
    // the engine assigned.
    const long id = rs[QStringLiteral("id")].Value().toLong();
    EXPECT_EQ(id, scalar(QStringLiteral("SELECT id FROM articulo WHERE codigo = 'C9'")).toLong());
    EXPECT_GT(id, 3);
    // TOP 1 gave one row and the added one makes two, though the table now has four.
    EXPECT_EQ(rs.RecordCount(), 2);

    // A refused row keeps the edit pending; cancelling drops it.
    rs.AddNew();
    rs[QStringLiteral("codigo")].setValue(QStringLiteral("C9"));
    expectError(hr::IntegrityViolation, [&] { rs.Update(); });
    // Both engines must report the same native number for a duplicate key, whatever their own code
    // is.
    EXPECT_EQ(cn_.Errors().Item(0).NativeError(), 2627);
    EXPECT_EQ(rs.EditMode(), adEditAdd);
    // A pending edit blocks Close, so the caller has to settle it first with Update or
    // CancelUpdate.
    expectError(aderr::OperationNotAllowed, [&] { rs.Close(); });
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.Close();
}

TEST_P(RecordsetTest, DeleteRemovesTheRowAndMovesOn) {
    Recordset rs = editable(QStringLiteral("SELECT * FROM articulo ORDER BY codigo"));
    // The usual loop: delete and move next until the end.
    while (!rs.Eof()) {
        // Delete leaves the cursor on the removed row. If it moved on by itself, the MoveNext
        // below would skip a row and A2 would survive.
        if (rs[QStringLiteral("deposito")].Value().toString() == QLatin1String("0001")) rs.Delete();
        rs.MoveNext();
    }
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM articulo")).toLong(), 1);
    rs.MoveFirst();
    EXPECT_EQ(rs[QStringLiteral("codigo")].Value().toString(), QStringLiteral("B1"));
    rs.Delete();
    // Until the cursor moves, the deleted row is still current but its fields can no longer be
    // read.
    expectError(core::hresult(0x80040E23), [&] { rs[QStringLiteral("codigo")].Value(); });
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

// Two workstations edit the same row: the second update finds the value it
// read changed and fails cleanly, leaving the first one's work in place.
TEST_P(RecordsetTest, LostOptimisticRaceFailsCleanly) {
    Connection other;
    other.Open(text());
    Recordset mine = editable(QStringLiteral("SELECT * FROM articulo WHERE codigo = 'A1'"));
    Recordset theirs;
    theirs.Open(QStringLiteral("SELECT * FROM articulo WHERE codigo = 'A1'"), other, adOpenDynamic, adLockOptimistic);

    theirs[QStringLiteral("descripcion")].setValue(QStringLiteral("Suyo"));
    theirs.Update();

    mine[QStringLiteral("descripcion")].setValue(QStringLiteral("Mio"));
    // The update looks for the row with the description it read, "Tornillo"; the table now says
    // "Suyo", so no row matches and nothing is written.
    const core::VbError e = expectError(hr::RowNotLocated, [&] { mine.Update(); });
    EXPECT_EQ(cn_.Errors().Count(), 1);
    EXPECT_EQ(mine.EditMode(), adEditInProgress);
    mine.CancelUpdate();
    // Cancelling returns to the value first read, not to what the table holds now.
    EXPECT_EQ(mine[QStringLiteral("descripcion")].Value().toString(), QStringLiteral("Tornillo"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT descripcion FROM articulo WHERE codigo = 'A1'")).toString(),
              QStringLiteral("Suyo"));

    // A change to a column this edit does not touch is no conflict.
    mine.Close();
    // Opened afresh to read "Suyo" as the original value; the old copy would lose the race again.
    mine = editable(QStringLiteral("SELECT * FROM articulo WHERE codigo = 'A1'"));
    other.Execute(QStringLiteral("UPDATE articulo SET cantidad = 99 WHERE codigo = 'A1'"));
    mine[QStringLiteral("descripcion")].setValue(QStringLiteral("Mio"));
    mine.Update();
    // The 99 survives because the update writes only the edited column and not the quantity this
    // recordset had read earlier.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = 'A1'")).toLong(), 99);
    other.Close();
}

TEST_P(RecordsetTest, UpdatesThroughAViewReachTheTable) {
    Recordset rs = editable(QStringLiteral("SELECT * FROM v_articulo WHERE codigo = 'B1'"));
    rs[QStringLiteral("cantidad")].setValue(7);
    rs.Update();
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = 'B1'")).toLong(), 7);
}

TEST_P(RecordsetTest, WritesThatCannotBeMadeAreRefused) {
    Recordset ro = open(QStringLiteral("SELECT * FROM articulo WHERE codigo = 'A1'"));
    expectError(aderr::NotSupported, [&] { ro[QStringLiteral("descripcion")].setValue(QStringLiteral("x")); });
    expectError(aderr::NotSupported, [&] { ro.AddNew(); });
    // A recordset returned by Execute is read-only as well.
    expectError(aderr::NotSupported, [&] { cn_.Execute(QStringLiteral("SELECT * FROM articulo")).Delete(); });

    Recordset rs = editable(QStringLiteral("SELECT * FROM articulo WHERE codigo = 'A1'"));
    // Longer than the column, or not a number for a number column: refused by the field.
    expectError(hr::MultipleStep, [&] { rs[QStringLiteral("codigo")].setValue(QStringLiteral("12345678901")); });
    expectError(hr::MultipleStep, [&] { rs[QStringLiteral("cantidad")].setValue(QStringLiteral("diez")); });
    // A refused value must not start an edit; otherwise the row would count as changed and moving
    // off it would try to save.
    EXPECT_EQ(rs.EditMode(), adEditNone);
    // A locale number is still a number ("1,5" in es_AR).
    rs[QStringLiteral("peso")].setValue(QStringLiteral("1,5"));
    rs.Update();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT peso FROM articulo WHERE codigo = 'A1'")).toDouble(), 1.5);

    // Moving off an edited row saves it.
    Recordset all = editable(QStringLiteral("SELECT * FROM articulo ORDER BY codigo"));
    all[QStringLiteral("cantidad")].setValue(1);
    all.MoveNext();
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = 'A1'")).toLong(), 1);
}

TEST_P(RecordsetTest, LargeReadsComeAsAskedYetStayAsTheyWereRead) {
    constexpr int Rows = 500;
    cn_.BeginTrans();
    // Padding to three digits makes the text order match the numeric one: L007 holds quantity 7,
    // and L499 comes last.
    for (int i = 0; i < Rows; ++i)
        cn_.Execute(QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, cantidad) "
                                   "VALUES ('L%1', 'Linea', '0001', %2)").arg(i, 3, 10, QLatin1Char('0')).arg(i));
    cn_.CommitTrans();
    const QString sql = QStringLiteral("SELECT codigo, cantidad FROM articulo WHERE codigo LIKE 'L%' ORDER BY codigo");
    // Counts from the current row, not from the first, and leaves the recordset at Eof. Callers
    // pass one that still stands on its first row.
    const auto walk = [](Recordset& rs, long* n, double* sum) {
        *n = 0;
        *sum = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++*n) *sum += rs.Fields(QStringLiteral("cantidad")).Value().toDouble();
    };
    // Sum of 0 to 499: 500 * 499 / 2 = 124750.
    const double expected = Rows * (Rows - 1) / 2.0;

    // The embedded engine gives the first row before it reads the rest.
    Recordset rs = open(sql);
    // Must come before anything that needs the whole result, such as RecordCount or a walk to the
    // end, which would load the remaining rows.
    if (sqlite()) {
        EXPECT_LT(rs.rowset()->rowCount(), size_t(Rows));
    }
    EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("L000"));
    // What runs on the connection meanwhile does not change what it reads.
    cn_.Execute(QStringLiteral("UPDATE articulo SET cantidad = cantidad + 1000 WHERE codigo LIKE 'L%'"));
    // If rows fetched later saw these two statements, the walk would find 499 rows and quantities
    // 1000 too high.
    cn_.Execute(QStringLiteral("DELETE FROM articulo WHERE codigo = 'L499'"));
    long n = 0;
    double sum = 0;
    walk(rs, &n, &sum);
    EXPECT_EQ(n, Rows);
    EXPECT_DOUBLE_EQ(sum, expected);
    // The walk ended at Eof, so one step back lands on L499, which is gone from the table but
    // still in this result.
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("L499"));
    EXPECT_EQ(rs.RecordCount(), Rows);
    rs.Close();

    // Nor does another connection's write stay hidden from this one while a read is pending.
    Recordset pending = open(sql);
    {
        Connection other;
        other.Open(text());
        other.Execute(QStringLiteral("UPDATE articulo SET descripcion = 'Nueva' WHERE codigo = 'L000'"));
        other.Close();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT descripcion FROM articulo WHERE codigo = 'L000'")).toString(),
              QStringLiteral("Nueva"));

    // A read left half done leaves its statement ready for the next one.
    pending = Recordset();
    Recordset again = open(sql);
    EXPECT_EQ(again.Fields(0).Value().toString(), QStringLiteral("L000"));
    again.Close();

    // Edits walk the whole result; a new row goes after the last.
    Recordset ed = editable(QStringLiteral("SELECT * FROM articulo WHERE codigo LIKE 'L%' ORDER BY codigo"));
    ed.Fields(QStringLiteral("cantidad")).setValue(vb::Value(7));
    // Moving on saves the 7 in L000, which the last query of this block confirms.
    ed.MoveNext();
    ed.AddNew();
    ed.Fields(QStringLiteral("codigo")).setValue(vb::Value(QStringLiteral("Z1")));
    ed.Fields(QStringLiteral("deposito")).setValue(vb::Value(QStringLiteral("0001")));
    ed.Update();
    EXPECT_EQ(ed.RecordCount(), Rows);   // 499 left, and the new one
    // Z1 does not match the LIKE, yet it belongs to this recordset, as its last row.
    EXPECT_EQ(ed.AbsolutePosition(), Rows);
    ed.Close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = 'L000'")).toDouble(), 7.0);

    // Closing the connection leaves an open recordset every row.
    Recordset kept = open(sql);
    // Rows not fetched yet must outlive the connection, since the walk starts only after it is
    // closed.
    cn_.Close();
    walk(kept, &n, &sum);
    EXPECT_EQ(n, Rows - 1);   // L499 was deleted
}

// TEST_P bodies run only when instantiated with a parameter; a new test in this class is picked up
// here without further listing.
ADO_ON_ENGINES(RecordsetTest);

} // namespace
