// The choice of number book, the next number past the stored documents, and
// the reservation that keeps two workstations from taking one number.
#include "numeracion_fixture.h"

#include "numbering/asientos.h"
#include "numbering/stock.h"
#include "schema/schema.h"
#include "app/globals.h"

#include <QSet>

#include <chrono>
#include <functional>
#include <latch>
#include <thread>

using numbering::Eleccion;

namespace {

// Compared word for word with the message shown, so a change of wording there has to be repeated
// here.
const QString kAgotadosAJP = QStringLiteral(
    "Todos los talonarios del comprobante AJP se encuentran utilizados, debe dar de alta un nuevo talonario para el "
    "comprobante AJP");

class EleccionDeTalonario : public numeraciontest::EnMotores {};

// Filled by position: after the preparer come the type, branch, letter and unit asked for, then
// the result, the branch, number and letter expected back, the book left in gTalonario and the
// message. A new field in the middle would shift every case.
struct CasoEleccion {
    const char* nombre;
    std::function<void(EleccionDeTalonario&)> prepara;
    QString tc, sucursal, letra, unegocio;
    Eleccion resultado;
    QString sucursalSale, numeroSale, letraSale;
    qint16 talonario;   // gTalonario afterwards (it starts at 7)
    QString mensaje;    // the one message shown, or none
};

} // namespace

