// Validation of a number against its book, recording a used number, the
// letter rule and the numbering alias.
#include "numeracion_fixture.h"

#include <functional>

using numbering::Grabacion;

namespace {

// Tail of the messages for a refused number or an expired book. Letter refusals and the refused
// external purchase come back without it, so it is kept apart from the reason texts.
const QString kCierre = QStringLiteral("\r\rVerifique los datos desde la TABLA DE COMPROBANTES y vuelta a Intentarlo");
// Takes the place of the incoming message, so the expected text holds no "previo". The leading
// blank belongs to the text and is compared too.
const QString kLetraInvalida =
    QStringLiteral(" La letra Informada no es Valida, la misma debe ser A,B,C,E,R,X,M");

// Seeds books that differ in one property each, so that a case picks the rule it exercises through
// its type and branch: FC for limits and expiry, NP for free numbering, FCC and ZZ for external
// types.
class Validacion : public numeraciontest::EnMotores {
protected:
    // The base SetUp has to run first, since the seeding uses the connection it prepares. A plain
    // return from here does not keep gtest from running the test body, which is why each test asks
    // listo() again.
    void SetUp() override {
        numeraciontest::EnMotores::SetUp();
        if (!listo())
            return;
        libro(QStringLiteral("B"), QStringLiteral("FC"), 1, QStringLiteral("10"), QStringLiteral("100"));
        // Cases with sucursal 2 end on this book and leave gTalonario at 2; those with sucursal 1
        // stay on book 1.
        libro(QStringLiteral("B"), QStringLiteral("FC"), 2, QStringLiteral("10"), QStringLiteral("100"),
              QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("2"));
        // Only the expiry for letter B is set. A document dated 15/04/2024 falls after it and is
        // refused, while the same number without a date passes.
        bd_.exec(QStringLiteral("UPDATE V_TA_CPTE SET VENCEB = {d '2024-03-31'} WHERE CODIGO = 'FC' AND TALONARIO = 2"));
        libro(QStringLiteral("X"), QStringLiteral("NP"), 1, QStringLiteral("0"), QStringLiteral("0"));
        // With MODIFICANUMERACION on and a lower limit of 0, number 0 is accepted for NP, though
        // the same number is refused for FC.
        bd_.exec(QStringLiteral("UPDATE V_TA_CPTE SET MODIFICANUMERACION = 1, X_NRO_DESDE = 0 WHERE CODIGO = 'NP'"));
        // Both types are external and get the same letter X book, yet only FCC refuses letter X.
        // The pair shows that EXTERNO alone does not cause the refusal.
        for (const char* tc : {"FCC", "ZZ"}) {
            libro(QStringLiteral("X"), QString::fromLatin1(tc), 1, QStringLiteral("0"));
            bd_.exec(QStringLiteral("UPDATE V_TA_CPTE SET EXTERNO = 1 WHERE CODIGO = '%1'").arg(QString::fromLatin1(tc)));
        }
    }
};

// One call with its expected outcome. Letter and message are passed by reference, so each has a
// value going in and another expected coming out.
struct CasoValidacion {
    const char* nombre;
    QString tc, sucursal, numero, letra, fecha;
    bool valido;
    QString letraSale, mensajeSale;   // the message enters as "previo"
    qint16 talonario;                 // gTalonario afterwards (it starts at 1)
};

} // namespace

