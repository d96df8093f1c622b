/*
 * Builds the SQL text for searching, for checking duplicates and for adding rows, and runs none of
 * it. Values go through sentenciaTexto, which doubles apostrophes, while table names, column
 * names, the filter and the date expression are pasted as they come and must already be valid SQL.
 * The duplicate check takes two steps: sentenciaDuplicado asks for a wide set of candidates and
 * detalleRepetido decides on each. Column order is shared between columnasInputs and
 * sentenciasInputs, which pair names and values by position.
 */
#include "codebox/sentencias.h"

#include "db/quoting.h"
#include "platform/companion/utiles.h"
#include "platform/vb/convert.h"

#include <initializer_list>

namespace codebox {

namespace {

// The text inside its apostrophes, apostrophes doubled.
QString sentenciaTexto(const QString& texto) {
    // The outer apostrophes are cut off so that callers can put wildcards or more text inside the
    // same literal.
    const QString q = db::quoteText(texto);
    return q.mid(1, q.size() - 2);
}

bool sentenciaEs(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

} // namespace

QString patronBusqueda(const QString& buscar) {
    QString b = buscar;
    // Words match in the order typed with anything between them: "juan perez" becomes
    // "juan%perez". An empty search leaves "%%" in the statement, which matches any text that is
    // not null.
    b.replace(QLatin1Char(' '), QLatin1Char('%'));
    return sentenciaTexto(b);
}

QString sentenciaBusqueda(const ConsultaBusqueda& b) {
    const QString B = patronBusqueda(b.buscar);
    // A price list takes precedence over the table: once idLista is given, the search runs on
    // articles joined to their prices, and b.tabla, b.descripcion and b.codigo are ignored.
    if (!b.idLista.trimmed().isEmpty())
        return QStringLiteral("select top 100 DESCRIPCION, v_ma_articulos.IDarticulo from v_ma_articulos inner join "
                              "v_ma_precios on v_ma_articulos.idarticulo = v_ma_precios.idarticulo and idlista = '") +
               sentenciaTexto(FmtLeerCodigo(b.idLista, 4)) +
               QStringLiteral("'   where (v_ma_articulos.idarticulo like '%") + B +
               QStringLiteral("%' or Descripcion like '%") + B + QStringLiteral("%')  ") + b.filtro +
               QStringLiteral(" order by DESCRIPCION ");
    // One column serves as both description and code here, so it is selected once and grouped to
    // show each name a single time. b.filtro is not applied in this branch.
    if (sentenciaEs(b.tabla, "MA_MODELOS"))
        return QStringLiteral("select top 100 NOMBRE from MA_MODELOS where NOMBRE like '%") + B +
               QStringLiteral("%'  GROUP BY NOMBRE ");
    // The parentheses around the two like tests are needed because filtro begins with "and";
    // without them it would bind to the second test alone, and rows matching by description would
    // escape the filter.
    return QStringLiteral("select top 100 ") + b.descripcion + QLatin1Char(',') + b.codigo + QStringLiteral(" from ") +
           b.tabla + QStringLiteral(" where (") + b.descripcion + QStringLiteral(" like '%") + B +
           QStringLiteral("%' or ") + b.codigo + QStringLiteral(" like '%") + B + QStringLiteral("%' )  ") + b.filtro +
           QStringLiteral(" order by ") + b.descripcion;
}

QString FmtLeerCodigo(const QString& codigo, int largo) {
    const int ancho = largo > 0 ? largo : int(codigo.size());
    // Numeric codes are right-aligned to the width and cut when longer: with width 4, "12" gives "
    // 12" and "12345" gives "1234". Others, such as "A1", are just trimmed. A width of 0 or less
    // means the length of the code as passed.
    if (vb::IsNumeric(vb::Value(codigo)) && !codigo.trimmed().isEmpty()) {
        const QString t = codigo.trimmed();
        if (t.size() >= ancho)
            return t.left(ancho);
        return QString(ancho - t.size(), QLatin1Char(' ')) + t;
    }
    return codigo.trimmed();
}

// A row comes back when the user has the task, so the caller needs only to see whether the result
// is empty.
QString sentenciaTarea(const QString& tarea, const QString& usuario) {
    return QStringLiteral("SELECT tarea FROM ta_tareas where tarea = '") + sentenciaTexto(tarea) +
           QStringLiteral("' and usuario = '") + sentenciaTexto(usuario) + QStringLiteral("'");
}

QString sentenciaDuplicado(const QString& tabla, const QString& descripcion, const QString& texto) {
    // Every character of the cleaned text, in order, with anything between:
    // the cleaning only takes characters out, so each stored description it
    // can match is among the rows. The text's own wildcards are literal.
    QString patron = QStringLiteral("%");
    // A cleaned text "5_A" gives "%5%[_]%A%". The brackets make a wildcard character match itself
    // in a SQL Server like.
    for (const QChar c : descripcionAlta(texto).trimmed()) {
        if (c == u'%' || c == u'_' || c == u'[')
            patron += u'[' + QString(c) + u']';
        else
            patron += c;
        patron += u'%';
    }
    return QStringLiteral("SELECT ") + descripcion + QStringLiteral(" FROM ") + tabla + QStringLiteral(" where ") +
           descripcion + QStringLiteral(" like '") + sentenciaTexto(patron) + QStringLiteral("' ");
}

// Makes the exact comparison that the wide pattern of sentenciaDuplicado cannot. Both sides get
// the same cleaning, so a stored text and a typed one that differ in case or in removed characters
// count as equal.
bool detalleRepetido(const QString& guardado, const QString& texto) {
    return descripcionAlta(guardado).trimmed().compare(descripcionAlta(texto).trimmed(), Qt::CaseInsensitive) == 0;
}

// Codes padded by FmtLeerCodigo begin with a blank when shorter than their width. At width 4 this
// takes in 1 to 999 and, among the full-width ones, those from 9000 to 9999.
QString sentenciaCodigosNumericos(const QString& tabla, const QString& codigo) {
    return QStringLiteral("SELECT ") + codigo + QStringLiteral(" FROM ") + tabla + QStringLiteral(" where (left(") +
           codigo + QStringLiteral(",1) = ' ' or left(") + codigo + QStringLiteral(",1) = '9') ");
}

QString sentenciaAlta(const QString& tabla, const QString& codigo, const QString& descripcion,
                      const QString& nuevoCodigo, const QString& nuevaDescripcion, const QString& cuenta,
                      const QString& hoy) {
    const QString cabeza = QStringLiteral("INSERT INTO ") + tabla + QLatin1Char('(') + codigo + QLatin1Char(',') + descripcion;
    // The last apostrophe is left open on purpose: each return below closes it in its own way,
    // before further values or the final parenthesis. A new branch has to close it too.
    const QString valores = QStringLiteral("'") + sentenciaTexto(nuevoCodigo) + QStringLiteral("','") +
                            sentenciaTexto(nuevaDescripcion);
    // This table takes four more columns with fixed values. hoy goes in without apostrophes, so it
    // must be a complete SQL expression.
    if (sentenciaEs(tabla, "V_TA_Cpra_Vta"))
        return cabeza + QStringLiteral(",CantidadDias,HabilitadoPara,DtoMaximo,FechaHora_Grabacion) VALUES (") + valores +
               QStringLiteral("',1,'VC',100,") + hoy + QStringLiteral(")");
    if (sentenciaEs(tabla, "V_MA_MANTENIMIENTOS"))
        return cabeza + QStringLiteral(", CUENTA) VALUES (") + valores + QStringLiteral("','") +
               sentenciaTexto(cuenta.trimmed()) + QStringLiteral("')");
    return cabeza + QStringLiteral(") VALUES (") + valores + QStringLiteral("')");
}

// Reads one existing row, the first by id, from the inputs table that goes with the reason table.
// Other tables give an empty string, which callers must not run.
QString sentenciaModeloInputs(const QString& tabla) {
    if (sentenciaEs(tabla, "V_TA_MotivoVta"))
        return QStringLiteral("SELECT top 1 * FROM V_TA_Input_Ventas order by idMotivoVta asc");
    if (sentenciaEs(tabla, "V_TA_MotivoCpra"))
        return QStringLiteral("SELECT top 1 * FROM V_TA_Input_compras order by idMotivoCpra asc");
    return {};
}

// The order is a contract: sentenciasInputs takes valores[i] for the i-th name, so a column moved
// or inserted here shifts the values of whoever fills that list. There are 25 common names, then 4
// for sales or 5 for any other table, making 29 or 30.
QStringList columnasInputs(const QString& tabla) {
    QStringList c{QStringLiteral("Repuestos"),       QStringLiteral("Servicios"),      QStringLiteral("Otros"),
                  QStringLiteral("V_DFI_CTAVTA"),    QStringLiteral("V_DFI_IMPINT"),   QStringLiteral("V_DFI_PERCIB"),
                  QStringLiteral("V_DFI_PERCIVA"),   QStringLiteral("V_DFI_PERCGAN"),  QStringLiteral("V_DFI_DESCUENTO"),
                  QStringLiteral("C_CFI_CTACPRA"),   QStringLiteral("C_CFI_IMPINT"),   QStringLiteral("C_CFI_PERCIB"),
                  QStringLiteral("C_CFI_PERCIVA"),   QStringLiteral("C_CFI_PERCGAN"),  QStringLiteral("C_CFI_DESCUENTO"),
                  QStringLiteral("PG_DESCUENTO"),    QStringLiteral("PG_RETGAN"),      QStringLiteral("PG_RETIB"),
                  QStringLiteral("PG_RETIVA"),       QStringLiteral("PG_ANTICIPOS"),   QStringLiteral("CB_DESCUENTO"),
                  QStringLiteral("CB_RETGAN"),       QStringLiteral("CB_RETIB"),       QStringLiteral("CB_RETIVA"),
                  QStringLiteral("CB_ANTICIPOS")};
    if (sentenciaEs(tabla, "V_TA_MotivoVta"))
        c << QStringLiteral("DFI_IVARI") << QStringLiteral("DFI_IVARNI") << QStringLiteral("COSTO_MERCADERIA")
          << QStringLiteral("V_DFI_IMPITC");
    else
        c << QStringLiteral("CFI_IVARI") << QStringLiteral("CFI_IVARNI") << QStringLiteral("C_CFI_IMPITC")
          << QStringLiteral("CFI_IVARI1") << QStringLiteral("CFI_IVARI2");
    return c;
}

QStringList sentenciasInputs(const QString& tabla, const QString& nuevoCodigo, const QStringList& valores) {
    const bool ventas = sentenciaEs(tabla, "V_TA_MotivoVta");
    const QStringList columnas = columnasInputs(tabla);
    QString lista = ventas ? QStringLiteral(" ( [IdMotivoVta]") : QStringLiteral("                  ([IdMotivoCpra]");
    lista += QStringLiteral(",[CondIva]");
    for (const QString& c : columnas)
        lista += QStringLiteral(",[") + c + QLatin1Char(']');
    lista += QLatin1Char(')');
    QStringList out;
    // One INSERT is made for each CondIva from 1 to 8, with the same values otherwise. The number
    // is padded to four characters, "   1", the same form FmtLeerCodigo gives at width 4.
    for (int cond = 1; cond <= 8; ++cond) {
        QStringList v{nuevoCodigo, QStringLiteral("   ") + QString::number(cond)};
        // A short valores is filled up with empty texts and extra entries are ignored, so the
        // number of values matches the column list in either case.
        for (int i = 0; i < columnas.size(); ++i)
            v << (i < valores.size() ? valores[i] : QString());
        QString s = ventas ? QStringLiteral("INSERT INTO [dbo].[V_TA_Input_Ventas]") : QStringLiteral("INSERT INTO V_TA_Input_Compras ");
        s += lista;
        s += ventas ? QStringLiteral(" Values  (") : QStringLiteral(" vALUES           (");
        for (int i = 0; i < v.size(); ++i) {
            const QString lit = QLatin1Char('\'') + sentenciaTexto(v[i]) + QLatin1Char('\'');
            if (ventas)
                s += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" ,")) + lit;
            else
                s += (i == 0 ? QStringLiteral("  ") : QStringLiteral("  ,")) + lit;
        }
        s += ventas ? QStringLiteral(")") : QStringLiteral("  )");
        out << s;
    }
    return out;
}