// Each case writes its own books into an empty table, asks once, and checks everything the call
// hands back: the result, the in-out texts, the global book number and the messages shown.
TEST_P(EleccionDeTalonario, ChoosesTheBookAndProposesItsNumber) {
    if (!listo())
        return;
    // Builds a preparer for a letter A book. It runs long after this call returns, so the inner
    // lambda copies the texts; references to the arguments would be dangling by then.
    const auto A = [](const QString& tc, int t, const QString& ultimo, const QString& hasta, const QString& letras,
                      const QString& unegocio = QStringLiteral("NULL"), const QString& suc = QStringLiteral("1")) {
        return [=](EleccionDeTalonario& f) { f.libroA(tc, t, ultimo, hasta, letras, unegocio, suc); };
    };
    // A leading asterisk forces a branch or letter, and it is gone from the value that comes back:
    // "*A" returns as "A", and the rejected "*%'" as "%'". Without the asterisk the value is a
    // wish that the books may change.
    const std::vector<CasoEleccion> casos{
        {"numero cero da el primero", [](auto& f) { f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("0")); },
         "AJP", "", "", "", Eleccion::Elegido, "0001", "00000001", "X", 1, {}},
        {"nulo con tope positivo da el primero", [](auto& f) { f.libroX(QStringLiteral("AJP"), 3, QStringLiteral("NULL")); },
         "AJP", "", "", "", Eleccion::Elegido, "0001", "00000001", "X", 3, {}},
        {"tope cero o nulo cuenta como agotado",
         [](auto& f) {
             // Neither a limit of 0 nor a NULL one means unlimited. Both books count as used up,
             // so the user sees the message and no number is proposed.
             f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("5"), QStringLiteral("0"));
             f.libroX(QStringLiteral("AJP"), 2, QStringLiteral("5"), QStringLiteral("NULL"));
         },
         "AJP", "", "", "", Eleccion::Agotados, "", "", "X", 7, kAgotadosAJP},
        {"sin talonario no inventa un numero", [](auto&) {}, "AJP", "", "", "", Eleccion::SinTalonario, "", "", "", 7, {}},
        {"la letra cambiada sigue para los libros siguientes",
         [=](auto& f) {
             // Book 1 stands at its limit, 50 of 50, and is passed over, but not before C has
             // become A, the first of its letters. Book 2 lists B first, so the A expected from it
             // can only have been carried over from book 1.
             A(QStringLiteral("FC"), 1, QStringLiteral("50"), QStringLiteral("50"), QStringLiteral("'AB'"))(f);
             A(QStringLiteral("FC"), 2, QStringLiteral("9"), QStringLiteral("100"), QStringLiteral("'BA'"))(f);
         },
         "FC", "", "C", "", Eleccion::Elegido, "0001", "00000009", "A", 2, {}},
        {"OT conserva la letra pedida",
         [](auto& f) { f.libroX(QStringLiteral("OT"), 1, QStringLiteral("4"), QStringLiteral("100"), QStringLiteral("'AB'")); },
         "OT", "", "X", "", Eleccion::Elegido, "0001", "00000004", "X", 1, {}},
        {"letras nulas dejan la letra",
         [](auto& f) { f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("4")); },
         "AJP", "", "X", "", Eleccion::Elegido, "0001", "00000004", "X", 1, {}},
        {"el libro de la unidad va antes aunque su numero sea mayor",
         [](auto& f) {
             // Book 1 has the lower number but belongs to no unit. Book 9 carries unit 2, stored
             // padded as '   2', and is preferred for a request with unit "2".
             f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("10"));
             f.libroX(QStringLiteral("AJP"), 9, QStringLiteral("90"), QStringLiteral("99999999"), QStringLiteral("NULL"),
                      QStringLiteral("'   2'"));
         },
         "AJP", "", "", "2", Eleccion::Elegido, "0001", "00000090", "X", 9, {}},
        {"sucursal forzada que ningun libro tiene se descarta",
         [](auto& f) { f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("10")); },
         "AJP", "*0005", "", "", Eleccion::Elegido, "0001", "00000010", "X", 1, {}},
        {"letra y sucursal forzadas eligen juntas",
         [=](auto& f) {
             // Book 1 has the branch but not the letter and book 3 the letter but not the branch,
             // so only book 2 meets both demands.
             f.libroX(QStringLiteral("RM"), 1, QStringLiteral("30"), QStringLiteral("100"), QStringLiteral("'X'"),
                      QStringLiteral("NULL"), QStringLiteral("2"));
             A(QStringLiteral("RM"), 2, QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("'A'"),
               QStringLiteral("NULL"), QStringLiteral("2"))(f);
             A(QStringLiteral("RM"), 3, QStringLiteral("20"), QStringLiteral("100"), QStringLiteral("'A'"))(f);
         },
         "RM", "*2", "*A", "", Eleccion::Elegido, "0002", "00000010", "A", 2, {}},
        {"letra forzada que no es una letra valida", [](auto& f) { f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("10")); },
         "AJP", "", "*%'", "", Eleccion::LetraInvalida, "", "", "%'", 7, {}},
        {"la sucursal pedida de una factura elige el libro",
         [=](auto& f) {
             // The branch is asked for without an asterisk. For this type it still decides: book 2
             // of branch 3 wins with number 20 over the lower 10 of branch 1.
             A(QStringLiteral("FP"), 1, QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("'A'"))(f);
             A(QStringLiteral("FP"), 2, QStringLiteral("20"), QStringLiteral("100"), QStringLiteral("'A'"),
               QStringLiteral("NULL"), QStringLiteral("3"))(f);
         },
         "FP", "3", "A", "", Eleccion::Elegido, "0003", "00000020", "A", 2, {}},
    };
    for (const CasoEleccion& c : casos) {
        SCOPED_TRACE(c.nombre);
        bd_.exec(QStringLiteral("DELETE FROM V_TA_CPTE"));
        c.prepara(*this);
        ui_->clear();
        // An answer is queued only where a message is expected; the count further down catches a
        // missing or extra one.
        if (!c.mensaje.isEmpty())
            ui_->answer(ui::OK);
        // No case creates a book 7, so finding 7 afterwards proves that the global was not
        // touched.
        numbering::gTalonario = 7;
        QString suc = c.sucursal, num, letra = c.letra, hasta;
        bool modifica = true;
        EXPECT_EQ(numbering::Obtener_Nro_Comprobante_Contable(c.tc, suc, num, letra, modifica, QString(), c.unegocio,
                                                              hasta),
                  c.resultado);
        // The branch is compared only when a book was chosen; the number and letter have an
        // expected value in every outcome.
        if (c.resultado == Eleccion::Elegido) {
            EXPECT_EQ(suc, c.sucursalSale);
        }
        EXPECT_EQ(num, c.numeroSale);
        EXPECT_EQ(letra, c.letraSale);
        EXPECT_EQ(numbering::gTalonario.load(), c.talonario);
        const auto mensajes = ui_->messages();
        // Fatal, because the text of the first message is read right after it.
        ASSERT_EQ(mensajes.size(), c.mensaje.isEmpty() ? 0u : 1u);
        if (!c.mensaje.isEmpty()) {
            EXPECT_EQ(mensajes[0].text, c.mensaje);
        }
    }
}
NUMERACION_ON_ENGINES(EleccionDeTalonario);