// Runs each case against the same seeded books; validation only reads them, so the cases need no
// reseeding, just a reset of the globals and in/out strings.
TEST_P(Validacion, ChecksLetterNumberAndDateAgainstTheBook) {
    if (!listo())
        return;
    // The limit reason is added after the incoming message with a single \r, then kCierre follows.
    // 150 is the number asked for and 100 the upper limit of book 1.
    const QString hasta150 = QStringLiteral(
        "previo\rEl Nomero de comprobante (150) no respeta el parametro NRO HASTA del comprobante (100) , Nro de Control: 1");
    // Unlike the limit reason, this one replaces the incoming message: "previo" is gone from the
    // expected text.
    const QString vencido = QStringLiteral(
        "El rango de numeracion del comprobante FC Control nro: 2 se encuenta vencida...! Debe dar de alta un nuevo "
        "talonario para el comprobante FC");
    // "00000050" and "50" are the same number, and "abc" is refused just as 0 is. A lower case b
    // is accepted and handed back as it came; only an empty letter is changed, to X. The comma
    // case matters because the allowed letters are written as a comma-separated list, where a
    // plain substring search would find it.
    const std::vector<CasoValidacion> casos{
        {"en rango, letra en minuscula", "FC", "1", "00000050", "b", "", true, "b", "", 1},
        {"letra fuera de la lista", "FC", "1", "50", "Z", "", false, "Z", kLetraInvalida, 1},
        {"una coma no es una letra", "FC", "1", "50", ",", "", false, ",", kLetraInvalida, 1},
        {"letra vacia pasa a X", "NP", "1", "50", "", "", true, "X", "", 1},
        {"numero cero", "FC", "1", "0", "B", "", false, "B", QStringLiteral("previo") + kCierre, 1},
        {"texto sin cifras", "FC", "1", "abc", "B", "", false, "B", QStringLiteral("previo") + kCierre, 1},
        {"sobre el tope", "FC", "1", "150", "B", "", false, "B", hasta150 + kCierre, 1},
        {"numeracion libre acepta el cero", "NP", "1", "0", "X", "", true, "X", "", 1},
        {"talonario vencido", "FC", "2", "50", "B", "15/04/2024", false, "B", vencido + kCierre, 2},
        {"vencido sin fecha vale", "FC", "2", "50", "B", "", true, "B", "", 2},
        {"compra externa con X no vale", "FCC", "1", "50", "X", "", false, "X", QStringLiteral("previo"), 1},
        {"otro externo con X vale", "ZZ", "1", "50", "X", "", true, "X", "", 1},
    };
    for (const CasoValidacion& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Validation writes the chosen book into this global. Without the reset, the 2 left by an
        // expired-book case would be the starting value of the next one.
        numbering::gTalonario = 1;
        QString letra = c.letra, mensaje = QStringLiteral("previo");
        EXPECT_EQ(numbering::ValidaNroComprobante(c.tc, c.sucursal, c.numero, letra, mensaje, c.fecha), c.valido);
        EXPECT_EQ(letra, c.letraSale);
        EXPECT_EQ(mensaje, c.mensajeSale);
        EXPECT_EQ(numbering::gTalonario.load(), c.talonario);
    }
}

// Checks how the book is chosen when two of one branch could hold the number, and that a failed
// search leaves the earlier choice in place.
TEST_P(Validacion, TheLastSameBranchBookThatHoldsTheNumberWins) {
    if (!listo())
        return;
    // Same branch and range as book 1, so 50 fits both and the later book, 5, has to win. Book 2
    // has that range too but belongs to another branch.
    libro(QStringLiteral("B"), QStringLiteral("FC"), 5, QStringLiteral("10"), QStringLiteral("100"));
    // 0 matches none of the seeded books, so the 5 read afterwards can only come from the search.
    numbering::gTalonario = 0;
    QString letra = QStringLiteral("B"), mensaje;
    EXPECT_TRUE(numbering::ValidaNroComprobante(QStringLiteral("FC"), QStringLiteral("1"), QStringLiteral("50"), letra,
                                                mensaje, QString()));
    EXPECT_EQ(numbering::gTalonario.load(), 5);
    numbering::gTalonario = 2;
    // 500 is above the limit of 100 in each FC book, so no book can replace the 2 set just before.
    EXPECT_TRUE(numbering::ValidaNroComprobante(QStringLiteral("FC"), QStringLiteral("1"), QStringLiteral("500"), letra,
                                                mensaje, QString()) == false);
    EXPECT_EQ(numbering::gTalonario.load(), 2) << "ningun libro tiene el numero: queda el de antes";
}
NUMERACION_ON_ENGINES(Validacion);

