/*
 * Checks the date and hour helpers: the date and time patterns, text dates, hours to minutes and
 * back, and the server's date with its fallbacks. Settings and the server query reach the code
 * through functions installed for the whole process, so the fixture installs the settings reader
 * before each of its tests and takes both out afterwards. Tests that need no settings run without
 * it.
 */
#include "app/fechas.h"

#include "platform/core/vberror.h"
#include "platform/vb/vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Settings as the settings table would give them; a missing key reads as one blank.
class ConAjustes : public ::testing::Test {
protected:
    // The reader holds a pointer to this fixture, so it must not stay installed after the test. It
    // looks up by key alone and notes the group only in leidas.
    void SetUp() override {
        app::instalaLectorCfg([this](const QString& clave, const QString& grupo) {
            leidas.push_back(grupo + QLatin1Char('/') + clave);
            const auto it = ajustes.find(clave);
            return it == ajustes.end() ? QStringLiteral(" ") : it->second;
        });
    }
    void TearDown() override {
        app::instalaLectorCfg({});
        app::instalaConsultaFechaServidor({});
        app::gUtilizarFechaDia = false;
    }
    std::map<QString, QString> ajustes;
    QStringList leidas;
};

TEST(FormatosFecha, PatternsFormatInTheUsersSeparators) {
    const vb::Value d(QDateTime(QDate(2024, 6, 5), QTime(14, 7, 30)));
    EXPECT_EQ(vb::Format(d, app::FormatoFechaHora()), QStringLiteral("05/06/24 14:07"));
    EXPECT_EQ(vb::Format(d, app::FormatoFecha()), QStringLiteral("05/06/24"));
    EXPECT_EQ(vb::Format(d, app::FormatoHora()), QStringLiteral("14:07"));
}

TEST(FechaAAAAMMDD, ReadsTheUsersDateOrder) {
    EXPECT_EQ(app::FechaAAAAMMDD(QStringLiteral("15/06/2024")), QStringLiteral("20240615"));
    EXPECT_EQ(app::FechaAAAAMMDD(QStringLiteral("5/6/24")), QStringLiteral("20240605"));
    // Day comes first, so this is 1 February, and the time after it is dropped.
    EXPECT_EQ(app::FechaAAAAMMDD(QStringLiteral("01/02/2024 10:30")), QStringLiteral("20240201"));
}