// The stored name is trimmed in SQL but usuario is not trimmed here, so one passed with leading
// blanks finds nothing.
QString sentenciaVendedor(const QString& usuario) {
    return QStringLiteral("SELECT * FROM ta_USUARIOS where LTRIM(RTRIM(NOMBRE)) = '") + sentenciaTexto(usuario) +
           QStringLiteral("'");
}

// Gives the task code tied to adding rows in a table, in the form sentenciaTarea takes. The name
// is compared trimmed and in any case, and a table outside the lists gives an empty string.
QString tareaAlta(const QString& tabla) {
    for (const char* t : {"TA_ESTADOS", "TA_CCOSTO", "TA_CLASIFICACIONES", "TA_TIPOVEHICULO", "TA_MARCAVEHICULO",
                          "TA_PAISES", "TA_TIPICOS", "TA_TIPODOCUMENTO", "V_TA_Bancos", "V_Ta_Cajas", "V_TA_Categoria",
                          "V_TA_Cpra_Vta", "V_TA_DEPOSITO", "V_TA_DESTINO", "V_TA_MotivoCpra", "V_TA_MotivoStock",
                          "V_TA_MotivoVta", "V_TA_Origen", "V_TA_Rubros", "V_TA_STATUS", "V_TA_Tecnicos",
                          "V_TA_TIPOACEITES", "V_TA_TipoArticulo", "V_TA_Unidad", "V_TA_UnidadNegocio"})
        if (sentenciaEs(tabla, t))
            return QStringLiteral("D010301");
    if (sentenciaEs(tabla, "V_MA_MANTENIMIENTOS"))
        return QStringLiteral("D010180");
    if (sentenciaEs(tabla, "V_TA_VENDEDORES"))
        return QStringLiteral("D010160");
    return {};
}

int anchoCodigoAlta(const QString& tabla) { return sentenciaEs(tabla, "V_MA_MANTENIMIENTOS") ? 25 : 4; }

// sentenciaDuplicado and detalleRepetido both rely on this cleaning and trim its result again, so
// blanks left at the ends do not count. The duplicate pattern holds as long as the cleaning only
// removes characters; a change that replaced some would make it miss stored rows.
QString descripcionAlta(const QString& texto) {
    const vexalon2::Utiles u;
    return u.QuitaCaracteres(u.CompletaTexto(texto.trimmed(), 50), QStringLiteral(","), QStringLiteral("'"));
}

} // namespace codebox