namespace {

// Works on one AJP book whose last number is 124. Recording takes the book from gTalonario and not
// from an argument, so each test must have that global set before it calls.
class Grabar : public numeraciontest::EnMotores {
protected:
    void SetUp() override {
        numeraciontest::EnMotores::SetUp();
        if (!listo())
            return;
        libroX(QStringLiteral("AJP"), 1, QStringLiteral("124"));
        numbering::gTalonario = 1;
    }
    // Filters by type only, which is enough while a type has a single book in V_TA_CPTE, as in
    // these tests.
    double ultimo(const char* tc = "AJP") {
        return numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = '%1'").arg(QString::fromLatin1(tc)));
    }
};

struct CasoGrabar {
    const char* nombre;
    // Runs after the books are reset and before the call. A case with nothing to prepare passes a
    // no-op, because calling an empty std::function throws.
    std::function<void(Grabar&)> prepara;
    QString tc, sucursal, numero, letra;
    bool texto, controla, noActualiza;
    Grabacion resultado;
    QString sentencia;   // enters as "previa"
    double ultimoAJP;    // X_ULTIMO_NRO of AJP afterwards
};

} // namespace

// Each case checks three things together: the result code, the statement text and the stored
// number. Text mode must leave the stored number at 124, and direct mode must leave the text at
// "previa".
TEST_P(Grabar, RecordsTheNextNumberDirectlyOrAsStatementText) {
    if (!listo())
        return;
    // Compared character by character, leading blank included. The input " 125" loses its blank
    // before it gets here.
    const QString update125 = QStringLiteral(" UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 125 WHERE CODIGO = 'AJP' AND TALONARIO=1"
                                             " AND (X_ULTIMO_NRO IS NULL OR X_ULTIMO_NRO < 125)");
    // The number passed in is the next one, so the control row carries the one before it: 125
    // gives 00000124. Branch "1" is likewise widened to 0001.
    const QString control = QStringLiteral(
        "\r\n INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA) VALUES ('AJP','0001','00000124','X')\r\n");
    const auto nada = [](Grabar&) {};
    // In the case that uses this, the control row is added although controla is false. With
    // noActualiza set there is no UPDATE, so the row follows "previa" instead of replacing it.
    const auto contable = [](Grabar& f) { f.sql(QStringLiteral("UPDATE V_TA_CPTE SET SISTEMA = 'Contable'")); };
    // Against a stored 124, 125 is recorded, while 124 and 100 are reported as already up to date.
    // A null stored number accepts even 3. "12,5" is rejected, not rounded.
    const std::vector<CasoGrabar> casos{
        {"directo", nada, "AJP", "0001", " 125", "X", false, false, false, Grabacion::Grabado, "previa", 125},
        {"directo igual al guardado", nada, "AJP", "0001", "124", "X", false, false, false, Grabacion::YaAlDia, "previa", 124},
        {"directo menor", nada, "AJP", "0001", "100", "X", false, false, false, Grabacion::YaAlDia, "previa", 124},
        {"directo con el ultimo nulo",
         [](Grabar& f) { f.sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = NULL")); }, "AJP", "0001", "3",
         "X", false, false, false, Grabacion::Grabado, "previa", 3},
        {"texto", nada, "AJP", "0001", " 125", "X", true, false, false, Grabacion::Texto, update125, 124},
        {"texto menor deja la sentencia", nada, "AJP", "0001", "90", "X", true, false, false, Grabacion::YaAlDia, "previa", 124},
        {"texto con fila de control pedida", nada, "AJP", "1", " 125", "X", true, true, false, Grabacion::Texto,
         update125 + control, 124},
        {"texto sin actualizar de un libro contable", contable, "AJP", "0001", " 125", "X", true, false, true,
         Grabacion::Texto, QStringLiteral("previa") + control, 124},
        {"otra sucursal", nada, "AJP", "0002", "125", "X", false, false, false, Grabacion::OtraSucursal, "previa", 124},
        {"otra sucursal en texto", nada, "AJP", "0002", "125", "X", true, true, false, Grabacion::OtraSucursal, "previa", 124},
        {"letra fuera de la lista", nada, "AJP", "0001", "125", "Z", false, false, false, Grabacion::LetraInvalida, "previa",
         124},
        {"numero que no es entero", nada, "AJP", "0001", "12,5", "X", true, false, false, Grabacion::NumeroInvalido,
         "previa", 124},
        {"alias", [](Grabar& f) {
             // The AJN book stands at 7, so 8 is its next number. Compared with AJP's 124 the same
             // 8 would give YaAlDia, so Grabado proves the alias was followed.
             f.libroX(QStringLiteral("AJN"), 1, QStringLiteral("7"));
             f.fila(QStringLiteral("TA_CONFIGURACION"), {{"GRUPO", QStringLiteral("'DATOS'")},
                                                         {"CLAVE", QStringLiteral("'NUM_AJP'")},
                                                         {"VALOR", QStringLiteral("'AJN'")}});
         },
         "AJP", "0001", "8", "X", false, false, false, Grabacion::Grabado, "previa", 124},
    };
    for (const CasoGrabar& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Books and aliases are rebuilt for each case, because a recorded number or a changed
        // SISTEMA would otherwise carry over into the next.
        bd_.exec(QStringLiteral("DELETE FROM V_TA_CPTE"));
        bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NUM_%'"));
        libroX(QStringLiteral("AJP"), 1, QStringLiteral("124"));
        c.prepara(*this);
        numbering::gTalonario = 1;
        QString letra = c.letra, sentencia = QStringLiteral("previa");
        EXPECT_EQ(numbering::Grabar_Nro_Comprobante(c.tc, QStringLiteral("STOCK"), c.sucursal, c.numero, letra, c.texto,
                                                    sentencia, c.controla, c.noActualiza),
                  c.resultado);
        EXPECT_EQ(sentencia, c.sentencia);
        EXPECT_EQ(ultimo(), c.ultimoAJP);
    }
    // Relies on the alias case being the last in the list: an later case would delete the AJN book
    // at its start.
    EXPECT_EQ(ultimo("AJN"), 8) << "el alias guarda en los libros de su tipo";
    EXPECT_TRUE(ui_->messages().empty());
}

// The statement text runs later, in a script: by then another workstation
// may have moved the book past it, and the script must not move it back.
TEST_P(Grabar, StatementTextMovesTheBookOnlyForward) {
    if (!listo())
        return;
    QString letra = QStringLiteral("X"), sentencia;
    ASSERT_EQ(numbering::Grabar_Nro_Comprobante(QStringLiteral("AJP"), QStringLiteral("STOCK"), QStringLiteral("0001"),
                                                QStringLiteral("125"), letra, true, sentencia, false, false),
              Grabacion::Texto);
    // 130 is already past 125, so the condition in the text matches no row and the book stays.
    sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 130"));
    sql(sentencia);
    EXPECT_EQ(ultimo(), 130);
    sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 124"));
    sql(sentencia);
    EXPECT_EQ(ultimo(), 125);
    // In SQL a comparison with NULL is not true, so without the IS NULL part of the condition a
    // book with no last number would not be moved.
    sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = NULL"));
    sql(sentencia);
    EXPECT_EQ(ultimo(), 125);
}

// Covers two effects of direct mode that the case table does not look at: the letter handed back
// and the modification time.
TEST_P(Grabar, DirectModeStampsTheBookAndGivesAnEmptyLetterAsX) {
    if (!listo())
        return;
    QString letra, sentencia;
    EXPECT_EQ(numbering::Grabar_Nro_Comprobante(QStringLiteral("AJP"), QStringLiteral("STOCK"), QStringLiteral("0001"),
                                                QStringLiteral("125"), letra, false, sentencia, false, false),
              Grabacion::Grabado);
    EXPECT_EQ(letra, QStringLiteral("X"));
    EXPECT_EQ(ultimo(), 125);
    EXPECT_FALSE(valor(QStringLiteral("SELECT FECHAHORA_MODIFICACION FROM V_TA_CPTE")).isNull());
}

// PE has no row in V_TA_CPTE, so recording falls through to TA_COMPROBANTES, where the row is
// found by type, system and book number.
TEST_P(Grabar, ABookOnlyInTheOtherTableIsRecordedThere) {
    if (!listo())
        return;
    fila(QStringLiteral("TA_COMPROBANTES"), {{"CODIGO", q(QStringLiteral("PE"))}, {"SISTEMA", q(QStringLiteral("STOCK"))},
                                             {"TALONARIO", QStringLiteral("3")}, {"X_SUC_DEFAULT", QStringLiteral("1")},
                                             {"X_ULTIMO_NRO", QStringLiteral("50")}});
    numbering::gTalonario = 3;
    QString letra = QStringLiteral("X"), sentencia;
    EXPECT_EQ(numbering::Grabar_Nro_Comprobante(QStringLiteral("PE"), QStringLiteral("STOCK"), QStringLiteral("0001"),
                                                QStringLiteral("20"), letra, true, sentencia, false, false),
              Grabacion::Texto);
    // The text has no condition on the stored number: 20 is accepted although the book holds 50.
    // Its spacing differs from the V_TA_CPTE statement and is compared exactly.
    EXPECT_EQ(sentencia, QStringLiteral(" UPDATE TA_Comprobantes SET X_ULTIMO_NRO = 20 WHERE CODIGO = 'PE' AND SISTEMA = "
                                        "'STOCK' AND TALONARIO =3"));
    // Direct: written whatever the stored number (that table has no forward rule).
    EXPECT_EQ(numbering::Grabar_Nro_Comprobante(QStringLiteral("PE"), QStringLiteral("STOCK"), QStringLiteral("0001"),
                                                QStringLiteral("20"), letra, false, sentencia, false, false),
              Grabacion::Grabado);
    EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM TA_COMPROBANTES WHERE CODIGO = 'PE'")), 20);
}

TEST_P(Grabar, WithoutTheBookNothingIsRecordedAndTheCallerIsTold) {
    if (!listo())
        return;
    // An external type whose chosen book does not exist: the text is emptied.
    libroX(QStringLiteral("EXT"), 1, QStringLiteral("1"));
    bd_.exec(QStringLiteral("UPDATE V_TA_CPTE SET EXTERNO = 1 WHERE CODIGO = 'EXT'"));
    // EXT has only book 1, so 9 selects a book that does not exist. The value stays in force for
    // the remaining calls of this test.
    numbering::gTalonario = 9;
    QString letra = QStringLiteral("X"), sentencia = QStringLiteral("previa");
    EXPECT_EQ(numbering::Grabar_Nro_Comprobante(QStringLiteral("EXT"), QStringLiteral("STOCK"), QStringLiteral("0001"),
                                                QStringLiteral("5"), letra, true, sentencia, false, false),
              Grabacion::Externo);
    EXPECT_EQ(sentencia, QString());
    // An internal type without that book: nothing, and no message.
    sentencia = QStringLiteral("previa");
    // The number is far above 124, so an UPDATE that ignored the book number would move AJP and
    // show in the next check.
    EXPECT_EQ(numbering::Grabar_Nro_Comprobante(QStringLiteral("AJP"), QStringLiteral("STOCK"), QStringLiteral("0001"),
                                                QStringLiteral("100000000"), letra, false, sentencia, false, false),
              Grabacion::SinLibro);
    EXPECT_EQ(ultimo(), 124);
    EXPECT_TRUE(ui_->messages().empty());
    // A type without any book.
    ui_->answer(ui::OK);
    // Here the type itself is unknown, and this is told to the user. The result code is the same
    // as for a missing book, so only the message tells the two apart.
    EXPECT_EQ(numbering::Grabar_Nro_Comprobante(QStringLiteral("NADA"), QStringLiteral("STOCK"), QStringLiteral("0001"),
                                                QStringLiteral("5"), letra, false, sentencia, false, false),
              Grabacion::SinLibro);
    // An ASSERT, since the lines below index the first message. The count of 1 also depends on the
    // earlier calls having shown none.
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("Error en grabacion del Comprobante, no se ha encontrado el comprobante configurado"));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("ATENCION"));
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Critical);
}

