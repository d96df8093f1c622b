#pragma once
// The statements of the count sheets, as pure functions: the header and line
// writers, the sheet delete, the edit locks, the stock queries and the
// recalculation. Every value that comes from a user or a file reaches the
// text through the quoting functions (apostrophes doubled), and sheet
// numbers only as validated integers.
#include <QString>
#include <QStringList>

#include <optional>

class QDate;

namespace counts {

// Columns of the sheet grid: row 0 holds the titles, column 0 is fixed.
namespace col {
inline constexpr int Articulo = 1;
inline constexpr int Descripcion = 2;
inline constexpr int Unidad = 3;
inline constexpr int Stock = 4;
inline constexpr int Conteo1 = 5;
inline constexpr int Conteo2 = 6;
inline constexpr int Diferencia = 7;
inline constexpr int Id = 8;
inline constexpr int Barra = 9;
inline constexpr int Familia = 10;
inline constexpr int Costo = 11;
inline constexpr int Cantidad = 12;   // columns of a laid-out grid
} // namespace col

// The edit box's field for a grid column ("" for 0, 3 and numbers outside 1..11).
QString campoDeColumna(int columna);

// A sheet number as typed: a whole number from 1 to 2147483647, blanks
// around it allowed; nothing else.
std::optional<qint64> numeroPlanilla(const QString& texto);
inline constexpr char kMensajeNumeroInvalido[] = "El Número de Planilla debe ser un número entero positivo.";

// The longest count a grid cell holds, and the refusals of a typed count.
inline constexpr int kLargoMaximoConteo = 12;
inline constexpr char kMensajeConteoLargo[] = "El conteo ingresado es demasiado largo: admite hasta 12 caracteres.";
inline constexpr char kMensajeConteoNoNumero[] = "El conteo ingresado debe ser un número.";
inline constexpr char kMensajeConteoDecimales[] = "El conteo ingresado admite hasta 4 decimales.";

// The sheet number zero-filled to eight digits, as lock rows keep it. A new
// sheet's number must fit those eight digits, or its lock could not be kept.
QString numeroBloqueo(qint64 planilla);
inline constexpr qint64 kMayorNumeroPlanilla = 99999999;
inline constexpr char kMensajeNumeroGrande[] = "El Número de Planilla no puede ser mayor que 99.999.999.";
// A write over the lines or the header while the window shows no sheet.
inline constexpr char kMensajeSinPlanilla[] =
    "La ventana no muestra ninguna planilla: escriba su número en \"Planilla Nro:\" y presione Enter.";
// A new sheet whose number another workstation stored meanwhile: never
// written into as new.
inline constexpr char kMensajePlanillaYaExiste[] =
    "La planilla %1 ya existe: otra estación de trabajo la grabó mientras ésta la preparaba. Para trabajar en "
    "ella, escriba su número en \"Planilla Nro:\" y presione Enter; para una planilla nueva, escriba otro número.";
// A stored sheet opened because its number stood in "Planilla Nro:" without
// Enter when a header box was accepted or a command was given.
inline constexpr char kMensajeAbiertaPorNumero[] =
    "Se abrió la planilla %1, cuyo número estaba escrito en \"Planilla Nro:\" sin presionar Enter. Revísela y, "
    "si corresponde, vuelva a dar la orden.";
// A new sheet's first typed line with no depot accepted.
inline constexpr char kMensajeSinDeposito[] =
    "La planilla nueva todavía no tiene depósito: escríbalo en \"Depósito:\" y presione Enter.";
// An article typed on a new line that the sheet already has.
inline constexpr char kMensajeArticuloRepetido[] =
    "El artículo %1 ya está en la planilla: cargue su conteo en el renglón que ya tiene.";

// ---- Store ----------------------------------------------------------------------

// The observations as the header keeps them: trimmed, without apostrophes.
QString observacionesGrabables(const QString& observaciones);
// EXEC ABM_InventariosCab  'V', n,'yyyymmdd','depot','obs',1|0,''
// (observations without apostrophes; the depot as typed, trimmed: the other
// programs that read the header take it in that form).
QString sqlEncabezado(const QString& abm, qint64 planilla, const QString& fechaAAAAMMDD, const QString& deposito,
                      const QString& observaciones, bool finalizada);
// EXEC ABM_Inventarios 'V',n,'article',unit,stock,c1,c2,cost; the numbers
// are SQL number literals already.
QString sqlDetalle(const QString& abm, qint64 planilla, const QString& articulo25, const QString& unidad,
                   const QString& stock, const QString& conteo1, const QString& conteo2, const QString& costo);
// The six statements of a sheet delete, each beginning with a blank. The
// lock row goes only when it is free or `dueno`'s: another workstation's
// lock is never removed by this one.
QStringList sqlBorraPlanilla(qint64 planilla, const QString& dueno);
// The header's state read before a delete or a closing, with the date and
// depot as stored.
QString sqlEstadoPlanilla(qint64 planilla);

// The line query that tests for lines, and the grid's query.
QString sqlHayLineas(qint64 planilla);
QString sqlGrillaPlanilla(qint64 planilla);
QString sqlCabecera(qint64 planilla);

// A stored line's cell: "UPDATE PL_CONTARIOS SET <field> = <value>[, diferencia = <d>] WHERE ID = <id>".
// `valorSql` is a literal already; a count takes the line's difference
// with it, computed in the statement from the count written and the stock
// the line stores (expresionDiferencia).
QString sqlActualizaCelda(const QString& campo, const QString& valorSql, qint64 id);
// Whether a grid field is a column of the lines table that a cell may write
// (the key and the article's own data are not).
bool campoGrabable(const QString& campo);
// The field as the grid's map spells it ("" when the map has no such field).
QString campoDelMapa(const QString& campo);
// How a value of the field goes into a statement: numbers by the locale
// ("" is 0), texts between apostrophes (an empty one is NULL, the article
// in its 25-character stored form). Empty for fields that are not stored.
QString valorSqlCampo(const QString& campo, const QString& valor);

// ---- Locks ------------------------------------------------------------------------

QString sqlTomaBloqueo(qint64 planilla, const QString& dueno);
// Takes a free row (no holder, or this one) for the owner.
QString sqlOcupaBloqueoLibre(qint64 planilla, const QString& dueno);
// An administrator's take-over: the row names the new holder.
QString sqlTomaControlBloqueo(qint64 planilla, const QString& dueno);
// Changes nothing, but holds the sheet's lock row for the transaction it
// runs in: what is read of the lock afterwards stays so until the commit.
QString sqlRetieneBloqueo(qint64 planilla);
QString sqlLeeBloqueo(qint64 planilla);
// Frees the owner's locks, but those recorded under another session of the
// same owner (the same clerk's program open twice on one computer) when
// `sesion`, this workstation's, is given.
QString sqlLiberaBloqueos(const QString& dueno, const QString& sesion = QString());
// What keeps a statement on `tabla`'s lock rows off those of another
// session of the owner (empty without a session).
QString condicionSinOtraSesion(const QString& tabla, const QString& dueno, const QString& sesion);
// A lock whose holder is gone passes to `dueno`, checked by the holder it
// still names (two workstations that find it free cannot both take it).
QString sqlOcupaBloqueoDe(qint64 planilla, const QString& dueno, const QString& anterior);
// The session behind a sheet's lock (AUX_BLOQUEO_SESION): recorded when the
// lock is taken, read to tell whether its holder still runs, dropped with
// the owner's locks.
QStringList sqlRegistraSesionBloqueo(qint64 planilla, const QString& dueno, const QString& sesion);
QString sqlLeeSesionBloqueo(qint64 planilla);
QString sqlLiberaSesionesBloqueo(const QString& dueno, const QString& sesion = QString());

// ---- Stock --------------------------------------------------------------------------

// The stock now: by depot, over all depots (empty depot) or, in the
// units/kg mode, from STK_STOCK_UDKG. Codes in their stored forms.
QString sqlStockActual(const QString& articulo25, const QString& unidad4, const QString& deposito4, bool todosLosDepositos,
                       bool unidadesKg);
// The stock at the end of a day: movements before the next day, of every
// unit (the units/kg mode's, as STK_STOCK_UDKG sums them) or of one unit
// (the unit the stock now keys by).
QString sqlStockAFecha(const QString& articulo25, const QString& deposito4, const QDate& fecha);
QString sqlStockAFecha(const QString& articulo25, const QString& unidad4, const QString& deposito4, const QDate& fecha);
// The set forms of the two: one row per article (and unit, where the
// one-article form names one) with its code first, for the articles of
// `lista` (their stored codes as quoted literals, joined by commas), or for
// the whole depot when it is empty. The sums are left to the engine's
// grouping, as the one-article form leaves them.
QString sqlStocksActuales(const QString& lista, const QString& deposito4, bool todosLosDepositos, bool unidadesKg);
QString sqlStocksAFecha(const QString& lista, const QString& deposito4, const QDate& fecha, bool unidadesKg);
// The articles (of `lista`, or all) whose supplier account is marked as
// shared with the group company.
QString sqlArticulosDeProveedorCompartido(const QString& lista);

// The header's date of a recalculation, and one line's new stock with its
// difference, computed in the statement from that stock and the counts the
// line stores.
QString sqlFechaCabecera(qint64 planilla, const QDate& fecha);
QString sqlStockLinea(const QString& stockSql, qint64 id);

} // namespace counts
