// Register types, entry numbers and existing entries of documents.
#include "numeracion_fixture.h"

#include "numbering/asientos.h"

#include <QSet>

#include <chrono>
#include <future>
#include <thread>

namespace {

class Asientos : public numeraciontest::EnMotores {
public:
    void asiento(int mes, int numero, const QString& tipo, int periodo = 2026, const char* tabla = "MV_ASIENTOS",
                 const QString& cuenta = QStringLiteral("1.1")) {
        fila(QString::fromLatin1(tabla), {{"MES_OPERATIVO", QString::number(mes)},
                                          {"[NUMERO ASIENTO]", QString::number(numero)},
                                          {"TIPO_REG", q(tipo)},
                                          {"PERIODO", QString::number(periodo)},
                                          {"CUENTA", q(cuenta)}});
    }
};

} // namespace

TEST_P(Asientos, RegisterTypeOfADocumentTypeOrFourBlanks) {
    if (!listo())
        return;
    fila(QStringLiteral("MA_SUBDIARIOS"), {{"CODIGO", q(QStringLiteral("STK"))}});
    for (const auto& [sub, tc] : {std::pair{"STK", "AJP"}, std::pair{"STK", "   7"}, std::pair{"ZZ", "AJN"}})
        fila(QStringLiteral("MA_SUBDIARIOSCOMPROBANTES"), {{"SUBDIARIO", q(QString::fromLatin1(sub))}, {"TC", q(QString::fromLatin1(tc))}});
    EXPECT_EQ(numbering::ObtieneTipoRegCont(QStringLiteral("AJP")), QStringLiteral("STK"));
    EXPECT_EQ(numbering::ObtieneTipoRegCont(QStringLiteral("7")), QStringLiteral("STK")) << "codigo numerico en cuatro";
    EXPECT_EQ(numbering::ObtieneTipoRegCont(QStringLiteral("AJN")), QStringLiteral("    ")) << "subdiario inexistente";
    EXPECT_EQ(numbering::ObtieneTipoRegCont(QStringLiteral("FC")), QStringLiteral("    ")) << "sin subdiario";
}

TEST_P(Asientos, NextFreeEntryNumberOfMonthPeriodAndRegisterType) {
    if (!listo())
        return;
    EXPECT_EQ(numbering::ValidaTCRegistraciones(7, 2026, QStringLiteral("STK")), 1);
    asiento(7, 41, QStringLiteral("STK"));
    asiento(7, 90, QStringLiteral("STK"), 2025);
    asiento(8, 95, QStringLiteral("STK"));
    asiento(7, 99, QStringLiteral("VTA"));
    EXPECT_EQ(numbering::ValidaTCRegistraciones(7, QStringLiteral("2026"), QStringLiteral("STK")), 42);
    asiento(7, 42, QStringLiteral("STK"), 2026, "MV_ASIENTOSCCOSTO");
    asiento(7, 57, QStringLiteral("STK"), 2026, "MV_ASIENTOSCCOSTO");
    EXPECT_EQ(numbering::ValidaTCRegistraciones(QStringLiteral("7"), 2026, QStringLiteral("STK")), 58);

    // Without a register type: entries with an empty one or the old mark.
    asiento(3, 5, QString());
    asiento(3, 9, QString(QChar(0xFF)) + QStringLiteral("RS"));
    asiento(3, 50, QStringLiteral("STK"));
    EXPECT_EQ(numbering::ValidaTCRegistraciones(3, 2026, QString()), 10);
    EXPECT_EQ(numbering::ValidaTCRegistraciones(3, 2026, QStringLiteral("    ")), 10);
    EXPECT_EQ(numbering::ValidaTCRegistraciones(3, 2026), 10);
    // A register type is a value, never part of the statement.
    EXPECT_EQ(numbering::ValidaTCRegistraciones(3, 2026, QStringLiteral("' OR '1'='1")), 1);
}

