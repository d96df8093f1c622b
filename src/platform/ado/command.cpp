/*
 * Runs a statement or stored procedure with bound values on its connection and wraps the outcome
 * in a Recordset. Execute checks the connection and clears its errors through opened(), settles
 * the type with typeFor(), gathers the values in marker order and hands them to
 * detail::runProcedure or detail::runText; resultOf() builds the Recordset. ExecuteBound joins
 * that path at runText with values already in driver form. Parameter and Command hold a shared
 * pointer to their data, so a value set on a parameter after Append is the one sent.
 */
#include "platform/ado/command.h"

#include "platform/ado/detail.h"

namespace ado {

namespace detail {

// The defaults ask nothing of the value: adEmpty is no text type to sent(), and a size of 0 sets
// no limit, so such a value goes out as it is.
struct ParameterData {
    QString name;
    long type = adEmpty;
    long direction = adParamInput;
    long size = 0;
    vb::Value value;
};

struct CommandData {
    // Shared, so the connection's data lives as long as a command refers to it; whether it is
    // still open is checked at each run.
    std::shared_ptr<ConnectionData> conn;
    QString text;
    long type = adCmdText;
    long timeout = 30;
    ado::Parameters parameters;
};

} // namespace detail

namespace {

const QString CommandSource = QStringLiteral("ADODB.Command");

// What the server receives for a parameter: fixed-length texts padded, and
// nothing longer than the declared size.
vb::Value sent(const detail::ParameterData& p, const vb::Value& v) {
    // adBSTR takes part in the length check but not in the padding below, as it has no fixed
    // length.
    const bool text = p.type == adChar || p.type == adWChar || p.type == adVarChar || p.type == adVarWChar ||
                      p.type == adBSTR;
    // Null and Empty leave before toString(), which would otherwise turn them into text and pad
    // them with blanks.
    if (!text || v.isNull() || v.isEmpty()) return v;
    QString s = v.toString();
    // With a size of 5, five characters pass and six raise; a size of 0 lets any length through.
    if (p.size > 0 && s.size() > p.size) raise(hr::MultipleStep, CommandSource);
    // "ab" for an adChar of size 5 becomes "ab" and three blanks. Nothing is cut here, since a
    // longer text has already been refused.
    if ((p.type == adChar || p.type == adWChar) && p.size > 0) s = s.leftJustified(int(p.size), QLatin1Char(' '));
    return vb::Value(s);
}

} // namespace

Parameter::Parameter() : d_(std::make_shared<detail::ParameterData>()) {}
QString Parameter::Name() const { return d_->name; }
void Parameter::setName(const QString& name) { d_->name = name; }
long Parameter::Type() const { return d_->type; }
void Parameter::setType(long type) { d_->type = type; }
long Parameter::Direction() const { return d_->direction; }
void Parameter::setDirection(long direction) { d_->direction = direction; }
long Parameter::Size() const { return d_->size; }
void Parameter::setSize(long size) { d_->size = size; }
vb::Value Parameter::Value() const { return d_->value; }
void Parameter::setValue(const vb::Value& value) { d_->value = value; }

void Parameters::Append(const Parameter& p) {
    // Unnamed parameters may be appended in any number, because only a non-empty name is compared;
    // the same object is refused even without a name.
    for (const Parameter& q : list_)
        if (q.d_ == p.d_ || (!p.Name().isEmpty() && q.Name().compare(p.Name(), Qt::CaseInsensitive) == 0))
            raise(3367, QStringLiteral("No se puede anexar. El objeto ya está en la colección."), CommandSource);
    list_.push_back(p);
}

void Parameters::Delete(long index) {
    if (index < 0 || index >= Count()) raise(aderr::ItemNotFound, CommandSource);
    // The parameters after the removed one move up a place, which changes the marker each binds
    // to, since Execute goes by position.
    list_.erase(list_.begin() + index);
}

Parameter Parameters::Item(long index) const {
    if (index < 0 || index >= Count()) raise(aderr::ItemNotFound, CommandSource);
    // The copy shares its data with the one in the list, so setting its value changes what the
    // command sends.
    return list_[size_t(index)];
}

Parameter Parameters::Item(const QString& name) const {
    for (const Parameter& p : list_)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0) return p;
    raise(aderr::ItemNotFound, CommandSource);
}

Command::Command() : d_(std::make_shared<detail::CommandData>()) {}

