// The clerk's writes into an open sheet when another workstation changed or
// holds it: a sheet merged elsewhere takes none of them and is shown
// read-only; a sheet whose header another workstation holds past the lock
// wait is waited for once and told once, in Spanish, and the write goes
// through once it is free; a write whose server session ends at any of its
// statements stores all of itself or nothing, and goes through repeated.
#include "counts/carga.h"
#include "counts/espera_bloqueo.h"
#include "counts/papel_consolida_dia.h"
#include "counts/revalorizacion.h"
#include "planilla_fixture.h"
#include "planillas_guardadas.h"
#include "platform/vb/convert.h"
#include "support/corte_sesion.h"
#include "support/helpers.h"
#include "support/papeles.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace escriturastest {

using planillatest::cod25;
using planillatest::q;

constexpr char kTituloOperador[] = "Aviso al operador...";

// A text the clerk reads names no engine error: the engine's own words stay
// out of what is shown.
::testing::AssertionResult sinTextoDelMotor(const QString& t) {
    for (const char* palabra : {"lock timeout", "database is locked", "canceling", "terminating connection"})
        if (t.contains(QLatin1String(palabra), Qt::CaseInsensitive))
            return ::testing::AssertionFailure() << t.toStdString();
    if (t.contains(QLatin1String("ERROR")) || t.contains(QLatin1String("FATAL")))
        return ::testing::AssertionFailure() << t.toStdString();
    return ::testing::AssertionSuccess();
}

// One write of the clerk into the open sheet: how the refusal wraps its
// reason (the reason goes between `antes` and `despues`), whether what it
// should have stored is there, and what it says when it goes through.
struct Escritura {
    const char* nombre;
    std::function<void()> escribe;
    QString antes, despues;
    std::function<bool()> grabada;
    QStringList alGrabar;
};