namespace {

class SiguienteNumero : public numeraciontest::EnMotores {};

// Only the number varies between cases; branch 0001 and letter X are expected in all of them.
struct CasoSiguiente {
    const char* nombre;
    QString tc;
    std::function<void(SiguienteNumero&)> prepara;
    QString numero;
};

} // namespace

// The book's number is proposed as it stands if no document has it. If it is taken, the proposal
// becomes the highest stored number plus one, looked up in the table that belongs to the type:
// stock, trips, entries, sales or purchases.
TEST_P(SiguienteNumero, RaisesTheProposalPastTheStoredDocuments) {
    if (!listo())
        return;
    using numeraciontest::EnMotores;
    // Writes an accounting entry in branch 0001 with letter X. The last column has a blank in its
    // name, hence the brackets.
    const auto asiento = [](SiguienteNumero& f, const char* tc, const char* numero) {
        f.fila(QStringLiteral("MV_ASIENTOS"), {{"TC", EnMotores::q(QString::fromLatin1(tc))},
                                               {"SUCURSAL", QStringLiteral("'0001'")},
                                               {"NUMERO", EnMotores::q(QString::fromLatin1(numero))},
                                               {"LETRA", QStringLiteral("'X'")},
                                               {"MES_OPERATIVO", QStringLiteral("7")},
                                               {"[NUMERO ASIENTO]", QStringLiteral("42")}});
    };
    const std::vector<CasoSiguiente> casos{
        {"tomada: el mayor de la sucursal y letra mas uno", "AJP",
         [](auto& f) {
             // 120 is taken, so the search goes to the highest number: 125 for branch 0001 and
             // letter X. The 900 is of another branch and the 950 of another letter, which leaves
             // 126.
             f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("120"));
             f.stock(QStringLiteral("AJP"), QStringLiteral("000100000120X"));
             f.stock(QStringLiteral("AJP"), QStringLiteral("000100000125X"));
             f.stock(QStringLiteral("AJP"), QStringLiteral("000200000900X"));
             f.stock(QStringLiteral("AJP"), QStringLiteral("000100000950A"));
         },
         "00000126"},
        {"libre: se queda aunque haya mayores", "AJP",
         [](auto& f) {
             // Nothing has 120, so it is given even though 125 exists; gaps below the highest
             // number are used.
             f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("120"));
             f.stock(QStringLiteral("AJP"), QStringLiteral("000100000125X"));
         },
         "00000120"},
        {"viajes", "VJ",
         [](auto& f) {
             // Here the documents are trips: 3 is taken and 8 is the highest, so 9 follows.
             f.libroX(QStringLiteral("VJ"), 1, QStringLiteral("3"));
             f.fila(QStringLiteral("MV_VIAJES"), {{"TC", QStringLiteral("'VJ'")}, {"IDCOMPROBANTE", QStringLiteral("'000100000003X'")}});
             f.fila(QStringLiteral("MV_VIAJES"), {{"TC", QStringLiteral("'VJ'")}, {"IDCOMPROBANTE", QStringLiteral("'000100000008X'")}});
         },
         "00000009"},
        {"con asiento: el mayor asiento mas uno", "CMV",
         [=](auto& f) {
             f.libroX(QStringLiteral("CMV"), 1, QStringLiteral("5"));
             asiento(f, "CMV", "00000005");
             asiento(f, "CMV", "00000011");
         },
         "00000012"},
        {"CBFP pasa tambien las ventas", "CBFP",
         [=](auto& f) {
             // Two steps in a row: the entry at 5 raises the number to 6, and 6 is then found
             // among the sales, which raises it to 7.
             f.libroX(QStringLiteral("CBFP"), 1, QStringLiteral("5"));
             asiento(f, "CBFP", "00000005");
             f.fila(QStringLiteral("V_MV_CPTE"), {{"TC", QStringLiteral("'CBFP'")}, {"IDCOMPROBANTE", QStringLiteral("'000100000006X'")}});
         },
         "00000007"},
        {"OC: solo cuentan los menores a 99999999", "OC",
         [](auto& f) {
             // 99999999 is the last number that fits in eight digits, and one more would need
             // nine. It is left out of the search, so the highest is 10 and the next 11.
             f.libroX(QStringLiteral("OC"), 1, QStringLiteral("7"));
             for (const char* n : {"00000007", "00000010", "99999999"})
                 f.fila(QStringLiteral("C_MV_CPTE"), {{"TC", QStringLiteral("'OC'")},
                                                      {"IDCOMPROBANTE", QStringLiteral("'0001%1X'").arg(QString::fromLatin1(n))},
                                                      {"CUENTA", QStringLiteral("'P1'")},
                                                      {"SUCURSAL", QStringLiteral("'0001'")},
                                                      {"NUMERO", EnMotores::q(QString::fromLatin1(n))},
                                                      {"LETRA", QStringLiteral("'X'")}});
         },
         "00000011"},
        {"alias: los libros de otro tipo", "AJP",
         [](auto& f) {
             // The setting NUM_AJP sends AJP to the books of AJN, with the blanks around the value
             // ignored. The result is 40 from the AJN book and not 3 from its own.
             f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("3"));
             f.libroX(QStringLiteral("AJN"), 1, QStringLiteral("40"));
             f.fila(QStringLiteral("TA_CONFIGURACION"), {{"GRUPO", QStringLiteral("'DATOS'")},
                                                         {"CLAVE", QStringLiteral("'NUM_AJP'")},
                                                         {"VALOR", QStringLiteral("' AJN '")}});
         },
         "00000040"},
    };
    for (const CasoSiguiente& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const char* t : {"V_TA_CPTE", "V_MV_STOCK", "MV_VIAJES", "MV_ASIENTOS", "V_MV_CPTE", "C_MV_CPTE"})
            bd_.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Takes away the alias, so that a case placed after it numbers from its own books again;
        // the other settings stay.
        bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NUM_%'"));
        c.prepara(*this);
        const QString tc = c.tc;
        // Nothing is asked for, so the branch 0001 and the letter X both have to come from the
        // book.
        QString suc, num, letra;
        bool modifica = false;
        EXPECT_EQ(numbering::Obtener_Nro_Comprobante(tc, suc, num, letra, modifica, true, QString(), QString(), false),
                  Eleccion::Elegido);
        EXPECT_EQ(suc + num + letra, QStringLiteral("0001") + c.numero + QStringLiteral("X"));
        EXPECT_EQ(tc, c.tc);
    }
}

