#pragma once
// A command with parameters: a statement with '?' markers, or a stored
// procedure called with its parameters. Values are always bound, never
// pasted into the text. Copies of a Command or Parameter are the same object.
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/ado/types.h"
#include "platform/vb/value.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace ado {

namespace detail {
struct ParameterData;
struct CommandData;
struct ConnectionData;
struct RunResult;
} // namespace detail

class Parameter {
public:
    Parameter();
    QString Name() const;
    void setName(const QString& name);
    long Type() const;
    void setType(long type);
    long Direction() const;
    void setDirection(long direction);
    long Size() const;
    void setSize(long size);
    vb::Value Value() const;
    void setValue(const vb::Value& value);

    bool isSameObject(const Parameter& other) const { return d_ == other.d_; }

private:
    friend class Parameters;
    friend class Command;
    std::shared_ptr<detail::ParameterData> d_;
};

class Parameters {
public:
    long Count() const { return long(list_.size()); }
    // Appending the same parameter twice or a second one of the same name
    // raises 3367, as the collection refused duplicates.
    void Append(const Parameter& p);
    void Delete(long index);
    // By position from 0 or by name (case-blind); not found raises 3265.
    Parameter Item(long index) const;
    Parameter Item(const QString& name) const;

private:
    friend class Command;
    std::vector<Parameter> list_;
};

class Command {
public:
    Command();

    std::optional<Connection> ActiveConnection() const;
    void setActiveConnection(const Connection& connection);
    QString CommandText() const;
    void setCommandText(const QString& text);
    long CommandType() const;           // adCmdText by default
    void setCommandType(long type);
    long CommandTimeout() const;        // 30 seconds by default
    void setCommandTimeout(long seconds);

    // A parameter for Append. A fixed-length text (adChar, adWChar) is sent
    // blank-padded to its size, as the server receives it; a text longer than
    // the size raises 0x80040E21 when the command runs.
    Parameter CreateParameter(const QString& name = {}, long type = adEmpty, long direction = adParamInput,
                              long size = 0, const vb::Value& value = {}) const;
    ado::Parameters& Parameters();

    // Runs the command on its active connection (none or closed raises 3709).
    // `values`, when given, take the place of the parameters' values in order.
    Recordset Execute(long* recordsAffected = nullptr, const std::vector<vb::Value>& values = {}, long options = -1);
    // The same for a text command without Parameters whose values are given
    // by position in the form the engines bind (Null as an invalid QVariant,
    // whole numbers as qlonglong, others as double, texts as QString): a bulk
    // write hands over thousands per statement without converting each one.
    // A command with Parameters, or a stored procedure, raises 3001.
    Recordset ExecuteBound(long* recordsAffected, const std::vector<QVariant>& params, long options);

private:
    // The open connection with its errors cleared (none or closed raises 3709).
    detail::ConnectionData& opened();
    // The command's type, or the one `options` choose.
    long typeFor(long options) const;
    Recordset runText(const QString& text, const std::vector<QVariant>& params, long options, long* recordsAffected);
    Recordset resultOf(detail::RunResult&& r, long* recordsAffected);

    std::shared_ptr<detail::CommandData> d_;
};

} // namespace ado