class EscriturasPlanilla : public planillatest::PlanillaEnMotores {
protected:
    void SetUp() override {
        PlanillaEnMotores::SetUp();
        if (!listo())
            return;
        // The depot's stock of 101 on any day after the 10th of January 2024.
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), 6);
    }
    bool pg() const { return GetParam() == sql::Engine::PostgreSQL; }

    // Sheet `n` of depot 1 on 31/01/2024, lines of 101 and 102 (stock 10,
    // count 7 each), opened at CAJA1 as the window opens it (its lock taken).
    void abre(qint64 n) {
        cabecera(n);
        linea(n, QStringLiteral("101"), 10, 7);
        linea(n, QStringLiteral("102"), 10, 7);
        p_ = std::make_unique<counts::Planilla>(grilla_);
        p_->Equipo = QStringLiteral("CAJA1");
        p_->IdInventario = QString::number(n);
        p_->AsignarDatos();
        ASSERT_FALSE(p_->ErrorValidacion);
        ASSERT_EQ(grilla_.Rows(), 3);
        grilla_.setCols(12);
        n_ = n;
    }

    // What is stored of the sheets (all of them, or only `n`): headers and
    // lines, read on a connection of the test's own.
    QString foto(qint64 n = 0) const {
        return planillatest::planillasGuardadas(bd_.texto(bd_.base),
                                                n ? QStringLiteral(" WHERE IDINVENTARIO = %1").arg(n) : QString());
    }
    // The texts shown so far (message boxes), forgotten with what was
    // scripted and not used.
    QStringList textos() {
        QStringList t;
        for (const ui::Shown& m : mensajes())
            t << m.text;
        return t;
    }
    // The sheet shown read-only, nothing that writes into it offered.
    ::testing::AssertionResult soloLectura() const {
        const counts::EstadoControles& k = p_->controles;
        const bool abierto = k.numeroHabilitado || k.fechaHabilitada || k.depositoHabilitado || k.filtrarHabilitado
                             || k.cerrarHabilitado || k.importarHabilitado || k.borrarHabilitado;
        if (p_->PlanillaFinalizada && !abierto)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "PlanillaFinalizada " << p_->PlanillaFinalizada << ", number " << k.numeroHabilitado << ", date "
               << k.fechaHabilitada << ", depot " << k.depositoHabilitado << ", load " << k.filtrarHabilitado
               << ", close " << k.cerrarHabilitado << ", import " << k.importarHabilitado << ", delete "
               << k.borrarHabilitado;
    }

    // ---- The clerk's writes into the open sheet n_ -----------------------------------------
    void conteo() {
        grilla_.setRow(1);
        grilla_.setCol(counts::col::Conteo1);
        p_->TxtEdit.Text = QStringLiteral("9");
        p_->txtEditKeyDown(13);
    }
    void lineaNueva() {
        const int r = grilla_.Rows();
        fila(r, {QStringLiteral("103"), QStringLiteral("desc"), QStringLiteral("UN"), QStringLiteral("10"), QStringLiteral("2"),
                 QStringLiteral("0"), QString(), QString(), QString(), QString(), QStringLiteral("1")});
        grilla_.setRow(r);
        p_->TxtEdit.Text = QStringLiteral("103");
        p_->TxtEdit.DataField = QStringLiteral("IDARTICULO");
        p_->UpdateaCampo(p_->TxtEdit, true);
    }
    void fechaNueva() {
        counts::CampoTexto fecha;
        fecha.DataField = QStringLiteral("Fecha");
        fecha.Text = QStringLiteral("15/01/2024");
        p_->CampoValida(fecha);
    }
    void eliminaRenglon() {
        grilla_.setRow(1);
        grilla_.setRowSel(1);
        p_->EliminaRenglones();
    }
    void leeStock() { counts::LeerStock(*p_); }
    void observaciones() { p_->GrabaObservaciones(n_, QStringLiteral("Revisado")); }
    void encabezado() {
        p_->Obs = QStringLiteral("Cabecera nueva");
        p_->ActualizaEncabezado(QStringLiteral("V"));
    }
    void carga() {
        p_->filtros.StockDesde = QStringLiteral("0");
        p_->filtros.StockHasta = QStringLiteral("0");
        counts::CargarArticulos(*p_);
    }
    void borra() { p_->ActualizarDatos(); }

    // ---- What each stores ------------------------------------------------------------------
    double de(const char* articulo, const char* campo) const {
        return numero(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %2 AND IDARTICULO = %3")
                          .arg(QString::fromLatin1(campo))
                          .arg(n_)
                          .arg(q(cod25(QString::fromLatin1(articulo)))));
    }
    // The lines hold the depot's stock at the sheet's day, 6 and 0.
    bool stockLeido() const {
        return de("101", "STOCK") == 6 && de("101", "DIFERENCIA") == 1 && de("102", "STOCK") == 0
               && de("102", "DIFERENCIA") == 7;
    }
    QString cabeza(const char* campo) const {
        return valor(QStringLiteral("SELECT %1 FROM PL_CONTARIOScab WHERE IDINVENTARIO = %2").arg(QString::fromLatin1(campo)).arg(n_))
            .text()
            .trimmed();
    }
    double lineas() const { return numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n_)); }

    // The writes into a sheet, each with its own refusal's words.
    std::vector<Escritura> escrituras() {
        const auto sinRenglon = [this] { return lineas() == 1 && de("101", "STOCK") == -999; };
        return {
            {"typed count", [this] { conteo(); }, {}, QStringLiteral("\r\nNo se grabó el conteo."),
             [this] { return de("101", "CONTEO1") == 9; }, {}},
            {"Delete", [this] { eliminaRenglon(); }, {}, QStringLiteral("\r\nNo se eliminó ningún renglón."), sinRenglon,
             {QStringLiteral("Proceso Finalizado!!!")}},
            {"new date", [this] { fechaNueva(); }, {}, QStringLiteral("\r\nNo se grabó ningún cambio."),
             [this] {
                 return vb::CDate(valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n_)))
                                .date()
                            == QDate(2024, 1, 15)
                        && stockLeido();
             },
             {}},
            {"Leer Stock", [this] { leeStock(); }, QStringLiteral("No se pudo leer el stock de la planilla.\n"),
             QStringLiteral("\nLa planilla quedó como estaba."), [this] { return stockLeido(); }, {}},
            {"observations", [this] { observaciones(); }, {}, QStringLiteral("\r\nNo se grabaron las observaciones."),
             [this] { return cabeza("OBSERVACIONES") == QLatin1String("Revisado"); }, {}},
            {"header save", [this] { encabezado(); }, {}, QStringLiteral("\r\nNo se grabó el encabezado."),
             [this] { return cabeza("OBSERVACIONES") == QLatin1String("Cabecera nueva"); }, {}},
            {"Borrar", [this] { borra(); }, {}, QStringLiteral("\r\nNo se borró la planilla."),
             [this] {
                 return lineas() == 0
                        && numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n_)) == 0;
             },
             {}},
        };
    }

    qint64 n_ = 0;
};