// The conditional UPDATE under every reservation: a number is taken once,
// and a letter that is not an allowed one never reaches a column name.
TEST_P(Grabar, ANumberIsTakenFromTheBookOnlyOnce) {
    if (!listo())
        return;
    // The last argument is the number the caller believes is stored. The first call finds 124 and
    // moves the book to 125; the second still says 124, no longer matches and gets false.
    EXPECT_TRUE(numbering::TomaNroTalonario(QStringLiteral("AJP"), 1, QStringLiteral("X"), 124));
    EXPECT_FALSE(numbering::TomaNroTalonario(QStringLiteral("AJP"), 1, QStringLiteral("X"), 124));
    EXPECT_FALSE(numbering::TomaNroTalonario(QStringLiteral("AJP"), 1, QStringLiteral("'"), 200)) << "letra no permitida";
    EXPECT_EQ(ultimo(), 125);
}
NUMERACION_ON_ENGINES(Grabar);

namespace {
// Adds nothing to the base; it gives the alias test a suite of its own to run on the engines. The
// letter test below needs no database and is a plain TEST.
class LetraYAlias : public numeraciontest::EnMotores {};
} // namespace

// With issuer 1, customer 1 gets A, also when written " 1" or "01", and an empty or unlisted
// customer gets B. Customer 5 gets B up to 30 June 2021 and A from midnight of 1 July. The other
// issuers tried, empty, 0 and 4, give C.
TEST(LetraComprobante, FollowsTheVatConditionsAndTheCutOverDate) {
    const vb::Date antes(QDate(2021, 6, 30)), desde(QDateTime(QDate(2021, 7, 1), QTime(0, 0)));
    struct Caso {
        const char* emisor;
        const char* cliente;
        vb::Date fecha;
        const char* letra;
    } casos[] = {
        {"1", "5", antes, "B"}, {"1", "5", desde, "A"}, {"", "1", desde, "C"},  {"0", "1", desde, "C"},
        {"1", " 1", antes, "A"}, {"1", "01", antes, "A"}, {"1", "", antes, "B"}, {"1", "7", desde, "B"},
        {"4", "5", desde, "C"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.emisor) + "/" + c.cliente);
        int lecturas = 0;
        // The date is passed as a function so that it is fetched only when the result depends on
        // it; the counter shows whether that happened.
        const QString letra = numbering::ObtieneLetraComprobante(QString::fromLatin1(c.emisor), QString::fromLatin1(c.cliente),
                                                                 [&] {
                                                                     ++lecturas;
                                                                     return c.fecha;
                                                                 });
        EXPECT_EQ(letra, QString::fromLatin1(c.letra));
        // Issuer 4 with customer 5 expects 0 readings: the issuer already decides the letter C, so
        // the date is not needed.
        EXPECT_EQ(lecturas, QByteArray(c.cliente) == "5" && QByteArray(c.emisor) == "1" ? 1 : 0)
            << "la fecha del servidor solo se lee para el cliente 5";
    }
}

