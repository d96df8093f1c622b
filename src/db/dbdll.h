#pragma once
// The database object: one connection (gCnn) with the login data it was
// opened from, and everything the program does through it - opening and
// silently reopening the connection, running statements and opening
// recordsets, key lookups and value quoting, schema checks, its own settings
// reader and error dialog, the restricted views of users who are not
// administrators, the Oracle dialect, and the lost-connection policy.
//
// Nothing here raises to the caller unless said: each member reports or
// swallows its own failures, and a lost connection goes to one policy (two
// silent reopens per routine, then the question, then the reconnect window).
// Ending the program on that path goes through ui::port().endProcess.
//
// Values reach SQL only through the quoting functions: every value placed
// between apostrophes has its apostrophes doubled. The login password is
// kept to reopen the connection, and is never logged, shown or written to an
// error row.
#include "db/frmacceso_port.h"
#include "db/restricted_views.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/companion/dialogoarchivo.h"
#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"
#include "platform/vb/value.h"

#include <QString>

#include <functional>
#include <optional>

namespace db {

// The exit code of a process ended because the user gave up a lost connection.
constexpr int kSalidaConexionPerdida = 1;

class DB_Dll {
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // ---- Public variables ------------------------------------------------------
    vexalon2::DialogoArchivo CmdDlg;   // asks for the Access file
    bool gOpenFlag = false;            // open after the last open, reopen or check
    bool gLoginCancelado = false;      // the last open ended with "Cancelar" in the login window
    vb::Value gIgnoraPassWord;         // Access: answer a wrong password with gUserPassWord
    ado::Connection gCnn;              // the connection; never missing, only closed and reopened
    ado::Recordset glrcs;              // for callers
    vb::Value gCursorLocation;         // for callers
    QString gProveedor;                // "SQLOLEDB"; "OraOLEDB.Oracle.1" once Oracle is chosen
    QString gDsn;                      // for callers
    QString gServidor;                 // a '#' anywhere selects Oracle
    QString gDbName;                   // database; Oracle data source; Access file
    QString gUsuario;
    bool gEsAdmin = false;             // exempt from the restricted views
    QString gUserPassWord;
    QString gConnString;               // the text last built or given; every reopen uses it
    QString gExtended;                 // appended to the SQL Server and Access texts
    QString gLogErr;                   // same storage as ArchivoErrores
    bool ParametrosSQL = false;        // for callers
    int gQVTimeOut = 0;                // for callers

    // ---- Key lookups -------------------------------------------------------------
    // Greatest / smallest value of a column: for `tipo` 7 the value as read
    // (a date, "" for Null), otherwise the number its text begins with (0 for
    // Null); Empty when no row comes. No rewriting, no error trap.
    vb::Value BuscaMaximo(const QString& queTabla, const QString& queCampo, std::optional<int> tipo = std::nullopt,
                          const QString& condicion = {});
    vb::Value BuscaMinimo(const QString& queTabla, const QString& queCampo, std::optional<int> tipo = std::nullopt,
                          const QString& condicion = {});
    // The greatest value as a number (condition appended untrimmed).
    vb::Value BuscaUltimoCodigo(const QString& queTabla, const QString& queCampo, int tipo = 8,
                                const QString& condicion = {});

    // ---- Connection ----------------------------------------------------------------
    // Opens gCnn on SQL Server or Oracle; the outcome is gOpenFlag.
    void OpenServerADODB(bool pideParametrosSQL = false, long lCursor = 3, const QString& connString = {},
                         bool validaAdmin = true, bool muestraError = true);
    // Closes and reopens gCnn silently with the saved text; true when open.
    bool ReintentaConectar();
    // Opens an Access file, asking for it and its password when needed.
    void OpenLocalADODB(const QString& connString = {}, const QString& cadenaID = QStringLiteral("User Id"),
                        const QString& cadenaPWD = QStringLiteral("Password"));

    // Whether a row with the key exists. `lrcs`, when given, is left open on
    // the first match for the caller. ST: key compared as stored, every
    // matching row, no rewriting; the other: first row, text key trimmed,
    // restricted views applied.
    bool ExisteEnTablaST(const QString& tabla, const QString& valorBuscado,
                         const QString& campo = QStringLiteral("Codigo"), ado::Recordset* lrcs = nullptr,
                         int tipodato = 8, const QString& condicion = {}, bool soloLectura = false);
    bool ExisteEnTabla(const QString& tabla, const QString& valorBuscado,
                       const QString& campo = QStringLiteral("Codigo"), ado::Recordset* lrcs = nullptr,
                       int tipodato = 8, const QString& condicion = {}, bool soloLectura = true);
    // The text of one column of the first matching row ("" when none or
    // Null); Empty when the connection is not open after the opening.
    vb::Value DatosTabla(const QString& tabla, const QString& valorBuscado, const QString& campoDevuelto,
                         const QString& campo = QStringLiteral("Codigo"), int tipodato = 8,
                         const QString& condicion = {}, bool usaTrim = true, bool ignoraError = false);