// Another workstation ran "Cierre consolidado" for the sheet's depot and
// day while this one shows the sheet open (its lock still here): every
// write into it is refused, stores nothing anywhere, says why once, and
// the sheet is shown read-only from then on.
TEST_P(EscriturasPlanilla, ASheetMergedOnAnotherWorkstationTakesNoWriteAndIsShownReadOnly) {
    ASSERT_TRUE(listo());
    const QString fusionada = QStringLiteral("La planilla 22 fue consolidada en la planilla 23: ya no admite conteos.");
    struct Caso {
        const char* nombre;
        std::function<void()> escribe;
        QString texto;
        const char* titulo;
    };
    const Caso casos[] = {
        {"typed count", [this] { conteo(); }, fusionada, kTituloOperador},
        {"new line", [this] { lineaNueva(); }, fusionada, kTituloOperador},
        {"header save", [this] { encabezado(); }, fusionada + QStringLiteral("\r\nNo se grabó el encabezado."), kTituloOperador},
        {"Cargar >>>", [this] { carga(); }, QString::fromUtf8(counts::kPlanillaCerrada), counts::kTituloCarga},
        {"new date", [this] { fechaNueva(); }, fusionada + QStringLiteral("\r\nNo se grabó ningún cambio."), kTituloOperador},
        {"Delete", [this] { eliminaRenglon(); }, fusionada + QStringLiteral("\r\nNo se eliminó ningún renglón."),
         kTituloOperador},
        {"Leer Stock", [this] { leeStock(); },
         QStringLiteral("No se pudo leer el stock de la planilla.\n") + fusionada + QStringLiteral("\nLa planilla quedó como estaba."),
         "Aviso al operador!!!"},
        {"observations", [this] { observaciones(); }, fusionada + QStringLiteral("\r\nNo se grabaron las observaciones."),
         kTituloOperador},
    };
    QProcessEnvironment entorno;
    bd_.paraOtroProceso(entorno);
    entorno.insert(QStringLiteral("PAPEL_EQUIPO"), QStringLiteral("CAJA2"));
    entorno.insert(QStringLiteral("PAPEL_FECHA"), QStringLiteral("31/01/2024"));
    entorno.insert(QStringLiteral("PAPEL_DEPOSITO"), QStringLiteral("   1"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const char* tabla : {"PL_CONTARIOScab", "PL_CONTARIOS", "V_MV_CTROL_CPTE", "AUX_BLOQUEO_SESION"})
            sql(QStringLiteral("DELETE FROM ") + QLatin1String(tabla));
        ASSERT_NO_FATAL_FAILURE(abre(22));
        {
            testsupport::OtraEstacion caja2("consolida_dia", entorno);
            ASSERT_EQ(caja2.espera(QStringLiteral("CONSOLIDADO")), QStringLiteral("CONSOLIDADO 23")) << caja2.errores().toStdString();
        }
        ASSERT_NE(numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 22")), 0);
        ASSERT_EQ(cabeza("CONSOLIDADO").toStdString(), "23");
        ASSERT_EQ(duenoDe(22).toStdString(), "CAJA1|CLARA");
        ASSERT_FALSE(p_->PlanillaFinalizada) << "this workstation still shows it open";
        const QString antes = foto();
        textos();

        ui_->answer(ui::OK);
        c.escribe();
        EXPECT_TRUE(ui_->allAnswered()) << "nothing was said";
        const std::vector<ui::Shown> m = mensajes();
        EXPECT_EQ(m.size(), 1u) << (m.size() > 1 ? m[0].text.toStdString() : std::string());
        if (!m.empty()) {
            EXPECT_EQ(m[0].text.toStdString(), c.texto.toStdString());
            EXPECT_EQ(m[0].title.toStdString(), std::string(c.titulo));
        }
        EXPECT_EQ(foto().toStdString(), antes.toStdString());
        EXPECT_TRUE(soloLectura());
    }
}

// Another workstation holds the sheet's header row (on the embedded engine,
// the whole database) in a transaction longer than the lock wait: each write
// waits once, is refused with one message in Spanish that names no engine
// error, stores nothing and logs no error row; once the other transaction
// ends, the same write goes through.
TEST_P(EscriturasPlanilla, AWriteMetByAHeldSheetWaitsOnceIsToldOnceInSpanishAndGoesThroughAfterwards) {
    ASSERT_TRUE(listo());
    esperatest::esperaDeBloqueo(2000);
    ASSERT_TRUE(bd_.abre());
    const auto ocupada = [this](qint64 planilla) { return esperatest::textoOcupada(GetParam(), planilla); };
    qint64 n = 40;
    for (const Escritura& e : escrituras()) {
        SCOPED_TRACE(e.nombre);
        ASSERT_NO_FATAL_FAILURE(abre(++n));
        const QString antes = foto(n);
        const double errores = numero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR"));
        textos();

        ado::Connection otra;
        otra.Open(bd_.texto(bd_.base));
        otra.BeginTrans();
        otra.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = FINALIZADA WHERE IDINVENTARIO = %1").arg(n));
        ui_->answer(ui::OK);
        QElapsedTimer reloj;
        reloj.start();
        e.escribe();
        const qint64 espera = reloj.elapsed();
        otra.RollbackTrans();
        otra.Close();

        EXPECT_TRUE(ui_->allAnswered()) << "nothing was said";
        for (const ui::Shown& s : ui_->shown())
            EXPECT_TRUE(sinTextoDelMotor(s.title + QLatin1Char('\n') + s.text));
        const QStringList dichos = textos();
        EXPECT_EQ(dichos.join(QLatin1Char('|')).toStdString(), (e.antes + ocupada(n) + e.despues).toStdString());
        EXPECT_LT(espera, 3500) << "waited more than once";
        EXPECT_EQ(foto(n).toStdString(), antes.toStdString());
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")), errores);

        // The other workstation is done: the same write goes through.
        for (qsizetype i = 0; i < e.alGrabar.size(); ++i)
            ui_->answer(ui::OK);
        e.escribe();
        EXPECT_TRUE(e.grabada()) << foto(n).toStdString();
        EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(), e.alGrabar.join(QLatin1Char('|')).toStdString());
    }
}