// The setting is looked up as NUM_ plus the type, and its value replaces the type. When there is
// no usable value the type comes back exactly as given, trailing blank included.
TEST_P(LetraYAlias, TheAliasSettingIsTrimmedAndAppliedOnce) {
    if (!listo())
        return;
    // " FC " must come back trimmed, and a value of blanks counts as no alias. AJP leads to AJN,
    // which has a setting of its own, so following aliases repeatedly would end in SI instead of
    // AJN.
    for (const auto& [clave, valor] : {std::pair{"NUM_FC", "' FC '"}, std::pair{"NUM_RM", "'   '"},
                                       std::pair{"NUM_AJP", "'AJN'"}, std::pair{"NUM_AJN", "'SI'"}})
        fila(QStringLiteral("TA_CONFIGURACION"),
             {{"GRUPO", QStringLiteral("'DATOS'")}, {"CLAVE", q(QString::fromLatin1(clave))}, {"VALOR", QString::fromLatin1(valor)}});
    EXPECT_EQ(numbering::ObtieneTcNumeracion(QStringLiteral("FC")), QStringLiteral("FC"));
    EXPECT_EQ(numbering::ObtieneTcNumeracion(QStringLiteral("RM ")), QStringLiteral("RM "));
    EXPECT_EQ(numbering::ObtieneTcNumeracion(QStringLiteral("OC ")), QStringLiteral("OC "));
    EXPECT_EQ(numbering::ObtieneTcNumeracion(QStringLiteral("AJP")), QStringLiteral("AJN"));
    EXPECT_EQ(numbering::ObtieneTcNumeracion(QStringLiteral("X'Y")), QStringLiteral("X'Y")) << "clave con apostrofo";
}
NUMERACION_ON_ENGINES(LetraYAlias);