TEST_P(SiguienteNumero, AnEmptyTypeChangesNothing) {
    if (!listo())
        return;
    numbering::gTalonario = 4;
    // Recognisable texts in every in-out argument, so that any write before the type is checked
    // would show.
    QString suc = QStringLiteral("s"), num = QStringLiteral("n"), letra = QStringLiteral("l");
    bool modifica = true;
    EXPECT_EQ(numbering::Obtener_Nro_Comprobante(QString(), suc, num, letra, modifica, true, QString(), QString(), false),
              Eleccion::SinTipo);
    EXPECT_EQ(suc + num + letra, QStringLiteral("snl"));
    EXPECT_TRUE(modifica);
    EXPECT_EQ(numbering::gTalonario.load(), 4);
}

// Sets a proposal against a reservation: the first only reads, while the second moves the book on
// and deletes the control row of the number it took.
TEST_P(SiguienteNumero, ReservingMovesTheBookAndDeletesTheControlRowOfTheNumberTaken) {
    if (!listo())
        return;
    libroX(QStringLiteral("AJP"), 1, QStringLiteral("120"));
    libroX(QStringLiteral("PE"), 1, QStringLiteral("4"));
    // The control row is for number 4, the very one the PE book will hand out next.
    fila(QStringLiteral("V_MV_CTROL_CPTE"), {{"TC", q(QStringLiteral("PE"))}, {"SUCURSAL", q(QStringLiteral("0001"))},
                                             {"NUMERO", q(QStringLiteral("00000004"))}, {"LETRA", q(QStringLiteral("X"))}});
    const QString controles = QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE WHERE TC = 'PE'");

    QString suc, num, letra;
    bool modifica = false;
    // A proposal alone reserves nothing and leaves the control row.
    ASSERT_EQ(numbering::Obtener_Nro_Comprobante(QStringLiteral("PE"), suc, num, letra, modifica, true, QString(),
                                                 QString(), false),
              Eleccion::Elegido);
    EXPECT_EQ(numero(controles), 1);
    EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PE'")), 4);

    // These are in-out arguments, so they are emptied for the reservation to start with nothing
    // asked for.
    suc.clear(), num.clear(), letra.clear();
    ASSERT_EQ(numbering::ReservaNroComprobante(QStringLiteral("PE"), suc, num, letra, modifica, QString()), Eleccion::Elegido);
    EXPECT_EQ(suc + num + letra, QStringLiteral("000100000004X"));
    EXPECT_EQ(numero(controles), 0);
    EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PE'")), 5);

    QStringList tomados;
    // No document is stored between the two calls, so the second number differs only because the
    // first reservation moved the book. From 120 they take 120 and 121 and leave 122.
    for (int i = 0; i < 2; ++i) {
        suc.clear(), num.clear(), letra.clear();
        ASSERT_EQ(numbering::ReservaNroComprobante(QStringLiteral("AJP"), suc, num, letra, modifica, QStringLiteral("1")),
                  Eleccion::Elegido);
        tomados << suc + num + letra;
    }
    EXPECT_EQ(tomados, QStringList({QStringLiteral("000100000120X"), QStringLiteral("000100000121X")}));
    EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'")), 122);
    // The insert leaves this column out, so a value in it comes from the reservation.
    EXPECT_NE(valor(QStringLiteral("SELECT FECHAHORA_MODIFICACION FROM V_TA_CPTE WHERE CODIGO = 'AJP'")), vb::Value::null());
}