TEST_P(Asientos, ExistingEntryOfADocumentAndItsReference) {
    if (!listo())
        return;
    fila(QStringLiteral("MV_ASIENTOS"), {{"TC", q(QStringLiteral("CMV"))}, {"SUCURSAL", q(QStringLiteral("0001"))},
                                         {"NUMERO", q(QStringLiteral("00000005"))}, {"LETRA", q(QStringLiteral("X"))},
                                         {"CUENTA", q(QStringLiteral("5.1"))}, {"MES_OPERATIVO", QStringLiteral("7")},
                                         {"[NUMERO ASIENTO]", QStringLiteral("42")}});
    QString asiento = QStringLiteral("antes");
    EXPECT_FALSE(numbering::ExisteAsientoComprobante(QStringLiteral("CMV"), QStringLiteral("0001"), QStringLiteral("00000006"),
                                                     QStringLiteral("X"), asiento, QString(), true));
    EXPECT_EQ(asiento, QStringLiteral("antes"));
    EXPECT_FALSE(numbering::ExisteAsientoComprobante(QStringLiteral("CMV"), QStringLiteral("0001"), QStringLiteral("00000005"),
                                                     QStringLiteral("X"), asiento, QStringLiteral("1.1"), false));
    EXPECT_TRUE(numbering::ExisteAsientoComprobante(QStringLiteral("CMV"), QStringLiteral("0001"), QStringLiteral("00000005"),
                                                    QStringLiteral("X"), asiento, QStringLiteral("5.1"), false));
    EXPECT_EQ(asiento, QStringLiteral("07 - 000042"));
    asiento = QStringLiteral("antes");
    EXPECT_FALSE(numbering::ExisteAsientoComprobante(QStringLiteral("oc"), QStringLiteral("0001"), QStringLiteral("00000005"),
                                                     QStringLiteral("X"), asiento, QString(), true));
    EXPECT_EQ(asiento, QStringLiteral("antes"));
}

// Two workstations taking entry numbers of one month, period and register
// type get different numbers, also before either has written its entry.
TEST_P(Asientos, EntryNumbersAreTakenOnce) {
    if (!listo())
        return;
    asiento(7, 41, QStringLiteral("STK"));
    db::DB_Dll otra;
    bd_.abre(otra);
    ASSERT_TRUE(otra.gOpenFlag);
    EXPECT_EQ(numbering::TomaNroAsiento(7, 2026, QStringLiteral("STK")), 42);
    EXPECT_EQ(numbering::TomaNroAsiento(7, 2026, QStringLiteral("STK"), otra), 43);
    EXPECT_EQ(numbering::TomaNroAsiento(7, 2026, QStringLiteral("STK")), 44);
    // Entries written by a program that does not take numbers this way still count.
    asiento(7, 60, QStringLiteral("STK"));
    EXPECT_EQ(numbering::TomaNroAsiento(7, 2026, QStringLiteral("STK"), otra), 61);
    EXPECT_EQ(numbering::TomaNroAsiento(8, 2026, QStringLiteral("STK")), 1);
    EXPECT_EQ(numbering::TomaNroAsiento(7, 2026, QString()), 1);
    otra.gCnn.Close();
    EXPECT_TRUE(ui_->messages().empty());
}

// Several numbers taken in one move are those that taking one, writing its
// entry, then taking the next would give, the skip past a number the
// cost-centre lines hold included; the counter keeps the last.
TEST_P(Asientos, SeveralNumbersAtOnceAreThoseTakenOneByOne) {
    if (!listo())
        return;
    for (int mes : {7, 8}) {
        asiento(mes, 41, QStringLiteral("STK"));
        asiento(mes, 44, QStringLiteral("STK"), 2026, "MV_ASIENTOSCCOSTO");
        asiento(mes, 50, QStringLiteral("STK"), 2026, "MV_ASIENTOSCCOSTO");
    }
    std::vector<qint32> unoAUno;
    for (int i = 0; i < 5; ++i) {
        unoAUno.push_back(numbering::TomaNroAsiento(8, 2026, QStringLiteral("STK")));
        asiento(8, unoAUno.back(), QStringLiteral("STK"));
    }
    EXPECT_EQ(unoAUno, (std::vector<qint32>{42, 43, 51, 52, 53}));
    EXPECT_EQ(numbering::TomaNrosAsiento(7, 2026, QStringLiteral("STK"), 5), unoAUno);
    EXPECT_EQ(numero(QStringLiteral("SELECT ULTIMO FROM AUX_NRO_ASIENTO WHERE MES_OPERATIVO = 7")), 53);
    EXPECT_EQ(numbering::TomaNroAsiento(7, 2026, QStringLiteral("STK")), 54);
    // A month without entries starts at 1; past the cost-centre numbers a run goes on plainly.
    EXPECT_EQ(numbering::TomaNrosAsiento(3, 2026, QStringLiteral("STK"), 2), (std::vector<qint32>{1, 2}));
    EXPECT_EQ(numbering::TomaNrosAsiento(7, 2026, QStringLiteral("STK"), 3), (std::vector<qint32>{55, 56, 57}));
    EXPECT_TRUE(ui_->messages().empty());
}