std::optional<Connection> Command::ActiveConnection() const {
    // A connection that was set and later closed is still returned; running the command is what
    // refuses it.
    if (!d_->conn) return std::nullopt;
    return Connection(d_->conn);
}
void Command::setActiveConnection(const Connection& connection) { d_->conn = connection.data(); }
QString Command::CommandText() const { return d_->text; }
void Command::setCommandText(const QString& text) { d_->text = text; }
long Command::CommandType() const { return d_->type; }
void Command::setCommandType(long type) { d_->type = type; }
long Command::CommandTimeout() const { return d_->timeout; }
void Command::setCommandTimeout(long seconds) { d_->timeout = seconds; }
ado::Parameters& Command::Parameters() { return d_->parameters; }

Parameter Command::CreateParameter(const QString& name, long type, long direction, long size,
                                   const vb::Value& value) const {
    // The new parameter belongs to no command until the caller passes it to Append.
    Parameter p;
    p.setName(name);
    p.setType(type);
    p.setDirection(direction);
    p.setSize(size);
    p.setValue(value);
    return p;
}

Recordset Command::Execute(long* recordsAffected, const std::vector<vb::Value>& values, long options) {
    detail::CommandData& c = *d_;
    detail::ConnectionData& conn = opened();
    const long type = typeFor(options);

    ProcedureArgs args;
    const auto& list = c.parameters.list_;
    // Values given by position alone to a statement go to it as they stand,
    // without the copies and names a procedure's arguments need (a bulk
    // write binds thousands of them per statement).
    const bool soloPosicion = type != adCmdStoredProc && list.empty();
    if (!soloPosicion)
        args.values.reserve(std::max(list.size(), values.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const detail::ParameterData& p = *list[i].d_;
        // Skipped entries still use up their index in `values`: with a return value first and then
        // two inputs, the inputs take values[1] and values[2].
        if (p.direction == adParamReturnValue || p.direction == adParamOutput) continue;
        args.values.push_back(sent(p, i < values.size() ? values[i] : p.value));
        args.names << p.name;
    }
    // Values beyond the listed parameters follow unnamed: with two parameters and three values,
    // the third is added here. Names and values stay the same length, so a procedure can read both
    // by one index.
    for (size_t i = list.size(); !soloPosicion && i < values.size(); ++i) {
        args.values.push_back(values[i]);
        args.names << QString();
    }

    if (type == adCmdStoredProc) {
        // -1 has to be tested first: as a bit pattern it holds every flag, adExecuteNoRecords
        // included, though it means that no option was given.
        const bool wantRows = options == -1 || !(options & adExecuteNoRecords);
        return resultOf(detail::runProcedure(conn, c.text, args, wantRows), recordsAffected);
    }
    const std::vector<vb::Value>& enviados = soloPosicion ? values : args.values;
    std::vector<QVariant> params;
    params.reserve(enviados.size());
    for (const vb::Value& v : enviados) params.push_back(detail::toParameter(v));
    return runText(type == adCmdTable ? QStringLiteral("SELECT * FROM ") + c.text : c.text, params, options,
                   recordsAffected);
}

Recordset Command::ExecuteBound(long* recordsAffected, const std::vector<QVariant>& params, long options) {
    // Comes before the check of the arguments, so a closed connection raises 3709 even when the
    // command does not suit this call either.
    opened();
    if (typeFor(options) != adCmdText || !d_->parameters.list_.empty()) raise(aderr::ArgumentsWrong, CommandSource);
    return runText(d_->text, params, options, recordsAffected);
}

detail::ConnectionData& Command::opened() {
    detail::CommandData& c = *d_;
    if (!c.conn || c.conn->state != adStateOpen) raise(aderr::ConnectionUnusable, CommandSource);
    c.conn->errors.Clear();
    return *c.conn;
}

long Command::typeFor(long options) const {
    // Options holding only other flags, such as adExecuteNoRecords, leave 0 after the mask, and
    // the command's own type stands.
    const long chosen = options != -1 ? options & (adCmdStoredProc | adCmdText | adCmdTable) : 0;
    return chosen ? chosen : d_->type;
}

Recordset Command::runText(const QString& text, const std::vector<QVariant>& params, long options,
                           long* recordsAffected) {
    const bool wantRows = options == -1 || !(options & adExecuteNoRecords);
    return resultOf(detail::runText(*d_->conn, text, params, wantRows, options != -1 && (options & adExecuteWholeWork),
                                    options != -1 && (options & adExecuteDeferred)),
                    recordsAffected);
}

Recordset Command::resultOf(detail::RunResult&& r, long* recordsAffected) {
    if (recordsAffected) *recordsAffected = long(r.affected);
    // No result set gives a default Recordset, not one built on this connection.
    if (!r.rows) return Recordset();
    return Recordset::fromRows(d_->conn, std::move(*r.rows), d_->text, adOpenForwardOnly, adLockReadOnly);
}

} // namespace ado