TEST_P(SiguienteNumero, AWorkstationThatProposedTheSameNumberTakesTheNextOne) {
    if (!listo())
        return;
    libroX(QStringLiteral("AJP"), 1, QStringLiteral("120"));
    // A second connection plays the other workstation.
    db::DB_Dll otra;
    bd_.abre(otra);
    ASSERT_TRUE(otra.gOpenFlag);

    QString suc1, num1, letra1, suc2, num2, letra2;
    bool modifica = false;
    ASSERT_EQ(numbering::Obtener_Nro_Comprobante(QStringLiteral("AJP"), suc1, num1, letra1, modifica, true, {}, {}, false),
              Eleccion::Elegido);
    ASSERT_EQ(numbering::Obtener_Nro_Comprobante(QStringLiteral("AJP"), suc2, num2, letra2, modifica, true, {}, {}, false,
                                                 otra),
              Eleccion::Elegido);
    // A proposal does not move the book, so both stations are shown 120.
    EXPECT_EQ(num1, num2);
    // Taking a number succeeds only while the book still stands at it. The first station moves the
    // book to 121, so the second, still holding 120, is refused.
    EXPECT_TRUE(numbering::TomaNroTalonario(QStringLiteral("AJP"), 1, QStringLiteral("X"), 120));
    EXPECT_FALSE(numbering::TomaNroTalonario(QStringLiteral("AJP"), 1, QStringLiteral("X"), 120, otra));

    // The reservation reads the book again instead of trusting the earlier proposal, and so the
    // second station gets 121.
    suc2.clear(), num2.clear(), letra2.clear();
    ASSERT_EQ(numbering::ReservaNroComprobante(QStringLiteral("AJP"), suc2, num2, letra2, modifica, {}, false, otra),
              Eleccion::Elegido);
    EXPECT_EQ(num2, QStringLiteral("00000121"));
    otra.gCnn.Close();
}
NUMERACION_ON_ENGINES(SiguienteNumero);

namespace {
class ReservaSimultanea : public numeraciontest::EnMotores {};
} // namespace

