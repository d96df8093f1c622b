/*
 * Prepares a database and a Planilla for each test, and gives tests short calls that write rows
 * straight into the tables without passing through the Planilla under test. SetUp sets the logged
 * user and the stock flag, seeds the master tables and only then builds p_ over grilla_. The user
 * and the flag are globals that outlive a test, so TearDown puts them back. A derived fixture
 * calls this SetUp first and asks listo() before adding its own rows.
 */
#pragma once
// The suite's schema on SQLite or PostgreSQL with the main database object
// open, two depots, a few articles, and a count sheet over an in-memory
// grid; helpers write sheets, lines, locks and stock movements.
#include "app/globals.h"
#include "app/settings_fixture.h"
#include "counts/planilla.h"
#include "platform/companion/globales.h"

#include <initializer_list>
#include <memory>

namespace planillatest {

// A grid cell's number, read in the workstation's locale.
inline double num(const QString& celda) { return vexalon2::gUtiles().TextoANumero(celda).toDouble(); }
// "yyyy-mm-dd[ hh:mm:ss]" as the date literal the program writes.
inline QString fechaSql(const QString& iso) {
    // The length picks the form: "2024-01-31" has 10 characters and becomes {d '2024-01-31'},
    // while "2024-01-31 08:30:00" is longer and becomes {ts '2024-01-31 08:30:00'}.
    return iso.size() > 10 ? QStringLiteral("{ts '%1'}").arg(iso) : QStringLiteral("{d '%1'}").arg(iso);
}
// The helpers below store article codes and barcodes in this form, so a query written in a test
// must pass its code through here as well to find the row.
inline QString cod25(const QString& c) { return vexalon2::gUtiles().CompletaCodigo(c, 25); }
// Doubles inner quotes before adding the outer ones: D'Or becomes 'D''Or'.
inline QString q(const QString& s) { return QStringLiteral("'") + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) + QStringLiteral("'"); }