// A count and a date refused because another workstation held the sheet
// past the lock wait leave nothing behind to store: the date box shows the
// stored date again and the count's box is closed on the stored value, so
// that leaving the cell and the next command ("Leer Stock", which accepts
// the date box first and ends with the header saved) write nothing the
// clerk did not type again, even once the other workstation is done.
TEST_P(EscriturasPlanilla, ARefusedCountOrDateIsNotStoredByALaterStep) {
    ASSERT_TRUE(listo());
    esperatest::esperaDeBloqueo(2000);
    ASSERT_TRUE(bd_.abre());
    ASSERT_NO_FATAL_FAILURE(abre(47));
    textos();
    ado::Connection otra;
    otra.Open(bd_.texto(bd_.base));
    otra.BeginTrans();
    otra.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = FINALIZADA WHERE IDINVENTARIO = 47"));

    // A new date and Enter.
    counts::CampoTexto fecha;
    fecha.DataField = QStringLiteral("Fecha");
    fecha.Text = QStringLiteral("15/01/2024");
    ui_->answer(ui::OK);
    p_->CampoValida(fecha);
    EXPECT_TRUE(p_->ErrorValidacion);
    EXPECT_EQ(textos().size(), 1);
    EXPECT_EQ(fecha.Text.toStdString(), "31/01/2024");
    EXPECT_EQ(p_->Fecha.toStdString(), "31/01/2024");

    // 150 typed in the first line's count and Enter.
    grilla_.setRow(1);
    grilla_.setCol(counts::col::Conteo1);
    p_->TxtEdit.Text = QStringLiteral("150");
    p_->TxtEdit.Visible = true;
    ui_->answer(ui::OK);
    p_->ErrorValidacion = false;
    p_->txtEditKeyDown(13);
    EXPECT_EQ(textos().size(), 1);
    EXPECT_FALSE(p_->TxtEdit.Visible) << "the box still holds " << p_->TxtEdit.Text.toStdString();
    EXPECT_EQ(grilla_.TextMatrix(1, counts::col::Conteo1).toStdString(), "7");

    // The other workstation is done; the clerk clicks elsewhere, then
    // "Leer Stock" (which reads the stock at the date the box shows).
    otra.RollbackTrans();
    otra.Close();
    QStringList escritas;
    ado::setStatementObserver([&escritas](const QString& sql) {
        if (sql.contains(QLatin1String("CONTEO1 ="), Qt::CaseInsensitive))
            escritas << sql;
    });
    EXPECT_TRUE(p_->GuardaEditAlSalir());
    ado::setStatementObserver({});
    EXPECT_EQ(escritas.join(QLatin1Char('\n')).toStdString(), "");
    leeStock();
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(), "");
    EXPECT_EQ(vb::CDate(valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 47"))).date(),
              QDate(2024, 1, 31));
    EXPECT_EQ(de("101", "CONTEO1"), 7);
    EXPECT_EQ(de("101", "STOCK"), 6) << "the stock at the stored date";
}