// Two workstations closing count sheets at the same moment, each in its own
// transaction on its own connection, never get the same "AJP" number.
TEST_P(ReservaSimultanea, TwoWorkstationsNeverTakeTheSameNumber) {
    if (!listo())
        return;
    // The test needs two transactions writing side by side. SQLite admits a single writer for the
    // whole database, so there the run is skipped.
    if (GetParam() != sql::Engine::PostgreSQL)
        GTEST_SKIP() << "concurrencia entre estaciones: servidor PostgreSQL";
    libroX(QStringLiteral("AJP"), 1, QStringLiteral("1"));
    constexpr int kPorEstacion = 12;
    // Each thread writes only to its own position in these two arrays, so no lock is needed.
    std::vector<QString> tomados[2];
    QString fallas[2];
    // Holds both threads until each has its connection open, so that their reservations really
    // overlap.
    std::latch salida(2);
    const auto estacion = [&](int i) {
        // An exception that left the thread function would end the whole program, so it is kept as
        // text for the main thread.
        try {
            // Opened inside the thread because a Qt database connection may be used only by the
            // thread that created it.
            db::DB_Dll base;
            bd_.abre(base);
            if (!base.gOpenFlag) {
                fallas[i] = QStringLiteral("no abrió");
                // This station still has to count itself in, or the other would wait at the latch
                // for ever.
                salida.count_down();
                return;
            }
            salida.arrive_and_wait();
            for (int k = 0; k < kPorEstacion; ++k) {
                // The number and the stock row written under it are committed together, one
                // transaction for each number.
                base.gCnn.BeginTrans();
                QString suc, num, letra;
                bool modifica = false;
                const Eleccion e = numbering::ReservaNroComprobante(QStringLiteral("AJP"), suc, num, letra, modifica,
                                                                    QString(), false, base, 1000);
                if (e != Eleccion::Elegido) {
                    base.gCnn.RollbackTrans();
                    // A fatal assertion here would only leave the lambda. The text is checked
                    // after the joins, where it can stop the test.
                    fallas[i] = QStringLiteral("resultado %1").arg(int(e));
                    return;
                }
                // The adjustment's stock row, written under the number taken.
                QString sql = QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO) VALUES ('AJP', '%1', 'A1')")
                                  .arg(suc + num + letra);
                base.EjecutaConsultaSQL(sql);
                // The rest of the closing, while the other station asks.
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
                base.gCnn.CommitTrans();
                // Noted only after the commit, so the list holds no number whose transaction was
                // undone.
                tomados[i].push_back(suc + num + letra);
            }
            base.gCnn.Close();
        } catch (const std::exception& e) {
            fallas[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(estacion, 0), b(estacion, 1);
    // Both threads must have ended before their lists and failure texts are read.
    a.join();
    b.join();
    ASSERT_TRUE(fallas[0].isEmpty()) << fallas[0].toStdString();
    ASSERT_TRUE(fallas[1].isEmpty()) << fallas[1].toStdString();
    // The set drops repeated ids, so 24 entries out of 2 x 12 mean that no number was given twice.
    QSet<QString> todos;
    for (const auto& lista : tomados)
        for (const QString& id : lista)
            todos.insert(id);
    EXPECT_EQ(todos.size(), 2 * kPorEstacion);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(DISTINCT IDCOMPROBANTE) FROM V_MV_STOCK WHERE TC = 'AJP'")), 2 * kPorEstacion);
    // The book began at 1 and gave 24 numbers, so 25 shows that none was skipped either.
    EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'")), 2 * kPorEstacion + 1);
}
NUMERACION_ON_ENGINES(ReservaSimultanea);

TEST_P(EleccionDeTalonario, TheUsersOwnBranchAndLetterChooseAnInvoiceBook) {
    if (!listo())
        return;
    // The logged-in user is a global. The checks below are non-fatal, so a mismatch still lets the
    // test reach the line that puts it back.
    const QString antes = app::gUsuarioLogeado;
    app::gUsuarioLogeado = bd_.usuario;
    sql(QStringLiteral("UPDATE TA_USUARIOS SET SUCOT = '0003', LETOT = 'B'"));
    // Both books accept letters A and B and have numbers left. They differ in branch, so what
    // decides between them is the user's 0003.
    libro(QStringLiteral("B"), QStringLiteral("FC"), 1, QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("'AB'"));
    libro(QStringLiteral("B"), QStringLiteral("FC"), 2, QStringLiteral("20"), QStringLiteral("100"), QStringLiteral("'AB'"),
          QStringLiteral("NULL"), QStringLiteral("3"));
    // A is asked for and both books would take it, yet the user's own letter B is expected to win.
    QString suc, num, letra = QStringLiteral("A"), hasta;
    bool modifica = true;
    EXPECT_EQ(numbering::Obtener_Nro_Comprobante_Contable(QStringLiteral("FC"), suc, num, letra, modifica, QString(),
                                                          QString(), hasta),
              Eleccion::Elegido);
    EXPECT_EQ(suc + num + letra, QStringLiteral("000300000020B"));
    // The limit of the chosen book also comes back, padded to eight digits like the number.
    EXPECT_EQ(hasta, QStringLiteral("00000100"));
    EXPECT_FALSE(modifica);
    EXPECT_EQ(numbering::gTalonario.load(), 2);
    app::gUsuarioLogeado = antes;
}

TEST_P(EleccionDeTalonario, AnExpiredBookIsSkippedWithoutTheUsedUpMessage) {
    if (!listo())
        return;
    libroX(QStringLiteral("AJP"), 1, QStringLiteral("10"));
    // Sets the expiry date for letter X on the only book there is so far.
    sql(QStringLiteral("UPDATE V_TA_CPTE SET VENCEX = {d '2024-03-31'}"));
    // The book still serves on its expiry day and fails from the next one. An empty document date
    // leaves the expiry out of account. An expired book gives NingunoSirve and not Agotados, as it
    // still has numbers left.
    struct Caso {
        const char* fecha;
        Eleccion resultado;
        const char* numero;
    } casos[] = {
        {"2024-04-15", Eleccion::NingunoSirve, ""},
        {"2024-03-31", Eleccion::Elegido, "00000010"},
        {"", Eleccion::Elegido, "00000010"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fecha);
        QString suc, num, letra, hasta;
        bool modifica = false;
        EXPECT_EQ(numbering::Obtener_Nro_Comprobante_Contable(QStringLiteral("AJP"), suc, num, letra, modifica,
                                                              QString::fromLatin1(c.fecha), QString(), hasta),
                  c.resultado);
        EXPECT_EQ(num, QString::fromLatin1(c.numero));
    }
    // Book 2 has no expiry date. Book 1 is passed over although its number is lower, and 30 is
    // proposed.
    libroX(QStringLiteral("AJP"), 2, QStringLiteral("30"));
    QString suc, num, letra, hasta;
    bool modifica = false;
    EXPECT_EQ(numbering::Obtener_Nro_Comprobante_Contable(QStringLiteral("AJP"), suc, num, letra, modifica,
                                                          QStringLiteral("2024-04-15"), QString(), hasta),
              Eleccion::Elegido);
    EXPECT_EQ(num, QStringLiteral("00000030"));
    // Covers all the calls above: an expired book is passed over in silence.
    EXPECT_TRUE(ui_->messages().empty());
}

namespace {
class EmpresaDeEjemplo : public numeraciontest::EnMotores {};
} // namespace

// The closing of a count sheet in the sample company: the first "AJP"
// number, then the book recorded as the closing does it afterwards.
TEST_P(EmpresaDeEjemplo, TheFirstAdjustmentNumberAndItsRecording) {
    if (!listo())
        return;
    {
        // The sample data is loaded over a connection of its own, opened and closed within this
        // block.
        ado::Connection cn;
        cn.Open(bd_.texto(bd_.base));
        QSqlDatabase qdb = cn.database();
        sql(QStringLiteral("DELETE FROM TA_USUARIOS"));
        QString why;
        ASSERT_TRUE(schema::createSample(qdb, GetParam(), &why)) << why.toStdString();
        // The local handle shares the connection, so it is let go before the connection is closed.
        qdb = QSqlDatabase();
        cn.Close();
    }
    QStringList ids;
    // AJP is asked twice to see its book advance from 1 to 2. PE and CMV each begin at 1, since
    // every type counts in its own book.
    for (const char* tc : {"AJP", "AJP", "PE", "CMV"}) {
        QString suc, num, letra;
        bool modifica = false;
        ASSERT_EQ(numbering::ReservaNroComprobante(QString::fromLatin1(tc), suc, num, letra, modifica, app::gUNegocio),
                  Eleccion::Elegido)
            << tc;
        ids << suc + num + letra;
    }
    EXPECT_EQ(ids, QStringList({QStringLiteral("000100000001X"), QStringLiteral("000100000002X"),
                                QStringLiteral("000100000001X"), QStringLiteral("000100000001X")}));
    QString letra = QStringLiteral("X"), sentencia;
    // The call below is given no book number among its arguments, so the global is set to book 1
    // for it.
    numbering::gTalonario = 1;
    EXPECT_EQ(numbering::Grabar_Nro_Comprobante(QStringLiteral("AJP"), QStringLiteral("STOCK"), QStringLiteral("0001"),
                                                QStringLiteral(" 3"), letra, false, sentencia, false, false),
              numbering::Grabacion::YaAlDia)
        << "la reserva ya dejo el libro pasado el numero";
    // The reservations of 1 and 2 had left the book at 3, and recording that same 3 must not move
    // it again.
    EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'")), 3);
}
NUMERACION_ON_ENGINES(EmpresaDeEjemplo);
