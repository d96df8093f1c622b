/*
 * Walks and edits a query result held in memory, and writes edits back as INSERT, UPDATE or DELETE
 * statements on the base table. Recordset, Fields and Field hold the same shared RecordsetData, so
 * a move made through one is seen by the others. setValue and AddNew fill the `edit` and `changed`
 * buffers; saveEdit, reached from Update, AddNew and the moves, runs the statement first and
 * changes the rows in memory only once it succeeds. `pos` runs from -1 (before the first row) to
 * the row count (after the last), and `deleted` marks a position whose row was just removed.
 */
#include "platform/ado/recordset.h"

#include "platform/ado/connection.h"
#include "platform/ado/detail.h"

namespace ado {

using detail::Cell;
using detail::ColumnInfo;
using detail::ConnectionData;
using detail::RecordsetData;
using detail::Rowset;

namespace {

const QString RsSource = QStringLiteral("ADODB.Recordset");
// Raised by requireCurrent between a Delete and the next move, while `pos` no longer stands on the
// row the caller had.
constexpr long DeletedRow = core::hresult(0x80040E23);

void requireOpen(const RecordsetData& d) {
    if (d.state != adStateOpen) raise(aderr::ObjectClosed, RsSource);
}

// Every row: a lazy read is completed.
long count(const RecordsetData& d) {
    try {
        return long(d.rows.totalRows());
    } catch (const detail::ProviderFailure& f) {
        // Without a connection there is nowhere to report the provider's errors, so the failure
        // passes on as it is.
        if (!d.conn) throw;
        detail::fail(*d.conn, f);
    }
}

// Whether row r (from 0) exists, reading only as far as it.
bool has(const RecordsetData& d, long r) {
    // Tested before the cast: -1, the position before the first row, would turn into a huge
    // size_t.
    if (r < 0) return false;
    try {
        return d.rows.reach(size_t(r));
    } catch (const detail::ProviderFailure& f) {
        if (!d.conn) throw;
        detail::fail(*d.conn, f);
    }
}

bool empty(const RecordsetData& d) { return !has(d, 0); }

// A pending new row or a just deleted one is neither end, whatever `pos` says. On an empty result
// both atBof and atEof are true, with `pos` at 0 as well as at -1.
bool atBof(const RecordsetData& d) {
    if (d.editMode == adEditAdd || d.deleted) return false;
    return d.pos < 0 || empty(d);
}

bool atEof(const RecordsetData& d) {
    if (d.editMode == adEditAdd || d.deleted) return false;
    // Before the first row the end is reached only if there are no rows. Otherwise this may read
    // one more row: with `pos` at 3, it asks whether a fourth row exists.
    return d.pos < 0 ? empty(d) : !has(d, d.pos);
}

// The order matters: a new row counts as current even over an empty result, and a deleted row gets
// its own error instead of the plain "no current record".
void requireCurrent(const RecordsetData& d) {
    requireOpen(d);
    if (d.editMode == adEditAdd) return;
    if (d.deleted)
        raise(DeletedRow,
              QStringLiteral("El identificador de fila hace referencia a una fila eliminada o marcada para eliminar."),
              RsSource);
    if (atBof(d) || atEof(d)) raise(aderr::NoCurrentRecord, RsSource);
}

void requireUpdatable(const RecordsetData& d) {
    // An unspecified lock type counts as read-only here, and so does a recordset without a
    // connection, since there is nowhere to write.
    if (d.lockType == adLockReadOnly || d.lockType == adLockUnspecified || !d.conn)
        raise(aderr::NotSupported, RsSource);
}

// A new row is read wholly from `edit`; an edited row takes only its changed columns from there.
// Neither `index` nor `pos` is checked, so callers go through columnOf and requireCurrent first.
const Cell& currentCell(const RecordsetData& d, int index) {
    if (d.editMode != adEditNone && (d.editMode == adEditAdd || d.changed[size_t(index)]))
        return d.edit[size_t(index)];
    return d.rows.row(size_t(d.pos))[index];
}

int findField(const RecordsetData& d, const QString& name) {
    const auto& cols = d.rows.columns;
    // An exact spelling wins over an earlier column that differs only in case: with columns "id"
    // and "ID", asking for "ID" gives 1 and "Id" gives 0.
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name == name) return int(i);
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// --- writing back -----------------------------------------------------------

struct WriteTarget {
    QString table;
    const detail::TableMeta* meta = nullptr;
    std::vector<int> tableColumns;   // recordset columns that belong to the table
    // Empty when the table has no key or the result lacks part of it; the writers then compare
    // every column in tableColumns.
    std::vector<int> keyColumns;     // recordset columns of its primary key
    int autoColumn = -1;             // recordset column the engine numbers
    bool autoInTable = false;        // the table has such a column at all
    QString autoName;
};

[[noreturn]] void insufficient(ConnectionData& c, const QString& what) {
    detail::ProviderFailure f;
    f.errors.emplace_back(hr::Fail, 0, QStringLiteral("HY000"), what, RsSource);
    detail::fail(c, f);
}

// Statements must name the table's column, not its alias: for SELECT NAME AS N this gives NAME
// when the provider reported it, and N otherwise.
QString baseColumn(const RecordsetData& d, int i) {
    const ColumnInfo& c = d.rows.columns[size_t(i)];
    return c.baseColumn.isEmpty() ? c.name : c.baseColumn;
}

// Finds the one table a write goes to. The written columns decide it; if they name none, the first
// column with a known table does, and failing that the text of the source. `written` is empty for
// a delete and for a new row with no field assigned, so over a join those go to the first column's
// table.
WriteTarget resolveTarget(RecordsetData& d, const std::vector<int>& written) {
    ConnectionData& c = *d.conn;
    const auto& cols = d.rows.columns;
    QString table;
    const auto pick = [&](int i) -> bool {
        const QString& t = cols[size_t(i)].baseTable;
        // A column of unknown table does not settle the choice and is let through here; the last
        // loop of resolveTarget refuses it if it turns out not to belong to the table.
        if (t.isEmpty()) return true;
        if (table.isEmpty()) table = t;
        return table.compare(t, Qt::CaseInsensitive) == 0;
    };
    for (int i : written)
        if (!pick(i))
            insufficient(c, QStringLiteral("Los campos modificados pertenecen a más de una tabla."));
    if (table.isEmpty())
        for (size_t i = 0; i < cols.size(); ++i)
            if (!cols[i].baseTable.isEmpty()) {
                table = cols[i].baseTable;
                break;
            }
    // Reached with an empty name only when no column reported a table. Then the columns without a
    // table are the ones taken as the table's, which is the reverse of the usual test below.
    bool fromSource = false;
    if (table.isEmpty()) {
        table = detail::singleTable(d.source);
        fromSource = true;
    }
    if (table.isEmpty())
        insufficient(c, QStringLiteral("No hay información suficiente de la tabla base para actualizar."));

    WriteTarget t;
    t.table = table;
    try {
        t.meta = &c.table(table);
    } catch (const detail::ProviderFailure& f) {
        detail::fail(c, f);
    }
    if (!t.meta->exists)
        insufficient(c, QStringLiteral("No hay información suficiente de la tabla base para actualizar."));
    // Write to the table as the catalog spells it: PostgreSQL folded the
    // unquoted name of the query, and a quoted "AUX_ERR" would not find aux_err.
    if (!t.meta->name.isEmpty())
        t.table = t.meta->name;
    for (size_t i = 0; i < cols.size(); ++i) {
        const bool mine = fromSource ? cols[i].baseTable.isEmpty()
                                     : cols[i].baseTable.compare(table, Qt::CaseInsensitive) == 0;
        if (!mine) continue;
        const QString base = baseColumn(d, int(i));
        // Belonging to the table is not enough: the catalog must list the column too, which leaves
        // out computed columns whose name matches none of the table's.
        for (const detail::TableColumn& tc : t.meta->columns)
            if (tc.name.compare(base, Qt::CaseInsensitive) == 0) {
                t.tableColumns.push_back(int(i));
                if (tc.autoIncrement && t.autoColumn < 0) t.autoColumn = int(i);
                break;
            }
    }
    for (const detail::TableColumn& tc : t.meta->columns)
        if (tc.autoIncrement) {
            t.autoInTable = true;
            t.autoName = tc.name;
            break;
        }
    for (const QString& k : t.meta->key) {
        int found = -1;
        for (int i : t.tableColumns)
            if (baseColumn(d, i).compare(k, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        // Part of a key could match several rows, so it is dropped whole. With key (A, B) and only
        // A in the result, keyColumns ends up empty, not {A}.
        if (found < 0) {
            t.keyColumns.clear();
            break;
        }
        t.keyColumns.push_back(found);
    }
    // Refuses the whole write instead of quietly leaving out a field the caller assigned.
    for (int i : written)
        if (std::find(t.tableColumns.begin(), t.tableColumns.end(), i) == t.tableColumns.end())
            insufficient(c, QStringLiteral("El campo «%1» no se puede actualizar.").arg(cols[size_t(i)].name));
    return t;
}

QVariant parameterFor(const RecordsetData& d, const Cell& cell, int column) {
    QVariant v = d.rows.parameter(cell);
    const ColumnInfo& col = d.rows.columns[size_t(column)];
    // PostgreSQL does not compare or assign an integer to a boolean column, so a boolean held as
    // an Int cell is bound as true or false. An invalid variant is left alone, so a null stays
    // null.
    if (d.conn->target.kind == detail::Target::Kind::PostgreSQL && v.isValid() && cell.tag == Cell::Int &&
        col.declared == QLatin1String("boolean"))
        v = QVariant(cell.i != 0);
    return v;
}

QString q(const RecordsetData& d, const QString& name) { return detail::quoteName(name, d.conn->target.kind); }

// "a = ? AND b IS NULL …" over the original values of `columns`.
QString criteria(const RecordsetData& d, const std::vector<int>& columns, const Cell* original,
                 std::vector<QVariant>& params) {
    QString where;
    for (int i : columns) {
        if (!where.isEmpty()) where += QStringLiteral(" AND ");
        const Cell& cell = original[i];
        // In SQL "= NULL" matches nothing, so a null needs its own test. It adds no parameter,
        // which keeps `params` in step with the marks: ID 7 with a null NAME gives "ID = ? AND
        // NAME IS NULL" and the single value 7.
        if (cell.tag == Cell::Null) {
            where += q(d, baseColumn(d, i)) + QStringLiteral(" IS NULL");
        } else {
            where += q(d, baseColumn(d, i)) + QStringLiteral(" = ?");
            params.push_back(parameterFor(d, cell, i));
        }
    }
    return where;
}

[[noreturn]] void rowNotLocated(ConnectionData& c) {
    detail::ProviderFailure f;
    f.errors.emplace_back(hr::RowNotLocated, 0, QStringLiteral("HY000"), describe(hr::RowNotLocated), RsSource);
    detail::fail(c, f);
}

// Without a key every column read identifies the row; make sure it is one row.
void requireSingleRow(RecordsetData& d, const WriteTarget& t, const QString& where,
                      const std::vector<QVariant>& params) {
    Rowset n;
    detail::runNative(*d.conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(q(d, t.table), where), params,
                      detail::Fetch::All, &n);
    // Only more than one match is refused. A count of 0 passes, and the statement that follows
    // then affects no row and ends in rowNotLocated.
    if (n.rowCount() == 1 && n.row(0)[0].tag == Cell::Int && n.row(0)[0].i > 1)
        insufficient(*d.conn, QStringLiteral("La información de columnas clave es insuficiente o incorrecta: "
                                             "la actualización afectaría a más de una fila."));
}

// Inserts only the assigned columns, so the database applies its defaults to the rest. Apart from
// an identity value, those defaults are not read back into the row.
void writeInsert(RecordsetData& d) {
    ConnectionData& c = *d.conn;
    std::vector<int> written;
    for (size_t i = 0; i < d.changed.size(); ++i)
        if (d.changed[i]) written.push_back(int(i));
    const WriteTarget t = resolveTarget(d, written);
    std::vector<QVariant> params;
    QString names, marks;
    for (int i : written) {
        if (!names.isEmpty()) {
            names += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        names += q(d, baseColumn(d, i));
        marks += QLatin1Char('?');
        params.push_back(parameterFor(d, d.edit[size_t(i)], i));
    }
    // The identity is read back only if the result has that column and the caller gave it no
    // value.
    const bool readBack = t.autoColumn >= 0 && !d.changed[size_t(t.autoColumn)];
    const auto kind = c.target.kind;
    QString sql = QStringLiteral("INSERT INTO ") + q(d, t.table);
    // Each engine hands back the new identity in its own way: OUTPUT before VALUES over ODBC,
    // RETURNING at the end on PostgreSQL, and on SQLite a question to the backend after the
    // insert.
    const QString output = readBack && kind == detail::Target::Kind::Odbc
                               ? QStringLiteral(" OUTPUT INSERTED.") + q(d, baseColumn(d, t.autoColumn))
                               : QString();
    // AddNew followed at once by Update assigns nothing, and an empty column list is not valid SQL
    // in these engines, so the row is made wholly of defaults.
    if (written.empty())
        sql += output + QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + names + QLatin1Char(')') + output + QStringLiteral(" VALUES (") + marks +
               QLatin1Char(')');
    if (readBack && kind == detail::Target::Kind::PostgreSQL)
        sql += QStringLiteral(" RETURNING ") + q(d, baseColumn(d, t.autoColumn));
    Rowset returned;
    const detail::ExecResult r = detail::runNative(c, sql, params, detail::Fetch::All, &returned);
    // The affected count is trusted only when the statement returned no columns; with OUTPUT or
    // RETURNING the returned row is the evidence.
    if (r.rowsAffected == 0 && !r.hasColumns) rowNotLocated(c);
    if (readBack) {
        Cell id;
        if (returned.rowCount() > 0) {
            const Cell& got = returned.row(0)[0];
            // A number is kept as it came, while text such as "42" becomes the integer 42. The
            // text is looked up in `returned`, the rowset the cell came from, not in d.rows.
            if (got.tag == Cell::Int || got.tag == Cell::Real) id = got;
            else if (got.tag == Cell::Text) {
                id.tag = Cell::Int;
                id.i = returned.text(got).toLongLong();
            }
        } else if (kind == detail::Target::Kind::SQLite) {
            id.tag = Cell::Int;
            id.i = c.backend->lastInsertId().toLongLong();
        }
        // Put into `edit` because saveEdit appends that buffer as the new row.
        d.edit[size_t(t.autoColumn)] = id;
    }
}

void writeUpdate(RecordsetData& d) {
    ConnectionData& c = *d.conn;
    std::vector<int> written;
    for (size_t i = 0; i < d.changed.size(); ++i)
        if (d.changed[i]) written.push_back(int(i));
    if (written.empty()) return;
    const WriteTarget t = resolveTarget(d, written);
    // Taken from the rows as read, not from `edit`, so an edit that changes the key itself still
    // finds the row under its old key.
    const Cell* original = d.rows.row(size_t(d.pos));
    std::vector<QVariant> params;
    QString sets;
    for (int i : written) {
        if (!sets.isEmpty()) sets += QStringLiteral(", ");
        sets += q(d, baseColumn(d, i)) + QStringLiteral(" = ?");
        params.push_back(parameterFor(d, d.edit[size_t(i)], i));
    }
    // The row by its key, and only if what this edit changes is still what was read.
    std::vector<int> check = t.keyColumns.empty() ? t.tableColumns : t.keyColumns;
    // A written column that is already part of the key is not added twice.
    for (int i : written)
        if (std::find(check.begin(), check.end(), i) == check.end()) check.push_back(i);
    std::vector<QVariant> whereParams;
    const QString where = criteria(d, check, original, whereParams);
    if (t.keyColumns.empty()) requireSingleRow(d, t, where, whereParams);
    // The marks are filled in order, SET before WHERE. Renaming row 7 from "a" to "b" gives SET
    // NAME = ? WHERE ID = ? AND NAME = ? with "b", 7, "a".
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    const detail::ExecResult r = detail::runNative(
        c, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(q(d, t.table), sets, where), params, detail::Fetch::None,
        nullptr);
    // No match means the row is gone or one of the compared values has changed since it was read.
    // This throws before saveEdit clears its buffers, so the edit stays pending.
    if (r.rowsAffected == 0) rowNotLocated(c);
}

// Locates the row by its key alone when there is one, so changes made by others to its remaining
// columns do not stop the delete. Without a key all the table's columns in the result are
// compared.
void writeDelete(RecordsetData& d) {
    ConnectionData& c = *d.conn;
    const WriteTarget t = resolveTarget(d, {});
    const Cell* original = d.rows.row(size_t(d.pos));
    std::vector<QVariant> params;
    const QString where = criteria(d, t.keyColumns.empty() ? t.tableColumns : t.keyColumns, original, params);
    if (t.keyColumns.empty()) requireSingleRow(d, t, where, params);
    const detail::ExecResult r = detail::runNative(
        c, QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(d, t.table), where), params, detail::Fetch::None, nullptr);
    if (r.rowsAffected == 0) rowNotLocated(c);
}

// Does nothing without an edit. If the write throws, the rows, `pos` and the edit stay as they
// were, and the caller can correct the values and retry or call CancelUpdate.
void saveEdit(RecordsetData& d) {
    if (d.editMode == adEditNone) return;
    if (!d.conn || d.conn->state != adStateOpen) raise(aderr::ObjectClosed, RsSource);
    d.conn->errors.Clear();
    const size_t n = d.rows.columnCount();
    if (d.editMode == adEditAdd) {
        count(d);   // the new row goes after every row of the result
        writeInsert(d);
        // Cells lie in one flat sequence, row after row, so appending one buffer adds one row.
        // Three rows of two columns grow from 6 cells to 8, and `pos` becomes 3.
        d.rows.cells.insert(d.rows.cells.end(), d.edit.begin(), d.edit.end());
        d.pos = count(d) - 1;
    } else {
        writeUpdate(d);
        Cell* row = d.rows.row(size_t(d.pos));
        for (size_t i = 0; i < n; ++i)
            if (d.changed[i]) row[i] = d.edit[i];
    }
    d.editMode = adEditNone;
    d.edit.clear();
    d.changed.clear();
}

// If the save fails it throws, so the move that called this does not happen.
void leaveRow(RecordsetData& d) {
    requireOpen(d);
    saveEdit(d);   // moving off an edited row saves it, as the immediate mode did
}

} // namespace

// --- Field ----------------------------------------------------------------------

namespace {

// A field kept past a Close, or past reopening over other columns, has no column.
const ColumnInfo& columnOf(const RecordsetData& d, int index) {
    requireOpen(d);
    if (index < 0 || size_t(index) >= d.rows.columnCount()) raise(aderr::ItemNotFound, RsSource);
    return d.rows.columns[size_t(index)];
}

} // namespace

QString Field::Name() const { return columnOf(*d_, index_).name; }

vb::Value Field::Value() const {
    const ColumnInfo& col = columnOf(*d_, index_);
    requireCurrent(*d_);
    return d_->rows.value(currentCell(*d_, index_), col);
}

void Field::setValue(const vb::Value& value) {
    RecordsetData& d = *d_;
    const ColumnInfo& col = columnOf(d, index_);
    requireCurrent(d);
    requireUpdatable(d);
    // Converted before any edit starts, so a value the column cannot take leaves the recordset out
    // of edit mode, or an edit already begun unchanged.
    const Cell cell = d.rows.fromValue(value, col);
    // The first assignment copies the whole row into `edit`; later ones, and those after AddNew,
    // add to the buffers already there.
    if (d.editMode == adEditNone) {
        const Cell* row = d.rows.row(size_t(d.pos));
        d.edit.assign(row, row + d.rows.columnCount());
        d.changed.assign(d.rows.columnCount(), 0);
        d.editMode = adEditInProgress;
    }
    d.edit[size_t(index_)] = cell;
    // Marked even when the new value equals the old one, so the column is still written and
    // compared.
    d.changed[size_t(index_)] = 1;
}

vb::Value Field::OriginalValue() const {
    const ColumnInfo& col = columnOf(*d_, index_);
    requireCurrent(*d_);
    // A new row was never read, and `pos` still refers to the row that was current before AddNew.
    if (d_->editMode == adEditAdd) return vb::Value::null();
    return d_->rows.value(d_->rows.row(size_t(d_->pos))[index_], col);
}

long Field::Type() const { return columnOf(*d_, index_).type.type; }
long Field::DefinedSize() const { return columnOf(*d_, index_).type.definedSize; }
int Field::Precision() const { return columnOf(*d_, index_).type.precision; }
int Field::NumericScale() const { return columnOf(*d_, index_).type.scale; }

long Field::ActualSize() const {
    columnOf(*d_, index_);
    requireCurrent(*d_);
    const Cell& c = currentCell(*d_, index_);
    if (c.tag == Cell::Null) return 0;
    if (c.tag == Cell::Text) return long(d_->rows.text(c).size());
    if (c.tag == Cell::Blob) return long(c.len);
    return DefinedSize();
}

// --- Fields ---------------------------------------------------------------------

long Fields::Count() const {
    requireOpen(*d_);
    return long(d_->rows.columnCount());
}

Field Fields::Item(long index) const {
    // Count also raises if the recordset is closed, so no separate check is needed here.
    if (index < 0 || index >= Count()) raise(aderr::ItemNotFound, RsSource);
    return Field(d_, int(index));
}

Field Fields::Item(const QString& name) const {
    requireOpen(*d_);
    const int i = findField(*d_, name);
    if (i < 0) raise(aderr::ItemNotFound, RsSource);
    return Field(d_, i);
}

// --- Recordset ------------------------------------------------------------------

Recordset::Recordset() : d_(std::make_shared<RecordsetData>()) {}

Recordset Recordset::fromRows(std::shared_ptr<ConnectionData> connection, Rowset&& rows, const QString& source,
                              long cursorType, long lockType) {
    Recordset rs;
    RecordsetData& d = *rs.d_;
    d.conn = std::move(connection);
    d.rows = std::move(rows);
    d.source = source;
    d.cursorType = cursorType;
    d.lockType = lockType;
    // The connection may be null; the rows can then be read, but requireUpdatable refuses any
    // edit.
    d.cursorLocation = d.conn ? d.conn->cursorLocation : adUseClient;
    d.state = adStateOpen;
    d.pos = 0;
    return rs;
}

// Points at the shared rows themselves, not at a copy; null while the recordset is closed.
Rowset* Recordset::rowset() { return d_->state == adStateOpen ? &d_->rows : nullptr; }

void Recordset::Open(const QString& source, const Connection& activeConnection, long cursorType, long lockType,
                     long options) {
    RecordsetData& d = *d_;
    if (d.state == adStateOpen) raise(aderr::ObjectOpen, RsSource);
    const std::shared_ptr<ConnectionData>& conn = activeConnection.data();
    if (!conn || conn->state != adStateOpen) raise(aderr::ConnectionUnusable, RsSource);
    if (cursorType != adOpenUnspecified) d.cursorType = cursorType;
    if (lockType != adLockUnspecified) d.lockType = lockType;
    // Kept even if the statement fails or returns no rows, so a later Open with only a source can
    // use the same connection.
    d.conn = conn;
    d.source = source;
    conn->errors.Clear();
    detail::RunResult r;
    // The unspecified value is ruled out first because in ADO it is -1, whose bits are all set,
    // and it would pass either mask test.
    if (options != adCmdUnspecified && (options & adCmdStoredProc))
        r = detail::runProcedure(*conn, source, {}, true);
    else if (options != adCmdUnspecified && (options & (adCmdTable | adCmdTableDirect)))
        r = detail::runText(*conn, QStringLiteral("SELECT * FROM ") + source, {}, true);
    else
        r = detail::runText(*conn, source, {}, true);
    if (!r.rows) return;   // nothing to show: the recordset stays closed
    d.rows = std::move(*r.rows);
    d.cursorLocation = conn->cursorLocation;
    d.pos = 0;
    d.deleted = false;
    d.editMode = adEditNone;
    d.state = adStateOpen;
}

void Recordset::Open(const QString& source) {
    if (!d_->conn) raise(aderr::ConnectionUnusable, RsSource);
    Open(source, Connection(d_->conn));
}

// Releases the rows but keeps the connection, source, cursor type and lock type, so the same
// recordset can be opened again. Field objects still held raise an error until then.
void Recordset::Close() {
    RecordsetData& d = *d_;
    requireOpen(d);
    if (d.editMode != adEditNone) raise(aderr::OperationNotAllowed, RsSource);
    d.state = adStateClosed;
    d.rows = Rowset();
    d.pos = 0;
    d.deleted = false;
}

long Recordset::State() const { return d_->state; }
bool Recordset::Bof() const {
    requireOpen(*d_);
    return atBof(*d_);
}
bool Recordset::Eof() const {
    requireOpen(*d_);
    return atEof(*d_);
}
long Recordset::RecordCount() const {
    requireOpen(*d_);
    return count(*d_);
}

long Recordset::AbsolutePosition() const {
    const RecordsetData& d = *d_;
    requireOpen(d);
    if (d.editMode == adEditAdd) return adPosUnknown;
    // Must come before the atBof test, which is also true for an empty result and would report the
    // beginning instead of an unknown position.
    if (empty(d)) return adPosUnknown;
    if (atBof(d)) return adPosBOF;
    if (atEof(d)) return adPosEOF;
    return d.pos + 1;
}

void Recordset::MoveFirst() {
    RecordsetData& d = *d_;
    leaveRow(d);
    if (empty(d)) raise(aderr::NoCurrentRecord, RsSource);
    d.pos = 0;
    d.deleted = false;
}

void Recordset::MoveLast() {
    RecordsetData& d = *d_;
    leaveRow(d);
    // Counting reads a lazy result to its end, so this costs as much as fetching every row.
    if (count(d) == 0) raise(aderr::NoCurrentRecord, RsSource);
    d.pos = count(d) - 1;
    d.deleted = false;
}

void Recordset::MoveNext() {
    RecordsetData& d = *d_;
    leaveRow(d);
    if (d.deleted) {   // the rows after the deleted one moved up: the next one is here already
        d.deleted = false;
        return;
    }
    // Stepping off the last row is allowed, and only the next step raises: with three rows, `pos`
    // goes from 2 to 3, where Eof is true, and another MoveNext fails.
    if (atEof(d)) raise(aderr::NoCurrentRecord, RsSource);
    ++d.pos;
}

void Recordset::MovePrevious() {
    RecordsetData& d = *d_;
    leaveRow(d);
    if (!d.deleted && atBof(d)) raise(aderr::NoCurrentRecord, RsSource);
    // After a delete the previous row has not shifted, so the plain decrement is right: with row 1
    // deleted, `pos` goes to 0.
    d.deleted = false;
    if (d.pos > long(d.rows.rowCount())) d.pos = long(d.rows.rowCount());   // rows past pos were all read
    --d.pos;
}

void Recordset::Move(long rows) {
    RecordsetData& d = *d_;
    leaveRow(d);
    // A move by zero still saves a pending edit, then only checks that there is a current row.
    if (rows == 0) {
        requireCurrent(d);
        return;
    }
    if (empty(d)) raise(aderr::NoCurrentRecord, RsSource);
    // Going forward from a deleted row, the next row already sits at `pos`, so counting starts one
    // earlier. With B deleted from A B C D at 1, Move(1) gives 0 + 1, which is C; Move(-1) gives 1
    // - 1, which is A.
    const long base = d.deleted && rows > 0 ? d.pos - 1 : d.pos;
    d.deleted = false;
    const long target = base + rows;
    // Past the last row only when the result has no row `target`: then every row was read.
    const bool beyond = target >= 0 && !has(d, target);
    // Overshooting an end is allowed once and stops just outside it; moving further out from there
    // raises.
    if ((target < 0 && atBof(d)) || (beyond && atEof(d))) raise(aderr::NoCurrentRecord, RsSource);
    // With three rows and `pos` at 1, Move(5) aims at 6 and stops at 3 (Eof), while Move(-5) aims
    // at -4 and stops at -1 (Bof).
    d.pos = std::clamp(target, -1L, long(d.rows.rowCount()));
}

ado::Fields Recordset::Fields() const {
    requireOpen(*d_);
    return ado::Fields(d_);
}

void Recordset::AddNew() {
    RecordsetData& d = *d_;
    requireOpen(d);
    requireUpdatable(d);
    // An edit still pending is written first, because the buffers are about to be reused; if that
    // fails, no new row is started.
    saveEdit(d);
    // `pos` does not move until the row is saved; the copy is what CancelUpdate goes back to.
    d.posBeforeAdd = d.pos;
    d.edit.assign(d.rows.columnCount(), Cell());
    d.changed.assign(d.rows.columnCount(), 0);
    d.editMode = adEditAdd;
    d.deleted = false;
}

void Recordset::Update() {
    RecordsetData& d = *d_;
    requireOpen(d);
    // Tested before requireUpdatable, so Update without an edit does nothing even on a read-only
    // recordset.
    if (d.editMode == adEditNone) return;
    requireUpdatable(d);
    saveEdit(d);
}

// The rows in memory are not touched until a save succeeds, so dropping the buffers is enough to
// undo an edit.
void Recordset::CancelUpdate() {
    RecordsetData& d = *d_;
    requireOpen(d);
    if (d.editMode == adEditAdd) d.pos = d.posBeforeAdd;
    d.editMode = adEditNone;
    d.edit.clear();
    d.changed.clear();
}

void Recordset::Delete() {
    RecordsetData& d = *d_;
    requireOpen(d);
    requireUpdatable(d);
    if (d.editMode == adEditAdd) {   // the new row was never written
        CancelUpdate();
        return;
    }
    requireCurrent(d);
    if (!d.conn || d.conn->state != adStateOpen) raise(aderr::ObjectClosed, RsSource);
    d.conn->errors.Clear();
    // The database goes first: if this throws, the row stays in memory and any pending edit is
    // kept. Once it succeeds, an edit of that row is discarded, not saved.
    writeDelete(d);
    d.editMode = adEditNone;
    d.edit.clear();
    d.changed.clear();
    const size_t n = d.rows.columnCount();
    // One row is `n` cells starting at pos * n: with four columns and `pos` at 2, cells 8 to 11
    // go.
    const auto first = d.rows.cells.begin() + long(size_t(d.pos) * n);
    d.rows.cells.erase(first, first + long(n));
    // `pos` now holds the index of the following row, and this flag keeps that row from being read
    // or edited as the current one before a move.
    d.deleted = true;
}

long Recordset::EditMode() const {
    requireOpen(*d_);
    return d_->editMode;
}

long Recordset::CursorType() const { return d_->cursorType; }
void Recordset::setCursorType(long type) {
    // The cursor type, lock type, cursor location and connection can be set only while closed, so
    // an open result keeps the settings it was opened with.
    if (d_->state == adStateOpen) raise(aderr::ObjectOpen, RsSource);
    d_->cursorType = type;
}
long Recordset::LockType() const { return d_->lockType; }
void Recordset::setLockType(long type) {
    if (d_->state == adStateOpen) raise(aderr::ObjectOpen, RsSource);
    d_->lockType = type;
}
long Recordset::CursorLocation() const { return d_->cursorLocation; }
void Recordset::setCursorLocation(long location) {
    if (d_->state == adStateOpen) raise(aderr::ObjectOpen, RsSource);
    d_->cursorLocation = location;
}
std::optional<Connection> Recordset::ActiveConnection() const {
    if (!d_->conn) return std::nullopt;
    return Connection(d_->conn);
}
// Only stores the connection; whether it is open is checked later, by Open.
void Recordset::setActiveConnection(const Connection& connection) {
    if (d_->state == adStateOpen) raise(aderr::ObjectOpen, RsSource);
    d_->conn = connection.data();
}
QString Recordset::Source() const { return d_->source; }

} // namespace ado