    // ADO field-type classes.
    static bool adodate(int qtype);
    static QString ADOComilla(int qtype);
    static bool ADOText(int qtype);
    static bool ADONumeric(int qtype);
    static bool ADOCurrency(int qtype);
    static bool ADOBoolean(int qtype);

    // ---- Statements and recordsets ---------------------------------------------------
    // Closes the recordset when open; a pending edit is cancelled first.
    void CierraRecordset(ado::Recordset& lrcsTemp);
    // Kept for callers; they do nothing.
    void QConsulta(const QString& tb, const vb::Value& rsp, const QString& cl1, const QString& cl2,
                   const QString& cmpDisplay = QStringLiteral("Codigo"), const vb::Value& sqlWhere = {});
    void QGridConsulta(const QString& sentencia, const QString& campoDevuelto1, const QString& gCnnString,
                       const vb::Value& campoDevuelto2 = {}, const vb::Value& campoDevuelto3 = {});

    // ---- Object names ------------------------------------------------------------------
    static QString stSTF(QString& rsName, int rnPart);
    static QString AddBrackets(const QString& rObjName);
    static QString StripConnect(const QString& rsTblName);
    static QString StripBrackets(const QString& rsObjName);
    static QString StripOwner(QString& rsTblName);
    static QString StripFileName(const QString& rsFileName);

    // Runs a statement text. True when it ran; on failure the provider errors
    // stay in gCnn.Errors() (a truncation is cleared) and the user is told
    // only of errors that are not expected by the callers.
    bool EjecutaConsultaSQL(const QString& sentenciaSQL, long* recordsAffected = nullptr,
                            ado::Recordset* lrcs = nullptr);
    // The same, leaving in the variable the statement as it was sent (the
    // restricted views applied; an Oracle script consumed): for callers that
    // record or show what ran.
    bool EjecutaConsultaSQL(QString& sentenciaSQL, long* recordsAffected = nullptr, ado::Recordset* lrcs = nullptr);
    // Closes `lrcs` and opens it over the query. Open when the query
    // succeeded, closed otherwise. False when it failed and the failure ends
    // the caller's work: its error box was answered Abort (anything but
    // Retry or Ignore), or it failed where no box is shown. A failure passed
    // over with Ignore gives true and a closed recordset, as no row would.
    bool AbrirRecordset(const QString& sentenciaSQL, ado::Recordset& lrcs,
                        const ado::Connection* conexionActiva = nullptr, long cursorType = 0, long lockType = 1,
                        long options = -1, bool convOracle = true);
    // The same, leaving in the variable the query as the restricted views
    // rewrote it.
    bool AbrirRecordset(QString& sentenciaSQL, ado::Recordset& lrcs, const ado::Connection* conexionActiva = nullptr,
                        long cursorType = 0, long lockType = 1, long options = -1, bool convOracle = true);

    // The text in Oracle's dialect when gConnString is an Oracle one.
    QString ORACLE_Dicc(const QString& valor) const;

    // Provider names.
    static QString pJETOLEDB40();
    static QString pJETOLEDB35();
    static QString pSQLOLEDB();

    // The SQL literal of a value: "'" text (apostrophes doubled), "@" number,
    // anything else as written; Null as NULL.
    static QString SQLValue(const vb::Value& valor, const QString& tipo = QStringLiteral("'"));

    // ---- Schema ---------------------------------------------------------------------------
    void AddField(const QString& tabla, const QString& campo, const QString& tipo, bool permiteNulos,
                  const std::optional<vb::Value>& valorDefault = std::nullopt);
    bool ExisteTablaDB(const QString& tabla);
    bool ExisteCampoDB(const QString& tabla, const QString& campo);
    // Adds the column when the table exists and lacks it; always true.
    bool VerCampoDB(const QString& tabla, const QString& campo, bool agregar = true, const QString& tipo = {},
                    bool permiteNulos = false, const std::optional<vb::Value>& valorDefault = std::nullopt);

    // The text to execute for users who are not administrators.
    QString SS_TSinonimos(const QString& sql) const;

    // ---- Errors and settings ----------------------------------------------------------------
    QString ArchivoErrores() const { return gLogErr; }
    void setArchivoErrores(const vb::Value& v) { gLogErr = v.text(); }
    // The object's three-answer dialog, logged into ArchivoErrores.
    int TratamientoErrores(const core::VbError& codErr, int botones = 18, const QString& rutina = {});
    // The setting `campo` of this object's own database (" " when missing).
    QString Cfg(const QString& campo, QString& valorAux);

    // Opens gCnn with gConnString when it is not open; true when open.
    bool AsegurarConexion();