// The server ends this workstation's session (as it ends one whose link
// was cut) at one statement of a write after another: each time the write
// either went through whole, or stored nothing and said so once, and then
// goes through at once when repeated.
TEST_P(EscriturasPlanilla, AWriteWhoseSessionEndsAtAnyStatementStoresAllOrNothingAndGoesThroughRepeated) {
    ASSERT_TRUE(listo());
    if (!pg())
        GTEST_SKIP() << "the embedded engine has no server session to end";
    const QString perdida = QStringLiteral("Se perdió la conexión con el servidor mientras se grababa (ya se volvió a "
                                           "conectar): vuelva a intentarlo.");
    // What comes is counted and checked here, whatever it is.
    const auto avisoPrevio = ui_->onUnexpected;
    ui_->onUnexpected = [](const QString&) {};
    qint64 n = 100;
    for (const Escritura& e : escrituras()) {
        const QString nombre = QString::fromLatin1(e.nombre);
        if (nombre == QLatin1String("typed count") || nombre == QLatin1String("header save"))
            continue;
        SCOPED_TRACE(e.nombre);
        int fallidas = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(k);
            ASSERT_NO_FATAL_FAILURE(abre(++n));
            const QString antes = foto(n);
            const qint64 sesion = testsupport::sesionServidor(db::gBaseDatos().gCnn);
            ASSERT_NE(sesion, 0);
            textos();
            bool cortada = false;
            {
                testsupport::CorteDeSesion corte(k, sesion, [this](const QString& s) { return valor(s).text(); });
                e.escribe();
                cortada = corte.cortada();
            }
            for (const ui::Shown& s : ui_->shown())
                EXPECT_TRUE(sinTextoDelMotor(s.title + QLatin1Char('\n') + s.text));
            const QStringList dichos = textos();
            if (e.grabada()) {
                // Cut past its commit (as in the load that ends "Leer
                // Stock"): all of it is kept, and the lost link may be told.
                const bool comoAlGrabar = dichos == e.alGrabar;
                const bool comoPerdida = dichos.size() == 1 && dichos[0].contains(perdida);
                EXPECT_TRUE(comoAlGrabar || comoPerdida) << dichos.join(QLatin1Char('|')).toStdString();
            } else {
                ++fallidas;
                ASSERT_EQ(dichos.size(), 1) << dichos.join(QLatin1Char('|')).toStdString();
                // The write's own refusal around the lost link.
                EXPECT_TRUE((!e.antes.isEmpty() || dichos[0].startsWith(perdida)) && dichos[0].contains(perdida)
                            && dichos[0].endsWith(e.despues))
                    << dichos[0].toStdString();
                EXPECT_EQ(foto(n).toStdString(), antes.toStdString());
                e.escribe();
                EXPECT_TRUE(e.grabada()) << foto(n).toStdString();
                EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(), e.alGrabar.join(QLatin1Char('|')).toStdString());
            }
            if (!cortada)
                break;   // past the write's last statement: each of them was cut once
        }
        EXPECT_GT(fallidas, 0);
    }
    ui_->onUnexpected = avisoPrevio;
}

PLANILLA_ON_ENGINES(EscriturasPlanilla);

} // namespace escriturastest