class PlanillaEnMotores : public settingstest::EnMotores {
protected:
    void SetUp() override {
        settingstest::EnMotores::SetUp();
        // The base may have skipped the test or failed to open the database. Seeding would then
        // run without one, so p_ stays null.
        if (IsSkipped() || HasFatalFailure())
            return;
        app::gUsuarioLogeado = QStringLiteral("CLARA");
        app::gUsaStockUdKg = false;
        // CLARA, the logged user, is no administrator and JEFE is one, so a test can switch
        // gUsuarioLogeado to try either right.
        sql(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('CLARA', 'VEXA', 0)"));
        sql(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('JEFE', 'VEXA', 1)"));
        sql(QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'Central')"));
        sql(QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   2', 'Norte')"));
        sql(QStringLiteral("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('   5', 'Marca')"));
        articulo(QStringLiteral("101"), QStringLiteral("Yerba"), QStringLiteral("7790001000011"));
        articulo(QStringLiteral("102"), QStringLiteral("Azucar"), QStringLiteral("7790001000028"));
        articulo(QStringLiteral("103"), QStringLiteral("Harina"), QStringLiteral("7790001000035"));
        p_ = std::make_unique<counts::Planilla>(grilla_);
    }
    void TearDown() override {
        p_.reset();
        app::gUsuarioLogeado.clear();
        app::gUsaStockUdKg = false;
    }
    // A return inside the base SetUp ends only that function, so a derived SetUp has to ask this
    // before it goes on.
    bool listo() const { return !IsSkipped() && !HasFatalFailure(); }

public:
    void sql(const QString& texto) const { bd_.exec(texto); }
    vb::Value valor(const QString& texto) const { return bd_.valor(texto); }
    double numero(const QString& texto) const {
        const vb::Value v = bd_.valor(texto);
        // NULL becomes -999 so that it cannot pass for a real 0 in a comparison.
        return v.isNull() ? -999 : v.toDouble();
    }

    // cuenta goes into the statement as it comes, which lets the default be the word NULL; a
    // caller with a text value quotes it first.
    void articulo(const QString& codigo, const QString& descripcion, const QString& barra,
                  const QString& cuenta = QStringLiteral("NULL")) {
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDUNIDAD, IDTIPO, IDFAMILIA, "
                           "PRESENTACION, COSTO, CUENTAPROVEEDOR) VALUES (%1, %2, %3, 'UN', '   5', 'F1', '1kg', 2.5, %4)")
                .arg(q(cod25(codigo)), q(descripcion), q(cod25(barra)), cuenta));
    }
    // The depot is quoted but not padded, so it must come in its stored form, such as "   1".
    void cabecera(qint64 n, const QString& deposito = QStringLiteral("   1"), const QString& fecha = QStringLiteral("2024-01-31"),
                  int finalizada = 0, int consolidado = 0, const QString& ajuste = QString()) {
        sql(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, CONSOLIDADO, "
                           "AJUSTESTOCK) VALUES (%1, %2, %3, 'obs', %4, %5, %6)")
                .arg(n)
                .arg(fechaSql(fecha), q(deposito))
                .arg(finalizada)
                .arg(consolidado)
                .arg(q(ajuste)));
    }
    // The difference uses the second count when it is not zero, otherwise the first. With stock 10
    // and c1 8 it is -2; adding c2 12 makes it 2.
    qint64 linea(qint64 n, const QString& art, double stock, double c1 = 0, double c2 = 0) {
        sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, DIFERENCIA, "
                           "COSTO) VALUES (%1, %2, 'UN', %3, %4, %5, %6, 1)")
                .arg(n)
                .arg(q(cod25(art)))
                .arg(stock)
                .arg(c1)
                .arg(c2)
                .arg((c2 != 0 ? c2 : c1) - stock));
        // The highest ID is the new line's as long as IDs grow and nobody else inserts in between.
        return qint64(numero(QStringLiteral("SELECT MAX(ID) FROM PL_CONTARIOS")));
    }
    void movimiento(const QString& art, const QString& deposito, const QString& fecha, double cantidad, int anulado = 0) {
        // Static, so numbers go on rising across the tests of one run and two movements never
        // share a voucher number.
        static int numeroMovimiento = 0;
        sql(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, IDUNIDADBASE, "
                           "ANULADO) VALUES ('AJP', %1, %2, %3, %4, %5, 'UN', %6)")
                .arg(q(QString::number(++numeroMovimiento)), q(cod25(art)), q(deposito), fechaSql(fecha))
                .arg(cantidad)
                .arg(anulado));
    }
    void bloqueo(qint64 n, const QString& usuario) {
        // A null usuario writes a lock row without an owner (NULL), while an empty but not null
        // string writes an empty text.
        sql(QStringLiteral("INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA, USUARIO) VALUES ('INVE', '0000', %1, 'X', %2)")
                .arg(q(counts::numeroBloqueo(n)), usuario.isNull() ? QStringLiteral("NULL") : q(usuario)));
    }
    QString duenoDe(qint64 n) const {
        return valor(QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE WHERE NUMERO = %1").arg(q(counts::numeroBloqueo(n)))).text();
    }
    // The messages shown so far, and forgets them.
    std::vector<ui::Shown> mensajes() {
        // Copied before clear(), which would otherwise take the messages away before the caller
        // sees them.
        auto m = ui_->messages();
        ui_->clear();
        return m;
    }
    // A row of the grid from its cells 1 to 11.
    void fila(int r, std::initializer_list<QString> celdas) {
        // Grows the grid only when needed: row 3 of a two-row grid makes it four rows. Column 0 is
        // left alone.
        if (grilla_.Rows() <= r)
            grilla_.setRows(r + 1);
        int c = 1;
        for (const QString& s : celdas)
            grilla_.setTextMatrix(r, c++, s);
    }

    // Declared before p_, so it is destroyed after the Planilla that works on it.
    ctl::FlexGrid grilla_;
    std::unique_ptr<counts::Planilla> p_;
};

} // namespace planillatest

#define PLANILLA_ON_ENGINES(Suite) SETTINGS_ON_ENGINES(Suite)