// Two workstations posting at once, from the first entry number of the
// month on (the counter row does not exist yet), never share a number.
TEST_P(Asientos, TwoWorkstationsPostingAtOnceNeverShareAnEntryNumber) {
    if (!listo())
        return;
    if (GetParam() != sql::Engine::PostgreSQL)
        GTEST_SKIP() << "concurrencia entre estaciones: servidor PostgreSQL";
    constexpr int kPorEstacion = 15;
    std::vector<qint32> tomados[2];
    QString fallas[2];
    const auto estacion = [&](int i) {
        try {
            db::DB_Dll base;
            bd_.abre(base);
            for (int k = 0; k < kPorEstacion && base.gOpenFlag; ++k) {
                const qint32 n = numbering::TomaNroAsiento(9, 2026, QStringLiteral("STK"), base, 1000);
                if (n == 0) {
                    fallas[i] = QStringLiteral("sin numero");
                    return;
                }
                tomados[i].push_back(n);
            }
            if (!base.gOpenFlag)
                fallas[i] = QStringLiteral("no abrió");
            base.gCnn.Close();
        } catch (const std::exception& e) {
            fallas[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(estacion, 0), b(estacion, 1);
    a.join();
    b.join();
    ASSERT_TRUE(fallas[0].isEmpty()) << fallas[0].toStdString();
    ASSERT_TRUE(fallas[1].isEmpty()) << fallas[1].toStdString();
    QSet<qint32> todos;
    for (const auto& lista : tomados)
        for (qint32 n : lista)
            todos.insert(n);
    EXPECT_EQ(todos.size(), 2 * kPorEstacion);
    EXPECT_EQ(numero(QStringLiteral("SELECT ULTIMO FROM AUX_NRO_ASIENTO WHERE MES_OPERATIVO = 9")), 2 * kPorEstacion);
    const auto mensajes = ui_->messages();
    EXPECT_TRUE(mensajes.empty()) << mensajes.front().text.toStdString();
}
// The first entry number of a month: another workstation creates the
// counter row between this one's reading and its own creation. The clash on
// the row's key is part of taking the number and is not shown to the clerk.
TEST_P(Asientos, TheFirstNumberOfAMonthTakenElsewhereMeanwhileShowsNoError) {
    if (!listo())
        return;
    if (GetParam() != sql::Engine::PostgreSQL)
        GTEST_SKIP() << "concurrencia entre estaciones: servidor PostgreSQL";
    // The other workstation holds its new row uncommitted: this one reads
    // no row, and its own creation waits for the other's commit and clashes.
    std::promise<bool> creada;
    QString falla;
    std::thread otraEstacion([&] {
        bool avisado = false;
        try {
            db::DB_Dll otra;
            bd_.abre(otra);
            otra.gCnn.BeginTrans();
            otra.gCnn.Execute(QStringLiteral("INSERT INTO AUX_NRO_ASIENTO (MES_OPERATIVO, PERIODO, TIPO_REG, ULTIMO) "
                                             "VALUES (4, 2026, 'STK', 1)"));
            creada.set_value(true);
            avisado = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            otra.gCnn.CommitTrans();
            otra.gCnn.Close();
        } catch (const std::exception& e) {
            falla = QString::fromUtf8(e.what());
            if (!avisado)
                creada.set_value(false);
        }
    });
    const bool lista = creada.get_future().get();
    // As the posting takes it: inside its own transaction.
    db::gBaseDatos().gCnn.BeginTrans();
    const qint32 n = lista ? numbering::TomaNroAsiento(4, 2026, QStringLiteral("STK")) : 0;
    otraEstacion.join();
    db::gBaseDatos().gCnn.CommitTrans();
    ASSERT_TRUE(lista && falla.isEmpty()) << falla.toStdString();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(numero(QStringLiteral("SELECT ULTIMO FROM AUX_NRO_ASIENTO WHERE MES_OPERATIVO = 4")), 2);
    const auto mensajes = ui_->messages();
    EXPECT_TRUE(mensajes.empty()) << mensajes.front().text.toStdString();
}
NUMERACION_ON_ENGINES(Asientos);
