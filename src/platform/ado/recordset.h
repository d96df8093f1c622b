#pragma once
// A buffered recordset (client cursor): the result is walked and edited in
// memory. On SQLite the rows after the first are read as the recordset moves
// on (or counts, or moves last), and the connection completes such a read
// before it runs anything else, so the rows are those of the moment it
// opened. Copies of a Recordset are the same object, as object references
// are.
//
// Updatable when opened with a lock type other than read-only: assigning a
// field starts an edit of the current row, AddNew starts a new one, Update
// writes the edit to the row's table by its primary key, checking that the
// changed columns still hold what was read (otherwise 0x80040E38, and the
// edit stays pending), Delete removes the row by its key. A new row's
// identity value is read back. Moving off an edited row saves it first;
// closing with an edit pending raises 3219.
#include "platform/ado/errors.h"
#include "platform/ado/types.h"
#include "platform/vb/value.h"

#include <QString>

#include <memory>
#include <optional>

namespace ado {

class Connection;
class Recordset;

namespace detail {
struct RecordsetData;
struct ConnectionData;
class Rowset;
} // namespace detail

class Field {
public:
    QString Name() const;
    // The value of the current row (of the pending edit when there is one).
    // No current row raises 3021.
    vb::Value Value() const;
    // Starts or continues an edit of the current row. A read-only recordset
    // raises 3251; a value the column cannot hold raises 0x80040E21.
    void setValue(const vb::Value& value);
    // The value as read from the database, before any pending edit.
    vb::Value OriginalValue() const;
    long Type() const;
    long DefinedSize() const;
    // Characters of a text value (bytes of a binary one); DefinedSize otherwise.
    long ActualSize() const;
    int Precision() const;
    int NumericScale() const;

private:
    friend class Recordset;
    friend class Fields;
    Field(std::shared_ptr<detail::RecordsetData> d, int index) : d_(std::move(d)), index_(index) {}
    std::shared_ptr<detail::RecordsetData> d_;
    int index_;
};

class Fields {
public:
    long Count() const;
    // By position from 0, or by name without regard to case (the first of
    // equal names). Not found raises 3265.
    Field Item(long index) const;
    Field Item(int index) const { return Item(long(index)); }
    Field Item(const QString& name) const;
    Field operator[](const QString& name) const { return Item(name); }

private:
    friend class Recordset;
    explicit Fields(std::shared_ptr<detail::RecordsetData> d) : d_(std::move(d)) {}
    std::shared_ptr<detail::RecordsetData> d_;
};

class Recordset {
public:
    Recordset();   // a new, closed recordset

    // Opens the result of `source` (a statement, a table name with adCmdTable,
    // a procedure with adCmdStoredProc) on the connection. Unspecified cursor
    // and lock types keep the recordset's own. An open recordset raises 3705;
    // a closed connection 3709. A statement that returns no rows leaves the
    // recordset closed.
    void Open(const QString& source, const Connection& activeConnection, long cursorType = adOpenUnspecified,
              long lockType = adLockUnspecified, long options = adCmdUnspecified);
    void Open(const QString& source);   // on ActiveConnection
    // Closed already raises 3704; an edit pending raises 3219.
    void Close();
    long State() const;

    bool Bof() const;
    bool Eof() const;
    long RecordCount() const;
    // 1-based position of the current row; adPosBOF / adPosEOF at the ends.
    long AbsolutePosition() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    void Move(long rows);

    ado::Fields Fields() const;
    Field Fields(long index) const { return Fields().Item(index); }
    Field Fields(int index) const { return Fields().Item(long(index)); }
    Field Fields(const QString& name) const { return Fields().Item(name); }
    Field operator[](const QString& name) const { return Fields().Item(name); }

    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    long EditMode() const;

    long CursorType() const;
    void setCursorType(long type);
    long LockType() const;
    void setLockType(long type);
    long CursorLocation() const;
    void setCursorLocation(long location);
    std::optional<Connection> ActiveConnection() const;   // none before the first Open
    void setActiveConnection(const Connection& connection);
    QString Source() const;

    bool isSameObject(const Recordset& other) const { return d_ == other.d_; }

    // Used by the connection and the command: a recordset over a result.
    static Recordset fromRows(std::shared_ptr<detail::ConnectionData> connection, detail::Rowset&& rows,
                              const QString& source, long cursorType, long lockType);
    detail::Rowset* rowset();

private:
    friend class Field;
    friend class ado::Fields;
    std::shared_ptr<detail::RecordsetData> d_;
};

} // namespace ado