TEST(HorasAMinutos, FromATimeTextOrHoursAndMinutes) {
    struct Caso { const char* hora; const char* horas; const char* minutos; bool soloTexto; double esperado; };
    // With a colon the result is hours times 60 plus minutes, and the minutes may pass 59: 10:75
    // is 600 + 75 = 675, 1.5:30 is 90 + 30 = 120 and 25:10 is 1500 + 10 = 1510.
    const Caso casos[] = {
        {"1:30", "", "", true, 90},
        {"2", "", "", true, 120},          // no ":": all hours
        {"10:75", "", "", true, 675},      // text only: no time check
        {"1.5:30", "", "", true, 120},     // leading numbers, "." as decimal point
        {"", "", "", false, 0},
        {"", "2", "5", false, 125},
        {"  ", "1", "0", false, 60},
        {"", "0", "0", false, 0},
        {"1:30", "9", "9", false, 90},     // a valid time wins over hours and minutes
        {"25:10", "", "", false, 1510},    // no time of day, split as text
        {"abc", "3", "4", false, 0},       // not blank, so hours and minutes are not looked at
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(app::HorasAMinutos(QString::fromUtf8(c.hora), QString::fromUtf8(c.horas),
                                            QString::fromUtf8(c.minutos), c.soloTexto),
                         c.esperado)
            << '"' << c.hora << "\" \"" << c.horas << "\" \"" << c.minutos << "\" " << c.soloTexto;
}

TEST_F(ConAjustes, MinutosAHorasWithColonOrSetSeparator) {
    struct Caso { double minutos; const char* esperado; qint32 horas; qint32 resto; };
    // Minutes are rounded before they are split: 90.5 goes to 90 and gives 01:30, 91.5 goes to 92
    // and gives 01:32. Hours are not wrapped at 24.
    const Caso casos[] = {
        {130, "02:10", 2, 10}, {1500, "25:00", 25, 0}, {0, "00:00", 0, 0},
        {90.5, "01:30", 1, 30},   // whole minutes, ties to even
        {91.5, "01:32", 1, 32},
        {6000, "100:00", 100, 0},
    };
    for (const Caso& c : casos) {
        // -1 is the result of none of the cases, so a value not written shows up.
        qint32 h = -1, r = -1;
        EXPECT_EQ(app::MinutosAHoras(c.minutos, h, r, false), QString::fromUtf8(c.esperado)) << c.minutos;
        EXPECT_EQ(h, c.horas);
        EXPECT_EQ(r, c.resto);
    }
    EXPECT_EQ(leidas.front(), QStringLiteral("DATOS/SeparadorHora"));

    ajustes[QStringLiteral("SeparadorHora")] = QStringLiteral("h");
    EXPECT_EQ(app::MinutosAHoras(130), QStringLiteral("02h10"));
    EXPECT_EQ(app::MinutosAHoras(130, true), QStringLiteral("02:10"));
}

TEST_F(ConAjustes, MinutosAHorasAsDecimalHours) {
    ajustes[QStringLiteral("SeparadorHora")] = QStringLiteral(".");
    // A point as separator changes the result to hours with two decimals: 90 / 60 is 1.50, and 15
    // / 60 is .25 with no leading zero.
    const std::pair<double, const char*> casos[] = {{90, "1.50"}, {15, ".25"}, {0, ".00"}, {1500, "25.00"}};
    for (const auto& [minutos, esperado] : casos) {
        qint32 h = -1, r = -1;
        EXPECT_EQ(app::MinutosAHoras(minutos, h, r, false), QString::fromUtf8(esperado)) << minutos;
        EXPECT_EQ(h, -1);   // left alone
        EXPECT_EQ(r, -1);
    }
    EXPECT_EQ(app::MinutosAHoras(90, true), QStringLiteral("01:30"));
}

bool esAhora(vb::Date d) {
    // Serials count days, so 5.0 / 86400 is five seconds, enough for the time between the two
    // clock reads.
    return std::abs(d.serial() - vb::Now().serial()) < 5.0 / 86400 && !d.isZeroDay();
}

TEST_F(ConAjustes, FechaServidorTakesTheServersClockToTheSecond) {
    QString pedida;
    app::instalaConsultaFechaServidor([&](const QString& sql) -> std::optional<vb::Value> {
        pedida = sql;
        return vb::Value(QDateTime(QDate(2024, 6, 15), QTime(10, 20, 30, 400)));
    });
    EXPECT_EQ(app::FechaServidor().toDateTime(), QDateTime(QDate(2024, 6, 15), QTime(10, 20, 30)));
    EXPECT_EQ(pedida, QStringLiteral("select  getDate() as fecha"));
}

TEST_F(ConAjustes, FechaServidorWithoutARowOrAConnection) {
    // Three outcomes that must be told apart: no row, an exception from the connection, and a row
    // whose date is null. Only the first may lead to the operating date.
    const app::ConsultaFechaServidor sinFila = [](const QString&) { return std::optional<vb::Value>(); };
    const app::ConsultaFechaServidor sinConexion = [](const QString&) -> std::optional<vb::Value> {
        throw core::VbError(core::err::ConnectionLost, QStringLiteral("La conexión no se puede usar"));
    };
    const app::ConsultaFechaServidor fechaNula = [](const QString&) {
        return std::optional<vb::Value>(vb::Value::null());
    };
    ajustes[QStringLiteral("FECHAOPERHASTA")] = QStringLiteral("20/06/2024");

    // The operating date only counts when the server gives no row and it is in use.
    app::gUtilizarFechaDia = true;
    EXPECT_EQ(app::FechaServidor(sinFila).toDateTime(), QDateTime(QDate(2024, 6, 20), QTime(0, 0)));
    app::gUtilizarFechaDia = false;
    EXPECT_TRUE(esAhora(app::FechaServidor(sinFila)));

    // Everything else is the workstation's clock, never the zero date.
    app::gUtilizarFechaDia = true;
    // The flag is on and the operating date is readable here, so the clock is chosen because of
    // the query's outcome alone.
    EXPECT_TRUE(esAhora(app::FechaServidor(sinConexion)));
    EXPECT_TRUE(esAhora(app::FechaServidor(fechaNula)));
    EXPECT_TRUE(esAhora(app::FechaServidor()));   // no database object yet
    ajustes[QStringLiteral("FECHAOPERHASTA")] = QStringLiteral("no es fecha");
    // An operating date that cannot be read falls through to the clock too.
    EXPECT_TRUE(esAhora(app::FechaServidor(sinFila)));
}

} // namespace