    // A write that failed with `e`: when the link to the server is gone, it
    // is won back by the lost-connection policy (silent reopens, then the
    // question and the reconnect window; the program ends when the user
    // gives it up). True when the link was lost and is open again; false for
    // any other failure, which the caller tells as it is. The write is not
    // run again here: what it had sent went with the old session. A write
    // that runs again after a recovery counts its silent reopens in
    // `intentos` (at most two before the question); one that does not, in
    // a count of its own.
    bool RecuperaEnlace(const core::VbError& e, int& intentos);
    bool RecuperaEnlace(const core::VbError& e) {
        int intentos = 0;
        return RecuperaEnlace(e, intentos);
    }

    // A unit of work whose transaction something beside it undid (a lost
    // link, a deadlock, a wait given up, a statement past the command's
    // time, a unit inside it that rolled back),
    // asked once its own rollback ended it with `e` its failure: what
    // happened, and to do it again (the unit adds that nothing of it was
    // stored), else empty. A
    // lost link is opened again here, so that the next command goes through
    // at its first attempt.
    QString MotivoUnidadDeshecha(const core::VbError& e);
    // A command that failed with `e` because the server cancelled its
    // statement for the command's time (CommandTimeout), inside a unit or
    // alone: what happened and what to do (the unit adds that nothing of it
    // was stored), else empty. For units of one statement in autocommit; a
    // unit so undone also has it from MotivoUnidadDeshecha.
    QString MotivoTiempoAgotado(const core::VbError& e);
    // The same for a statement the server cancelled for another reason (an
    // administrator's cancel): told as that, without the command time's
    // advice, which would not help.
    QString MotivoCancelada(const core::VbError& e);
    // Inside a transaction already undone: its statements fail, and the
    // routines and steps that meet that fail quietly, the unit telling the
    // user once when it ends.
    bool EnUnidadDeshecha() const;

private:
    // 0 not a lost connection, 1 back (run the step again), 2 the user gave up.
    long ConexionPerdida(long numeroError, int& intentos, const QString& rutina);
    // The same as a step's error answer: true when the connection is back and
    // the step runs again; the program ends when the user gives it up; false
    // for any other error, which the routine answers itself.
    bool reintentaSiSePerdio(long numeroError, int& intentos, const QString& rutina);
    static QString EsSentenciaControl(QString& sentenciaSQL);
    void EjecutaScriptOracle(QString& sentenciaSQL, long* recordsAffected);
    bool ReconectaServidor(int cantidadIntentos, const QString& mensaje);

    RestrictedViewContext viewContext() const;
    // False when the open failed and was not passed over (see AbrirRecordset).
    bool abrir(QString& sentenciaSQL, ado::Recordset& lrcs, const ado::Connection* conexionActiva, long cursorType,
               long lockType, long options, bool convOracle, bool silencioso);
    [[noreturn]] void terminaPrograma();
    // After a reopen on a new session: locks moved, listeners told.
    void alReabrir();
    int avisoOperador(const core::VbError& e) const;
    void buildServerText();
    bool loginStep();

    vexalon2::Utiles utiles_;
    bool ConfidencialidadActiva = false;
    bool PreguntaAbierta = false;
    int IntentosExisteEnTabla = 0;
    int IntentosAbrirRecordset = 0;
    int IntentosAsegurarConexion = 0;
};

// Told after a database object's connection was opened again on a new
// session (a lost link won back), once the locks it held were moved to it:
// the windows then look at what they hold. Told on the window thread, from
// inside the statement that met the loss; a listener that needs the
// database waits for that statement's handler to end.
using AvisoReconexion = std::function<void(DB_Dll&)>;
int suscribeReconexion(AvisoReconexion aviso);
void cancelaReconexion(int id);

// The main database object, created on first use.
DB_Dll& gBaseDatos();
// Releases it (at shutdown); a later use creates a new one.
void releaseBaseDatos();

// Whether a row exists, through the restricted views, on the main object.
bool ExisteEnTablaSS(const QString& tabla, const QString& valorBuscado, const QString& campo = QStringLiteral("Codigo"),
                     ado::Recordset* lrcs = nullptr, int tipodato = 8, const QString& condicion = {},
                     bool soloLectura = true);

// Records a failed statement as a row of AUX_ERR; failures are passed over.
// An empty process text is replaced by the program's name.
void GrabaAuxErr(const QString& sql, const QString& proceso, long numero, const QString& descripcion,
                 DB_Dll& base = gBaseDatos());
// Where GrabaAuxErr takes the logged-in application user from (the program
// installs it; empty until then).
void setUsuarioLogeadoSource(std::function<QString()> source);

// Plain messages for the usual errors of saving a record (wrong type, Null,
// duplicate key); 4, 5 or 3 when the general dialog was answered so, else 0.
int MensajeErrorGrabacion(const core::VbError& error, const QString& campo);

} // namespace db
